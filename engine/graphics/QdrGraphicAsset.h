#pragma once

#include "core/Ref.h"

#include <string>
#include <variant>

class QdrGraphic;
namespace platform {
class BitmapData;
}

// What the graphics cache accepts as a graphic source: an asset id, a platform bitmap or a graphic.
using QdrGraphicAsset = std::variant<std::string, qdr::Ref<platform::BitmapData>, qdr::Ref<QdrGraphic>>;
