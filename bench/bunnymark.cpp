// The engine's bunnymark: N sprites of one 26 x 37 picture in a typed group, each with its own velocity,
// bouncing off the edges of a 1280 x 720 offscreen window, drawn by the default camera. One frame is the
// group's update, the camera's batch building, the stage render and a GPU finish. Beside it a minimal GL
// loop moves the same untinted bunnies: 16 floats a quad (position and texture coordinates), nearest
// sampling, a fragment shader that only samples, one buffer upload and one draw call a frame.
//
// Every run checks what it drew after its timed frames: N quads submitted in the last frame, and a read-back
// of that frame lit at every bunny and about as much as the bunnies cover. A failed check fails the run
// and the program. Prints, at 1,000, 10,000 and 50,000 bunnies, ms per frame (update + draw + GPU
// finished) for the engine and the bare loop, their ratio, the engine's CPU time per frame without GL
// (update + batch building) and per sprite, the bare loop's CPU time per sprite without GL (update and
// vertex writing), the engine's CPU time over the bare loop's, and the verified quad count.
//
// Two more CPU cases bound what the engine's code could gain: its step and draw of these bunnies written flat
// on its own objects (BM_FlatCpuOnly), and the same on a packed copy of each bunny's state
// (BM_PackedCpuOnly). Each first runs 5 frames beside the engine's from the same start and fails unless
// the places and the batch come out the same, float for float.
#include "bench/QuadBench.h"
#include "core/QdrNum.h"
#include "core/QdrStore.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/animation/QdrAnimation.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrVelocity.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/util/QdrColorTransformUtil.h"
#include "engine/util/QdrPath.h"
#include "platform/display/BitmapData.h"
#include "platform/render/GLApi.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

using quadbench::app;
using quadbench::BareGL;
using quadbench::check;
using quadbench::Frame;
using quadbench::kHeight;
using quadbench::kWidth;

constexpr int kBunnyW = 26;
constexpr int kBunnyH = 37;
constexpr double kStep = 1.0 / 60;
// The opaque body of the picture; the rest is transparent.
constexpr int kBodyX = 3, kBodyY = 2, kBodyW = 20, kBodyH = 33;

// A small picture with some structure, so sampling is not trivially uniform. Each user makes its own: the
// engine disposes a picture when the last sprite using its graphic goes.
qdr::Ref<BitmapData> makePicture() {
    auto bmp = qdr::make<BitmapData>(kBunnyW, kBunnyH, true, 0);
    bmp->fillRect(Rectangle(kBodyX, kBodyY, kBodyW, kBodyH), static_cast<std::int32_t>(0xFFFFFFFFu));
    bmp->fillRect(Rectangle(8, 8, 10, 6), static_cast<std::int32_t>(0xFFFF80C0u));
    return bmp;
}

struct Start {
    double x, y, vx, vy;
};

std::vector<Start> starts(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> px(0, kWidth - kBunnyW), py(0, kHeight - kBunnyH), v(-240, 240);
    std::vector<Start> s(static_cast<std::size_t>(n));
    for (Start& b : s) {
        b = {px(rng), py(rng), v(rng), v(rng)};
    }
    return s;
}

struct Place {
    double x, y;
};

// Checks the last frame drawn against the bunnies' places: `quads` quads submitted, every bunny's middle
// lit, and the lit area within 10 % of the area the bunnies' bodies cover.
bool checkFrame(benchmark::State& state, const std::vector<Place>& bunnies, int quads) {
    const int n = static_cast<int>(bunnies.size());
    state.counters["quads"] = quads;
    if (!check(state, quads == n,
               std::to_string(quads) + " quads submitted for " + std::to_string(n) + " bunnies")) {
        return false;
    }
    const Frame frame;
    std::vector<bool> covered(static_cast<std::size_t>(kWidth) * kHeight, false);
    int unlit = 0;
    for (const Place& b : bunnies) {
        if (!frame.litAt(static_cast<int>(b.x) + kBunnyW / 2, static_cast<int>(b.y) + kBunnyH / 2)) {
            ++unlit;
        }
        // Pixels whose centres fall on the body.
        const int x0 = static_cast<int>(std::ceil(b.x + kBodyX - 0.5));
        const int y0 = static_cast<int>(std::ceil(b.y + kBodyY - 0.5));
        for (int y = std::max(y0, 0); y < std::min(y0 + kBodyH, kHeight); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x0 + kBodyW, kWidth); ++x) {
                covered[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = true;
            }
        }
    }
    const double expected = static_cast<double>(std::count(covered.begin(), covered.end(), true));
    const double lit = static_cast<double>(frame.litCount());
    state.counters["lit_pixels"] = lit;
    return check(state, unlit == 0,
                 std::to_string(unlit) + " of " + std::to_string(n) + " bunnies not drawn") &&
           check(state, std::abs(lit - expected) <= 0.1 * expected,
                 std::to_string(static_cast<long>(lit)) + " pixels lit where the bunnies cover " +
                     std::to_string(static_cast<long>(expected)));
}

// The same behaviour on a packed copy of what it reads and writes of each bunny: every point's values in the
// sprite, the flags beside them, what a step reads first. The limit of the behaviour itself, with a
// sprite's state in about seven cache lines instead of the objects' sixteen or so (the sprite's, its ten
// points' and its matrix's).
struct PackedBunny {
    // What a step reads and writes.
    bool exists = true, active = true, visible = true, moves = true;
    std::int32_t touching = 0, wasTouching = 0;
    double x = 0, y = 0, lastX = 0, lastY = 0, angle = 0;
    double angularVelocity = 0, angularAcceleration = 0, angularDrag = 0, maxAngular = 0;
    double vx = 0, vy = 0, ax = 0, ay = 0, dragX = 0, dragY = 0, maxVx = 0, maxVy = 0;
    // What a draw reads and writes.
    bool pixelPerfectPosition = true, dirty = true, useFramePixels = false, flipX = false, flipY = false,
         antialiasing = false, angleChanged = false;
    std::optional<bool> pixelPerfectRender;
    std::optional<BlendMode> blend;
    std::int32_t frameWidth = 0, frameHeight = 0;
    double alpha = 1, bakedRotationAngle = 0;
    double scrollX = 1, scrollY = 1, offsetX = 0, offsetY = 0, originX = 0, originY = 0, scaleX = 1,
           scaleY = 1;
    double px = 0, py = 0;
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, sinAngle = 0, cosAngle = 1;
    platform::ColorTransform colorTransform;
    QdrFrame* frame = nullptr;
    QdrRefCounted* shader = nullptr;
};

// A sprite that turns back at the window's edges.
class Bunny : public QdrSprite {
public:
    void update(double elapsed) override {
        QdrSprite::update(elapsed);
        if (x < 0) {
            x = 0;
            velocity->set_x(-velocity->get_x());
        } else if (x > kWidth - kBunnyW) {
            x = kWidth - kBunnyW;
            velocity->set_x(-velocity->get_x());
        }
        if (y < 0) {
            y = 0;
            velocity->set_y(-velocity->get_y());
        } else if (y > kHeight - kBunnyH) {
            y = kHeight - kBunnyH;
            velocity->set_y(-velocity->get_y());
        }
    }

    // The engine's step and draw of these bunnies written flat, the limit of the engine's code on its own
    // objects: one walk each, in the engine's order, making every test and write the engine makes for a
    // bunny (a missing point, a point whose class overrides a setter, a path, an animation, each camera's
    // state, the cull, flips, the frame's matrix, pixel snapping, the colour transform, the batch's key),
    // with nothing out of line that the bunnies' case reaches but the object's motion (called directly).
    // A sprite it does not handle is left to the engine's draw.
    static void flatStep(QdrTypedGroup<Bunny>& group, double elapsed);
    static void flatDraw(QdrTypedGroup<Bunny>& group);
    // This bunny's state, packed.
    PackedBunny packed() const;

private:
    // The batch the last record went to, and its key.
    struct FlatBatch {
        QdrCamera* camera = nullptr;
        QdrGraphic* graphic = nullptr;
        bool colored = false;
        bool hasColorOffsets = false;
        std::optional<BlendMode> blend;
        bool smooth = false;
        QdrRefCounted* shader = nullptr;
        QdrDrawTilesItem* item = nullptr;
    };
    bool flatCase() const;
    void flatDrawTo(QdrCamera& camera, FlatBatch& batch);
};

PackedBunny Bunny::packed() const {
    PackedBunny p;
    p.exists = exists;
    p.active = active;
    p.visible = visible;
    p.moves = moves;
    p.touching = touching;
    p.wasTouching = wasTouching;
    p.x = x;
    p.y = y;
    p.lastX = last->get_x();
    p.lastY = last->get_y();
    p.angle = angle;
    p.angularVelocity = angularVelocity;
    p.angularAcceleration = angularAcceleration;
    p.angularDrag = angularDrag;
    p.maxAngular = maxAngular;
    p.vx = velocity->get_x();
    p.vy = velocity->get_y();
    p.ax = acceleration->get_x();
    p.ay = acceleration->get_y();
    p.dragX = drag->get_x();
    p.dragY = drag->get_y();
    p.maxVx = maxVelocity->get_x();
    p.maxVy = maxVelocity->get_y();
    p.pixelPerfectPosition = pixelPerfectPosition;
    p.dirty = dirty;
    p.useFramePixels = useFramePixels;
    p.flipX = flipX;
    p.flipY = flipY;
    p.antialiasing = antialiasing;
    p.angleChanged = _angleChanged;
    p.pixelPerfectRender = pixelPerfectRender;
    p.blend = blend;
    p.frameWidth = frameWidth;
    p.frameHeight = frameHeight;
    p.alpha = alpha;
    p.bakedRotationAngle = bakedRotationAngle;
    p.scrollX = scrollFactor->get_x();
    p.scrollY = scrollFactor->get_y();
    p.offsetX = offset->get_x();
    p.offsetY = offset->get_y();
    p.originX = origin->get_x();
    p.originY = origin->get_y();
    p.scaleX = scale->get_x();
    p.scaleY = scale->get_y();
    p.px = _point->get_x();
    p.py = _point->get_y();
    p.sinAngle = _sinAngle;
    p.cosAngle = _cosAngle;
    p.colorTransform = colorTransform;
    p.frame = _frame.get();
    p.shader = shader.get();
    return p;
}

// One step and one draw of the packed bunnies into the default camera, as flatStep and flatDraw make them,
// without the tests for what none of these bunnies has (a path, an animation, a turn, a scale, a flip, a
// point of another class): the run's check would see one.
void packedFrame(std::vector<PackedBunny>& bunnies, QdrMatrix& scratch) {
    const double elapsed = kStep;
    for (PackedBunny& p : bunnies) {
        if (!p.exists || !p.active) {
            continue;
        }
        qdr::store(p.lastX, p.x);
        qdr::store(p.lastY, p.y);
        if (p.moves) {
            double delta = 0.5 * (QdrVelocity::computeVelocity(p.angularVelocity, p.angularAcceleration,
                                                               p.angularDrag, p.maxAngular, elapsed) -
                                  p.angularVelocity);
            qdr::store(p.angularVelocity, p.angularVelocity + delta);
            const double turned = p.angle + p.angularVelocity * elapsed;
            if (std::bit_cast<std::uint64_t>(turned) != std::bit_cast<std::uint64_t>(p.angle)) {
                p.angle = turned;
                p.angleChanged = true;
            }
            qdr::store(p.angularVelocity, p.angularVelocity + delta);
            delta = 0.5 * (QdrVelocity::computeVelocity(p.vx, p.ax, p.dragX, p.maxVx, elapsed) - p.vx);
            qdr::store(p.vx, p.vx + delta);
            double step = p.vx * elapsed;
            qdr::store(p.vx, p.vx + delta);
            qdr::store(p.x, p.x + step);
            delta = 0.5 * (QdrVelocity::computeVelocity(p.vy, p.ay, p.dragY, p.maxVy, elapsed) - p.vy);
            qdr::store(p.vy, p.vy + delta);
            step = p.vy * elapsed;
            qdr::store(p.vy, p.vy + delta);
            qdr::store(p.y, p.y + step);
        }
        qdr::store(p.wasTouching, p.touching);
        qdr::store(p.touching, 0);
        if (p.x < 0) {
            p.x = 0;
            p.vx = -p.vx;
        } else if (p.x > kWidth - kBunnyW) {
            p.x = kWidth - kBunnyW;
            p.vx = -p.vx;
        }
        if (p.y < 0) {
            p.y = 0;
            p.vy = -p.vy;
        } else if (p.y > kHeight - kBunnyH) {
            p.y = kHeight - kBunnyH;
            p.vy = -p.vy;
        }
    }
    QdrCamera& camera = *QdrG::camera;
    QdrGraphic* batchGraphic = nullptr;
    QdrDrawTilesItem* item = nullptr;
    bool batchColored = false, batchOffsets = false, batchSmooth = false;
    std::optional<BlendMode> batchBlend;
    QdrRefCounted* batchShader = nullptr;
    for (PackedBunny& p : bunnies) {
        if (!p.exists || !p.visible || !p.frame || p.alpha == 0 || p.frame->type == QdrFrameType::EMPTY ||
            !p.frame->parent || (p.dirty && p.useFramePixels) || !QdrEngineState::renderTile ||
            QdrEngineState::renderBlit || !p.frame->tileMatrix || !camera.get_visible() ||
            !camera.get_exists() || !camera.scroll) {
            continue;
        }
        const double left = p.x - p.offsetX - p.scrollX * camera.scroll->get_x();
        const double top = p.y - p.offsetY - p.scrollY * camera.scroll->get_y();
        if (!(left <= camera.width && left + p.frameWidth >= 0 && top <= camera.height &&
              top + p.frameHeight >= 0)) {
            continue;
        }
        double px = p.x, py = p.y;
        if (p.pixelPerfectPosition) {
            px = qdr::toInt32(std::floor(px));
            py = qdr::toInt32(std::floor(py));
        }
        px = px - camera.scroll->get_x() * p.scrollX - p.offsetX;
        py = py - camera.scroll->get_y() * p.scrollY - p.offsetY;
        const auto& t = *p.frame->tileMatrix;
        p.a = t[0];
        p.b = t[1];
        p.c = t[2];
        p.d = t[3];
        p.tx = t[4] - p.originX;
        p.ty = t[5] - p.originY;
        if (p.bakedRotationAngle <= 0 && p.angleChanged) {
            const double radians = std::numbers::pi / 180 * p.angle;
            p.sinAngle = std::sin(radians);
            p.cosAngle = std::cos(radians);
            p.angleChanged = false;
        }
        qdr::store(p.px, px + p.originX);
        qdr::store(p.py, py + p.originY);
        p.tx += p.px;
        p.ty += p.py;
        if (p.pixelPerfectRender.has_value() ? *p.pixelPerfectRender : camera.pixelPerfectRender) {
            p.tx = std::floor(p.tx);
            p.ty = std::floor(p.ty);
        }
        const bool colored = QdrColorTransformUtil::hasRGBMultipliers(p.colorTransform);
        const bool hasColorOffsets = QdrColorTransformUtil::hasRGBAOffsets(p.colorTransform);
        if (!(item && batchGraphic == p.frame->parent && batchColored == colored &&
              batchOffsets == hasColorOffsets && batchBlend == p.blend && batchSmooth == p.antialiasing &&
              batchShader == p.shader)) {
            batchGraphic = p.frame->parent;
            batchColored = colored;
            batchOffsets = hasColorOffsets;
            batchBlend = p.blend;
            batchSmooth = p.antialiasing;
            batchShader = p.shader;
            item = camera
                       .startQuadBatch(p.frame->parent, colored, hasColorOffsets, p.blend, p.antialiasing,
                                       qdr::self(p.shader))
                       .get();
        }
        scratch.setTo(p.a, p.b, p.c, p.d, p.tx, p.ty);
        item->addQuad(*p.frame, scratch, &p.colorTransform);
    }
}

void Bunny::flatStep(QdrTypedGroup<Bunny>& group, double elapsed) {
    auto* members = group.get_members();
    const std::size_t n =
        members ? std::min(static_cast<std::size_t>(std::max(group.length, 0)), members->size()) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        Bunny* b = (*members)[i].get();
        if (!b || !b->exists || !b->active || !b->last) {
            continue;
        }
        b->last->write(b->x, b->y);
        if (b->path && b->path->active) {
            b->path->update(elapsed);
        }
        if (b->moves) {
            b->QdrObject::updateMotion(elapsed);
        }
        qdr::store(b->wasTouching, b->touching);
        qdr::store(b->touching, NONE);
        if (b->animation && b->animation.get() != b->_idleAnimation) {
            b->animation->update(elapsed);
        }
        if (b->x < 0) {
            b->x = 0;
            b->velocity->write_x(-b->velocity->get_x());
        } else if (b->x > kWidth - kBunnyW) {
            b->x = kWidth - kBunnyW;
            b->velocity->write_x(-b->velocity->get_x());
        }
        if (b->y < 0) {
            b->y = 0;
            b->velocity->write_y(-b->velocity->get_y());
        } else if (b->y > kHeight - kBunnyH) {
            b->y = kHeight - kBunnyH;
            b->velocity->write_y(-b->velocity->get_y());
        }
    }
}

bool Bunny::flatCase() const {
    // A frame to draw, unturned (or pre-rotated), unscaled, in tile rendering from the frame's own
    // tile matrix, with no flip that differs from the frame's.
    // A dirty sprite's frame pixels are made only for drawing from them.
    if (!_frame || alpha == 0 || _frame->type == QdrFrameType::EMPTY || !_frame->parent ||
        (dirty && useFramePixels) || !_point || !offset || !origin || !scale || !scrollFactor ||
        !QdrEngineState::renderTile || QdrEngineState::renderBlit || !_frame->tileMatrix) {
        return false;
    }
    if (!((angle == 0 || bakedRotationAngle > 0) && scale->get_x() == 1 && scale->get_y() == 1)) {
        return false;
    }
    const QdrAnimation* curAnim =
        animation && animation.get() != _idleAnimation ? animation->get_curAnim().get() : nullptr;
    const bool fx = (flipX != _frame->flipX) != (curAnim && curAnim->flipX);
    const bool fy = (flipY != _frame->flipY) != (curAnim && curAnim->flipY);
    return fx == _frame->flipX && fy == _frame->flipY;
}

void Bunny::flatDrawTo(QdrCamera& camera, FlatBatch& batch) {
    if (!camera.scroll) {
        return;
    }
    // The cull.
    const double left = x - offset->get_x() - scrollFactor->get_x() * camera.scroll->get_x();
    const double top = y - offset->get_y() - scrollFactor->get_y() * camera.scroll->get_y();
    if (!(left <= camera.width && left + frameWidth >= 0 && top <= camera.height && top + frameHeight >= 0)) {
        return;
    }
    // The screen position, less the offset.
    QdrPoint& p = *_point;
    p.write(x, y);
    if (pixelPerfectPosition) {
        p.write(qdr::toInt32(std::floor(p.get_x())), qdr::toInt32(std::floor(p.get_y())));
    }
    p.write(p.get_x() - camera.scroll->get_x() * scrollFactor->get_x(),
            p.get_y() - camera.scroll->get_y() * scrollFactor->get_y());
    p.write(p.get_x() - offset->get_x(), p.get_y() - offset->get_y());
    offset->putWeak();
    // The frame's matrix, moved by the origin and the position.
    QdrMatrix& m = *_matrix;
    const auto& t = *_frame->tileMatrix;
    m.setTo(t[0], t[1], t[2], t[3], t[4], t[5]);
    m.translate(-origin->get_x(), -origin->get_y());
    if (bakedRotationAngle <= 0 && _angleChanged) {
        updateTrig();
    }
    p.write(p.get_x() + origin->get_x(), p.get_y() + origin->get_y());
    m.translate(p.get_x(), p.get_y());
    if (pixelPerfectRender.has_value() ? *pixelPerfectRender : camera.pixelPerfectRender) {
        m.tx = std::floor(m.tx);
        m.ty = std::floor(m.ty);
    }
    // The camera's part: the batch of the frame's graphic, colour, blend, smoothing and shader, extended
    // while the key holds, and the record.
    const bool colored = QdrColorTransformUtil::hasRGBMultipliers(colorTransform);
    const bool hasColorOffsets = QdrColorTransformUtil::hasRGBAOffsets(colorTransform);
    if (!(batch.item && batch.camera == &camera && batch.graphic == _frame->parent &&
          batch.colored == colored && batch.hasColorOffsets == hasColorOffsets && batch.blend == blend &&
          batch.smooth == antialiasing && batch.shader == shader.get())) {
        batch = {&camera,
                 _frame->parent,
                 colored,
                 hasColorOffsets,
                 blend,
                 antialiasing,
                 shader.get(),
                 camera.startQuadBatch(_frame->parent, colored, hasColorOffsets, blend, antialiasing, shader)
                     .get()};
    }
    batch.item->addQuad(*_frame, m, &colorTransform);
}

void Bunny::flatDraw(QdrTypedGroup<Bunny>& group) {
    auto* members = group.get_members();
    const std::size_t n =
        members ? std::min(static_cast<std::size_t>(std::max(group.length, 0)), members->size()) : 0;
    FlatBatch batch;
    for (std::size_t i = 0; i < n; ++i) {
        Bunny* b = (*members)[i].get();
        if (!b || !b->exists || !b->visible) {
            continue;
        }
        if (!b->flatCase()) {
            b->draw();
            batch = {};
            continue;
        }
        const QdrCameraList& list = b->_cameras ? b->_cameras : QdrCamera::defaultCameras();
        for (std::size_t c = 0; list && c < list->size(); ++c) {
            QdrCamera* camera = (*list)[c].get();
            if (camera && camera->get_visible() && camera->get_exists()) {
                b->flatDrawTo(*camera, batch);
            }
        }
    }
}

// The engine set up without a game object: the facade, one default camera on the stage, N bunnies drawn
// from the scene's own picture.
struct Scene {
    qdr::Ref<QdrTypedGroup<Bunny>> group;

    explicit Scene(int n) {
        quadbench::setUpEngine(kWidth, kHeight);
        group = qdr::make<QdrTypedGroup<Bunny>>();
        const qdr::Ref<BitmapData> picture = makePicture();
        for (const Start& s : starts(n)) {
            qdr::Ref<Bunny> b = qdr::make<Bunny>(s.x, s.y);
            b->loadGraphic(picture);
            b->velocity->set(s.vx, s.vy);
            group->add(b);
        }
    }
    ~Scene() {
        group->destroy();
        group = nullptr;
        Lib::current()->removeChildren();
        QdrG::shutdown();
    }
    // What the game object does in one step and one draw; out of line, so a profiler can count it alone.
    [[gnu::noinline]] void updateAndBatch() {
        group->update(kStep);
        QdrG::cameras->update(kStep);
        QdrTilesheet::_DRAWCALLS = 0;
        QdrG::cameras->lock();
        group->draw();
        QdrG::cameras->render();
        QdrG::cameras->unlock();
    }
    // The same frame with the bunnies' step and draw written flat.
    [[gnu::noinline]] void flatUpdateAndBatch() {
        Bunny::flatStep(*group, kStep);
        QdrG::cameras->update(kStep);
        QdrTilesheet::_DRAWCALLS = 0;
        QdrG::cameras->lock();
        Bunny::flatDraw(*group);
        QdrG::cameras->render();
        QdrG::cameras->unlock();
    }
    // The same frame of packed copies of the bunnies.
    [[gnu::noinline]] static void packedUpdateAndBatch(std::vector<PackedBunny>& bunnies,
                                                       QdrMatrix& scratch) {
        QdrG::cameras->update(kStep);
        QdrTilesheet::_DRAWCALLS = 0;
        QdrG::cameras->lock();
        packedFrame(bunnies, scratch);
        QdrG::cameras->render();
        QdrG::cameras->unlock();
    }
    // Every record of the default camera's batches, in order.
    static std::vector<float> records() {
        std::vector<float> out;
        for (qdr::Ref<QdrDrawBaseItem> item = QdrG::camera->get_headOfDrawStack(); item; item = item->next) {
            if (item->type == QdrDrawItemType::TILES) {
                const auto& tiles = static_cast<const QdrDrawTilesItem&>(*item);
                out.insert(out.end(), tiles.drawData.begin(), tiles.drawData.begin() + tiles.position);
            }
        }
        return out;
    }
    std::vector<Place> places() const {
        std::vector<Place> out;
        auto* members = group->get_members();
        if (!members) {
            return out;
        }
        for (std::size_t i = 0; i < members->size(); ++i) {
            out.push_back({(*members)[i]->get_x(), (*members)[i]->get_y()});
        }
        return out;
    }
};

void BM_EngineBunnymark(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    GLApi& gl = GLApi::get();
    for (auto _ : state) {
        scene.updateAndBatch();
        app().renderStage();
        gl.Finish();
    }
    state.counters["drawcalls"] = QdrTilesheet::_DRAWCALLS;
    checkFrame(state, scene.places(), quadbench::submittedQuads(*QdrG::camera));
    state.SetItemsProcessed(state.iterations() * n);
}

// The engine's own share: update and batch building, the canvas command list included, no GL. The last
// frame is drawn after the timed ones, for the check.
void BM_EngineCpuOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    for (auto _ : state) {
        scene.updateAndBatch();
    }
    app().renderStage();
    GLApi::get().Finish();
    checkFrame(state, scene.places(), quadbench::submittedQuads(*QdrG::camera));
    state.SetItemsProcessed(state.iterations() * n);
}

// Where the bunnies are and what the camera's batches hold after a frame.
struct Outcome {
    std::vector<Place> places;
    std::vector<float> records;
    bool operator==(const Outcome& o) const {
        return records == o.records &&
               std::equal(places.begin(), places.end(), o.places.begin(), o.places.end(),
                          [](const Place& a, const Place& b) { return a.x == b.x && a.y == b.y; });
    }
};

// The engine's outcome after `frames` frames of n bunnies.
Outcome engineAfter(int n, int frames) {
    Scene scene(n);
    for (int f = 0; f < frames; ++f) {
        scene.updateAndBatch();
    }
    return {scene.places(), Scene::records()};
}

constexpr int kModelFrames = 5;

// The engine's own share with the bunnies' step and draw written flat (Bunny::flatStep, flatDraw): the same
// objects, the same camera and canvas work. Before the timed frames, 5 frames of each way from the same
// start must leave the same places and the same batch, float for float, or the run fails.
void BM_FlatCpuOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Outcome engine = engineAfter(n, kModelFrames);
    Scene scene(n);
    for (int f = 0; f < kModelFrames; ++f) {
        scene.flatUpdateAndBatch();
    }
    if (!check(state, !engine.records.empty() && engine == Outcome{scene.places(), Scene::records()},
               "the flat step and draw left other places or another batch than the engine's")) {
        return;
    }
    for (auto _ : state) {
        scene.flatUpdateAndBatch();
    }
    app().renderStage();
    GLApi::get().Finish();
    checkFrame(state, scene.places(), quadbench::submittedQuads(*QdrG::camera));
    state.SetItemsProcessed(state.iterations() * n);
}

// The same with the bunnies' state packed (PackedBunny, packedFrame): the engine's first frame, then packed
// copies of the bunnies step and draw into the same camera. Before the timed frames, 5 frames from there
// must leave the places and the batch of 5 more engine frames, float for float, or the run fails.
void BM_PackedCpuOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Outcome engine = engineAfter(n, 1 + kModelFrames);
    Scene scene(n);
    scene.updateAndBatch();
    std::vector<PackedBunny> bunnies;
    if (const auto* members = scene.group->get_members()) {
        for (const qdr::Ref<Bunny>& b : *members) {
            bunnies.push_back(b->packed());
        }
    }
    const qdr::Ref<QdrMatrix> scratch = qdr::make<QdrMatrix>();
    for (int f = 0; f < kModelFrames; ++f) {
        Scene::packedUpdateAndBatch(bunnies, *scratch);
    }
    auto places = [&] {
        std::vector<Place> out;
        for (const PackedBunny& p : bunnies) {
            out.push_back({p.x, p.y});
        }
        return out;
    };
    if (!check(state, !engine.records.empty() && engine == Outcome{places(), Scene::records()},
               "the packed step and draw left other places or another batch than the engine's")) {
        return;
    }
    for (auto _ : state) {
        Scene::packedUpdateAndBatch(bunnies, *scratch);
    }
    app().renderStage();
    GLApi::get().Finish();
    checkFrame(state, places(), quadbench::submittedQuads(*QdrG::camera));
    state.SetItemsProcessed(state.iterations() * n);
}

const BareGL& bare() {
    static const BareGL b = [] {
        app();
        return BareGL::minimal(*makePicture());
    }();
    return b;
}

// The bare loop's frame without GL: moves the bunnies, turns them back at the edges and writes 16 floats a
// quad (x, y, u, v for each corner) into `v`.
void bareStep(std::vector<Start>& bunnies, std::vector<float>& v) {
    const float us[4] = {0, kBunnyW, kBunnyW, 0};
    const float vs[4] = {0, 0, kBunnyH, kBunnyH};
    const std::size_t n = bunnies.size();
    for (std::size_t q = 0; q < n; ++q) {
        Start& b = bunnies[q];
        b.x += b.vx * kStep;
        b.y += b.vy * kStep;
        if (b.x < 0 || b.x > kWidth - kBunnyW) {
            b.x = b.x < 0 ? 0 : kWidth - kBunnyW;
            b.vx = -b.vx;
        }
        if (b.y < 0 || b.y > kHeight - kBunnyH) {
            b.y = b.y < 0 ? 0 : kHeight - kBunnyH;
            b.vy = -b.vy;
        }
        float* o = v.data() + q * 16;
        for (int k = 0; k < 4; ++k) {
            float* p = o + static_cast<std::ptrdiff_t>(k) * 4;
            p[0] = static_cast<float>(b.x) + us[k];
            p[1] = static_cast<float>(b.y) + vs[k];
            p[2] = us[k] / kBunnyW;
            p[3] = vs[k] / kBunnyH;
        }
    }
}

std::vector<Place> placesOf(const std::vector<Start>& bunnies) {
    std::vector<Place> places;
    for (const Start& b : bunnies) {
        places.push_back({b.x, b.y});
    }
    return places;
}

void BM_BareGLBunnymark(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const BareGL& g = bare();
    std::vector<Start> bunnies = starts(n);
    std::vector<float> v(static_cast<std::size_t>(n) * 16);
    for (auto _ : state) {
        bareStep(bunnies, v);
        g.drawFrame(v, n);
    }
    checkFrame(state, placesOf(bunnies), static_cast<int>(v.size() / 16));
    state.SetItemsProcessed(state.iterations() * n);
}

// The bare loop's CPU share, the limit BM_EngineCpuOnly is held against: the same update and vertex
// writing, no GL. The last frame is drawn after the timed ones, for the check.
void BM_BareCpuOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Start> bunnies = starts(n);
    std::vector<float> v(static_cast<std::size_t>(n) * 16);
    for (auto _ : state) {
        bareStep(bunnies, v);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    bare().drawFrame(v, n);
    checkFrame(state, placesOf(bunnies), static_cast<int>(v.size() / 16));
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_EngineBunnymark)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGLBunnymark)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCpuOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCpuOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatCpuOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedCpuOnly)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const quadbench::Results results = quadbench::runBenchmarks(argc, argv);
    std::printf("\n%8s %11s %11s %7s %15s %14s %14s %11s %8s\n", "bunnies", "engine ms", "bare GL ms",
                "ratio", "engine CPU ms", "CPU ns/sprite", "bare ns/sprite", "engine/bare", "quads");
    for (const int n : {1000, 10000, 50000}) {
        const quadbench::Figures* engine = results.find("BM_EngineBunnymark", n);
        const quadbench::Figures* bareGL = results.find("BM_BareGLBunnymark", n);
        const quadbench::Figures* cpu = results.find("BM_EngineCpuOnly", n);
        const quadbench::Figures* bareCpu = results.find("BM_BareCpuOnly", n);
        if (!engine && !cpu) {
            continue;
        }
        const double engineMs = engine ? engine->realTime : NAN;
        const double bareMs = bareGL ? bareGL->realTime : NAN;
        const double cpuMs = cpu ? cpu->cpuTime : NAN;
        const double bareCpuMs = bareCpu ? bareCpu->cpuTime : NAN;
        std::printf("%8d %11.3f %11.3f %7.2f %15.3f %14.1f %14.2f %11.1f %8.0f\n", n, engineMs, bareMs,
                    engineMs / bareMs, cpuMs, cpuMs * 1e6 / n, bareCpuMs * 1e6 / n, cpuMs / bareCpuMs,
                    engine ? engine->counter("quads") : (cpu ? cpu->counter("quads") : NAN));
    }
    // The limits of the engine's behaviour: written flat on the engine's objects, and on packed state.
    std::printf("\n%8s %15s %15s %11s %11s\n", "bunnies", "flat ns/sprite", "packed ns/sprite", "flat/bare",
                "packed/bare");
    for (const int n : {1000, 10000, 50000}) {
        const quadbench::Figures* flat = results.find("BM_FlatCpuOnly", n);
        const quadbench::Figures* packed = results.find("BM_PackedCpuOnly", n);
        const quadbench::Figures* bareCpu = results.find("BM_BareCpuOnly", n);
        if (!flat && !packed) {
            continue;
        }
        const double flatMs = flat ? flat->cpuTime : NAN;
        const double packedMs = packed ? packed->cpuTime : NAN;
        const double bareCpuMs = bareCpu ? bareCpu->cpuTime : NAN;
        std::printf("%8d %15.1f %15.1f %11.1f %11.1f\n", n, flatMs * 1e6 / n, packedMs * 1e6 / n,
                    flatMs / bareCpuMs, packedMs / bareCpuMs);
    }
    return quadbench::finish(results);
}
