#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Game settings that outlive a state: the dancer colours (each also an animation name on every puppet
// segment) and the index of the one worn now. Never reset by a state switch.
class Reg {
public:
    Reg() = delete;

    static inline std::int32_t djColorID = 0;
    static inline std::vector<std::string> djColors{"ORANGE", "BLUE", "GREEN", "YELLOW"};
};
