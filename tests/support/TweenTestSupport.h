/*
 * Runs tweens against a private manager, with time moved only by explicit steps and callbacks
 * logged as text. The globals are set up before the manager is made and shut down after it is
 * destroyed.
 */
#pragma once

#include "engine/QdrG.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A tween manager of its own, published as the global one, without a running game.
class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QdrG::staticInit();
        manager = qdr::make<QdrTweenManager>();
        QdrTween::globalManager() = manager;
    }
    void TearDown() override {
        manager->destroy();
        QdrTween::globalManager() = nullptr;
        manager = nullptr;
        QdrG::shutdown();
    }
    void step(double elapsed, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // Each pass hands over the full elapsed value: step(0.1, 3) makes three updates of
            // 0.1, not one of 0.3.
            manager->update(elapsed);
        }
    }
    // Options whose callbacks write "<tag>.start" and so on into the journal.
    qdr::TweenOptions recording(const std::string& tag, qdr::TweenOptions base = {}) {
        // Replaces any start, update or complete callback already in base. The lambdas hold the
        // fixture's pointer, so they must not run after it is gone.
        base.onStart = [this, tag](QdrTween&) { journal.push_back(tag + ".start"); };
        base.onUpdate = [this, tag](QdrTween&) { journal.push_back(tag + ".update"); };
        base.onComplete = [this, tag](QdrTween&) { journal.push_back(tag + ".complete"); };
        return base;
    }
    bool listed(const qdr::Ref<QdrTween>& t) const {
        for (const qdr::Ref<QdrTween>& x : manager->get_tweens()) {
            if (x == t) {
                return true;
            }
        }
        return false;
    }

    qdr::Ref<QdrTweenManager> manager;
    std::vector<std::string> journal;
};
