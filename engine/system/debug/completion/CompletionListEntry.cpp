/*
 * Draws one list row by swapping its background between two bitmaps and writing its label. The
 * bitmaps live in static slots and are shared, so drawing into one would change the look of every
 * row that uses it.
 */
#include "engine/system/debug/completion/CompletionListEntry.h"

#include "core/QdrClass.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "platform/text/TextFieldAutoSize.h"

namespace {
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<platform::BitmapData>> completionNormal{
    "CompletionListEntry::normalBitmapData"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<platform::BitmapData>> completionHighlight{
    "CompletionListEntry::highlightBitmapData"};
} // namespace

namespace qdr {

// These are references to the slot values, so an assignment through either name fills the slot
// itself.
Ref<platform::BitmapData>& CompletionListEntry::normalBitmapData = completionNormal.value;
Ref<platform::BitmapData>& CompletionListEntry::highlightBitmapData = completionHighlight.value;

void CompletionListEntry::construct() {
    // Has to agree with the normal bitmap set below, since set_selected swaps bitmaps only when
    // the flag changes.
    _selected = false;
    initBitmapDatas();
    background = qdr::make<platform::Bitmap>();
    addChild(background);
    background->set_bitmapData(normalBitmapData);
    label = DebuggerUtil::createTextField();
    label->set_x(GUTTER);
    addChild(label);
}

const QdrClass* CompletionListEntry::get_qdrClass() const {
    return QdrClass::of<CompletionListEntry>();
}

void CompletionListEntry::initBitmapDatas() {
    // Only an empty slot is filled, so later rows reuse the bitmaps of the first.
    if (!normalBitmapData) {
        normalBitmapData =
            qdr::make<platform::BitmapData>(WIDTH, HEIGHT, true, static_cast<std::int32_t>(COLOR_NORMAL));
    }
    if (!highlightBitmapData) {
        highlightBitmapData =
            qdr::make<platform::BitmapData>(WIDTH, HEIGHT, true, static_cast<std::int32_t>(COLOR_HIGHLIGHT));
    }
}

void CompletionListEntry::setItem(const std::string& text) {
    label->set_text(text);
    if (label->get_width() > WIDTH) {
        // Automatic sizing is turned off before the width is fixed at 150, and it stays off for
        // later texts in this row.
        label->set_autoSize(platform::TextFieldAutoSize::NONE);
        label->set_width(WIDTH);
    }
}

bool CompletionListEntry::set_selected(bool value) {
    if (value != _selected) {
        background->set_bitmapData(value ? highlightBitmapData : normalBitmapData);
        _selected = value;
    }
    return value;
}

} // namespace qdr
