#pragma once

#include "game/Main.h"
#include "platform/display/Stage.h"

// The root sprite as start-up adds it: it answers the platform stage even before it is on the list.
class DocumentClass : public Main {
public:
    DocumentClass() = default;
    void construct() { Main::construct(); }
    const QdrClass* get_qdrClass() const override;
    platform::Stage* get_stage() const override;
};
