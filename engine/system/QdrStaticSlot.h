#pragma once

#include "core/QdrAssert.h"
#include "engine/system/QdrStaticRegistry.h"

#include <type_traits>

// The init priorities of a slot's definition (below).
#define QDR_BASE_SLOT [[gnu::init_priority(101)]]
#define QDR_STATE_SLOT [[gnu::init_priority(102)]]

/// One piece of engine-wide state: its value, its name in `QdrStaticRegistry` and its default, which the
/// slot makes at start and again at every reset. Defined where the state belongs; the public names stay
/// what they were, as references or accessors bound to `value`.
///
/// Every slot is defined in a source file with QDR_BASE_SLOT or QDR_STATE_SLOT, which make it before every
/// other variable the program initialises dynamically, so nothing reads a slot before it exists (and a
/// slot's default may read only constants and other slots). A header only declares a slot (a static
/// member the inline accessors read): GCC 12 drops the init priority of some inline variables that a
/// precompiled header carries, depending on where the tree lies. Base slots
/// (pools, free lists, the platform's generator: what other slots' defaults draw on and where old state
/// returns its objects) are made first and reset last; they are built with `QdrStaticRegistry::Kind::BASE`.
///
/// The value is never destroyed: the objects it holds may go back to pools or slabs that other statics'
/// destructors still use at exit, and `QdrG::shutdown` has emptied it by then.
template <typename T> class QdrStaticSlot final {
public:
    using Make = T (*)();
    using Reset = void (*)(T&);

    // Default: a value-initialised T.
    explicit QdrStaticSlot(const char* name) : QdrStaticSlot(name, [] { return T{}; }) {}
    QdrStaticSlot(const char* name, Make makeDefault,
                  QdrStaticRegistry::Kind kind = QdrStaticRegistry::Kind::STATE)
        : QdrStaticSlot(name, makeDefault, nullptr, kind) {}
    // `reset` puts the value back to its default in place (a pool cannot be assigned).
    QdrStaticSlot(const char* name, Make makeDefault, Reset reset,
                  QdrStaticRegistry::Kind kind = QdrStaticRegistry::Kind::STATE)
        : value(makeDefault()), _make(makeDefault), _reset(reset) {
        QDR_ASSERT(reset || std::is_move_assignable_v<T>,
                   "QdrStaticSlot: a value that cannot be assigned needs a reset");
        QdrStaticRegistry::add(name, kind, this, &resetSlot);
    }
    QdrStaticSlot(const QdrStaticSlot&) = delete;
    QdrStaticSlot& operator=(const QdrStaticSlot&) = delete;
    ~QdrStaticSlot() {}

    union {
        T value;
    };

private:
    static void resetSlot(void* slot) {
        auto& self = *static_cast<QdrStaticSlot*>(slot);
        if (self._reset) {
            self._reset(self.value);
        } else if constexpr (std::is_move_assignable_v<T>) {
            self.value = self._make();
        }
    }

    Make _make;
    Reset _reset;
};
