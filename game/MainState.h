#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The game's one play state: the scene, the menu, play and game over, chosen each frame by its flags.
// So far it builds the scene's backdrop (background, bottom gradient, strobes, HUD backdrop, rating meter,
// title logo), reads the beat lists, sets up the walled physics space and fades in from black.
class MainState : public QdrState {
public:
    MainState() = default;
    void construct(std::int32_t maxSize_ = 0) { QdrState::construct(maxSize_); }
    const QdrClass* get_qdrClass() const override;

    void create() override;
    void update(double elapsed) override;
    void destroy() override;

    virtual void createStrobes();
    virtual void createHUD();
    virtual void buildBeats();
    // Reports from the arrows: a hit of lane (button, side), and a miss.
    virtual void goodButton(std::int32_t button, std::int32_t side);
    virtual void badButton();

    // The start-time fields of a beat list that survive thinning: a beat is kept only when it comes more
    // than one second after the last kept one (the first must lie beyond 1.0 s).
    static std::vector<std::string> readBeats(std::string_view text);
    // The leading decimal number of a field (as a C number reader takes it), NaN when there is none.
    static double beatTime(const std::string& field);

    std::vector<std::string> BaseLeftBeats;
    std::vector<std::string> BaseRightBeats;
    std::vector<std::string> PreLeftBeats;
    std::vector<std::string> PreRightBeats;
    std::vector<std::string> LeftBeats;
    std::vector<std::string> RightBeats;

    std::vector<Ref<QdrSprite>> strobes;
    Ref<QdrSprite> hud;
    Ref<QdrSprite> rating;
    Ref<QdrSprite> ratingPointer;
    Ref<QdrSprite> logo;
    std::vector<Ref<QdrSprite>> hudElements;

    std::int32_t ratingValue = 20;
    bool preGame = true;
    bool finishedFadeIn = false;
    bool gameOver = false;
};
