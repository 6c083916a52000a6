#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/QdrHorizontalAlign.h"
#include "engine/util/QdrSignal0.h"
#include "engine/util/QdrStringUtil.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class BitmapData;
}
class QdrDebuggerLayout;
class QdrSystemButton;
namespace qdr {
class TrackerProfile;
} // namespace qdr

namespace qdr {

/// The debugger's settings and signals. The overlay is never opened in this build: its operations do
/// nothing and answer null, and the setters only store.
class DebuggerFrontEnd : public QdrRefCounted {
public:
    DebuggerFrontEnd() = default;
    void construct() {
        set_precision(3);
        toggleKeys = {113, 192, 220};
        drawDebug = false;
        drawDebugChanged = qdr::make<QdrSignal0>();
        visibilityChanged = qdr::make<QdrSignal0>();
        visible = false;
    }

    // Decimals of numbers in debug texts; the string helpers read it at each call.
    std::int32_t get_precision() const { return QdrStringUtil::get_debugPrecision(); }
    std::int32_t set_precision(std::int32_t value) {
        QdrStringUtil::set_debugPrecision(value);
        return value;
    }

    std::vector<std::int32_t> toggleKeys;
    bool drawDebug = false;
    Ref<QdrSignal0> drawDebugChanged;
    Ref<QdrSignal0> visibilityChanged;
    bool visible = false;

    virtual void setLayout(const QdrDebuggerLayout* /*layout*/) {}
    virtual void resetLayout() {}
    virtual QdrSystemButton* addButton(QdrHorizontalAlign /*alignment*/,
                                       const Ref<platform::BitmapData>& /*icon*/,
                                       const std::function<void()>& /*handler*/, bool /*toggleMode*/ = false,
                                       bool /*updateLayout*/ = true) {
        return nullptr;
    }
    virtual void* track(const void* /*object*/, const std::string& /*windowTitle*/ = {}) { return nullptr; }
    virtual void addTrackerProfile(const TrackerProfile* /*profile*/) {}
    virtual void removeButton(QdrSystemButton* /*button*/, bool /*updateLayout*/ = true) {}

    virtual bool set_drawDebug(bool value) {
        if (drawDebug != value) {
            drawDebug = value;
        }
        return value;
    }
    virtual bool set_visible(bool value) {
        if (visible != value) {
            visible = value;
        }
        return value;
    }
};

} // namespace qdr
