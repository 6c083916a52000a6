#pragma once

// How a load turns plain walls into wall shapes: OFF keeps the values, AUTO picks one of 16 shapes from the
// four side neighbours, ALT also turns closed walls with an open diagonal into inner corners.
enum class QdrTilemapAutoTiling { OFF = 0, AUTO = 1, ALT = 2 };
