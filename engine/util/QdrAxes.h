#pragma once

// The axes an operation works along. The order is the index.
enum class QdrAxes { X, Y, XY };
