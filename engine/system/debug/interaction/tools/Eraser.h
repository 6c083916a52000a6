#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/debug/interaction/tools/Tool.h"

class QdrClass;
class QdrTypedGroupBase;

namespace qdr {

/// Delete kills the selected objects; with Shift held they also leave the state and every group in it.
class Eraser : public Tool {
public:
    Eraser() = default;
    const QdrClass* get_qdrClass() const override;

    Tool& init(Interaction* brain) override;
    void update() override;
    void activate() override;
    virtual void doDeletion(bool remove);
    virtual void findAndDelete(QdrTypedGroup<QdrObject>& items, bool remove = false);
    virtual void removeFromMemory(const QdrBasic* item, QdrTypedGroupBase* parentGroup);
};

} // namespace qdr
