/*
 * Turns a frame collection's kind into readable text; a USER value adds its own text, so "ui"
 * gives "USER(ui)".
 */
#include "engine/graphics/frames/QdrFrameCollectionType.h"

std::string QdrFrameCollectionType::toString() const {
    switch (_kind) {
    case Kind::IMAGE:
        return "IMAGE";
    case Kind::TILES:
        return "TILES";
    case Kind::ATLAS:
        return "ATLAS";
    case Kind::FONT:
        return "FONT";
    case Kind::USER:
        return "USER(" + _data + ")";
    case Kind::FILTER:
        return "FILTER";
    }
    return "";
}
