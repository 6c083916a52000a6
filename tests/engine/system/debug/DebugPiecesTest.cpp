/*
 * Exercises small parts of the debug overlay: default and predefined log styles, text fields and
 * icons from DebuggerUtil, layout indices, tracker profile text and the class registry. The tests
 * rely on the fixture for shared state such as QdrG::debugger and the window counter. Watch and
 * Tracker are compared with a plain Window of the same title, and registered classes are looked up
 * by name, instantiated and asked for their class again.
 */
#include "core/QdrClass.h"
#include "engine/QdrSprite.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/QdrDebugger.h"
#include "engine/system/debug/QdrDebuggerLayout.h"
#include "engine/system/debug/log/LogStyle.h"
#include "engine/system/debug/watch/Tracker.h"
#include "engine/system/debug/watch/TrackerProfile.h"
#include "engine/system/debug/watch/Watch.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "platform/text/TextFieldAutoSize.h"
#include "tests/support/DebugFixture.h"

namespace {

class DebugPiecesTest : public DebugFixture {};

// Callbacks are compared only by whether they are set, so two styles with different callbacks
// would still pass.
void expectSameStyle(const qdr::LogStyle& a, const qdr::LogStyle& b) {
    EXPECT_EQ(a.prefix, b.prefix);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.bold, b.bold);
    EXPECT_EQ(a.italic, b.italic);
    EXPECT_EQ(a.underlined, b.underlined);
    EXPECT_EQ(a.errorSound, b.errorSound);
    EXPECT_EQ(a.openConsole, b.openConsole);
    EXPECT_EQ(static_cast<bool>(a.callbackFunction), static_cast<bool>(b.callbackFunction));
}

TEST_F(DebugPiecesTest, LogStyles) {
    expectSameStyle(*qdr::make<qdr::LogStyle>(), qdr::LogStyle::NORMAL());
    // Passing no prefix and no color must give the same defaults as passing no arguments: an empty
    // prefix and white.
    qdr::Ref<qdr::LogStyle> nulls = qdr::make<qdr::LogStyle>(std::nullopt, std::nullopt);
    EXPECT_EQ(nulls->prefix, "");
    EXPECT_EQ(nulls->color, "FFFFFF");
    // One expected row per predefined style. The sound flag stands for the beep path when true and
    // for no sound at all when false; size, font flags and callback are the same for the whole
    // table and are checked directly in the loop.
    struct Want {
        qdr::LogStyle* style;
        const char* prefix;
        const char* color;
        bool sound;
        bool console;
    };
    for (Want w : {Want{&qdr::LogStyle::NORMAL(), "", "FFFFFF", false, false},
                   Want{&qdr::LogStyle::WARNING(), "[WARNING] ", "D9F85C", true, true},
                   Want{&qdr::LogStyle::ERROR(), "[ERROR] ", "FF8888", true, true},
                   Want{&qdr::LogStyle::NOTICE(), "[NOTICE] ", "5CF878", false, false},
                   Want{&qdr::LogStyle::CONSOLE(), "&#62; ", "5A96FA", false, false}}) {
        SCOPED_TRACE(w.prefix);
        EXPECT_EQ(w.style->prefix, w.prefix);
        EXPECT_EQ(w.style->color, w.color);
        EXPECT_EQ(w.style->size, 12);
        EXPECT_FALSE(w.style->bold || w.style->italic || w.style->underlined);
        EXPECT_EQ(w.style->errorSound,
                  w.sound ? std::optional<std::string>("quadrillo/sounds/beep") : std::nullopt);
        EXPECT_EQ(w.style->openConsole, w.console);
        EXPECT_FALSE(w.style->callbackFunction);
    }
    // The prefix holds the character entity as written, five characters plus a space, and not the
    // single character it stands for.
    EXPECT_EQ(qdr::LogStyle::CONSOLE().prefix.size(), 6U);
    EXPECT_EQ(qdr::LogStyle::CONSOLE().prefix.back(), ' ');
    // Comparing addresses shows that repeated calls hand out one shared object, so a change made
    // to a predefined style would be seen by every later user.
    EXPECT_EQ(&qdr::LogStyle::WARNING(), &qdr::LogStyle::WARNING());
}

// The color argument carries two values: its top byte becomes the field's alpha and the lower 24
// bits become the text color. Without a color argument the field is opaque white at size 12.
TEST_F(DebugPiecesTest, TextFields) {
    qdr::Ref<platform::TextField> plain = qdr::DebuggerUtil::createTextField();
    EXPECT_EQ(plain->get_x(), 0);
    EXPECT_EQ(plain->get_y(), 0);
    EXPECT_DOUBLE_EQ(plain->get_alpha(), 1.0);
    EXPECT_FALSE(plain->get_selectable());
    EXPECT_FALSE(plain->get_multiline());
    EXPECT_FALSE(plain->get_wordWrap());
    EXPECT_TRUE(plain->get_embedFonts());
    EXPECT_EQ(plain->get_autoSize(), platform::TextFieldAutoSize::LEFT);
    const platform::TextFormat format = plain->get_defaultTextFormat();
    EXPECT_EQ(format.font, std::optional<std::string>("Debug Sans"));
    EXPECT_EQ(format.size, std::optional<double>(12));
    EXPECT_EQ(format.color, std::optional<std::uint32_t>(0xFFFFFF));

    qdr::Ref<platform::TextField> moved = qdr::DebuggerUtil::createTextField(2, -1);
    EXPECT_EQ(moved->get_x(), 2);
    EXPECT_EQ(moved->get_y(), -1);
    EXPECT_DOUBLE_EQ(moved->get_alpha(), 1.0);

    // A zero top byte makes the field fully transparent even though the color bits are white.
    EXPECT_DOUBLE_EQ(qdr::DebuggerUtil::createTextField(0, 0, 0x00FFFFFF)->get_alpha(), 0.0);
    qdr::Ref<platform::TextField> red = qdr::DebuggerUtil::createTextField(0, 0, 0x80FF0000, 20);
    // The top byte 0x80 is 128, so alpha is 128 / 255, about 0.502, and the remaining bits give
    // pure red.
    EXPECT_DOUBLE_EQ(red->get_alpha(), 128 / 255.0);
    EXPECT_EQ(red->get_defaultTextFormat().color, std::optional<std::uint32_t>(0xFF0000));
    EXPECT_EQ(red->get_defaultTextFormat().size, std::optional<double>(20));

    qdr::Ref<platform::TextField> given = qdr::make<platform::TextField>();
    // The field passed in is set up in place and returned, not replaced by a new one, so callers
    // may go on using their own reference.
    EXPECT_EQ(qdr::DebuggerUtil::initTextField(given, 5, 6).get(), given.get());
    EXPECT_EQ(given->get_x(), 5);
    // Text set afterwards takes the debugger font, so it measures.
    given->set_text("Debug");
    EXPECT_GT(given->get_textWidth(), 10);

    qdr::Ref<platform::BitmapData> bitmap = qdr::make<platform::BitmapData>(3, 9, true, 0);
    // The same bitmap object must come back, here for a size of 3 by 9.
    EXPECT_EQ(qdr::DebuggerUtil::fixSize(bitmap).get(), bitmap.get());
    EXPECT_EQ(qdr::DebuggerUtil::createIcon("no.such.Icon"), nullptr);
    // QdrSprite is a real class name, as the tracker profile text shows, yet it gives null just
    // like an unknown name. Callers have to check the result before using it.
    EXPECT_EQ(qdr::DebuggerUtil::createIcon("quadrillo.QdrSprite"), nullptr);
    qdr::Ref<platform::BitmapData> close =
        qdr::DebuggerUtil::createIcon("quadrillo.system.debug.GraphicCloseButton");
    // An assertion that ends the test, because the next line dereferences the bitmap.
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->get_width(), 8);
}

TEST_F(DebugPiecesTest, LayoutsKeepTheirIndices) {
    // The order of this array is the expected numbering, from STANDARD at 0 to RIGHT at 5.
    // Inserting or reordering layouts would shift the indices and fail the loop.
    const QdrDebuggerLayout* all[] = {&QdrDebuggerLayout::STANDARD, &QdrDebuggerLayout::MICRO,
                                      &QdrDebuggerLayout::BIG,      &QdrDebuggerLayout::TOP,
                                      &QdrDebuggerLayout::LEFT,     &QdrDebuggerLayout::RIGHT};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all[i]->get_index(), i);
    }
    EXPECT_EQ(QdrDebuggerLayout::TOP.get_index(), 3);
    EXPECT_EQ(QdrDebuggerLayout::RIGHT.get_name(), "RIGHT");
    // Nothing is checked afterwards; the test only needs the switch to a layout to complete.
    QdrG::debugger->setLayout(&QdrDebuggerLayout::BIG);
}

// The text is built anew on each call, so an extension pushed after the first call shows up in the
// second. Extensions print as their registered dotted names, while the tracked class itself does
// not appear in the text.
TEST_F(DebugPiecesTest, TrackerProfileText) {
    qdr::Ref<qdr::TrackerProfile> profile =
        qdr::make<qdr::TrackerProfile>(QdrClass::of<QdrSprite>(), std::vector<std::string>{"x", "y"});
    EXPECT_EQ(profile->toString(), "(variables: [x,y] | extensions: [])");
    profile->extensions.push_back(QdrClass::of<QdrSprite>());
    EXPECT_EQ(profile->toString(), "(variables: [x,y] | extensions: [quadrillo.QdrSprite])");
    EXPECT_EQ(profile->objectClass, QdrClass::of<QdrSprite>());
}

TEST_F(DebugPiecesTest, WatchAndTrackerAreWindows) {
    // Order matters here: the plain window takes index 0, which is why the watch and the tracker
    // are expected to have 1 and 2.
    qdr::Ref<qdr::Window> window = qdr::make<qdr::Window>("Same");
    qdr::Ref<qdr::Watch> watch = qdr::make<qdr::Watch>("Same");
    qdr::Ref<qdr::Tracker> tracker = qdr::make<qdr::Tracker>("Same");
    // The casts give both elements one type; a braced list mixing Watch and Tracker pointers could
    // not be deduced by the range for.
    for (qdr::Window* w :
         {static_cast<qdr::Window*>(watch.get()), static_cast<qdr::Window*>(tracker.get())}) {
        EXPECT_EQ(w->get_windowWidth(), window->get_windowWidth());
        EXPECT_EQ(w->get_windowHeight(), window->get_windowHeight());
        EXPECT_TRUE(w->get_resizable());
        EXPECT_FALSE(w->get_closable());
        EXPECT_EQ(w->get_title()->get_text(), "Same");
    }
    EXPECT_EQ(watch->get_id(), 1);
    EXPECT_EQ(tracker->get_id(), 2);
}

// Each name must lead to a class that can create an object without arguments.
TEST_F(DebugPiecesTest, OverlayClassesAreRegistered) {
    for (const char* name :
         {"quadrillo.system.debug.log.LogStyle", "quadrillo.system.ui.QdrSystemButton",
          "quadrillo.system.debug.QdrDebugger", "quadrillo.system.debug.Window",
          "quadrillo.system.debug.TooltipOverlay", "quadrillo.system.debug.watch.TrackerProfile",
          "quadrillo.system.debug.watch.Watch", "quadrillo.system.debug.watch.Tracker",
          "quadrillo.system.debug.completion.CompletionList",
          "quadrillo.system.debug.completion.CompletionListEntry",
          "quadrillo.system.debug.completion.CompletionListScrollBar"}) {
        SCOPED_TRACE(name);
        const QdrClass* cls = QdrClass::find(name);
        // A missing name ends the whole test here, so the names after it are not tried in that
        // run.
        ASSERT_NE(cls, nullptr);
        qdr::Ref<QdrRefCounted> made = cls->createInstance();
        ASSERT_NE(made, nullptr);
        // The object must report exactly the class it was created from; one that reported its base
        // class would fail here.
        EXPECT_EQ(made->get_qdrClass(), cls);
        EXPECT_TRUE(cls->isInstance(made.get()));
    }
    // The instance check follows inheritance: a Tracker counts as a Window. The temporary
    // reference lives until the end of the full expression, so the raw pointer stays valid during
    // the call.
    EXPECT_TRUE(
        QdrClass::find("quadrillo.system.debug.Window")
            ->isInstance(QdrClass::find("quadrillo.system.debug.watch.Tracker")->createInstance().get()));
}

} // namespace
