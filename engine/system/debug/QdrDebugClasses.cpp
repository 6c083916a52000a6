/*
 * Ties the debug overlay's C++ types to the text names they carry in the class registry, and
 * answers for three of them which registry class an object belongs to. Registration goes from type
 * to name through `define`; the `get_qdrClass` overrides go from type to class through `of`. Both
 * use the C++ type as the key, so the two halves have to name the same types.
 */
#include "engine/system/debug/QdrDebugClasses.h"

#include "core/QdrClass.h"
#include "engine/system/debug/QdrDebugger.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "engine/system/debug/Window.h"
#include "engine/system/debug/completion/CompletionList.h"
#include "engine/system/debug/completion/CompletionListEntry.h"
#include "engine/system/debug/completion/CompletionListScrollBar.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/debug/interaction/tools/Eraser.h"
#include "engine/system/debug/interaction/tools/Mover.h"
#include "engine/system/debug/interaction/tools/Pointer.h"
#include "engine/system/debug/interaction/tools/Tool.h"
#include "engine/system/debug/log/LogStyle.h"
#include "engine/system/debug/watch/Tracker.h"
#include "engine/system/debug/watch/TrackerProfile.h"
#include "engine/system/debug/watch/Watch.h"
#include "engine/system/ui/QdrSystemButton.h"

// The template argument is fixed here, not taken from the object, so a subclass needs its own
// override; without one its objects would report this class.
const QdrClass* QdrDebugger::get_qdrClass() const {
    return QdrClass::of<QdrDebugger>();
}

namespace qdr {

const QdrClass* Watch::get_qdrClass() const {
    return QdrClass::of<Watch>();
}

const QdrClass* Tracker::get_qdrClass() const {
    return QdrClass::of<Tracker>();
}

} // namespace qdr

// The compiler cannot check the names against the types. Renaming a C++ class leaves its
// registered name as it is, and a lookup by text needs the exact spelling.
void qdrRegisterDebugClasses() {
    QdrClass::define<qdr::LogStyle>("quadrillo.system.debug.log.LogStyle");
    QdrClass::define<QdrSystemButton>("quadrillo.system.ui.QdrSystemButton");
    QdrClass::define<QdrDebugger>("quadrillo.system.debug.QdrDebugger");
    QdrClass::define<qdr::Window>("quadrillo.system.debug.Window");
    QdrClass::define<qdr::TooltipOverlay>("quadrillo.system.debug.TooltipOverlay");
    QdrClass::define<qdr::TrackerProfile>("quadrillo.system.debug.watch.TrackerProfile");
    QdrClass::define<qdr::Watch>("quadrillo.system.debug.watch.Watch");
    QdrClass::define<qdr::Tracker>("quadrillo.system.debug.watch.Tracker");
    QdrClass::define<qdr::CompletionList>("quadrillo.system.debug.completion.CompletionList");
    QdrClass::define<qdr::CompletionListEntry>("quadrillo.system.debug.completion.CompletionListEntry");
    QdrClass::define<qdr::CompletionListScrollBar>(
        "quadrillo.system.debug.completion.CompletionListScrollBar");
    QdrClass::define<qdr::Tool>("quadrillo.system.debug.interaction.tools.Tool");
    QdrClass::define<qdr::Pointer>("quadrillo.system.debug.interaction.tools.Pointer");
    QdrClass::define<qdr::Mover>("quadrillo.system.debug.interaction.tools.Mover");
    QdrClass::define<qdr::Eraser>("quadrillo.system.debug.interaction.tools.Eraser");
    QdrClass::define<qdr::Interaction>("quadrillo.system.debug.interaction.Interaction");
    // The log styles exist from start-up on.
    qdr::LogStyle::NORMAL();
    // The returned references are dropped. NORMAL, for one, keeps its style in a local static, so
    // the first call builds the object and later calls return the same one.
    qdr::LogStyle::WARNING();
    qdr::LogStyle::ERROR();
    qdr::LogStyle::NOTICE();
    qdr::LogStyle::CONSOLE();
}
