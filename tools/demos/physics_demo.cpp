// The physics world at work: a state drops 120 boxes, one every five steps, into the game's area walled by
// the physics world, and draws every body each frame. Once the last box has had five seconds, it prints
// the largest box speed (they have settled when it is near 0). ESC or the window's close button ends it.
//
// QDR_DEMO_FRAMES=<n> runs on simulated time (as fast as the machine goes) for at most n steps, prints
// the result and exits with status 0 when the boxes settled inside the walls, else 1.
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "platform/display/Shape.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tools/demos/Demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBoxes = 120;

class PhysDemoState : public QdrState {
public:
    void construct() { QdrState::construct(); }
    const QdrClass* get_qdrClass() const override { return QdrClass::of<PhysDemoState>(); }

    void create() override {
        QdrPhysSpace::init();
        QdrPhysSpace::createWalls();
        QdrPhysSpace::space->set_gravity(physkit::Vec2::weak(0, 500));
        _canvas = qdr::make<platform::Shape>();
        platform::Lib::current()->addChild(_canvas);
    }

    void destroy() override {
        if (_canvas && _canvas->get_parent()) {
            platform::Lib::current()->removeChild(_canvas);
        }
        _canvas = nullptr;
        _boxes.clear();
        QdrState::destroy();
    }

    void update(double elapsed) override {
        QdrState::update(elapsed);
        ++_steps;
        if (_steps % 5 == 0 && static_cast<int>(_boxes.size()) < kBoxes) {
            drop();
        }
        if (static_cast<int>(_boxes.size()) == kBoxes && ++_afterLast == 5 * 60) {
            report();
            if (Demo::stepBudget() > 0) {
                platform::Lib::exit();
            }
        }
        if (Demo::stepBudget() > 0 && _steps >= Demo::stepBudget()) {
            std::printf("Physics demo: no result within %ld steps\n", Demo::stepBudget());
            Demo::exitCode() = 1;
            platform::Lib::exit();
        }
    }

    void draw() override {
        QdrState::draw();
        platform::Graphics& g = *_canvas->get_graphics();
        g.clear();
        g.beginFill(0x303848);
        g.drawRect(0, 0, QdrG::width, QdrG::height);
        g.endFill();
        for (const qdr::Ref<physkit::Body>& b : _boxes) {
            outline(g, *b, b == _boxes.back() ? 0xF0A030 : 0x40C0E0);
        }
    }

private:
    void drop() {
        // Sizes and places vary by a fixed pattern, so runs repeat.
        int i = static_cast<int>(_boxes.size());
        double w = 24 + (i * 7) % 30;
        double h = 24 + (i * 11) % 26;
        double x = 200 + (i * 137) % 880;
        qdr::Ref<physkit::Body> b =
            qdr::make<physkit::Body>(physkit::BodyType::DYNAMIC, physkit::Vec2::weak(x, 40));
        b->get_shapes().add(qdr::make<physkit::Polygon>(physkit::Polygon::box(w, h)));
        b->setShapeMaterials(qdr::make<physkit::Material>(0.2, 0.6, 0.9, 1));
        b->set_rotation(i * 0.3);
        b->set_space(QdrPhysSpace::space);
        _boxes.push_back(b);
    }

    void report() {
        double fastest = 0;
        bool inside = true;
        for (const qdr::Ref<physkit::Body>& b : _boxes) {
            fastest = std::max(fastest, b->get_velocity()->get_length());
            double x = b->get_position()->get_x();
            double y = b->get_position()->get_y();
            inside = inside && x > 0 && x < QdrG::width && y > 0 && y < QdrG::height;
        }
        bool settled = fastest < 1.0 && inside;
        std::printf("Physics demo: %d boxes, largest speed %.4f px/s, %s\n", kBoxes, fastest,
                    settled ? "settled inside the walls" : "NOT settled");
        std::fflush(stdout);
        Demo::exitCode() = settled ? 0 : 1;
    }

    static void outline(platform::Graphics& g, physkit::Body& b, std::uint32_t colour) {
        auto* poly = dynamic_cast<physkit::Polygon*>(b.get_shapes().at(0).get());
        if (!poly) {
            return;
        }
        double c = std::cos(b.get_rotation());
        double s = std::sin(b.get_rotation());
        double px = b.get_position()->get_x();
        double py = b.get_position()->get_y();
        const physkit::Polygon::Vertices& v = poly->get_localVerts();
        g.beginFill(colour);
        for (std::size_t k = 0; k < v.size(); ++k) {
            double x = px + c * v[k].x - s * v[k].y;
            double y = py + s * v[k].x + c * v[k].y;
            k == 0 ? g.moveTo(x, y) : g.lineTo(x, y);
        }
        g.endFill();
    }

    qdr::Ref<platform::Shape> _canvas;
    std::vector<qdr::Ref<physkit::Body>> _boxes;
    int _steps = 0;
    int _afterLast = 0;
};

} // namespace

int main(int, char**) {
    return Demo::run({1280, 720, "Physics demo",
                      [] {
                          QdrClass::define<PhysDemoState>("PhysDemoState");
                          return QdrClass::of<PhysDemoState>();
                      },
                      [] {}, [] { QdrPhysSpace::onStateSwitch(); }});
}
