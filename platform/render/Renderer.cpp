/*
 * Runs each frame through a builder and a backend that share one draw list, and forwards the other
 * calls to the backend. The builder holds on to the backend it was constructed with, so both live
 * as long as the renderer.
 */
#include "platform/render/Renderer.h"

#include "platform/render/GLBackend.h"

namespace platform {

// Members are initialised in declaration order, so _backend must stay declared before _builder,
// which is given a reference to it.
Renderer::Renderer() : _backend(std::make_unique<GLBackend>()), _builder(*_backend) {
    _builder.set_maxSurfaceSide(GLBackend::surfaceSizeLimit());
}

// Defined here because unique_ptr needs the complete GLBackend type to delete it.
Renderer::~Renderer() = default;

void Renderer::render(DisplayObject& root, int width, int height, std::uint32_t clearRGB) {
    // The frame must start before the build, since the list's contents belong to the frame that is
    // open.
    _backend->beginFrame();
    _builder.build(root, width, height, _list);
    _backend->replay(_list, width, height, clearRGB);
}

std::vector<std::uint32_t> Renderer::readPixels(int x, int y, int width, int height, int viewHeight) const {
    return _backend->readPixels(x, y, width, height, viewHeight);
}

int Renderer::maxTextureSize() {
    return GLBackend::maxTextureSize();
}

int Renderer::surfaceSizeLimit() {
    return GLBackend::surfaceSizeLimit();
}

GLuint Renderer::linkProgram(const char* vertexSource, const char* fragmentSource) {
    return GLBackend::linkProgram(vertexSource, fragmentSource);
}

std::vector<std::pair<int, int>> Renderer::offscreenSurfaceSizes() const {
    return _backend->offscreenSurfaceSizes();
}

GLuint Renderer::textureOf(BitmapData& bitmap) {
    return _backend->textureOf(bitmap);
}

GLuint Renderer::textureOf(BitmapData& bitmap, TexturePixels ready) {
    return _backend->textureOf(bitmap, std::move(ready));
}

} // namespace platform
