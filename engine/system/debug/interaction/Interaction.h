#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/input/QdrPointer.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/debug/Window.h"
#include "engine/system/debug/interaction/tools/Tool.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"

#include <cstdint>
#include <map>
#include <vector>

class QdrClass;
class QdrTypedGroupBase;
namespace platform {
class Stage;
}

namespace qdr {

/// The "Tools" window: owns the Pointer, Mover and Eraser, turns the stage's raw pointer and key events
/// into per-update flags and key queries for them, keeps the selection and a custom-cursor layer.
class Interaction : public Window {
public:
    // Nested groups deeper than this are not searched: a group that holds itself would never end.
    static constexpr int MAX_GROUP_DEPTH = 64;
    static constexpr std::int32_t KEY_SHIFT = 16;
    static constexpr std::int32_t KEY_CONTROL = 17;
    static constexpr std::int32_t KEY_DELETE = 46;

    Interaction() = default;
    ~Interaction() override;
    void construct(Ref<platform::Sprite> container = nullptr);
    const QdrClass* get_qdrClass() const override;

    void destroy() override;
    void toggleVisible() override;
    void update() override;
    virtual void handleDebuggerVisibilityChanged();
    virtual void updateMouse(platform::MouseEvent& e);
    virtual void handleMouseClick(platform::Event& e);
    virtual void handleMouseInDebugger(platform::Event& e);
    virtual void handleKeyEvent(platform::KeyboardEvent& e);
    virtual void addTool(const Ref<Tool>& tool);
    virtual bool isActive() const;
    virtual void postDraw();
    virtual Ref<platform::Graphics> getDebugGraphics();
    virtual void drawItemsSelection();
    // The first tool that is an instance of `toolClass`, or null.
    virtual Ref<Tool> getTool(const QdrClass* toolClass) const;
    virtual void registerCustomCursor(const std::string& name, const Ref<platform::BitmapData>& icon);
    virtual void updateCustomCursors() {}
    virtual void saveSystemCursorInfo() {}
    virtual void restoreSystemCursor() {}
    virtual void setActiveTool(Tool* tool);
    virtual void setSystemCursorVisibility(bool status);
    virtual void setToolsCursorVisibility(bool status);
    virtual void clearSelection();
    virtual bool keyPressed(std::int32_t keyCode) const;
    virtual bool keyJustPressed(std::int32_t keyCode) const;
    // Appends every visible, existing sprite of `members` (nested groups searched, last member first) whose
    // hit box overlaps `area` (strictly).
    virtual void findItemsWithinArea(std::vector<Ref<QdrBasic>>& items, QdrTypedGroupBase* members,
                                     const Ref<QdrRect>& area);

    Ref<Tool> activeTool;
    Ref<QdrTypedGroup<QdrObject>> selectedItems;
    Ref<QdrPoint> quadrilloPointer;
    bool pointerJustPressed = false;
    bool pointerJustReleased = false;
    bool pointerPressed = false;

    const std::vector<Ref<Tool>>& get_tools() const noexcept { return _tools; }
    const Ref<platform::Sprite>& get_customCursor() const noexcept { return _customCursor; }
    std::int32_t get_turn() const noexcept { return _turn; }
    bool get_debuggerInteraction() const noexcept { return _debuggerInteraction; }

private:
    void findIn(std::vector<Ref<QdrBasic>>& items, QdrTypedGroupBase* group, const QdrRect& area, int depth);
    void removeListeners();

    Ref<platform::Sprite> _container;
    Ref<platform::Sprite> _customCursor;
    std::vector<Ref<Tool>> _tools;
    std::int32_t _turn = 2;
    bool _hasKeys = false;
    std::map<std::int32_t, bool> _keysDown;
    std::map<std::int32_t, std::int32_t> _keysUp;
    bool _debuggerInteraction = false;
    Ref<QdrPointer> _quadrilloPointer;
    platform::Stage* _stage = nullptr;
    bool _signalsAdded = false;
};

} // namespace qdr
