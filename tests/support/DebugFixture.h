/*
 * Gives a test the engine's debug overlay with its static state reset around it. SetUp registers
 * the font and icon classes once per program, starts the facade, empties a save slot, resets the
 * window count and tooltips, and sizes the stage before building the mouse input on it. Tests then
 * put objects under the root clip with onStage and drive them through mouse. TearDown releases
 * these and shuts the facade down last.
 */
#pragma once

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/Window.h"
#include "engine/util/QdrSave.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/system/Lib.h"
#include "platform/text/Font.h"
#include "platform/ui/MouseInput.h"
#include "tests/support/DirectoryAssetLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The overlay on the headless stage: the debugger font and the overlay's icons read from the source tree
// (the engine's own tests run without the embedded catalogue), a fresh save slot, pointer input injected
// through the platform's mouse input.
class DebugFixture : public ::testing::Test {
protected:
    // A file that cannot be opened gives an empty vector, not an exception.
    static std::vector<std::uint8_t> readFile(const std::string& relative) {
        std::ifstream in(std::filesystem::path(DirectoryAssetLibrary::repositoryRoot()) / relative,
                         std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void registerAssets() {
        // The registrations outlast a single test, so this flag lets later tests in the same
        // program skip them.
        static bool done = false;
        if (done) {
            return;
        }
        done = true;
        platform::Font::registerFont(platform::Font::fromBytes(readFile("quadrillo/fonts/debugsans.ttf")));
        const QdrClass& base = QdrClass::define<platform::BitmapData>("platform.display.BitmapData");
        for (const char* name :
             {"quadrillo.system.debug._Window.GraphicWindowHandle",
              "quadrillo.system.debug.GraphicCloseButton", "quadrillo.system.debug.GraphicInteractive",
              "quadrillo.system.debug.interaction.tools.GraphicCursorCross",
              "quadrillo.system.debug.interaction.tools.GraphicMoverTool"}) {
            // The class name doubles as the file's path:
            // "quadrillo.system.debug.GraphicCloseButton" becomes
            // "quadrillo/system/debug/GraphicCloseButton.png".
            std::string path = name;
            for (char& c : path) {
                c = c == '.' ? '/' : c;
            }
            path += ".png";
            // The factory runs after this loop has moved on, so it holds its own copy of path. It
            // reads and decodes the file when called, not at registration.
            QdrClass::defineNamed(name, &base, [path](const QdrClass&, const QdrClass::Args&) {
                std::vector<std::uint8_t> bytes = readFile(path);
                return qdr::Ref<QdrRefCounted>(platform::BitmapData::fromBytes(bytes));
            });
        }
    }

    void SetUp() override {
        registerAssets();
        QdrG::staticInit();
        // Needs the facade started above. A failed bind leaves SetUp here, with mouse still null;
        // TearDown runs even so, and resetting a null pointer does nothing.
        ASSERT_TRUE(QdrG::save->bind("debug-overlay-test"));
        // Tests share this slot name, so data saved by an earlier one has to go first.
        QdrG::save->erase();
        qdr::Window::WINDOW_AMOUNT = 0;
        qdr::Tooltip::reset();
        stage().hostResized(1280, 720);
        mouse = std::make_unique<platform::MouseInput>(stage());
    }
    void TearDown() override {
        qdr::Tooltip::reset();
        mouse.reset();
        platform::Lib::current()->removeChildren();
        QdrG::shutdown();
    }

    static platform::Stage& stage() { return platform::Lib::stage(); }
    // Puts `object` on the stage (under the root clip) and lets windows finish their set-up.
    template <class T> qdr::Ref<T> onStage(const qdr::Ref<T>& object) {
        platform::Lib::current()->addChild(object);
        stage().dispatchEnterFrame();
        return object;
    }

    std::unique_ptr<platform::MouseInput> mouse;
};
