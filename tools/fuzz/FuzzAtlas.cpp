// Fuzz target: the five atlas readers over one small bitmap, each given the whole input as its
// description. A reader refuses (null, an error text, nothing registered on the graphic) or gives one
// registered collection whose every frame is finite, lies inside the bitmap and paints.
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/FuzzEngine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using Reader = qdr::Ref<QdrAtlasFrames> (*)(const QdrGraphicAsset&, const std::optional<std::string>&,
                                            std::string*);

// The sides differ, so the bounds check can tell width from height: a frame at the origin 250 high
// fits, one 250 wide does not.
constexpr int kWidth = 200;
constexpr int kHeight = 300;

// Stops the run at the first frame that breaks a rule. An empty collection passes, since no rule
// here asks for a frame.
void checkFrames(const QdrAtlasFrames& frames, const QdrGraphic& g) {
    // Counted per call, so each reader gets its own two paintings and one input causes at most ten
    // painted frames.
    int painted = 0;
    for (const qdr::Ref<QdrFrame>& f : frames.frames) {
        // Must come first: the checks below dereference all of these pointers.
        fuzz::check(f && f->frame && f->uv && f->offset && f->sourceSize, "every frame is complete");
        const QdrRect& r = *f->frame;
        fuzz::check(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
                        std::isfinite(r.height),
                    "frame rectangles are finite");
        // The far edges may touch the border: x = 150 with width 50 gives 200 and passes, width 51
        // does not. Empty frames pass too.
        fuzz::check(r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= g.width &&
                        r.y + r.height <= g.height,
                    "frames lie inside the bitmap");
        fuzz::check(std::isfinite(f->uv->x) && std::isfinite(f->uv->y) && std::isfinite(f->uv->width) &&
                        std::isfinite(f->uv->height),
                    "texture coordinates are finite");
        fuzz::check(std::isfinite(f->offset->get_x()) && std::isfinite(f->offset->get_y()),
                    "offsets are finite");
        const double sw = f->sourceSize->get_x();
        const double sh = f->sourceSize->get_y();
        // The product is taken in double, so large sides cannot wrap round to a small area and
        // slip under the limit.
        fuzz::check(std::isfinite(sw) && std::isfinite(sh) && sw >= 0 && sh >= 0 &&
                        sw * sh <= static_cast<double>(platform::BitmapData::kMaxPixels),
                    "source sizes fit a bitmap");
        // Painting reads the bitmap through the frame: a few small ones per input keep the run fast.
        if (painted < 2 && sw * sh <= 256.0 * 256.0) {
            ++painted;
            fuzz::check(static_cast<bool>(f->paint()), "a frame paints");
            // Nothing is checked about the result; the turned and flipped painting only has to run
            // to its end.
            f->paintRotatedAndFlipped(nullptr, nullptr, 90, true, false);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Has to precede any use of QdrG::bitmap; after the first input it does nothing.
    fuzz::startEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Reader readers[] = {&QdrAtlasFrames::fromSparrow, &QdrAtlasFrames::fromTexturePackerJson,
                              &QdrAtlasFrames::fromTexturePackerXml, &QdrAtlasFrames::fromLibGdx,
                              &QdrAtlasFrames::fromSpriteSheetPacker};
    for (Reader read : readers) {
        // Each reader gets a new bitmap, removed again at the end of its turn, because the checks
        // on `registered` expect a graphic that no earlier reader has left a collection on.
        qdr::Ref<QdrGraphic> g = QdrG::bitmap->add(qdr::make<platform::BitmapData>(kWidth, kHeight, true, 0));
        std::string error;
        qdr::Ref<QdrAtlasFrames> frames = read(g, text, &error);
        // Looked up after the read, so that it shows what the reader left behind on success and on
        // refusal alike.
        const auto& registered = g->getFramesCollections(QdrFrameCollectionType::ATLAS);
        if (!frames) {
            fuzz::check(!error.empty(), "a refusal says why");
            fuzz::check(registered.empty(), "a refusal registers nothing");
        } else {
            fuzz::check(registered.size() == 1 && registered.front() == frames,
                        "the result is registered once");
            checkFrames(*frames, *g);
        }
        QdrG::bitmap->remove(g.get());
    }
    // Drops the count of messages: warnings are no failure here, as most inputs are not valid
    // descriptions.
    fuzz::takeTraces();
    return 0;
}
