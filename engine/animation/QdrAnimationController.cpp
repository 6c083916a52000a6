// Long by design: one class's members (playing, frame names, callbacks) sharing private state.
#include "engine/animation/QdrAnimationController.h"

#include "core/QdrClass.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrEngineState.h"

#include <algorithm>
#include <cctype>

namespace {

// Leading white space, an optional sign, then decimal digits, or hex digits after "0x"; nothing when no
// digit follows.
std::optional<long long> readInteger(const std::string& text) {
    std::size_t i = 0;
    // The cast is needed because the character functions are undefined for negative values, which
    // a plain char can hold.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // The "0x" counts only when a hex digit follows: "0x1F" reads as 31, while "0xg" reads as
    // decimal 0 and stops at the x.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        base = 16;
        i += 2;
    }
    long long value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (std::isdigit(c)) {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(c)) {
            // Letters of either case map to 10 to 15: 'F' becomes 'f' - 'a' + 10 = 15.
            digit = std::tolower(c) - 'a' + 10;
        } else {
            // Trailing text is ignored, so "12b" reads as 12.
            break;
        }
        any = true;
        // Saturate instead of overflowing; such a number matches no frame index anyway.
        if (value < (1LL << 40)) {
            value = value * base + digit;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& postfix) {
    // The size test comes first because the subtraction in the compare would wrap round on a
    // shorter text.
    return text.size() >= postfix.size() &&
           text.compare(text.size() - postfix.size(), postfix.size(), postfix) == 0;
}

} // namespace

void QdrAnimationController::construct(QdrSprite* sprite) {
    _sprite = sprite;
    // Gives the sprite its first idle note, as nothing is playing yet.
    noteIdle();
}

const QdrClass* QdrAnimationController::get_qdrClass() const {
    return QdrClass::of<QdrAnimationController>();
}

// --- Lifetime ----------------------------------------------------------------------------------------

void QdrAnimationController::update(double elapsed) {
    // A current animation takes precedence; the rotation set follows the sprite's angle only while
    // none is current.
    if (_curAnim) {
        qdr::Ref<QdrAnimation> anim = _curAnim; // the callbacks may drop it
        anim->update(elapsed);
    } else if (_prerotated && _sprite) {
        qdr::Ref<QdrPrerotatedAnimation> rot = _prerotated;
        rot->set_angle(_sprite->get_angle());
    }
}

QdrAnimationController& QdrAnimationController::copyFrom(QdrAnimationController& other) {
    // Copying from itself would destroy the very animations about to be read.
    if (&other == this) {
        return *this;
    }
    destroyAnimations();
    // A snapshot: the frame callback below may change the other controller.
    const auto animations = other._animations;
    for (const auto& [key, anim] : animations) {
        if (anim && anim->frames) {
            // Going through add() filters the frames against this sprite's frame count, which may
            // be smaller than the other's. A list that needs no cut stays shared between both
            // controllers.
            add(key, anim->frames, anim->get_frameRate(), anim->looped);
        }
    }
    if (other._prerotated) {
        createPrerotated();
    }
    if (const auto otherName = other.get_name()) {
        set_name(otherName);
    }
    // Comes after set_name(), which starts the animation at its first frame; this puts back the
    // frame the other controller was showing.
    set_frameIndex(other.frameIndex);
    return *this;
}

// Replaces everything held here with one rotation set. The set is bound to the given parent, or to
// this controller when there is none, and takes its baked angle from that owner's sprite, but it
// is stored and updated here.
void QdrAnimationController::createPrerotated(QdrAnimationController* parent) {
    destroyAnimations();
    QdrAnimationController* owner = parent ? parent : this;
    const double baked = owner->_sprite ? owner->_sprite->bakedRotationAngle : 0;
    _prerotated = qdr::make<QdrPrerotatedAnimation>(owner, baked);
    noteIdle();
    // Applies this sprite's current angle at once instead of waiting for the next update().
    if (_sprite) {
        qdr::Ref<QdrPrerotatedAnimation> rot = _prerotated;
        rot->set_angle(_sprite->get_angle());
    }
}

void QdrAnimationController::destroyAnimations() {
    clearAnimations();
    clearPrerotated();
}

// The animations go first, while the sprite link still works for the idle notes. Cutting the link
// last also keeps the destructor from notifying the sprite a second time.
void QdrAnimationController::destroy() {
    destroyAnimations();
    _animations.clear();
    callback = nullptr;
    finishCallback = nullptr;
    // The sprite stops trusting its idle note: it hears nothing from this controller any more.
    if (_sprite) {
        _sprite->noteAnimationIdle(this, false);
    }
    _sprite = nullptr;
}

QdrAnimationController::~QdrAnimationController() {
    // Covers a controller released without destroy(), which would have cleared the link already.
    if (_sprite) {
        _sprite->noteAnimationIdle(this, false);
    }
}

// Cuts the link without notifying the sprite, unlike destroy(). The comparison leaves a link to a
// different sprite alone.
void QdrAnimationController::forgetSprite(const QdrSprite* sprite) {
    if (_sprite == sprite) {
        _sprite = nullptr;
    }
}

// Tells the sprite whether update() has anything to advance. It must follow each change to
// _curAnim or _prerotated, or the sprite keeps an outdated note.
void QdrAnimationController::noteIdle() {
    if (_sprite) {
        _sprite->noteAnimationIdle(this, !_curAnim && !_prerotated);
    }
}

void QdrAnimationController::clearPrerotated() {
    // Taken out of the member before it is destroyed, so code reached from destroy() finds no
    // rotation set here.
    qdr::Ref<QdrPrerotatedAnimation> rot = std::move(_prerotated);
    _prerotated = nullptr;
    noteIdle();
    if (rot) {
        rot->destroy();
    }
}

void QdrAnimationController::clearAnimations() {
    // Moved into a local so that lookups made while the entries are being destroyed find no
    // half-destroyed animation.
    auto animations = std::move(_animations);
    // A moved-from container is only promised to be valid, not empty, so it is cleared explicitly.
    _animations.clear();
    for (auto& entry : animations) {
        if (entry.second) {
            entry.second->destroy();
        }
    }
    // Dropped separately because the current animation may have been replaced in the map and so be
    // missing from the loop above.
    _curAnim = nullptr;
    noteIdle();
}

// --- Building ----------------------------------------------------------------------------------------

qdr::Ref<QdrAnimation>* QdrAnimationController::slot(const std::string& name) {
    // Names are unique because store() looks here before adding. The returned pointer leads into
    // the container, so it must not be used after an entry is added or removed.
    for (auto& entry : _animations) {
        if (entry.first == name) {
            return &entry.second;
        }
    }
    return nullptr;
}

// The add methods all end here. The list is taken as it is, not copied, so whoever else holds it
// shares it with the new animation.
void QdrAnimationController::store(const std::string& name, const FrameList& frames, std::int32_t frameRate,
                                   bool looped, bool flipX, bool flipY) {
    qdr::Ref<QdrAnimation> anim =
        qdr::make<QdrAnimation>(this, name, frames, frameRate, looped, flipX, flipY);
    // A replaced animation leaves the map undestroyed; if it is current it stays current (and alive).
    if (qdr::Ref<QdrAnimation>* held = slot(name)) {
        *held = anim;
    } else {
        // New names go to the end while a replacement keeps its place, which fixes the order
        // get_animationNames() returns.
        _animations.emplace_back(name, anim);
    }
}

void QdrAnimationController::add(const std::string& name, const FrameList& frames, std::int32_t frameRate,
                                 bool looped, bool flipX, bool flipY) {
    if (!frames || !_sprite) {
        return;
    }
    // Starts out as the caller's own list and is copied only at the first frame to be cut, so the
    // caller's list is never altered. With a limit of 4, {0, 5, 2, 4} is stored as {0, 2} and the
    // original keeps its four entries.
    FrameList work = frames;
    const std::int32_t limit = _sprite->numFrames;
    // Walks from the end so that position i means the same entry in both lists: earlier erasures
    // were all behind it. The test-then-decrement form lets the unsigned counter reach 0 without
    // wrapping.
    for (std::size_t i = frames->size(); i-- > 0;) {
        if ((*frames)[i] >= limit) {
            if (work == frames) {
                work = std::make_shared<std::vector<std::int32_t>>(*frames);
            }
            work->erase(work->begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // With no frame left nothing is stored, and an animation already held under this name stays.
    if (!work->empty()) {
        store(name, work, frameRate, looped, flipX, flipY);
    }
}

void QdrAnimationController::add(const std::string& name, const std::vector<std::int32_t>& frames,
                                 std::int32_t frameRate, bool looped, bool flipX, bool flipY) {
    // Copies into a new list, so later changes to the caller's vector do not reach the animation.
    add(name, std::make_shared<std::vector<std::int32_t>>(frames), frameRate, looped, flipX, flipY);
}

void QdrAnimationController::add(const std::string& name, std::initializer_list<std::int32_t> frames,
                                 std::int32_t frameRate, bool looped, bool flipX, bool flipY) {
    // This overload gives a braced list such as {0, 1, 2} an exact match.
    add(name, std::make_shared<std::vector<std::int32_t>>(frames), frameRate, looped, flipX, flipY);
}

void QdrAnimationController::remove(const std::string& name) {
    const auto it = std::find_if(_animations.begin(), _animations.end(),
                                 [&](const auto& entry) { return entry.first == name; });
    if (it == _animations.end()) {
        return;
    }
    // Holds the animation past the erase, which may drop the last other reference, until destroy()
    // has run.
    qdr::Ref<QdrAnimation> anim = it->second;
    _animations.erase(it);
    if (!anim) {
        return;
    }
    // A destroyed animation must never be advanced: the current one is stopped and dropped first.
    if (anim == _curAnim) {
        anim->stop();
        _curAnim = nullptr;
        noteIdle();
    }
    anim->destroy();
}

// Extends the list in place, so a playing animation grows at once, and so does every other
// animation sharing the list. Indices past the sprite's frame count are skipped one by one; an
// unknown animation name is ignored.
void QdrAnimationController::append(const std::string& name, const std::vector<std::int32_t>& frames) {
    qdr::Ref<QdrAnimation>* held = slot(name);
    if (!held || !*held || !(*held)->frames || !_sprite) {
        return;
    }
    for (const std::int32_t index : frames) {
        if (index < _sprite->numFrames) {
            (*held)->frames->push_back(index);
        }
    }
}

// Names that match no frame are left out. If none match, nothing is stored and an existing
// animation of this name is kept.
void QdrAnimationController::addByNames(const std::string& name, const std::vector<std::string>& frameNames,
                                        std::int32_t frameRate, bool looped, bool flipX, bool flipY) {
    if (!_sprite || !_sprite->get_frames()) {
        return;
    }
    auto list = std::make_shared<std::vector<std::int32_t>>();
    byNamesHelper(*list, frameNames);
    if (!list->empty()) {
        store(name, list, frameRate, looped, flipX, flipY);
    }
}

// Does nothing for an unknown animation; otherwise the resolved frames go onto the end of its
// shared list.
void QdrAnimationController::appendByNames(const std::string& name,
                                           const std::vector<std::string>& frameNames) {
    qdr::Ref<QdrAnimation>* held = slot(name);
    if (held && *held && (*held)->frames && _sprite && _sprite->get_frames()) {
        byNamesHelper(*(*held)->frames, frameNames);
    }
}

// The index strings are pasted in as written, so leading zeros count: "run_", "0003" and ".png"
// look up exactly "run_0003.png". addByIndices() compares by number instead.
void QdrAnimationController::addByStringIndices(const std::string& name, const std::string& prefix,
                                                const std::vector<std::string>& indices,
                                                const std::string& postfix, std::int32_t frameRate,
                                                bool looped, bool flipX, bool flipY) {
    if (!_sprite || !_sprite->get_frames()) {
        return;
    }
    auto list = std::make_shared<std::vector<std::int32_t>>();
    byStringIndicesHelper(*list, prefix, indices, postfix);
    if (!list->empty()) {
        store(name, list, frameRate, looped, flipX, flipY);
    }
}

// Builds the same names as addByStringIndices() but adds their frames to an animation that must
// already exist.
void QdrAnimationController::appendByStringIndices(const std::string& name, const std::string& prefix,
                                                   const std::vector<std::string>& indices,
                                                   const std::string& postfix) {
    qdr::Ref<QdrAnimation>* held = slot(name);
    if (held && *held && (*held)->frames && _sprite && _sprite->get_frames()) {
        byStringIndicesHelper(*(*held)->frames, prefix, indices, postfix);
    }
}

// Matches by numeric value, so index 3 with prefix "run_" and postfix ".png" finds "run_0003.png"
// as well as "run_3.png", whichever comes first in the frame list.
void QdrAnimationController::addByIndices(const std::string& name, const std::string& prefix,
                                          const std::vector<std::int32_t>& indices,
                                          const std::string& postfix, std::int32_t frameRate, bool looped,
                                          bool flipX, bool flipY) {
    if (!_sprite || !_sprite->get_frames()) {
        return;
    }
    auto list = std::make_shared<std::vector<std::int32_t>>();
    byIndicesHelper(*list, prefix, indices, postfix);
    if (!list->empty()) {
        store(name, list, frameRate, looped, flipX, flipY);
    }
}

// As with the other append methods, the animation must exist; indices that match no frame are
// skipped.
void QdrAnimationController::appendByIndices(const std::string& name, const std::string& prefix,
                                             const std::vector<std::int32_t>& indices,
                                             const std::string& postfix) {
    qdr::Ref<QdrAnimation>* held = slot(name);
    if (held && *held && (*held)->frames && _sprite && _sprite->get_frames()) {
        byIndicesHelper(*(*held)->frames, prefix, indices, postfix);
    }
}

// Returns the position of the first frame whose name has both ends right and whose middle reads as
// the index, or -1. For "run_0012.png" with "run_" and ".png" the middle spans positions 4 to 8,
// "0012", which reads as 12.
std::int32_t QdrAnimationController::findSpriteFrame(const std::string& prefix, std::int32_t index,
                                                     const std::string& postfix) {
    if (!_sprite || !_sprite->get_frames()) {
        return -1;
    }
    const auto& list = _sprite->get_frames()->frames;
    // The smaller of the two counts keeps the scan inside the list even if the sprite's count is
    // larger.
    const std::int32_t count =
        std::min<std::int32_t>(_sprite->numFrames, static_cast<std::int32_t>(list.size()));
    for (std::int32_t i = 0; i < count; ++i) {
        const qdr::Ref<QdrFrame>& frame = list[static_cast<std::size_t>(i)];
        if (!frame || !frame->name) {
            continue;
        }
        const std::string& frameName = *frame->name;
        if (!startsWith(frameName, prefix) || !endsWith(frameName, postfix)) {
            continue;
        }
        const std::size_t begin = prefix.size();
        const std::size_t end = frameName.size() - postfix.size();
        // On a short name the prefix and postfix can overlap, which puts end before begin.
        // Ordering the two keeps the length from wrapping: "a1b" with "a1" and "1b" gives begin 2,
        // end 1 and the middle "1".
        const std::size_t from = std::min(begin, end);
        const std::string middle = frameName.substr(from, std::max(begin, end) - from);
        const auto number = readInteger(middle);
        if (number && *number == index) {
            return i;
        }
    }
    return -1;
}

// Collects the frames whose names start with the prefix, has them sorted, then turns them into
// indices. No match leaves any existing animation of this name untouched.
void QdrAnimationController::addByPrefix(const std::string& name, const std::string& prefix,
                                         std::int32_t frameRate, bool looped, bool flipX, bool flipY) {
    if (!_sprite || !_sprite->get_frames()) {
        return;
    }
    std::vector<qdr::Ref<QdrFrame>> found;
    findByPrefix(found, prefix);
    if (found.empty()) {
        return;
    }
    auto list = std::make_shared<std::vector<std::int32_t>>();
    byPrefixHelper(*list, found, prefix);
    if (!list->empty()) {
        store(name, list, frameRate, looped, flipX, flipY);
    }
}

// The new frames are sorted among themselves only; those already in the animation keep their
// places ahead of them.
void QdrAnimationController::appendByPrefix(const std::string& name, const std::string& prefix) {
    qdr::Ref<QdrAnimation>* held = slot(name);
    if (!held || !*held || !(*held)->frames || !_sprite || !_sprite->get_frames()) {
        return;
    }
    std::vector<qdr::Ref<QdrFrame>> found;
    findByPrefix(found, prefix);
    if (!found.empty()) {
        byPrefixHelper(*(*held)->frames, found, prefix);
    }
}

// --- List filling ------------------------------------------------------------------------------------

void QdrAnimationController::byNamesHelper(std::vector<std::int32_t>& list,
                                           const std::vector<std::string>& frameNames) {
    // Indices are added to the end of the list without clearing it, which lets the add and append
    // methods share this helper. Order and repeats follow frameNames, so a name given twice shows
    // its frame twice.
    if (!_sprite || !_sprite->get_frames()) {
        return;
    }
    QdrFramesCollection& collection = *_sprite->get_frames();
    for (const std::string& frameName : frameNames) {
        const auto it = collection.framesHash.find(frameName);
        if (it != collection.framesHash.end()) {
            // The hash yields a frame, but an animation needs its position. A frame found in the
            // hash and absent from the frame list gives -1 and is skipped.
            const std::int32_t index = getFrameIndex(it->second.get());
            if (index >= 0) {
                list.push_back(index);
            }
        }
    }
}

void QdrAnimationController::byStringIndicesHelper(std::vector<std::int32_t>& list, const std::string& prefix,
                                                   const std::vector<std::string>& indices,
                                                   const std::string& postfix) {
    std::vector<std::string> frameNames;
    frameNames.reserve(indices.size());
    for (const std::string& index : indices) {
        // Only the full name is looked up, so any padding must already be in the index string.
        frameNames.push_back(prefix + index + postfix);
    }
    byNamesHelper(list, frameNames);
}

void QdrAnimationController::byIndicesHelper(std::vector<std::int32_t>& list, const std::string& prefix,
                                             const std::vector<std::int32_t>& indices,
                                             const std::string& postfix) {
    for (const std::int32_t index : indices) {
        // Each index costs a scan over the sprite's frames; the result keeps the order and repeats
        // of the indices.
        const std::int32_t found = findSpriteFrame(prefix, index, postfix);
        if (found != -1) {
            list.push_back(found);
        }
    }
}

void QdrAnimationController::byPrefixHelper(std::vector<std::int32_t>& list,
                                            std::vector<qdr::Ref<QdrFrame>>& found,
                                            const std::string& prefix) {
    if (found.empty() || !found.front() || !found.front()->name) {
        return;
    }
    const std::string& first = *found.front()->name;
    // The postfix runs from the first dot after the prefix to the end of the name: "run_01.png"
    // with "run_" has its dot at 6, giving 10 - 6 = 4. A name without a dot gives 0. Only the
    // first name is measured, and its length is used for the whole set.
    std::size_t postfixLength = 0;
    if (prefix.size() <= first.size()) {
        const std::size_t dot = first.find('.', prefix.size());
        if (dot != std::string::npos) {
            postfixLength = first.size() - dot;
        }
    }
    QdrFrame::sort(found, static_cast<std::int32_t>(prefix.size()), static_cast<std::int32_t>(postfixLength));
    for (const qdr::Ref<QdrFrame>& frame : found) {
        // No test for -1 is made here because findByPrefix() took these frames from the same list.
        list.push_back(getFrameIndex(frame.get()));
    }
}

void QdrAnimationController::findByPrefix(std::vector<qdr::Ref<QdrFrame>>& list, const std::string& prefix) {
    if (!_sprite || !_sprite->get_frames()) {
        return;
    }
    // Matches come out in the order of the frame list; frames without a name are passed over.
    for (const qdr::Ref<QdrFrame>& frame : _sprite->get_frames()->frames) {
        if (frame && frame->name && startsWith(*frame->name, prefix)) {
            list.push_back(frame);
        }
    }
}

// --- Playing -----------------------------------------------------------------------------------------

void QdrAnimationController::play(const std::optional<std::string>& animName, bool force, bool reversed,
                                  std::int32_t frame) {
    // A null name means "play nothing": the current animation is stopped and released, while the
    // sprite keeps its frame.
    if (!animName) {
        if (_curAnim) {
            qdr::Ref<QdrAnimation> old = std::move(_curAnim);
            _curAnim = nullptr;
            noteIdle();
            old->stop();
        }
        return;
    }
    qdr::Ref<QdrAnimation>* held = slot(*animName);
    // An unknown name is ignored, and whatever is playing carries on.
    if (!held || !*held) {
        return;
    }
    // A reference of its own, because callbacks run by play() may change the map and leave the
    // held pointer dangling.
    qdr::Ref<QdrAnimation> next = *held;
    // These stay false when nothing, or the same name, was current, so starting or replaying a
    // mirrored animation marks the sprite dirty too.
    bool oldFlipX = false;
    bool oldFlipY = false;
    if (_curAnim && _curAnim->nameOrEmpty() != *animName) {
        oldFlipX = _curAnim->flipX;
        oldFlipY = _curAnim->flipY;
        // stop() only sets flags, so an interrupted animation reports no finish.
        _curAnim->stop();
    }
    // Made current before it starts, so that callbacks from its first frame already see it as the
    // current animation.
    _curAnim = next;
    noteIdle();
    next->play(force, reversed, frame);
    // A change of mirroring alters the picture even when the frame stays the same.
    if (_sprite && (next->flipX != oldFlipX || next->flipY != oldFlipY)) {
        _sprite->dirty = true;
    }
}

void QdrAnimationController::reset() {
    // The local reference keeps the animation alive while callbacks run, since moving its position
    // can reach code that drops it.
    if (qdr::Ref<QdrAnimation> anim = _curAnim) {
        anim->reset();
    }
}

void QdrAnimationController::finish() {
    if (qdr::Ref<QdrAnimation> anim = _curAnim) {
        anim->finish();
    }
}

void QdrAnimationController::stop() {
    // No extra reference is needed here: stop() sets two flags and runs no callback.
    if (_curAnim) {
        _curAnim->stop();
    }
}

void QdrAnimationController::pause() {
    if (_curAnim) {
        _curAnim->pause();
    }
}

// Lifts a pause only; a finished animation stays still because update() tests that flag as well.
void QdrAnimationController::resume() {
    if (_curAnim) {
        _curAnim->resume();
    }
}

// Turns a running animation round on the spot and replays a finished one, which can run callbacks.
void QdrAnimationController::reverse() {
    if (qdr::Ref<QdrAnimation> anim = _curAnim) {
        anim->reverse();
    }
}

// Returns a counted reference, which stays valid after the entry is removed, unlike the pointer
// from slot().
qdr::Ref<QdrAnimation> QdrAnimationController::getByName(const std::string& name) const {
    for (const auto& entry : _animations) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return nullptr;
}

void QdrAnimationController::randomFrame() {
    // The current animation is released first, or its next step would replace the random frame.
    if (_curAnim) {
        qdr::Ref<QdrAnimation> old = std::move(_curAnim);
        _curAnim = nullptr;
        noteIdle();
        old->stop();
    }
    const std::int32_t count = _sprite ? _sprite->numFrames : 0;
    set_frameIndex(QdrEngineState::random()->int_(0, count - 1));
}

void QdrAnimationController::fireCallback() {
    if (!callback) {
        return;
    }
    auto call = callback; // the callback may replace itself
    if (_curAnim) {
        // Passes the animation's name, the position in its list and the sprite frame shown. With
        // no animation the frame index fills both number slots.
        call(_curAnim->name, _curAnim->get_curFrame(), frameIndex);
    } else {
        call(std::nullopt, frameIndex, frameIndex);
    }
}

void QdrAnimationController::fireFinishCallback(const std::string& name) {
    if (finishCallback) {
        // Called through a copy so that the callback may replace finishCallback.
        // QdrAnimation::reportFinish() reads that member itself and does not pass through here.
        auto call = finishCallback;
        call(name);
    }
}

// --- Properties --------------------------------------------------------------------------------------

std::int32_t QdrAnimationController::set_frameIndex(std::int32_t index) {
    // Besides the missing sprite or frames, this rules out a zero count, which would make the
    // modulo below undefined.
    if (!_sprite || !_sprite->get_frames() || _sprite->numFrames <= 0) {
        return frameIndex;
    }
    // Wraps high values: with 8 frames, 10 becomes 2. The remainder keeps the sign of a negative
    // index, so -1 stays -1 and selects no frame below.
    index %= _sprite->numFrames;
    const auto& list = _sprite->get_frames()->frames;
    qdr::Ref<QdrFrame> shown;
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
        shown = list[static_cast<std::size_t>(index)];
    }
    _sprite->set_frame(shown);
    // The sprite's frame and the index are both in place before the callback runs, so it reads the
    // new state. The callback fires even when the index has not changed.
    frameIndex = index;
    fireCallback();
    return frameIndex;
}

std::optional<std::string> QdrAnimationController::get_frameName() const {
    // Read from the frame the sprite shows, not looked up by frameIndex; a frame may itself have
    // no name.
    if (!_sprite || !_sprite->get_frame()) {
        return std::nullopt;
    }
    return _sprite->get_frame()->name;
}

std::string QdrAnimationController::set_frameName(const std::string& value) {
    if (!_sprite || !_sprite->get_frames()) {
        return value;
    }
    QdrFramesCollection& collection = *_sprite->get_frames();
    const auto it = collection.framesHash.find(value);
    // An unknown name changes nothing, and the current animation keeps playing.
    if (it == collection.framesHash.end()) {
        return value;
    }
    qdr::Ref<QdrFrame> frame = it->second;
    // A frame picked by name must hold, so the animation that would step past it is released
    // first.
    if (_curAnim) {
        qdr::Ref<QdrAnimation> old = std::move(_curAnim);
        _curAnim = nullptr;
        noteIdle();
        old->stop();
    }
    if (frame) {
        set_frameIndex(getFrameIndex(frame.get()));
    }
    return value;
}

std::optional<std::string> QdrAnimationController::get_name() const {
    if (!_curAnim) {
        return std::nullopt;
    }
    return _curAnim->name;
}

// Null stops the current animation and an unknown name is ignored, yet the value comes back
// unchanged in each case.
std::optional<std::string> QdrAnimationController::set_name(const std::optional<std::string>& value) {
    play(value);
    return value;
}

qdr::Ref<QdrAnimation> QdrAnimationController::set_curAnim(const qdr::Ref<QdrAnimation>& anim) {
    // Setting the animation that is already current does not restart it. Unlike play(), this takes
    // the object itself, so it need not be in the map.
    if (anim != _curAnim) {
        if (_curAnim) {
            _curAnim->stop();
        }
        if (anim) {
            anim->play();
        }
    }
    _curAnim = anim;
    noteIdle();
    return anim;
}

bool QdrAnimationController::get_paused() const {
    // With nothing current this is false while get_finished() is true: no animation counts as
    // finished, not as paused.
    return _curAnim ? _curAnim->paused : false;
}

bool QdrAnimationController::set_paused(bool value) {
    if (_curAnim) {
        if (value) {
            _curAnim->pause();
        } else {
            _curAnim->paused = false;
        }
    }
    return value;
}

bool QdrAnimationController::get_finished() const {
    return _curAnim ? _curAnim->finished : true;
}

bool QdrAnimationController::set_finished(bool value) {
    // Only true has an effect: it jumps to the last frame in the playing direction and reports the
    // finish. Passing false does not restart anything.
    if (value && _curAnim) {
        qdr::Ref<QdrAnimation> anim = _curAnim;
        anim->finish();
    }
    return value;
}

// Returns the number of frames, not the frames themselves, and 0 without a sprite.
std::int32_t QdrAnimationController::get_frames() const {
    return _sprite ? _sprite->numFrames : 0;
}

// Compares by identity, not by name, so a different frame object with an equal name is not found.
// Null, a missing sprite and a frame from elsewhere give -1.
std::int32_t QdrAnimationController::getFrameIndex(const QdrFrame* frame) const {
    if (!_sprite || !_sprite->get_frames() || !frame) {
        return -1;
    }
    const auto& list = _sprite->get_frames()->frames;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == frame) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Names come in the order they were first added; the result is a copy, so the caller may add or
// remove animations while walking it.
std::vector<std::string> QdrAnimationController::get_animationNames() const {
    std::vector<std::string> names;
    names.reserve(_animations.size());
    for (const auto& entry : _animations) {
        names.push_back(entry.first);
    }
    return names;
}
