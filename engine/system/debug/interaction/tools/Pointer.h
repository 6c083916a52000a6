#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/debug/interaction/tools/Tool.h"

#include <vector>

class QdrClass;

namespace qdr {

/// Selects objects: a press starts a rectangle, the release selects the visible sprites it touches (with
/// Control held, toggles them in and out of the selection).
class Pointer : public Tool {
public:
    Pointer() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    Tool& init(Interaction* brain) override;
    void update() override;
    void draw() override;
    virtual void calculateSelectionArea();
    virtual void startSelection();
    virtual void cancelSelection();
    virtual void stopSelection(bool findItems = true);
    virtual void handleItemAddition(const std::vector<Ref<QdrBasic>>& items);

    const Ref<QdrRect>& get_selectionArea() const noexcept { return _selectionArea; }
    bool get_selectionHappening() const noexcept { return _selectionHappening; }
    bool get_selectionCancelled() const noexcept { return _selectionCancelled; }
    const std::vector<Ref<QdrBasic>>& get_itemsInSelectionArea() const noexcept {
        return _itemsInSelectionArea;
    }

private:
    Ref<QdrPoint> _selectionStartPoint;
    Ref<QdrPoint> _selectionEndPoint;
    bool _selectionHappening = false;
    bool _selectionCancelled = false;
    Ref<QdrRect> _selectionArea;
    std::vector<Ref<QdrBasic>> _itemsInSelectionArea;
};

} // namespace qdr
