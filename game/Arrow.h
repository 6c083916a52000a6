#pragma once

#include "engine/QdrSprite.h"

#include <cstdint>
#include <string>
#include <vector>

class MainState;

// One falling note: it drops down a lane (a column and a direction) and judges itself while it crosses
// the target row. A gamepad holding the lane's stick direction there is a hit, reported once before the
// arrow dies; leaving the row unhit is a miss, reported once per spawn while the arrow keeps falling.
class Arrow : public QdrSprite {
public:
    // The target row begins here; an arrow is inside it while its top edge lies in [ROW_TOP, ROW_TOP + h].
    static constexpr double ROW_TOP = 288;
    // Distance of the columns from the screen's edges and between the arrows of one column.
    static constexpr double COLUMN_MARGIN = 48;
    static constexpr double LANE_GAP = 3;

    // The arrows' atlas, which their glows share.
    static constexpr const char* ATLAS = "assets/images/arrows.png";
    static constexpr const char* ATLAS_DESCRIPTION = "assets/images/arrows.xml";
    // The pictures an arrow and its glow get (the start-up decodes them ahead).
    static const std::vector<std::string>& pictures();

    Arrow() = default;
    void construct(MainState* parent_ = nullptr);
    const QdrClass* get_qdrClass() const override;

    std::int32_t side = -1;
    std::int32_t button = -1;
    // The state that receives the reports; an observer, cleared by destroy.
    MainState* parent = nullptr;
    bool didBad = false;

    void update(double elapsed) override;
    void destroy() override;
    // Revives the arrow one height above the screen in lane (button, side), showing its direction.
    virtual void spawn(std::int32_t button_, std::int32_t side_);

    // The gamepad input whose PRESSED state scores the lane: the left stick's directions for side 0, the
    // right stick's for any other side. A button outside 0..3 has none (QdrGamepadInputID::NONE).
    static std::int32_t laneInput(std::int32_t button_, std::int32_t side_);
    // The animation of a direction, null for a button outside 0..3.
    static const char* directionName(std::int32_t button_);
};
