#include "game/MainState.h"

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/math/QdrRandom.h"
#include "platform/assets/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

Ref<QdrSprite> sprite(const char* id) {
    return qdr::make<QdrSprite>(0, 0, QdrGraphicAsset(std::string(id)));
}

} // namespace

double MainState::beatTime(const std::string& field) {
    const char* begin = field.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin ? std::numeric_limits<double>::quiet_NaN() : v;
}

std::vector<std::string> MainState::readBeats(std::string_view text) {
    std::vector<std::string> kept;
    double last = 0.0;
    auto consider = [&](std::string_view line) {
        const std::string first(line.substr(0, line.find('\t')));
        const double v = beatTime(first);
        if (v > last + 1.0) {
            last = v;
            kept.push_back(first);
        }
    };
    // Lines end at CR LF, CR or LF; spaces and tabs beside a line break go with it.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        std::size_t end = i;
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
            --end;
        }
        consider(text.substr(start, end - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) {
            ++start;
        }
        i = start - 1;
    }
    consider(text.substr(std::min(start, text.size())));
    return kept;
}

void MainState::buildBeats() {
    BaseLeftBeats = readBeats(platform::Assets::getText("assets/data/LEFT_CHANNEL.txt").value_or(""));
    BaseRightBeats = readBeats(platform::Assets::getText("assets/data/RIGHT_CHANNEL.txt").value_or(""));
    PreLeftBeats.clear();
    PreRightBeats.clear();
    LeftBeats.clear();
    RightBeats.clear();
}

void MainState::create() {
    QdrState::create();
    const double W = QdrG::width;
    const double H = QdrG::height;

    add(sprite("assets/images/bg.jpg"));
    buildBeats();

    QdrPhysSpace::init();
    QdrPhysSpace::createWalls(0, 0, W, H * 0.8 + 10, 50);
    if (QdrPhysSpace::space) {
        QdrPhysSpace::space->set_gravity(physkit::Vec2::weak(0, 500));
    }

    add(sprite("assets/images/BG_Bottom_Gradient.png"));
    createStrobes();
    createHUD();

    rating = sprite("assets/images/rating.png");
    rating->set_x(W * 0.5 - rating->get_width() * 0.5);
    rating->set_y(24);
    add(rating);
    ratingPointer = sprite("assets/images/rating_pointer.png");
    ratingPointer->set_x(rating->get_x());
    ratingPointer->set_y(rating->get_y() - 16);
    add(ratingPointer);

    for (const Ref<QdrSprite>& s : strobes) {
        hudElements.push_back(s);
    }
    hudElements.push_back(hud);
    hudElements.push_back(rating);
    hudElements.push_back(ratingPointer);
    for (const Ref<QdrSprite>& s : hudElements) {
        s->set_visible(false);
        s->set_alpha(0);
    }

    logo = sprite("assets/images/LOGO.png");
    logo->set_x(W * 0.5 - logo->get_width() * 0.5);
    logo->set_y(12);
    add(logo);

    if (QdrG::camera) {
        QdrG::camera->fade(static_cast<std::int32_t>(0xFF000000u), 2.0, true,
                           [this] { finishedFadeIn = true; });
    }
}

void MainState::createHUD() {
    hud = sprite("assets/images/hud_back.png");
    add(hud);
}

void MainState::createStrobes() {
    strobes.clear();
    const double W = QdrG::width;
    const char* pictures[] = {"assets/images/strobe_blue.png", "assets/images/strobe_pink.png",
                              "assets/images/strobe_yellow.png"};
    for (int side = 0; side < 2; ++side) {
        for (const char* id : pictures) {
            Ref<QdrSprite> s = sprite(id);
            if (side == 0) {
                s->set_x(-s->get_width() * 0.5);
            } else {
                s->set_x(W - s->get_width() * 0.5);
                s->set_flipX(true);
            }
            s->set_y(-s->get_height() * 0.5);
            s->set_angle(QdrG::random->float_(0, 360));
            s->set_alpha(0);
            s->angularVelocity = QdrG::random->int_(2, 10) * 30.0;
            add(s);
            strobes.push_back(s);
        }
    }
}

void MainState::update(double elapsed) {
    QdrState::update(elapsed);
}

void MainState::destroy() {
    strobes.clear();
    hudElements.clear();
    hud = nullptr;
    rating = nullptr;
    ratingPointer = nullptr;
    logo = nullptr;
    QdrState::destroy();
}

void MainState::goodButton(std::int32_t /*button*/, std::int32_t /*side*/) {}

void MainState::badButton() {}
