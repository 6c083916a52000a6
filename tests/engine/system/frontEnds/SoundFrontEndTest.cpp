/*
 * Drives qdr::SoundFrontEnd over a mixer that the tests advance by hand, so a sound's position
 * follows from the number of frames mixed. A test usually calls frontEnd() first, which binds the
 * save slot and fills QdrG::sound, then alternates calls on it with step(). Settings go to a
 * temporary directory made for each test, and trace messages are collected so that warnings can be
 * counted.
 */
#include "engine/system/frontEnds/SoundFrontEnd.h"

#include "engine/QdrG.h"
#include "engine/util/QdrSave.h"
#include "platform/core/Trace.h"
#include "platform/net/SharedObject.h"
#include "tests/support/SoundFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;
using soundfix::constantSound;
using soundfix::kFrameMs;

namespace {

class SoundFrontEndTest : public soundfix::MixerFixture {
protected:
    // The base directory is set before anything binds a slot, so settings are read and written
    // under the temporary directory. mkdtemp replaces the X's in its argument in place, so dir is
    // assigned only afterwards.
    void SetUp() override {
        MixerFixture::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "qdr-sound-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        platform::SharedObject::set_baseDirectory(dir.string());
        QdrG::staticInit();
        // The handler captures this, so it must not outlive the fixture; TearDown removes it
        // first.
        platform::Trace::set_function(
            [this](const std::string& value, const platform::PosInfos&) { traces.push_back(value); });
    }
    void TearDown() override {
        platform::Trace::set_function(nullptr);
        // Null after a test that never calls frontEnd(). The forced destroy also ends the music
        // and persistent sounds, which a plain destroy() leaves playing.
        if (QdrG::sound) {
            QdrG::sound->destroy(true);
        }
        QdrG::sound = nullptr;
        QdrG::shutdown();
        platform::SharedObject::set_baseDirectory(std::nullopt);
        std::error_code ec;
        fs::remove_all(dir, ec);
        MixerFixture::TearDown();
    }
    // The front end as QdrG.init builds it, after the slot is bound.
    qdr::SoundFrontEnd& frontEnd() {
        // The constructor reads the saved volume and mute, so the slot has to be bound before the
        // front end is made.
        QdrG::save->bind("quadrillo");
        QdrG::sound = qdr::make<qdr::SoundFrontEnd>();
        return *QdrG::sound;
    }
    // Mixes first, so the update sees the new positions. Time comes from the frames mixed, 10 ms
    // for 441 of them, although the update is told 1/60 s whatever the count.
    void step(int frames) {
        pump(frames);
        QdrG::sound->update(1.0 / 60);
    }

    fs::path dir;
    std::vector<std::string> traces;
};

TEST_F(SoundFrontEndTest, PlayMusicOfTheGamesOggLoopsFromLoopTime) {
    const char* data = std::getenv("QDR_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::ifstream in(fs::path(data) / "../../assets/music/sonivark-dubstep.ogg", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    qdr::Ref<platform::Sound> tune = platform::Sound::fromBytes(bytes);
    ASSERT_NE(tune, nullptr);
    EXPECT_TRUE(tune->get_data()->streamed()) << "its positions agree with its decode";

    qdr::SoundFrontEnd& fe = frontEnd();
    fe.playMusic(tune);
    ASSERT_NE(fe.music, nullptr);
    QdrSound& music = *fe.music;
    EXPECT_TRUE(music.looped);
    EXPECT_TRUE(music.persist);
    EXPECT_EQ(music.get_group(), fe.defaultMusicGroup.get());
    EXPECT_TRUE(music.get_playing());
    EXPECT_GT(music.get_length(), 60000);
    EXPECT_EQ(fe.list->length, 0) << "the music is never in the list";

    // Each step's time is the frames mixed so far, within one mixer block.
    for (int frames : {735, 735, 1470, 512, 3000}) {
        double before = music.get_time();
        step(frames);
        EXPECT_NEAR(music.get_time() - before, frames * kFrameMs,
                    platform::SoundMixer::BLOCK_FRAMES * kFrameMs);
    }

    // Near the end: the loop goes on at loopTime in the sample after the end.
    music.loopTime = 250;
    music.set_time(music.get_length() - 20);
    // 20 ms are 882 frames at 44100 Hz, so this step mixes 100 frames past the end and the next
    // one 441 more: 250 + 541 / 44.1 is about 262.27 ms. A frame lost at the loop point would
    // exceed the tolerance.
    step(882 + 100);
    EXPECT_TRUE(music.get_playing());
    step(441);
    EXPECT_NEAR(music.get_time(), 250 + (100 + 441) * kFrameMs, 1e-6);

    fe.playMusic(constantSound(44100));
    EXPECT_EQ(fe.music.get(), &music) << "the same music object is reused";
    step(441);
    EXPECT_DOUBLE_EQ(music.get_time(), 10) << "the new tune starts from 0";
    EXPECT_EQ(platform::SoundMixer::get_channelCount(), 1) << "the old tune stopped";
}

// A sound's transform carries its own volume times the front end's, or 0 while muted: 0.5 * 0.5 =
// 0.25 for the music, 1 * 0.5 = 0.5 for the other sound.
TEST_F(SoundFrontEndTest, MasterVolumeAndMuteReachEverySound) {
    qdr::SoundFrontEnd& fe = frontEnd();
    std::vector<double> told;
    fe.volumeHandler = [&](double v) { told.push_back(v); };
    fe.playMusic(constantSound(44100), 0.5);
    qdr::Ref<QdrSound> s = fe.play(constantSound(44100));
    fe.set_volume(0.5);
    step(441);
    EXPECT_DOUBLE_EQ(fe.music->get_transform()->volume, 0.25);
    EXPECT_DOUBLE_EQ(s->get_transform()->volume, 0.5);
    fe.toggleMuted();
    step(441);
    EXPECT_EQ(fe.music->get_transform()->volume, 0);
    EXPECT_EQ(s->get_transform()->volume, 0);
    EXPECT_DOUBLE_EQ(s->get_time(), 20) << "time keeps advancing while muted";
    std::vector<float> out = pump(64);
    for (float v : out) {
        ASSERT_EQ(v, 0.0f);
    }
    fe.changeVolume(0.1);
    EXPECT_FALSE(fe.muted) << "a volume step unmutes";
    EXPECT_DOUBLE_EQ(fe.get_volume(), 0.6);
    fe.set_volume(7);
    EXPECT_EQ(fe.get_volume(), 1);
    fe.set_volume(std::nan(""));
    EXPECT_EQ(fe.get_volume(), 0);
    // One entry for each change so far: 0.5 as set, 0 for the mute, 0.6 for the step that also
    // unmutes, 1 for the clamped 7, 0 for NaN.
    EXPECT_EQ(told, (std::vector<double>{0.5, 0, 0.6, 1, 0}));
    fe.set_volume(1);
    for (int i = 0; i < 3; ++i) {
        fe.changeVolume(-0.1);
    }
    EXPECT_NEAR(fe.get_volume(), 0.7, 1e-12);
}

TEST_F(SoundFrontEndTest, ListRecyclesEndedSoundsAndStateSwitchesDestroyThem) {
    qdr::SoundFrontEnd& fe = frontEnd();
    addSound("blip", constantSound(441));
    int calls = 0;
    qdr::Ref<QdrSound> first = fe.play(std::string("blip"), 1.0, false, nullptr, true, [&] { ++calls; });
    EXPECT_EQ(first->get_group(), fe.defaultSoundGroup.get());
    EXPECT_TRUE(first->get_playing());
    step(1024);
    // The sound has only 441 frames, so this further step shows that its end is not reported
    // twice.
    step(1024);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(first->get_exists()) << "play auto-destroys by default";
    qdr::Ref<QdrSound> second = fe.play(std::string("blip"));
    EXPECT_EQ(second, first) << "the ended sound is recycled";
    EXPECT_EQ(fe.list->length, 1);

    // The sound in second is still playing and cannot be recycled, so this call adds another
    // object. That one never comes to exist, which leaves it free for the load() of kept.
    qdr::Ref<QdrSound> unknown = fe.play(std::string("nothing"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->get_playing());
    EXPECT_FALSE(unknown->get_exists()) << "a new sound given no data stays unloaded";
    EXPECT_EQ(fe.load(), nullptr) << "neither an asset nor a url";

    qdr::Ref<QdrSound> kept = fe.load(constantSound(44100), 1.0, false, nullptr, false, true);
    EXPECT_EQ(kept, unknown) << "and is the next one recycled";
    kept->persist = true;
    fe.playMusic(constantSound(44100));
    // Ends second but passes over kept, which is persistent, and the music; only the forced
    // destroy below ends those.
    fe.destroy();
    EXPECT_FALSE(second->get_exists());
    EXPECT_TRUE(kept->get_playing());
    ASSERT_NE(fe.music, nullptr);
    EXPECT_TRUE(fe.music->get_playing()) << "the music survives a state switch";
    EXPECT_EQ(fe.list->length, 2) << "destroyed sounds stay in the list";
    fe.destroy(true);
    EXPECT_EQ(fe.music, nullptr);
    EXPECT_FALSE(kept->get_exists());
    EXPECT_EQ(platform::SoundMixer::get_channelCount(), 0);
}

TEST_F(SoundFrontEndTest, PauseResumeAndFocus) {
    qdr::SoundFrontEnd& fe = frontEnd();
    fe.playMusic(constantSound(44100));
    qdr::Ref<QdrSound> a = fe.play(constantSound(44100));
    qdr::Ref<QdrSound> b = fe.play(constantSound(44100));
    step(4410);
    b->pause();
    fe.onFocusLost();
    EXPECT_FALSE(fe.music->get_playing());
    EXPECT_FALSE(a->get_playing());
    // These 100 ms are mixed while a is paused and must not count: it stands at 100 ms before them
    // and at 110 after the next 441 frames.
    step(4410);
    fe.onFocus();
    EXPECT_TRUE(fe.music->get_playing());
    EXPECT_TRUE(a->get_playing());
    EXPECT_FALSE(b->get_playing()) << "paused by the game before the focus loss";
    step(441);
    EXPECT_DOUBLE_EQ(a->get_time(), 110);
    fe.pause();
    EXPECT_EQ(platform::SoundMixer::get_channelCount(), 0);
    fe.resume();
    EXPECT_TRUE(b->get_playing()) << "resume continues every paused sound";
    EXPECT_EQ(platform::SoundMixer::get_channelCount(), 3);
}

TEST_F(SoundFrontEndTest, SavedPrefsAreCheckedBeforeUse) {
    // A null mute leaves the key out of the slot; it is not stored as null.
    struct Case {
        nlohmann::json volume;
        nlohmann::json mute;
        double wantVolume;
        bool wantMuted;
        std::size_t warnings;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Finite numbers out of range are clamped silently: 1.7 gives 1, -2 gives 0. A wrong type, NaN
    // or infinity falls back to the default, 1 or not muted, with one warning for each bad key, so
    // the pair of strings gives two. NaN ends at 1 here, while set_volume() turns it into 0.
    std::vector<Case> cases = {
        {0.3, true, 0.3, true, 0},
        {1.7, false, 1, false, 0},
        {-2, nullptr, 0, false, 0},
        {0, 1, 0, false, 1},
        {"loud", "yes", 1, false, 2},
        {true, true, 1, true, 1},
        {std::nan(""), false, 1, false, 1},
        {inf, false, 1, false, 1},
        {nlohmann::json::array({0.5}), false, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume.dump() + " " + c.mute.dump());
        QdrG::save->bind("quadrillo");
        traces.clear(); // the slot's own warning (no saved copy yet) is not the front end's
        nlohmann::json& data = *QdrG::save->get_data();
        data = nlohmann::json::object();
        data["volume"] = c.volume;
        if (!c.mute.is_null()) {
            data["mute"] = c.mute;
        }
        qdr::Ref<qdr::SoundFrontEnd> fe = qdr::make<qdr::SoundFrontEnd>();
        EXPECT_EQ(fe->get_volume(), c.wantVolume);
        EXPECT_EQ(fe->muted, c.wantMuted);
        EXPECT_EQ(traces.size(), c.warnings);
        QdrG::save->destroy();
    }
    qdr::Ref<qdr::SoundFrontEnd> unbound = qdr::make<qdr::SoundFrontEnd>();
    EXPECT_EQ(unbound->get_volume(), 1);
    EXPECT_FALSE(unbound->muted);
}

} // namespace
