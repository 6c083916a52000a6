#pragma once

#include "Miner.h"

#include <quadrillo/engine/effects/particles/QdrTypedEmitter.h>
#include <quadrillo/engine/tile/QdrTilemap.h>

#include <cstdint>

// One round: a minute to pick up the gems of the cave; all picked, they come back. The best score is
// kept in the save slot.
class CavernState : public QdrState {
public:
    static constexpr double ROUND_SECONDS = 60;
    static constexpr std::int32_t TILE = 16;

    const QdrClass* get_qdrClass() const override;
    void create() override;
    void update(double elapsed) override;

private:
    void buildRoom();
    qdr::Ref<QdrText> makeText(double y, std::int32_t size);
    void pick(QdrSprite& gem);
    void endRound();
    void showHud();

    qdr::Ref<QdrTilemap> _map;
    qdr::Ref<Miner> _miner;
    qdr::Ref<QdrTypedGroup<QdrSprite>> _gems;
    qdr::Ref<QdrTypedEmitter<QdrParticle>> _sparks;
    qdr::Ref<QdrText> _hud;
    qdr::Ref<QdrText> _banner;
    qdr::Ref<QdrText> _popup;
    qdr::Ref<qdr::VarTween> _popupTween;
    std::int32_t _score = 0;
    std::int32_t _best = 0;
    double _timeLeft = ROUND_SECONDS;
    bool _over = false;
};
