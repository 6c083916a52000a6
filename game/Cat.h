#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"

#include "engine/tweens/QdrTween.h"

#include <string>
#include <vector>

// One member of the audience: it rises from below the bottom edge to a random height (now and then with a
// meow), hops on the beats while it is in the audience, and sinks out of sight when it leaves. All motion
// is one tween of y at a time, kept in `tween` and cancelled before another starts or when the cat dies.
class Cat : public QdrSprite {
public:
    static constexpr const char* MEOWS[4] = {"assets/sounds/shortmeow1.wav", "assets/sounds/shortmeow2.wav",
                                             "assets/sounds/shortmeow3.wav", "assets/sounds/shortmeow4.wav"};

    static constexpr const char* ATLAS = "assets/images/audience.png";
    static constexpr const char* ATLAS_DESCRIPTION = "assets/images/audience.xml";
    // The pictures a cat gets (the start-up decodes them ahead).
    static const std::vector<std::string>& pictures();

    Cat() = default;
    void construct();
    const QdrClass* get_qdrClass() const override;

    // The running motion, null while the cat is at rest.
    qdr::Ref<QdrTween> tween;
    // Where the current hop started and returns to.
    double tmpY = 0;

    void kill() override;
    void destroy() override;
    virtual void spawn();
    virtual void leave();
    virtual void bounce(double height_);
    virtual void finishBounce(QdrTween& finished);
    virtual void totallyFinishBounce(QdrTween& finished);

private:
    void cancelTween();
};
