/*
 * Declares the mapping for a directly reported Wii remote: the attachment-dependent overrides, the
 * three ID tables, and the layout built from them.
 */
#pragma once

#include "engine/input/gamepad/mappings/QdrWiiAttachmentMapping.h"

namespace qdr {

/// A Wii remote reported directly.
class WiiRemoteMapping : public QdrWiiAttachmentMapping {
public:
    // These four numbers must stay distinct from one another, so that each stick direction keeps
    // its own ID.
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 20;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 21;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 22;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 23;

    void initValues() override;
    bool isAxisForMotion(std::int32_t axisID) const override;
    // Compares with a fixed raw number and ignores the attachment, unlike isAxisForMotion.
    bool isAxisFlipped(std::int32_t axisID) const override { return axisID == 4; }
    std::int32_t axisIndexToRawID(std::int32_t axisID) const override;
    std::int32_t checkForFakeAxis(std::int32_t ID) const override;

    // One table per attachment.
    static const QdrGamepadIdTable& classicTable();
    static const QdrGamepadIdTable& nunchukTable();
    static const QdrGamepadIdTable& defaultTable();

protected:
    const Layout& layout() const override;
};

} // namespace qdr
