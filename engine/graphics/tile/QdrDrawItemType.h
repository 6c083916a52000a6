#pragma once

// The two kinds of draw item.
enum class QdrDrawItemType { TILES, TRIANGLES };
