#pragma once

#include "engine/QdrSubState.h"

#include <string>
#include <vector>

// The credits screen: one picture in the middle, over the menu, closed on the step a confirm or cancel key
// or button is released.
class Credits : public QdrSubState {
public:
    Credits() = default;
    void construct(std::int32_t bgColor_ = 0) { QdrSubState::construct(bgColor_); }
    const QdrClass* get_qdrClass() const override;

    static constexpr const char* PICTURE = "assets/images/Zumbri_Vel_Credits_demo.jpg";
    // The pictures create gets (the start-up decodes them ahead).
    static const std::vector<std::string>& pictures();

    void create() override;
    void update(double elapsed) override;
};
