#pragma once

#include "core/Ref.h"
#include "platform/display/LoaderInfo.h"
#include "platform/display/Sprite.h"

namespace platform {

/// The root movie clip (`Lib.current`): a sprite that knows how it was loaded.
class MovieClip : public Sprite {
public:
    const qdr::Ref<LoaderInfo>& get_loaderInfo() const { return _loaderInfo; }
    void set_loaderInfo(const qdr::Ref<LoaderInfo>& value) { _loaderInfo = value; }

private:
    qdr::Ref<LoaderInfo> _loaderInfo;
};

} // namespace platform
