// Fuzz target: the saved values the engine reads back from its slot (the volume, the mute setting, the
// debugger windows' visibility), with the input as the slot's file. The volume comes out a number in
// [0, 1], the mute setting is the saved Bool or off, each window shows as its saved Bool says (shown when
// the settings were missing or foreign, which are then made anew), nothing else in the slot changes, and
// the slot then flushes and reads back as it is.
#include "engine/QdrG.h"
#include "engine/system/debug/Window.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/QdrSave.h"
#include "platform/net/SharedObject.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/FuzzEngine.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSlot = "fuzzslot";

// The two lists run in parallel: ids[i] is the index in the saved "windowSettings" array at which
// the setting of windows[i] is looked up.
struct Windows {
    std::vector<qdr::Ref<qdr::Window>> windows;
    std::vector<std::size_t> ids;
};

Windows& windows() {
    // Made at the first call and kept for the whole process, so all inputs load into the same
    // three windows under the same ids.
    static Windows w = [] {
        Windows made;
        for (int i = 0; i < 3; ++i) {
            // The amount is read before the window is made, as the id that window is expected to
            // take.
            made.ids.push_back(static_cast<std::size_t>(qdr::Window::WINDOW_AMOUNT));
            made.windows.push_back(qdr::make<qdr::Window>("w", nullptr, 60, 40, false, std::nullopt, false));
        }
        return made;
    }();
    return w;
}

// The first call also points SharedObject at a new temporary directory, so it must come before the
// slot is bound. mkdtemp fills in the XXXXXX in place, which is why dir is used only after it.
std::string slotFile() {
    static const std::string file = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "qdr-fuzz-save-XXXXXX").string();
        fuzz::check(::mkdtemp(dir.data()) != nullptr, "a directory for the slot");
        platform::SharedObject::set_baseDirectory(dir);
        return platform::SharedObject::baseDirectory() + platform::SharedObject::fileNameFor(kSlot);
    }();
    return file;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startEngine();
    const std::string file = slotFile();
    // The stream is a temporary, closed at the end of this statement, so the whole input is in the
    // file before bind() below. Truncation keeps the tail of a longer earlier input out.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    QdrG::save->destroy();
    QdrG::save = qdr::make<QdrSave>();
    fuzz::check(QdrG::save->bind(kSlot), "a slot with any content opens");
    nlohmann::json* record = QdrG::save->get_data();
    fuzz::check(record && record->is_object(), "the slot opens as a record");
    // A copy, because loading the windows may change the live record; every expectation below is
    // worked out from what the slot held at first.
    const nlohmann::json before = *record;

    // Made after the slot is bound, since its volume and mute setting are compared with that
    // slot's values.
    qdr::Ref<qdr::SoundFrontEnd> sound = qdr::make<qdr::SoundFrontEnd>();
    const double volume = sound->get_volume();
    fuzz::check(std::isfinite(volume) && volume >= 0 && volume <= 1, "the volume is a number in [0, 1]");
    const auto mute = before.find("mute");
    // Only a JSON true counts: a missing value, 1 or "true" all mean off.
    const bool savedMute = mute != before.end() && mute->is_boolean() && mute->get<bool>();
    fuzz::check(sound->muted == savedMute, "the mute setting is the saved Bool or off");
    const auto savedVolume = before.find("volume");
    // A saved 0.5 must come back as exactly 0.5; for 1.5 or a string, only the range check above
    // applies.
    if (savedVolume != before.end() && savedVolume->is_number() &&
        std::isfinite(savedVolume->get<double>()) && savedVolume->get<double>() >= 0 &&
        savedVolume->get<double>() <= 1) {
        fuzz::check(volume == savedVolume->get<double>(), "a saved volume in range is the volume");
    }

    const auto settings = before.find("windowSettings");
    const bool foreign = settings == before.end() || !settings->is_array();
    Windows& w = windows();
    for (std::size_t i = 0; i < w.windows.size(); ++i) {
        w.windows[i]->loadSaveData();
        const std::size_t id = w.ids[i];
        // Judged by the copy, so settings made anew by the first window do not alter what the
        // later ones should show. With [true, 1] saved, id 0 is shown, id 1 is hidden as its value
        // is no Bool, and id 2 is hidden as it lies past the end.
        const bool want =
            foreign || (id < settings->size() && (*settings)[id].is_boolean() && (*settings)[id].get<bool>());
        fuzz::check(w.windows[i]->get_visible() == want, "a window shows as its saved setting says");
    }
    const nlohmann::json& after = *QdrG::save->get_data();
    // Walks the old keys, so a lost or changed value fails while a new key is allowed. The window
    // settings are left out because they may have been replaced.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() != "windowSettings") {
            fuzz::check(after.contains(it.key()) && after[it.key()] == it.value(), "the other values stay",
                        it.key());
        }
    }
    fuzz::check(after.contains("windowSettings") && after["windowSettings"].is_array(),
                "the window settings are an array once read");

    fuzz::check(QdrG::save->flush(), "what was read back flushes");
    // Reads the file itself after the flush and compares it with the live record, remade window
    // settings included.
    fuzz::check(platform::SharedObject::parseRecord(readAll(file), "flushed slot") == after,
                "the flushed slot reads back as it was");
    sound->destroy(true);
    fuzz::takeTraces();
    return 0;
}
