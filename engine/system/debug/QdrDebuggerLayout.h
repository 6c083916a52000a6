/*
 * Provides a fixed set of six layout values, each with an index and a name; with copying deleted
 * and the constructor private, outside code can only refer to these objects, which makes comparing
 * addresses sound.
 */
#pragma once

#include <cstdint>
#include <string_view>

/// The arrangements of the debugger's windows. Values are compared by identity.
class QdrDebuggerLayout {
public:
    QdrDebuggerLayout(const QdrDebuggerLayout&) = delete;
    QdrDebuggerLayout& operator=(const QdrDebuggerLayout&) = delete;

    static const QdrDebuggerLayout STANDARD;
    static const QdrDebuggerLayout MICRO;
    static const QdrDebuggerLayout BIG;
    static const QdrDebuggerLayout TOP;
    static const QdrDebuggerLayout LEFT;
    static const QdrDebuggerLayout RIGHT;

    std::int32_t get_index() const noexcept { return _index; }
    std::string_view get_name() const noexcept { return _name; }

private:
    // Being constexpr and given literals, it lets the values exist before any dynamic initialiser
    // runs.
    constexpr QdrDebuggerLayout(std::int32_t index, std::string_view name) : _index(index), _name(name) {}
    std::int32_t _index;
    // Does not own its text; the literals below last for the whole program.
    std::string_view _name;
};

// Defined after the class because the type is incomplete inside its own body. `inline` gives all
// source files the same object.
inline const QdrDebuggerLayout QdrDebuggerLayout::STANDARD{0, "STANDARD"};
inline const QdrDebuggerLayout QdrDebuggerLayout::MICRO{1, "MICRO"};
inline const QdrDebuggerLayout QdrDebuggerLayout::BIG{2, "BIG"};
inline const QdrDebuggerLayout QdrDebuggerLayout::TOP{3, "TOP"};
inline const QdrDebuggerLayout QdrDebuggerLayout::LEFT{4, "LEFT"};
inline const QdrDebuggerLayout QdrDebuggerLayout::RIGHT{5, "RIGHT"};
