#pragma once

#include "core/Ref.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/system/ui/QdrSystemButton.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/text/TextField.h"

#include <cstdint>
#include <optional>
#include <string>

class QdrClass;
namespace platform {
class Stage;
}

namespace qdr {

/// A panel of the overlay: translucent body, header strip with title and optional icon, a shadow line, an
/// optional resize handle and close button. Dragged by the header, resized by the handle, kept inside its
/// bounds and above its minimum size. Windows that cannot be closed keep their visibility, by creation
/// index, in the save slot's "windowSettings".
class Window : public platform::Sprite {
public:
    static constexpr std::uint32_t BG_COLOR = 0xDD5F5F5F;
    static constexpr std::uint32_t HEADER_COLOR = 0xBB000000;
    static constexpr double HEADER_ALPHA = 0.8;
    static constexpr std::int32_t HEADER_HEIGHT = 15;
    static QdrStaticSlot<std::int32_t> windowAmountSlot;
    // Windows made so far; the next one's index.
    static constexpr std::int32_t& WINDOW_AMOUNT = windowAmountSlot.value;
    // Entries "windowSettings" starts with.
    static constexpr std::size_t kSettingsEntries = 10;

    Window() = default;
    ~Window() override;
    void construct(const std::string& Title = "", Ref<platform::BitmapData> Icon = nullptr, double Width = 0,
                   double Height = 0, bool Resizable = true,
                   std::optional<platform::Rectangle> Bounds = std::nullopt, bool Closable = false);
    const QdrClass* get_qdrClass() const override;

    virtual void destroy();
    virtual void resize(double Width, double Height);
    virtual void reposition(double X, double Y);
    virtual void updateBounds(const std::optional<platform::Rectangle>& Bounds);
    virtual void setVisible(bool Value);
    virtual void toggleVisible();
    virtual void putOnTop();
    virtual void loadSaveData();
    virtual void initSaveData();
    virtual void update() {}
    virtual void init(platform::Event& e);
    virtual void onMouseMove(platform::Event& e);
    virtual void onMouseDown(platform::Event& e);
    virtual void onMouseUp(platform::Event& e);
    virtual void bound();
    virtual void updateSize();
    virtual void close();

    std::optional<platform::Point> minSize;
    std::optional<platform::Point> maxSize;
    Ref<QdrSystemButton> toggleButton;

    std::int32_t get_windowWidth() const noexcept { return _width; }
    std::int32_t get_windowHeight() const noexcept { return _height; }
    std::int32_t get_id() const noexcept { return _id; }
    bool get_resizable() const noexcept { return _resizable; }
    bool get_closable() const noexcept { return _closable; }
    bool get_overHeader() const noexcept { return _overHeader; }
    bool get_overHandle() const noexcept { return _overHandle; }
    bool get_dragging() const noexcept { return _dragging; }
    bool get_resizing() const noexcept { return _resizing; }
    const std::optional<platform::Point>& get_drag() const noexcept { return _drag; }
    const std::optional<platform::Rectangle>& get_bounds() const noexcept { return _bounds; }
    const Ref<platform::Bitmap>& get_background() const noexcept { return _background; }
    const Ref<platform::Bitmap>& get_header() const noexcept { return _header; }
    const Ref<platform::Bitmap>& get_shadow() const noexcept { return _shadow; }
    const Ref<platform::TextField>& get_title() const noexcept { return _title; }
    const Ref<platform::Bitmap>& get_handle() const noexcept { return _handle; }
    const Ref<platform::Bitmap>& get_iconBitmap() const noexcept { return _iconBitmap; }
    const Ref<QdrSystemButton>& get_closeButton() const noexcept { return _closeButton; }

protected:
    // The listeners init put on the stage and on the window, and the frame listener, taken off.
    void removePointerListeners();

    std::int32_t _width = 0;
    std::int32_t _height = 0;

private:
    std::optional<platform::Rectangle> _bounds;
    Ref<platform::Bitmap> _background;
    Ref<platform::Bitmap> _header;
    Ref<platform::Bitmap> _shadow;
    Ref<platform::TextField> _title;
    Ref<platform::Bitmap> _handle;
    Ref<platform::Bitmap> _iconBitmap;
    Ref<QdrSystemButton> _closeButton;
    bool _overHeader = false;
    bool _overHandle = false;
    std::optional<platform::Point> _drag;
    bool _dragging = false;
    bool _resizing = false;
    bool _resizable = false;
    bool _closable = false;
    std::int32_t _id = 0;
    // The stage init put the move and release listeners on (null until then).
    platform::Stage* _listeningStage = nullptr;
};

} // namespace qdr
