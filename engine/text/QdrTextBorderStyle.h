#pragma once

// How a text sprite draws a border around its glyphs: offset copies of the text in the border colour.
enum class QdrTextBorderStyle {
    NONE,         // no border
    SHADOW,       // copies stepped diagonally down and right
    OUTLINE,      // rings of 8 copies around the text
    OUTLINE_FAST, // rings of 4 diagonal copies around the text
};
