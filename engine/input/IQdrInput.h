#pragma once

/// The read-only view of one key or button.
class IQdrInput {
public:
    virtual ~IQdrInput() = default;
    virtual bool get_justReleased() const = 0;
    virtual bool get_released() const = 0;
    virtual bool get_pressed() const = 0;
    virtual bool get_justPressed() const = 0;

protected:
    IQdrInput() = default;
    IQdrInput(const IQdrInput&) = default;
    IQdrInput& operator=(const IQdrInput&) = default;
};
