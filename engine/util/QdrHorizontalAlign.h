#pragma once

// Horizontal alignment (of the game in the window, of sprites). The order is the index.
enum class QdrHorizontalAlign { LEFT, CENTER, RIGHT };
