#pragma once

#include "core/Ref.h"
#include "engine/system/ui/QdrSystemButton.h"
#include "engine/util/IQdrDestroyable.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"

#include <optional>
#include <string>
#include <string_view>

class QdrClass;
namespace qdr {
class Interaction;
} // namespace qdr

namespace qdr {

/// A tool of the interaction window: it reads the pointer, keys and selection through its window (its
/// brain) and may show a toggle button and a cursor there.
class Tool : public platform::Sprite, public IQdrDestroyable {
public:
    Tool() = default;
    void construct() { _name = "(Unknown tool)"; }
    const QdrClass* get_qdrClass() const override;

    virtual Tool& init(Interaction* brain);
    virtual void update() {}
    virtual void draw() {}
    virtual void activate() {}
    virtual void deactivate() {}
    void destroy() override {}
    virtual bool isActive() const;
    // `iconClass` names a registered image class; its instance (width and height 0) is the button's icon.
    virtual void setButton(std::string_view iconClass);
    virtual void setCursor(const Ref<platform::BitmapData>& icon);
    virtual void onButtonClicked();
    virtual const std::string& getName() const { return _name; }

    Ref<QdrSystemButton> button;
    Ref<platform::BitmapData> cursor;

    const std::optional<std::string>& get_shortcut() const noexcept { return _shortcut; }
    Interaction* get_brain() const noexcept { return _brain; }

protected:
    std::string _name = "(Unknown tool)";
    std::optional<std::string> _shortcut;
    // The window that owns the tool; it outlives its tools.
    Interaction* _brain = nullptr;
};

} // namespace qdr
