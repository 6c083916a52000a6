#pragma once

// Vertical alignment. The order is the index.
enum class QdrVerticalAlign { TOP, CENTER, BOTTOM };
