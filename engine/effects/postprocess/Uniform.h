#pragma once

namespace qdr {

/// An extra float uniform of a post-processing pass: its location and the value it gets at each draw.
class Uniform {
public:
    Uniform(int id_, double value_) : id(id_), value(value_) {}

    int id = -1;
    double value = 0;
};

} // namespace qdr
