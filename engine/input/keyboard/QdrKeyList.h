#pragma once

#include "engine/input/QdrBaseKeyList.h"
#include "engine/input/keyboard/QdrKey.h"

/// The keyboard's key list: one getter per key, each `check` of that key's code in the list's status.
class QdrKeyList : public QdrBaseKeyList {
public:
#define QDR_KEY_GETTER(name, code)                                                                           \
    bool get_##name() const {                                                                                \
        return check(QdrKey::name);                                                                          \
    }
    QDR_KEY_TABLE(QDR_KEY_GETTER)
#undef QDR_KEY_GETTER
};
