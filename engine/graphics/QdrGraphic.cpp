/*
 * Wraps a bitmap with its frames, use count and origin, and shares such graphics through the
 * bitmap front end's cache. The from... factories mostly build a key, return the cached graphic if
 * there is one, and otherwise obtain a bitmap and pass it to createGraphic. The recorded asset key
 * or class lets a graphic fetch its pixels again after they were dumped or the assets reloaded.
 * When the use count falls below one, a graphic that is not persistent is removed from the cache,
 * while destroy releases the bitmap and every registered frame collection.
 */
#include "engine/graphics/QdrGraphic.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tilesheet.h"

QDR_STATE_SLOT QdrStaticSlot<bool> QdrGraphic::defaultPersistSlot{"QdrGraphic::defaultPersist",
                                                                  [] { return false; }};

const QdrClass* QdrGraphic::get_qdrClass() const {
    return QdrClass::of<QdrGraphic>();
}

QdrGraphic::~QdrGraphic() {
    // Frames and collections someone else still holds must not point at freed memory.
    for (auto& [type, list] : frameCollections) {
        for (const qdr::Ref<QdrFramesCollection>& c : list) {
            // The parent links are bare pointers and may lead to another graphic, so only those
            // that still point here are cleared.
            if (c && c->parent == this) {
                c->parent = nullptr;
                for (const qdr::Ref<QdrFrame>& f : c->frames) {
                    if (f && f->parent == this) {
                        f->parent = nullptr;
                    }
                }
            }
        }
    }
}

void QdrGraphic::construct(std::optional<std::string> key_, qdr::Ref<platform::BitmapData> bitmap_,
                           std::optional<bool> persist_) {
    _destroyOnNoUse = true;
    _useCount = 0;
    unique = false;
    isDumped = false;
    width = 0;
    height = 0;
    key = std::move(key_);
    persist = persist_.value_or(defaultPersist);
    frameCollections.clear();
    frameCollectionTypes.clear();
    // A null bitmap is ignored by set_bitmap, which leaves the size at the 0 by 0 set above.
    set_bitmap(bitmap_);
}

namespace {

qdr::BitmapFrontEnd* cacheFrontEnd() {
    return QdrEngineState::bitmap().get();
}

} // namespace

// Accepts a class that produces either bitmap data or a display bitmap holding some; an instance
// of another kind gives null. The two zeros are passed as constructor arguments.
qdr::Ref<platform::BitmapData> QdrGraphic::instantiate(const QdrClass* cls) {
    if (cls == nullptr) {
        return nullptr;
    }
    qdr::Ref<QdrRefCounted> instance = cls->createInstance(QdrClass::Args{0, 0});
    if (auto data = qdr::refCast<platform::BitmapData>(instance)) {
        return data;
    }
    if (auto* b = dynamic_cast<platform::Bitmap*>(instance.get())) {
        return b->get_bitmapData();
    }
    return nullptr;
}

qdr::Ref<platform::BitmapData> QdrGraphic::getBitmap(const qdr::Ref<platform::BitmapData>& bitmap_,
                                                     bool unique_) {
    // A clone keeps later pixel changes away from the caller's bitmap. Without unique_ both sides
    // share the same one.
    return unique_ && bitmap_ ? bitmap_->clone() : bitmap_;
}

qdr::Ref<QdrGraphic> QdrGraphic::createGraphic(qdr::Ref<platform::BitmapData> bitmap_,
                                               const std::optional<std::string>& key_, bool unique_,
                                               bool cache) {
    bitmap_ = getBitmap(bitmap_, unique_);
    // An uncached graphic gets no key, even when the caller supplied one.
    if (!cache) {
        return qdr::make<QdrGraphic>(std::nullopt, bitmap_);
    }
    qdr::Ref<QdrGraphic> graphic = qdr::make<QdrGraphic>(key_, bitmap_);
    graphic->unique = unique_;
    if (qdr::BitmapFrontEnd* fe = cacheFrontEnd(); fe && key_) {
        // Replaces whatever was stored under this key, which is why most factories look for a
        // cached graphic first. With no front end or no key, the graphic is returned unregistered.
        fe->get_cache()[*key_] = graphic;
    }
    return graphic;
}

qdr::Ref<QdrGraphic> QdrGraphic::fromAssetKey(const std::string& source, bool unique_,
                                              const std::optional<std::string>& userKey, bool cache) {
    qdr::BitmapFrontEnd* fe = cacheFrontEnd();
    if (!cache || fe == nullptr) {
        qdr::Ref<platform::BitmapData> bitmap_ = QdrAssets::getBitmapData(source);
        return bitmap_ ? createGraphic(bitmap_, userKey, unique_, false) : nullptr;
    }
    // The lookup comes before the asset is loaded, so a repeated request costs no second load. A
    // missing asset gives null and leaves no cache entry.
    std::string k = fe->generateKey(source, userKey, unique_);
    if (qdr::Ref<QdrGraphic> cached = fe->get(k)) {
        return cached;
    }
    qdr::Ref<platform::BitmapData> bitmap_ = QdrAssets::getBitmapData(source);
    if (!bitmap_) {
        return nullptr;
    }
    qdr::Ref<QdrGraphic> graphic = createGraphic(bitmap_, k, unique_);
    // Remembering the source is what allows getBitmapFromSystem to load the pixels again later.
    graphic->assetsKey = source;
    return graphic;
}

qdr::Ref<QdrGraphic> QdrGraphic::fromClass(const QdrClass* source, bool unique_,
                                           const std::optional<std::string>& userKey, bool cache) {
    qdr::BitmapFrontEnd* fe = cacheFrontEnd();
    if (!cache || fe == nullptr) {
        qdr::Ref<platform::BitmapData> bitmap_ = instantiate(source);
        return bitmap_ ? createGraphic(bitmap_, userKey, unique_, false) : nullptr;
    }
    // The class is turned into a text key first, so graphics made from classes share the cache
    // with those made from assets. An instance is created only when the lookup finds nothing.
    std::string k = fe->generateKey(fe->getKeyForClass(source), userKey, unique_);
    if (qdr::Ref<QdrGraphic> cached = fe->get(k)) {
        return cached;
    }
    qdr::Ref<platform::BitmapData> bitmap_ = instantiate(source);
    if (!bitmap_) {
        return nullptr;
    }
    qdr::Ref<QdrGraphic> graphic = createGraphic(bitmap_, k, unique_);
    graphic->assetsClass = source;
    return graphic;
}

qdr::Ref<QdrGraphic> QdrGraphic::fromBitmapData(const qdr::Ref<platform::BitmapData>& source, bool unique_,
                                                const std::optional<std::string>& userKey, bool cache) {
    if (!source) {
        return nullptr;
    }
    qdr::BitmapFrontEnd* fe = cacheFrontEnd();
    if (!cache || fe == nullptr) {
        return createGraphic(source, userKey, unique_, false);
    }
    // The same bitmap may already belong to a cached graphic. Its key then serves as the base of
    // the new key, and its origin is copied below so that the new graphic can also be reloaded.
    std::optional<std::string> foundKey = fe->findKeyForBitmap(source.get());
    std::optional<std::string> originKey;
    const QdrClass* originClass = nullptr;
    if (foundKey) {
        if (qdr::Ref<QdrGraphic> found = fe->get(*foundKey)) {
            originKey = found->assetsKey;
            originClass = found->assetsClass;
        }
    }
    std::string k = fe->generateKey(foundKey, userKey, unique_);
    if (qdr::Ref<QdrGraphic> cached = fe->get(k)) {
        return cached;
    }
    qdr::Ref<QdrGraphic> graphic = createGraphic(source, k, unique_);
    graphic->assetsKey = originKey;
    graphic->assetsClass = originClass;
    return graphic;
}

qdr::Ref<QdrGraphic> QdrGraphic::fromFrame(const qdr::Ref<QdrFrame>& source, bool unique_,
                                           const std::optional<std::string>& userKey, bool cache) {
    qdr::BitmapFrontEnd* fe = cacheFrontEnd();
    // Unlike the factories above, this one needs the front end even when cache is false, because a
    // key is always generated.
    if (!source || !source->parent || !source->frame || fe == nullptr) {
        return nullptr;
    }
    // A frame without a name is identified by its rectangle, so that different regions of one
    // parent get different keys.
    std::string name =
        source->name ? *source->name
                     : QdrStringUtil::getDebugString({qdr::LabelValuePair::weak("x", source->frame->x),
                                                      qdr::LabelValuePair::weak("y", source->frame->y),
                                                      qdr::LabelValuePair::weak("w", source->frame->width),
                                                      qdr::LabelValuePair::weak("h", source->frame->height)});
    std::string parentKey = source->parent->key ? *source->parent->key : std::string(qdr::kNullText);
    // For example, parent key "sheet" and frame name "run1" give the base "sheet:run1". A parent
    // without a key contributes the null text instead.
    std::string k = fe->generateKey(parentKey + ":" + name, userKey, unique_);
    if (qdr::Ref<QdrGraphic> cached = fe->get(k)) {
        return cached;
    }
    // The frame is painted into a bitmap of its own, so the result does not depend on the parent's
    // pixels.
    qdr::Ref<platform::BitmapData> painted = source->paint();
    qdr::Ref<QdrGraphic> graphic = createGraphic(painted, k, unique_, cache);
    if (qdr::Ref<QdrImageFrame> image = QdrImageFrame::fromGraphic(graphic)) {
        if (qdr::Ref<QdrFrame> first = image->get_frame()) {
            // The single frame covering the new graphic takes over the source frame's name, so
            // lookups by name still work.
            first->name = source->name;
        }
    }
    return graphic;
}

qdr::Ref<QdrGraphic> QdrGraphic::fromFrames(const qdr::Ref<QdrFramesCollection>& source, bool unique_,
                                            const std::optional<std::string>& userKey) {
    if (!source || !source->parent) {
        return nullptr;
    }
    // Yields the whole parent graphic, not just the regions the collection covers. The parent is a
    // bare pointer, so it is turned into a counted reference first.
    return fromGraphic(qdr::self<QdrGraphic>(source->parent), unique_, userKey);
}

qdr::Ref<QdrGraphic> QdrGraphic::fromGraphic(const qdr::Ref<QdrGraphic>& source, bool unique_,
                                             const std::optional<std::string>& userKey) {
    // Without unique_ the source itself is returned and userKey has no effect.
    if (!unique_ || !source) {
        return source;
    }
    qdr::BitmapFrontEnd* fe = cacheFrontEnd();
    if (fe == nullptr) {
        return nullptr;
    }
    std::string k = fe->generateKey(source->key, userKey, true);
    // Passing true clones the bitmap, so changes to the copy do not reach the source. The origin
    // is copied as well, because the copy reloads from the same asset.
    qdr::Ref<QdrGraphic> graphic = createGraphic(source->bitmap, k, true);
    graphic->unique = true;
    graphic->assetsClass = source->assetsClass;
    graphic->assetsKey = source->assetsKey;
    fe->get_cache()[k] = graphic;
    return graphic;
}

qdr::Ref<QdrGraphic> QdrGraphic::fromRectangle(std::int32_t width_, std::int32_t height_, std::int32_t color,
                                               bool unique_, const std::optional<std::string>& userKey) {
    qdr::BitmapFrontEnd* fe = cacheFrontEnd();
    if (fe == nullptr) {
        return nullptr;
    }
    // A 10 by 20 rectangle of colour 255 gets the base "10x20:255", so equal requests find the
    // same cached graphic.
    std::string base = qdr::intToText(width_) + "x" + qdr::intToText(height_) + ":" + qdr::intToText(color);
    std::string k = fe->generateKey(base, userKey, unique_);
    if (qdr::Ref<QdrGraphic> cached = fe->get(k)) {
        return cached;
    }
    return createGraphic(qdr::make<platform::BitmapData>(width_, height_, true, color), k);
}

// Dropping the pixels from memory is limited to tile rendering and to graphics that report they
// can be dumped. In other cases the call changes nothing.
void QdrGraphic::dump() {
    if (QdrEngineState::renderTile && get_canBeDumped() && bitmap) {
        bitmap->dumpBits();
        isDumped = true;
    }
}

void QdrGraphic::undump() {
    // When the origin yields no bitmap, the current one stays in place.
    if (qdr::Ref<platform::BitmapData> b = getBitmapFromSystem()) {
        set_bitmap(b);
    }
    isDumped = false;
}

void QdrGraphic::onContext() {
    // Only dumped graphics need work here: the pixels are fetched again, set_bitmap renews an
    // existing tilesheet from them, and they are then dropped once more.
    if (isDumped) {
        undump();
        dump();
    }
}

void QdrGraphic::onAssetsReload() {
    if (!get_canBeDumped()) {
        return;
    }
    // Must be read before undump, which clears the flag. The bitmap is fetched again whether or
    // not it was dumped, since the asset itself may have changed.
    bool wasDumped = isDumped;
    undump();
    if (wasDumped) {
        dump();
    }
}

void QdrGraphic::destroy() {
    // Holds the object alive to the end of the call, even if the steps below release the last
    // outside reference.
    qdr::Ref<QdrGraphic> keep = qdr::self(this);
    _destroyed = true;
    set_bitmap(QdrDestroyUtil::dispose(bitmap));
    if (QdrEngineState::renderTile) {
        _tilesheet = nullptr;
    }
    key.reset();
    assetsKey.reset();
    assetsClass = nullptr;
    _imageFrame = nullptr;
    // Borrowing collections (built from other collections' frames) go first, so that none of them is
    // left holding a destroyed frame while it is still reachable.
    std::vector<qdr::Ref<QdrFramesCollection>> all;
    // Two passes give the required order: with an owning collection A registered before a
    // borrowing collection B, the list becomes B, A.
    for (const QdrFrameCollectionType& t : frameCollectionTypes) {
        for (const qdr::Ref<QdrFramesCollection>& c : frameCollections[t]) {
            if (c && !c->ownsFrames) {
                all.push_back(c);
            }
        }
    }
    for (const QdrFrameCollectionType& t : frameCollectionTypes) {
        for (const qdr::Ref<QdrFramesCollection>& c : frameCollections[t]) {
            if (c && c->ownsFrames) {
                all.push_back(c);
            }
        }
    }
    // The members are emptied before anything is destroyed, so code run by the destruction finds
    // no collections here and cannot disturb the loops above.
    frameCollections.clear();
    frameCollectionTypes.clear();
    QdrDestroyUtil::destroyArray(all);
}

void QdrGraphic::addFrameCollection(const qdr::Ref<QdrFramesCollection>& collection) {
    // A null collection, or one without a type, is silently skipped. Duplicates are not checked,
    // so adding a collection twice lists it twice.
    if (collection && collection->type) {
        getFramesCollections(*collection->type).push_back(collection);
    }
}

// Looking up an unknown type also registers it with an empty list. Adding to the map and the type
// list together keeps each type listed once, in order of first use, which destroy relies on to
// reach every collection.
QdrGraphic::Collections& QdrGraphic::getFramesCollections(const QdrFrameCollectionType& type) {
    auto it = frameCollections.find(type);
    if (it == frameCollections.end()) {
        it = frameCollections.emplace(type, Collections{}).first;
        frameCollectionTypes.push_back(type);
    }
    return it->second;
}

// The frame shows no pixels, hence the zero rectangle, but keeps the requested size as its source
// size. It is not added to a collection, so the caller holds the only reference made here.
qdr::Ref<QdrFrame> QdrGraphic::getEmptyFrame(QdrPoint& size) {
    qdr::Ref<QdrFrame> f = qdr::make<QdrFrame>(this);
    f->type = QdrFrameType::EMPTY;
    f->set_frame(QdrRect::get(0, 0, 0, 0));
    f->sourceSize->set(size.get_x(), size.get_y());
    // The size must be read before this point, as the call gives up a weak point; the caller
    // should not use such a point afterwards.
    size.putWeak();
    return f;
}

const qdr::Ref<platform::Tilesheet>& QdrGraphic::get_tilesheet() {
    if (!_tilesheet) {
        // A tilesheet has to be built from real pixels, so a dumped bitmap is restored for the
        // moment and dumped again afterwards.
        bool wasDumped = isDumped;
        if (wasDumped) {
            undump();
        }
        _tilesheet = qdr::make<platform::Tilesheet>(bitmap);
        if (wasDumped) {
            dump();
        }
    }
    return _tilesheet;
}

qdr::Ref<platform::BitmapData> QdrGraphic::getBitmapFromSystem() {
    qdr::Ref<platform::BitmapData> b;
    // The class takes precedence over the asset key. A graphic with neither gives null.
    if (assetsClass != nullptr) {
        b = instantiate(assetsClass);
    } else if (assetsKey) {
        b = QdrAssets::getBitmapData(*assetsKey);
    }
    // The asset's bitmap may be shared, so a unique graphic takes a fresh clone of it.
    if (b && unique) {
        b = b->clone();
    }
    return b;
}

std::int32_t QdrGraphic::set_useCount(std::int32_t value) {
    qdr::Ref<QdrGraphic> keep = qdr::self(this); // the cache may hold the last reference
    // Going from 1 to 0 removes the graphic from the cache unless it is persistent or destruction
    // on disuse is off. The stored count changes only after the removal, so code run by remove
    // still sees the old one.
    if (value < 1 && _destroyOnNoUse && !persist) {
        if (qdr::BitmapFrontEnd* fe = cacheFrontEnd()) {
            fe->remove(this);
        }
    }
    _useCount = value;
    return value;
}

bool QdrGraphic::set_destroyOnNoUse(bool value) {
    qdr::Ref<QdrGraphic> keep = qdr::self(this);
    // Switching this on for a graphic that is already unused removes it at once, without waiting
    // for the next count change. Here a key is required too.
    if (value && _useCount < 1 && key && !persist) {
        if (qdr::BitmapFrontEnd* fe = cacheFrontEnd()) {
            fe->remove(this);
        }
    }
    _destroyOnNoUse = value;
    return value;
}

const qdr::Ref<QdrImageFrame>& QdrGraphic::get_imageFrame() {
    // Built on first request, covering the bitmap's full size at that time, and then reused until
    // destroy drops it.
    if (!_imageFrame) {
        _imageFrame =
            QdrImageFrame::fromGraphic(qdr::self<QdrGraphic>(this), QdrRect::get(0, 0, width, height));
    }
    return _imageFrame;
}

qdr::Ref<QdrAtlasFrames> QdrGraphic::get_atlasFrames() {
    return QdrAtlasFrames::findFrame(*this);
}

const qdr::Ref<platform::BitmapData>& QdrGraphic::set_bitmap(const qdr::Ref<platform::BitmapData>& value) {
    // Null leaves the bitmap and size untouched. An existing tilesheet is rebuilt because it
    // refers to the old bitmap; one not yet made is left to get_tilesheet.
    if (value) {
        bitmap = value;
        width = bitmap->get_width();
        height = bitmap->get_height();
        if (QdrEngineState::renderTile && _tilesheet) {
            _tilesheet = qdr::make<platform::Tilesheet>(bitmap);
        }
    }
    return value;
}
