// Long by design: the atlas's node tree, its packing and its frame readers share one class's private state.
#include "engine/graphics/atlas/QdrAtlas.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/atlas/QdrNode.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/QdrBitmapDataUtil.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrListener.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

QdrAtlas::~QdrAtlas() {
    // Dropped without destroy: the state-switch signal must not call into freed memory, and a deep tree
    // is taken apart without recursion.
    subscribe(false);
    deleteSubtree(root);
}

// Puts the fields back to their defaults first, then applies the arguments through the setters,
// because each setter checks its value against the opposite limit. While there is no root yet, the
// setters only store values and grow nothing.
void QdrAtlas::construct(const std::string& name_, bool powerOfTwo_, std::int32_t border_, bool rotate,
                         const QdrPoint* minSize, const QdrPoint* maxSize) {
    maxWidth = maxHeight = 1024;
    allowRotation = powerOfTwo = false;
    minWidth = minHeight = 128;
    border = 1;
    persist = false;
    nodes.clear();
    nodeList.clear();
    name = name_;
    set_powerOfTwo(powerOfTwo_);
    border = border_;
    if (!minSize) {
        minSize = defaultMinSize().get();
    }
    if (!maxSize) {
        maxSize = defaultMaxSize().get();
    }
    set_minWidth(qdr::toInt32(minSize->get_x()));
    set_minHeight(qdr::toInt32(minSize->get_y()));
    // A maximum that does not exceed the minimum is replaced by the minimum already accepted:
    // minimum 256 with maximum 128 gives a maximum of 256.
    set_maxWidth(maxSize->get_x() > minSize->get_x() ? qdr::toInt32(maxSize->get_x()) : minWidth);
    set_maxHeight(maxSize->get_y() > minSize->get_y() ? qdr::toInt32(maxSize->get_y()) : minHeight);
    allowRotation = rotate;
    // The root is built last, since its size comes from the minimum sides and the power-of-two
    // flag set above.
    initRoot();
    subscribe(true);
}

const QdrClass* QdrAtlas::get_qdrClass() const {
    return QdrClass::of<QdrAtlas>();
}

namespace {
QDR_STATE_SLOT QdrStaticSlot<platform::Point> atlasPoint{"QdrAtlas::point",
                                                         [] { return platform::Point(0, 0); }};
QDR_STATE_SLOT QdrStaticSlot<platform::Matrix> atlasMatrix{"QdrAtlas::matrix"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrPoint>> atlasDefaultMinSize{
    "QdrAtlas::defaultMinSize", [] { return qdr::make<QdrPoint>(128, 128); }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrPoint>> atlasDefaultMaxSize{
    "QdrAtlas::defaultMaxSize", [] { return qdr::make<QdrPoint>(1024, 1024); }};
} // namespace

// Scratch point shared by all atlases. Its contents do not outlast the next use, so it is set
// immediately before each copy.
platform::Point& QdrAtlas::point() {
    return atlasPoint.value;
}

platform::Matrix& QdrAtlas::matrix() {
    return atlasMatrix.value;
}

// Hands out the shared object itself, so changing its coordinates changes the default of every
// atlas constructed afterwards without a size.
const qdr::Ref<QdrPoint>& QdrAtlas::defaultMinSize() {
    return atlasDefaultMinSize.value;
}

const qdr::Ref<QdrPoint>& QdrAtlas::defaultMaxSize() {
    return atlasDefaultMaxSize.value;
}

// Adds or removes onClear on the state-switch signal. The flag makes repeated calls harmless, and
// it stays unchanged while the signals are not there, so a later call can still take effect.
void QdrAtlas::subscribe(bool on) {
    if (on == _subscribed || !QdrG::signals || !QdrG::signals->preStateCreate) {
        return;
    }
    auto listener = QdrListener<QdrState*>::bind(this, &QdrAtlas::onClear);
    if (on) {
        QdrG::signals->preStateCreate->add(listener);
    } else {
        QdrG::signals->preStateCreate->remove(listener);
    }
    _subscribed = on;
}

qdr::Ref<QdrNode> QdrAtlas::makeNode(std::int32_t x, std::int32_t y, std::int32_t width_,
                                     std::int32_t height_, bool filled, const std::optional<std::string>& key,
                                     bool rotated) {
    return qdr::make<QdrNode>(QdrRect::get(x, y, width_, height_), this, filled, key, rotated);
}

// Makes an empty root of the minimum size. Negative minimums count as 0, and with powerOfTwo each
// side is rounded up, so 100 becomes 128 and 0 becomes 1.
void QdrAtlas::initRoot() {
    std::int32_t w = std::max(minWidth, 0);
    std::int32_t h = std::max(minHeight, 0);
    if (powerOfTwo) {
        w = getNextPowerOfTwo(w);
        h = getNextPowerOfTwo(h);
    }
    root = makeNode(0, 0, w, h);
}

// --- Placing images ----------------------------------------------------------------------------------

qdr::Ref<QdrNode> QdrAtlas::addNode(const QdrBitmapSource& graphic, const std::optional<std::string>& key) {
    // Looks for room in three stages: an unused root takes the first image, a root without a right
    // branch is grown, and otherwise the free nodes are searched before the root is grown. The
    // result is null when no key or bitmap can be resolved or the maximum size leaves no room.
    if (_destroyed || !root) {
        return nullptr;
    }
    const std::optional<std::string> resolved = QdrAssets::resolveKey(graphic, key);
    if (!resolved) {
        return nullptr;
    }
    // The key alone identifies an image: a second call with the same key returns the first node
    // and does not look at the new pixels.
    if (qdr::Ref<QdrNode> existing = getNode(*resolved)) {
        return existing;
    }
    qdr::Ref<platform::BitmapData> image = QdrAssets::resolveBitmapData(graphic);
    // A padded size below one pixel would give the tree empty or negative areas.
    if (!image || image->get_width() + border < 1 || image->get_height() + border < 1) {
        return nullptr;
    }
    // No left branch means that the root has never been divided, so its size can still be chosen
    // freely.
    if (!root->left) {
        return insertFirstNodeInRoot(image, *resolved);
    }
    // A first image that exactly fills the root leaves no right branch, and the root can then be
    // grown directly.
    if (!root->right) {
        return expand(image, *resolved);
    }
    qdr::Ref<QdrNode> node = tryInsert(image, *resolved);
    if (!node) {
        // expand refuses a root that has a right branch, so the whole tree is first pushed down
        // into the left branch of a new root of equal size.
        wrapRoot();
        node = expand(image, *resolved);
    }
    return node;
}

void QdrAtlas::wrapRoot() {
    if (!root) {
        return;
    }
    qdr::Ref<QdrNode> wrapped = makeNode(0, 0, root->get_width(), root->get_height());
    wrapped->left = root;
    root = wrapped;
}

// Places the image in the smallest free node that holds it with its border, and returns null when
// none does. The root does not grow here.
qdr::Ref<QdrNode> QdrAtlas::tryInsert(const qdr::Ref<platform::BitmapData>& image, const std::string& key) {
    if (!image) {
        return nullptr;
    }
    std::int32_t w = image->get_width() + border;
    std::int32_t h = image->get_height() + border;
    qdr::Ref<QdrNode> node = findNodeToInsert(w, h);
    bool rotated = false;
    if (allowRotation) {
        qdr::Ref<QdrNode> turned = findNodeToInsert(h, w);
        // Turning needs a strictly smaller node to win, so on equal areas the image stays upright.
        // The swapped sides are what divideNode must cut out.
        if (turned && (!node || node->area() > turned->area())) {
            node = turned;
            std::swap(w, h);
            rotated = true;
        }
    }
    if (!node) {
        return nullptr;
    }
    return divideNode(node, w, h, needToDivideHorizontally(*node, w, h), image, key, rotated);
}

// Tells whether more width than height would be left over. A 100x20 image in a 128x128 node leaves
// 28 and 108, so the answer is false and the cut runs below the image. The 64-bit subtraction
// cannot overflow.
bool QdrAtlas::needToDivideHorizontally(const QdrNode& node, std::int32_t width_,
                                        std::int32_t height_) const {
    return std::int64_t{node.get_width()} - width_ > std::int64_t{node.get_height()} - height_;
}

// Cuts an area of the given size from the node's top left corner and returns it as a leaf. The
// node gets two children: the first holds the leaf and the strip left beside or under it, the
// second holds the remaining space. Existing children of the node are overwritten, and the area
// must fit inside the node.
qdr::Ref<QdrNode> QdrAtlas::divideNode(const qdr::Ref<QdrNode>& node, std::int32_t width_,
                                       std::int32_t height_, bool divideHorizontally,
                                       const qdr::Ref<platform::BitmapData>& image,
                                       const std::optional<std::string>& key, bool rotated) {
    if (!node) {
        return nullptr;
    }
    // Without a key the leaf is an unfilled placeholder, nothing is drawn and nothing is
    // registered. replaceRoot uses it that way.
    const bool filled = key.has_value();
    const std::int32_t x = node->get_x();
    const std::int32_t y = node->get_y();
    const std::int32_t w = node->get_width();
    const std::int32_t h = node->get_height();
    qdr::Ref<QdrNode> first;
    qdr::Ref<QdrNode> second;
    qdr::Ref<QdrNode> leaf = makeNode(x, y, width_, height_, filled, key, rotated);
    qdr::Ref<QdrNode> rest;
    // The first child is a column as wide as the image and as tall as the node. Strips of zero
    // size are not created, so the second child and the rest may be null.
    if (divideHorizontally) {
        first = makeNode(x, y, width_, h);
        if (w - width_ > 0) {
            second = makeNode(x + width_, y, w - width_, h);
        }
        if (h - height_ > 0) {
            rest = makeNode(x, y + height_, width_, h - height_);
        }
    } else {
        // The first child is a row across the whole node. For a 100x20 image in a 128x128 node it
        // is 128x20, the second child is the 128x108 area below, and the rest is 28x20 to the
        // right of the leaf.
        first = makeNode(x, y, w, height_);
        if (h - height_ > 0) {
            second = makeNode(x, y + height_, w, h - height_);
        }
        if (w - width_ > 0) {
            rest = makeNode(x + width_, y, w - width_, height_);
        }
    }
    first->left = leaf;
    first->right = rest;
    node->left = first;
    node->right = second;

    if (key && image) {
        // The root may have grown since the last image, so the bitmap must reach the root's size
        // before anything is drawn at the new position.
        expandBitmapData();
        if (bitmapData) {
            if (rotated) {
                platform::Matrix& m = matrix();
                m.identity();
                m.rotate(std::numbers::pi * 0.5);
                // A quarter turn about the origin puts the image at negative x, from minus its
                // height to 0. Adding the height brings it back: a 30x10 image at x 100 is shifted
                // by 110 and covers 100 to 110.
                m.translate(x + image->get_height(), y);
                bitmapData->draw(*image, &m);
            } else {
                point().setTo(x, y);
                bitmapData->copyPixels(*image, image->get_rect(), point());
            }
        }
        // Has an effect only once the graphic and its atlas frames exist. Before that,
        // getAtlasFrames collects the nodes later.
        addNodeToAtlasFrames(leaf);
        auto [it, added] = nodes.emplace(*key, leaf);
        if (added) {
            nodeList.push_back(leaf);
        } else {
            // A key that is already present keeps its place in the list. The list is changed
            // first, because the map entry still names the old node to look for.
            std::replace(nodeList.begin(), nodeList.end(), it->second, leaf);
            it->second = leaf;
        }
    }
    return leaf;
}

// Sizes the undivided root for the first image and places the image upright in its corner. Returns
// null, with the root unchanged, if the needed size exceeds a maximum.
qdr::Ref<QdrNode> QdrAtlas::insertFirstNodeInRoot(const qdr::Ref<platform::BitmapData>& image,
                                                  const std::string& key) {
    if (!root || root->left || !image) {
        return nullptr;
    }
    const std::int32_t w = image->get_width() + border;
    const std::int32_t h = image->get_height() + border;
    std::int32_t rw = powerOfTwo ? getNextPowerOfTwo(w) : w;
    std::int32_t rh = powerOfTwo ? getNextPowerOfTwo(h) : h;
    rw = std::max(rw, minWidth);
    rh = std::max(rh, minHeight);
    // Rounded once more because the minimum itself need not be a power of two: a padded width of
    // 101 gives 128, a minimum of 200 raises it to 200, and this makes it 256.
    if (powerOfTwo) {
        rw = getNextPowerOfTwo(rw);
        rh = getNextPowerOfTwo(rh);
    }
    // A maximum of 0 or less sets no limit in this test.
    if ((maxWidth > 0 && rw > maxWidth) || (maxHeight > 0 && rh > maxHeight)) {
        return nullptr;
    }
    root->set_width(rw);
    root->set_height(rh);
    return divideNode(root, w, h, needToDivideHorizontally(*root, w, h), image, key, false);
}

// Grows the atlas to the right or downwards, whichever gives the smaller total area, and puts the
// image in the new strip. Returns null, leaving the tree as it was, when no direction stays within
// the maximum.
qdr::Ref<QdrNode> QdrAtlas::expand(const qdr::Ref<platform::BitmapData>& image, const std::string& key) {
    if (!root || root->right || !image) {
        return nullptr;
    }
    struct Candidate {
        std::int32_t width;
        std::int32_t height;
        bool allowed = false;
        std::int64_t area = 0;
    };
    const std::int32_t w = image->get_width() + border;
    const std::int32_t h = image->get_height() + border;
    const std::int32_t rootWidth = root->get_width();
    const std::int32_t rootHeight = root->get_height();
    // With a 128x128 root and a padded 50x20 image, right gives 178x128 (22784) and below gives
    // 128x148 (18944), so below wins. With rotation allowed, the turned right side also gives
    // 18944, and the tie goes to the right.
    Candidate right{rootWidth + w, std::max(rootHeight, h)};
    Candidate below{std::max(rootWidth, w), rootHeight + h};
    Candidate turnedRight = right;
    Candidate turnedBelow = below;
    if (allowRotation) {
        turnedRight = {rootWidth + h, std::max(rootHeight, w)};
        turnedBelow = {std::max(rootWidth, h), rootHeight + w};
    }
    for (Candidate* c : {&right, &below, &turnedRight, &turnedBelow}) {
        if (powerOfTwo) {
            c->width = getNextPowerOfTwo(c->width);
            c->height = getNextPowerOfTwo(c->height);
        }
        c->allowed = !(maxWidth > 0 && c->width > maxWidth) && !(maxHeight > 0 && c->height > maxHeight);
        c->area = std::int64_t{c->width} * c->height;
    }
    // With rotation off these two are mere copies of the upright candidates and must not count as
    // a way to fit.
    turnedRight.allowed = turnedRight.allowed && allowRotation;
    turnedBelow.allowed = turnedBelow.allowed && allowRotation;
    if (!right.allowed && !below.allowed && !turnedRight.allowed && !turnedBelow.allowed) {
        return nullptr;
    }
    // Turning wins only when it gives a strictly smaller atlas, or when it is the only way on that side.
    auto preferTurned = [](Candidate& plain, const Candidate& turned) {
        if ((plain.allowed && turned.allowed && plain.area > turned.area) ||
            (!plain.allowed && turned.allowed)) {
            plain = turned;
            plain.allowed = true;
            return true;
        }
        return false;
    };
    const bool rotateRight = preferTurned(right, turnedRight);
    const bool rotateBelow = preferTurned(below, turnedBelow);
    // The choice below compares areas only, so a side that is not allowed gets an area one larger
    // than the other and loses.
    if (!right.allowed && below.allowed) {
        right.area = below.area + 1;
    } else if (right.allowed && !below.allowed) {
        below.area = right.area + 1;
    }

    std::int32_t iw = w;
    std::int32_t ih = h;
    qdr::Ref<QdrNode> node;
    if (below.area >= right.area) {
        if (rotateRight) {
            std::swap(iw, ih);
        }
        // Grows by exactly the image's side first, so the root's new right branch is a strip of
        // that width, and divideNode then finds its room there.
        expandRoot(rootWidth + iw, std::max(rootHeight, ih), true, false);
        node = divideNode(root->right, iw, ih, true, image, key, rotateRight);
        // Brings the root up to the candidate's final size, which is larger only when powerOfTwo
        // rounded it. Otherwise the call does nothing.
        expandRoot(right.width, right.height, false, true);
    } else {
        if (rotateBelow) {
            std::swap(iw, ih);
        }
        expandRoot(std::max(rootWidth, iw), rootHeight + ih, false, false);
        node = divideNode(root->right, iw, ih, true, image, key, rotateBelow);
        expandRoot(below.width, below.height, false, true);
    }
    return node;
}

// Makes the old tree a part of a larger root. The old tree stays at the origin, so the positions
// of all nodes and drawn pixels remain valid. The new root must be at least as large as the old
// one on both sides.
void QdrAtlas::replaceRoot(const qdr::Ref<QdrNode>& newRoot, std::int32_t oldWidth, std::int32_t oldHeight,
                           bool divideHorizontally) {
    qdr::Ref<QdrNode> old = root;
    root = newRoot;
    // Called without a key, this makes the branches around an empty leaf of the old size and draws
    // nothing.
    divideNode(root, oldWidth, oldHeight, divideHorizontally);
    // The placeholder of the old size gives way to the old tree itself.
    qdr::Ref<QdrNode> placeholder = root->left->left;
    root->left->left = old;
    if (placeholder) {
        placeholder->destroy();
    }
}

// Grows the tree alone; the bitmap follows in expandBitmapData when the next image is placed.
// Callers pass each side no smaller than it is now, as only a request that grows neither side is
// turned away.
void QdrAtlas::expandRoot(std::int32_t newWidth, std::int32_t newHeight, bool divideHorizontally,
                          bool decideHowToDivide) {
    if (!root || (newWidth <= root->get_width() && newHeight <= root->get_height())) {
        return;
    }
    const std::int32_t oldWidth = root->get_width();
    const std::int32_t oldHeight = root->get_height();
    qdr::Ref<QdrNode> grown = makeNode(0, 0, newWidth, newHeight);
    if (decideHowToDivide) {
        // The larger leftover becomes one undivided free area.
        divideHorizontally = needToDivideHorizontally(*grown, oldWidth, oldHeight);
    }
    replaceRoot(grown, oldWidth, oldHeight, divideHorizontally);
}

// Brings the bitmap to the root's size, with new space fully transparent. On growth the old bitmap
// is disposed, so a reference to bitmapData must not be kept across the placing of an image.
void QdrAtlas::expandBitmapData() {
    if (!root) {
        return;
    }
    const std::int32_t w = root->get_width();
    const std::int32_t h = root->get_height();
    if (bitmapData && bitmapData->get_width() == w && bitmapData->get_height() == h) {
        return;
    }
    qdr::Ref<platform::BitmapData> grown = qdr::make<platform::BitmapData>(w, h, true, 0x00000000);
    if (bitmapData) {
        point().setTo(0, 0);
        // Copied to the origin because growing the root never moves the nodes already placed.
        grown->copyPixels(*bitmapData, bitmapData->get_rect(), point());
        QdrDestroyUtil::dispose(bitmapData);
    }
    set_bitmapData(grown);
}

// Rounds up to a power of two: 100 gives 128, 128 stays 128, and 0 or a negative number gives 1.
// The 64-bit loop value can pass the 32-bit range without overflowing.
std::int32_t QdrAtlas::getNextPowerOfTwo(double number) {
    const std::int64_t n = qdr::toInt32(number);
    std::int64_t result = 1;
    while (result < n) {
        result <<= 1;
    }
    // Beyond the largest power of two an int holds there is none to round to.
    return result > 0x40000000 ? 0x40000000 : static_cast<std::int32_t>(result);
}

// --- Frames ------------------------------------------------------------------------------------------

qdr::Ref<QdrTileFrames> QdrAtlas::addNodeWithSpacesAndBorders(const QdrBitmapSource& graphic,
                                                              const std::optional<std::string>& key,
                                                              const qdr::Ref<QdrPoint>& tileSize,
                                                              const qdr::Ref<QdrPoint>& tileSpacing,
                                                              const qdr::Ref<QdrPoint>& tileBorder,
                                                              const qdr::Ref<QdrRect>& region) {
    if (_destroyed || !QdrG::bitmap) {
        return nullptr;
    }
    std::optional<std::string> resolved = QdrAssets::resolveKey(graphic, key);
    if (!resolved) {
        return nullptr;
    }
    // The layout is part of the key, so one source image cut with different tile sizes, spacings
    // or borders is held as separate nodes.
    const std::string spacedKey = QdrG::bitmap->getKeyWithSpacesAndBorders(
        *resolved, tileSize.get(), tileSpacing.get(), tileBorder.get(), region.get());
    if (qdr::Ref<QdrNode> existing = getNode(spacedKey)) {
        return existing->getTileFrames(tileSize, tileSpacing, tileBorder);
    }
    qdr::Ref<platform::BitmapData> image = QdrAssets::resolveBitmapData(graphic);
    if (!image) {
        return nullptr;
    }
    // The padded copy is what gets packed; the source bitmap goes in only as input to this step.
    image = QdrBitmapDataUtil::addSpacesAndBorders(image, tileSize.get(), tileSpacing.get(), tileBorder.get(),
                                                   region.get());
    if (!image) {
        return nullptr;
    }
    qdr::Ref<QdrNode> node = addNode(image, spacedKey);
    if (!node) {
        return nullptr;
    }
    // The frame size has to take in the border on both sides: 16x16 tiles with a border of 1 are
    // read as 18x18. The caller's own tileSize object is changed by this.
    if (tileBorder && tileSize) {
        tileSize->set(tileSize->get_x() + 2 * tileBorder->get_x(),
                      tileSize->get_y() + 2 * tileBorder->get_y());
    }
    return node->getTileFrames(tileSize, tileSpacing, tileBorder);
}

qdr::Ref<QdrAtlasFrames> QdrAtlas::getAtlasFrames() {
    // This creates the graphic on first use. It is null as long as no image has given the atlas a
    // bitmap.
    qdr::Ref<QdrGraphic> graph = get_graphic();
    if (!graph) {
        return nullptr;
    }
    qdr::Ref<QdrAtlasFrames> frames = graph->get_atlasFrames();
    if (!frames) {
        frames = qdr::make<QdrAtlasFrames>(graph.get());
    }
    // Covers images placed before the graphic or its frames existed. Keys that already have a
    // frame are skipped, so repeated calls add nothing twice.
    for (std::size_t i = 0; i < nodeList.size(); ++i) {
        addNodeToAtlasFrames(nodeList[i]);
    }
    return frames;
}

void QdrAtlas::addNodeToAtlasFrames(const qdr::Ref<QdrNode>& node) {
    if (!_graphic || !node || !node->filled) {
        return;
    }
    qdr::Ref<QdrAtlasFrames> frames = _graphic->get_atlasFrames();
    if (!frames || frames->framesHash.count(node->key) > 0) {
        return;
    }
    // The node includes the border at its right and bottom edge, but the frame shows the image
    // alone.
    const std::int32_t w = node->get_width() - border;
    const std::int32_t h = node->get_height() - border;
    // The frame rectangle keeps the turned sides, while the source size is the upright one. A
    // 30x10 image with border 1 lies turned in an 11x31 node: its rectangle is 10x30, its source
    // size 30x10, and its angle -90.
    qdr::Ref<QdrPoint> sourceSize = node->rotated ? QdrPoint::get(h, w) : QdrPoint::get(w, h);
    frames->addAtlasFrame(QdrRect::get(node->get_x(), node->get_y(), w, h), sourceSize, QdrPoint::get(0, 0),
                          node->key, node->rotated ? -90 : 0);
}

bool QdrAtlas::hasNodeWithName(const std::string& key) const {
    return nodes.count(key) > 0;
}

qdr::Ref<QdrNode> QdrAtlas::getNode(const std::string& key) const {
    auto it = nodes.find(key);
    return it != nodes.end() ? it->second : nullptr;
}

// --- The queue ---------------------------------------------------------------------------------------

QdrAtlas* QdrAtlas::addNodes(const std::vector<qdr::Ref<platform::BitmapData>>& bitmaps,
                             const std::vector<std::string>& keys) {
    // Lists of different length are refused before anything is touched, so a waiting queue
    // survives. Otherwise that queue is dropped and replaced by these images.
    if (bitmaps.size() != keys.size()) {
        return nullptr;
    }
    _tempStorage.emplace();
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        _tempStorage->push_back({bitmaps[i], keys[i]});
    }
    std::vector<QueueRecord> records = std::move(*_tempStorage);
    return addFromAtlasObjects(records);
}

// Places the records largest first, since large images are the hardest to fit into leftovers. The
// caller's vector is reordered, null bitmaps are skipped, and an image that finds no room does not
// stop the others.
QdrAtlas* QdrAtlas::addFromAtlasObjects(std::vector<QueueRecord>& records) {
    // A stable sort keeps images of equal rank in the order given, so the same input gives the
    // same packing.
    std::stable_sort(records.begin(), records.end(),
                     [this](const QueueRecord& a, const QueueRecord& b) { return bitmapSorter(a, b) < 0; });
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].bmd) {
            addNode(records[i].bmd, records[i].keyStr);
        }
    }
    _tempStorage.reset();
    return this;
}

// Negative means that a goes first. With rotation the larger area leads, so 15x30 (450) precedes
// 20x10 (200). Without it the wider image leads, then the taller, and 20x10 comes first. A null
// bitmap counts as 0x0.
std::int64_t QdrAtlas::bitmapSorter(const QueueRecord& a, const QueueRecord& b) const {
    const std::int64_t aw = a.bmd ? a.bmd->get_width() : 0;
    const std::int64_t ah = a.bmd ? a.bmd->get_height() : 0;
    const std::int64_t bw = b.bmd ? b.bmd->get_width() : 0;
    const std::int64_t bh = b.bmd ? b.bmd->get_height() : 0;
    if (allowRotation) {
        return bw * bh - aw * ah;
    }
    return aw != bw ? bw - aw : bh - ah;
}

// Starts an empty queue and discards one that was not yet generated.
QdrAtlas* QdrAtlas::createQueue() {
    _tempStorage.emplace();
    return this;
}

QdrAtlas* QdrAtlas::addToQueue(const qdr::Ref<platform::BitmapData>& bitmap, const std::string& key) {
    if (!_tempStorage) {
        _tempStorage.emplace();
    }
    _tempStorage->push_back({bitmap, key});
    return this;
}

QdrAtlas* QdrAtlas::generateFromQueue() {
    if (_tempStorage) {
        // The records are moved out first because addFromAtlasObjects drops the queue when it is
        // done. A second call without new images therefore does nothing.
        std::vector<QueueRecord> records = std::move(*_tempStorage);
        addFromAtlasObjects(records);
    }
    return this;
}

// --- Lifetime ----------------------------------------------------------------------------------------

void QdrAtlas::onClear(QdrState* /*state*/) {
    // Runs before a new state is created. A persistent atlas survives unless it has a graphic that
    // nobody uses; one whose graphic was never requested stays.
    if (!persist || (_graphic && _graphic->get_useCount() <= 0)) {
        destroy();
    }
}

// Takes the graphic out of the cache under the atlas's name and forgets the pixels. Whether a
// graphic existed is noted first, since that decides who disposes the bitmap.
void QdrAtlas::releaseBitmap() {
    const bool hadGraphic = static_cast<bool>(_graphic);
    if (QdrG::bitmap) {
        QdrG::bitmap->removeByKey(name);
    }
    // Without a graphic nobody else disposes the pixels.
    if (!hadGraphic && bitmapData) {
        QdrDestroyUtil::dispose(bitmapData);
    }
    set_bitmapData(nullptr);
    _graphic = nullptr;
}

void QdrAtlas::destroy() {
    if (_destroyed) {
        return;
    }
    // Set before the teardown, so that from here on addNode and get_graphic return null and a
    // nested destroy returns at once.
    _destroyed = true;
    _tempStorage.reset();
    deleteSubtree(root);
    root = nullptr;
    releaseBitmap();
    nodes.clear();
    nodeList.clear();
    subscribe(false);
}

// Empties the atlas for reuse: the size limits, flags, subscription and a waiting queue stay.
// Nodes handed out earlier are destroyed and must not be used further.
void QdrAtlas::clear() {
    if (_destroyed) {
        return;
    }
    deleteSubtree(root);
    initRoot();
    releaseBitmap();
    nodes.clear();
    nodeList.clear();
}

void QdrAtlas::deleteSubtree(const qdr::Ref<QdrNode>& node) {
    // Children first, without recursion: a tree grown one image at a time can be as deep as it is large.
    std::vector<qdr::Ref<QdrNode>> pending;
    std::vector<qdr::Ref<QdrNode>> order;
    if (node) {
        pending.push_back(node);
    }
    while (!pending.empty()) {
        qdr::Ref<QdrNode> n = pending.back();
        pending.pop_back();
        // Parents enter this list before their children, so walking it backwards destroys children
        // first. The references held here keep each node alive until its turn.
        order.push_back(n);
        if (n->left) {
            pending.push_back(n->left);
        }
        if (n->right) {
            pending.push_back(n->right);
        }
    }
    for (std::size_t i = order.size(); i-- > 0;) {
        order[i]->destroy();
    }
}

// Finds the smallest empty node that can hold the given size. For a 20x20 request, a free 28x20
// node (560) beats a 128x108 one (13824). Among equal areas the first one met wins, with left
// branches visited before right ones.
qdr::Ref<QdrNode> QdrAtlas::findNodeToInsert(std::int32_t width_, std::int32_t height_) {
    if (!root) {
        return nullptr;
    }
    // One more than the largest permitted area, so that an empty node filling the whole maximum
    // still passes the strict comparison.
    std::int64_t bestArea = std::int64_t{maxWidth} * maxHeight + 1;
    qdr::Ref<QdrNode> best;
    std::vector<QdrNode*> stack;
    QdrNode* current = root.get();
    while (current) {
        if (current->get_isEmpty() && current->canPlace(width_, height_) && current->area() < bestArea) {
            best = qdr::self<QdrNode>(current);
            bestArea = current->area();
        }
        // A child lies inside its parent, so a branch too small for the request is skipped whole.
        // When both sides fit, the right one waits on the stack.
        const bool leftFits = current->left && current->left->canPlace(width_, height_);
        const bool rightFits = current->right && current->right->canPlace(width_, height_);
        if (leftFits && rightFits) {
            stack.push_back(current->right.get());
            current = current->left.get();
        } else if (leftFits) {
            current = current->left.get();
        } else if (rightFits) {
            current = current->right.get();
        } else if (!stack.empty()) {
            current = stack.back();
            stack.pop_back();
        } else {
            current = nullptr;
        }
    }
    return best;
}

std::string QdrAtlas::getLibGdxData() const {
    std::string data = "\n" + name + "\n";
    data += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    // The list, not the key map, sets the order of the blocks, so they come out in the order in
    // which the images were first placed.
    for (std::size_t i = 0; i < nodeList.size(); ++i) {
        const QdrNode& node = *nodeList[i];
        // A turned image is described by its unturned size.
        const std::int32_t w = node.rotated ? node.get_height() : node.get_width();
        const std::int32_t h = node.rotated ? node.get_width() : node.get_height();
        const std::string size = std::to_string(w) + ", " + std::to_string(h) + "\n";
        data += node.key + "\n";
        data += std::string("  rotate: ") + (node.rotated ? "true" : "false") + "\n";
        data += "  xy: " + std::to_string(node.get_x()) + ", " + std::to_string(node.get_y()) + "\n";
        data += "size: " + size;
        data += "orig: " + size;
        data += "  offset: 0, 0\n";
        data += "  index: -1\n";
    }
    return data;
}

// --- Properties --------------------------------------------------------------------------------------

const qdr::Ref<platform::BitmapData>& QdrAtlas::set_bitmapData(const qdr::Ref<platform::BitmapData>& value) {
    // Only a new bitmap is passed on to the graphic; null just clears the atlas's own reference.
    // The old bitmap is not disposed here, which is left to the caller.
    if (value && _graphic) {
        _graphic->set_bitmap(value);
        // Frames handed out keep their pixel rectangles; their texture coordinates follow the new size.
        for (auto& [type, collections] : _graphic->frameCollections) {
            for (const qdr::Ref<QdrFramesCollection>& c : collections) {
                for (std::size_t i = 0; c && i < c->frames.size(); ++i) {
                    if (c->frames[i] && c->frames[i]->frame) {
                        // Passing a second reference keeps the rectangle alive even if set_frame
                        // overwrites the field it was read from.
                        c->frames[i]->set_frame(qdr::Ref<QdrRect>(c->frames[i]->frame));
                    }
                }
            }
        }
    }
    bitmapData = value;
    return bitmapData;
}

// Enters the bitmap into the graphics cache under the atlas's name on the first request. Returns
// null before the first image and after destroy.
const qdr::Ref<QdrGraphic>& QdrAtlas::get_graphic() {
    if (!_graphic && bitmapData && !_destroyed && QdrG::bitmap) {
        _graphic = QdrG::bitmap->add(bitmapData, false, name);
        if (_graphic) {
            _graphic->persist = persist;
            // The atlas decides when its pixels go (clear, destroy, the state switch): a sprite letting go
            // of the last frame must not take the packed images with it.
            _graphic->set_destroyOnNoUse(false);
        }
    }
    return _graphic;
}

// Keeps the graphic's flag in step with the atlas. A graphic created later copies the value in
// get_graphic.
bool QdrAtlas::set_persist(bool value) {
    persist = value;
    if (_graphic) {
        _graphic->persist = value;
    }
    return value;
}

// Sets a minimum side and grows the root to it if needed. A value above the maximum is refused,
// and the result is the minimum then in force.
std::int32_t QdrAtlas::setMinimum(bool horizontal, std::int32_t value) {
    std::int32_t& minimum = horizontal ? minWidth : minHeight;
    if (value <= (horizontal ? maxWidth : maxHeight)) {
        minimum = value;
        if (value > (horizontal ? get_width() : get_height())) {
            growSide(horizontal, value);
        }
    }
    return minimum;
}

// Grows one side of the root and leaves the other alone. Nothing grows if the rounded value
// exceeds the maximum: with powerOfTwo, 280 becomes 512 and does not fit a maximum of 300. The
// result is the wanted side after rounding, whether or not the root grew.
std::int32_t QdrAtlas::growSide(bool horizontal, std::int32_t value) {
    if ((horizontal ? get_width() : get_height()) >= value) {
        return value;
    }
    if (powerOfTwo) {
        value = getNextPowerOfTwo(value);
    }
    if ((horizontal ? maxWidth : maxHeight) < value || !root) {
        return value;
    }
    expandRoot(horizontal ? value : get_width(), horizontal ? get_height() : value, false, false);
    return value;
}

// Accepts a maximum only if it is not below the minimum or the root's present side, so packed
// images always stay within the limit. The result is the maximum in force.
std::int32_t QdrAtlas::setMaximum(bool horizontal, std::int32_t value) {
    std::int32_t& maximum = horizontal ? maxWidth : maxHeight;
    if (value >= (horizontal ? minWidth : minHeight) &&
        (!root || value >= (horizontal ? get_width() : get_height()))) {
        maximum = value;
    }
    return maximum;
}

std::int32_t QdrAtlas::set_minWidth(std::int32_t value) {
    return setMinimum(true, value);
}

std::int32_t QdrAtlas::set_minHeight(std::int32_t value) {
    return setMinimum(false, value);
}

std::int32_t QdrAtlas::get_width() const {
    return root ? root->get_width() : 0;
}

std::int32_t QdrAtlas::get_height() const {
    return root ? root->get_height() : 0;
}

std::int32_t QdrAtlas::set_width(std::int32_t value) {
    return growSide(true, value);
}

std::int32_t QdrAtlas::set_height(std::int32_t value) {
    return growSide(false, value);
}

std::int32_t QdrAtlas::set_maxWidth(std::int32_t value) {
    return setMaximum(true, value);
}

std::int32_t QdrAtlas::set_maxHeight(std::int32_t value) {
    return setMaximum(false, value);
}

// Switching on rounds the present root up as well, so 300x200 becomes 512x256. If that exceeds a
// maximum, the switch is refused and nothing changes. Switching off clears the flag and keeps the
// size.
bool QdrAtlas::set_powerOfTwo(bool value) {
    if (value && !powerOfTwo && root) {
        const std::int32_t oldWidth = get_width();
        const std::int32_t oldHeight = get_height();
        const std::int32_t w = getNextPowerOfTwo(oldWidth);
        const std::int32_t h = getNextPowerOfTwo(oldHeight);
        if (w != oldWidth || h != oldHeight) {
            if ((maxWidth > 0 && maxWidth < w) || (maxHeight > 0 && maxHeight < h)) {
                return false;
            }
            qdr::Ref<QdrNode> grown = makeNode(0, 0, w, h);
            // A divided root is kept inside the larger one, whereas an undivided root holds
            // nothing and is simply replaced.
            if (root->left) {
                replaceRoot(grown, oldWidth, oldHeight,
                            needToDivideHorizontally(*grown, oldWidth, oldHeight));
            } else {
                root->destroy();
                root = grown;
            }
        }
    }
    powerOfTwo = value;
    return powerOfTwo;
}
