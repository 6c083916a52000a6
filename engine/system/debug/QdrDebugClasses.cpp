#include "engine/system/debug/QdrDebugClasses.h"

#include "core/QdrClass.h"
#include "engine/system/debug/QdrDebugger.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "engine/system/debug/Window.h"
#include "engine/system/debug/completion/CompletionList.h"
#include "engine/system/debug/completion/CompletionListEntry.h"
#include "engine/system/debug/completion/CompletionListScrollBar.h"
#include "engine/system/debug/log/LogStyle.h"
#include "engine/system/debug/watch/Tracker.h"
#include "engine/system/debug/watch/TrackerProfile.h"
#include "engine/system/debug/watch/Watch.h"
#include "engine/system/ui/QdrSystemButton.h"

const QdrClass* QdrDebugger::get_qdrClass() const {
    return QdrClass::of<QdrDebugger>();
}

const QdrClass* Watch::get_qdrClass() const {
    return QdrClass::of<Watch>();
}

const QdrClass* Tracker::get_qdrClass() const {
    return QdrClass::of<Tracker>();
}

void qdrRegisterDebugClasses() {
    QdrClass::define<LogStyle>("quadrillo.system.debug.log.LogStyle");
    QdrClass::define<QdrSystemButton>("quadrillo.system.ui.QdrSystemButton");
    QdrClass::define<QdrDebugger>("quadrillo.system.debug.QdrDebugger");
    QdrClass::define<Window>("quadrillo.system.debug.Window");
    QdrClass::define<TooltipOverlay>("quadrillo.system.debug.TooltipOverlay");
    QdrClass::define<TrackerProfile>("quadrillo.system.debug.watch.TrackerProfile");
    QdrClass::define<Watch>("quadrillo.system.debug.watch.Watch");
    QdrClass::define<Tracker>("quadrillo.system.debug.watch.Tracker");
    QdrClass::define<CompletionList>("quadrillo.system.debug.completion.CompletionList");
    QdrClass::define<CompletionListEntry>("quadrillo.system.debug.completion.CompletionListEntry");
    QdrClass::define<CompletionListScrollBar>("quadrillo.system.debug.completion.CompletionListScrollBar");
    // The log styles exist from start-up on.
    LogStyle::NORMAL();
    LogStyle::WARNING();
    LogStyle::ERROR();
    LogStyle::NOTICE();
    LogStyle::CONSOLE();
}
