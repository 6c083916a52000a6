#pragma once

#include "platform/display/DirectRenderer.h"

namespace platform {

/// The direct renderer that draws through the platform's GL functions (platform/render/GL.h).
class OpenGLView : public DirectRenderer {};

} // namespace platform
