/*
 * Checks that the engine's static state lives in registered slots, that the slots are made in a
 * fixed order and that QdrG::shutdown puts them back to their defaults. One half works on the
 * running program: table() gives a row for each slot name, and the tests compare those names with
 * QdrStaticRegistry::slots(), then change the slots, shut down and check them. The other half
 * reads the engine's source text line by line with holdsState, slotWithoutPriority and
 * definesSlot. Each of these is first tried on sample lines, and the last test then applies them
 * to every header and source file under the engine directory.
 */
#include "engine/system/QdrStaticRegistry.h"

#include "core/Ref.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrObject.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/effects/QdrFlicker.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/atlas/QdrAtlas.h"
#include "engine/graphics/tile/QdrDrawTilesItem.h"
#include "engine/graphics/tile/QdrDrawTrianglesItem.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/input/QdrPointer.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVector.h"
#include "engine/system/QdrAssets.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/QdrLinkedList.h"
#include "engine/system/QdrQuadTree.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/QdrVersion.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/Window.h"
#include "engine/system/debug/completion/CompletionListEntry.h"
#include "engine/system/debug/log/LogStyle.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/BitmapLogFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/ConsoleFrontEnd.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/frontEnds/LogFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/frontEnds/WatchFrontEnd.h"
#include "engine/system/scaleModes/RatioScaleMode.h"
#include "engine/tweens/QdrEase.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrBitmapDataPool.h"
#include "engine/util/QdrBitmapDataUtil.h"
#include "engine/util/QdrSpriteUtil.h"
#include "engine/util/QdrStringUtil.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One slot of the registry: how a test or a game leaves it changed (none where nothing outside its source
// reaches it: the registry's reset is all there is), and what it reads after QdrG::shutdown.
struct Row {
    // Has to equal the name the slot was registered under, letter for letter, because
    // TheTableListsEverySlot compares the two sets as strings.
    const char* name;
    // May be empty, in which case the shutdown test skips the change but still checks the default
    // afterwards.
    std::function<void()> change;
    // Called without a test for emptiness, so every row needs one. It runs after shutdown, so it
    // has to cope with services that are null again.
    std::function<bool()> atDefault;
};

// The object a flicker was started on.
qdr::Ref<QdrObject>& flickered() {
    // Shared by the two functions of the QdrFlicker::boundObjects row: one stores the object here
    // and starts the flicker, the other asks about the same object after shutdown. The reference
    // keeps the object alive in between, so the pointer passed to isFlickering still names it.
    static qdr::Ref<QdrObject> object;
    return object;
}

template <class T> bool isNull(const qdr::Ref<T>& ref) {
    return !ref;
}

const std::vector<Row>& table() {
    // Built on the first call, inside a running test, and not among the program's static
    // initializers. Building it runs none of the row functions; they act when a test calls them.
    // The lambdas capture nothing, so whatever a change leaves behind is in the engine's own state
    // or in flickered().
    static const std::vector<Row> rows = {
        // The facade's plain values.
        {"QdrG::autoPause", [] { QdrG::autoPause = false; }, [] { return QdrG::autoPause; }},
        {"QdrG::fixedTimestep", [] { QdrG::fixedTimestep = false; }, [] { return QdrG::fixedTimestep; }},
        {"QdrG::timeScale", [] { QdrG::timeScale = 3; }, [] { return QdrG::timeScale == 1; }},
        {"QdrG::worldDivisions", [] { QdrG::worldDivisions = 2; }, [] { return QdrG::worldDivisions == 6; }},
        {"QdrG::renderMethod", [] { QdrG::renderMethod = QdrRenderMethod::BLITTING; },
         [] { return QdrG::renderMethod == QdrRenderMethod::DRAW_TILES; }},
        {"QdrG::elapsed", [] { QdrG::elapsed = 0.5; }, [] { return QdrG::elapsed == 0; }},
        {"QdrG::maxElapsed", [] { QdrG::maxElapsed = 2; }, [] { return QdrG::maxElapsed == 0.1; }},
        {"QdrG::initialWidth", [] { QdrG::initialWidth = 320; }, [] { return QdrG::initialWidth == 0; }},
        {"QdrG::initialHeight", [] { QdrG::initialHeight = 240; }, [] { return QdrG::initialHeight == 0; }},
        {"QdrG::drawFramerate", [] { QdrG::set_drawFramerate(30); },
         [] { return QdrG::get_drawFramerate() == 0; }},
        // The facade's services.
        {"QdrG::VERSION", [] { QdrG::VERSION = qdr::make<QdrVersion>(1, 2, 3); },
         [] { return isNull(QdrG::VERSION); }},
        {"QdrG::game", nullptr, [] { return isNull(QdrG::game); }},
        {"QdrG::save", nullptr, [] { return isNull(QdrG::save); }},
        {"QdrG::keys", [] { QdrG::keys = qdr::make<QdrKeyboard>(); }, [] { return isNull(QdrG::keys); }},
        {"QdrG::gamepads", [] { QdrG::gamepads = qdr::make<QdrGamepadManager>(); },
         [] { return isNull(QdrG::gamepads); }},
        {"QdrG::console", nullptr, [] { return isNull(QdrG::console); }},
        {"QdrG::log", nullptr, [] { return isNull(QdrG::log); }},
        {"QdrG::bitmapLog", nullptr, [] { return isNull(QdrG::bitmapLog); }},
        {"QdrG::watch", nullptr, [] { return isNull(QdrG::watch); }},
        {"QdrG::debugger", nullptr, [] { return isNull(QdrG::debugger); }},
        {"QdrG::vcr", [] { QdrG::vcr = qdr::make<qdr::VCRFrontEnd>(); }, [] { return isNull(QdrG::vcr); }},
        {"QdrG::plugins", [] { QdrG::plugins = qdr::make<qdr::PluginFrontEnd>(); },
         [] { return isNull(QdrG::plugins); }},
        {"QdrG::sound", [] { QdrG::sound = qdr::make<qdr::SoundFrontEnd>(); },
         [] { return isNull(QdrG::sound); }},
        // What the object model reads (QdrG's names are bound to these).
        {"QdrEngineState::renderBlit", [] { QdrG::renderBlit = true; },
         [] { return !QdrEngineState::renderBlit; }},
        {"QdrEngineState::renderTile", [] { QdrG::renderTile = true; },
         [] { return !QdrEngineState::renderTile; }},
        {"QdrEngineState::initialZoom", [] { QdrG::initialZoom = 2; },
         [] { return QdrEngineState::initialZoom == 0; }},
        {"QdrEngineState::updateFramerate", [] { QdrG::set_updateFramerate(30); },
         [] { return QdrG::get_updateFramerate() == 0; }},
        {"QdrEngineState::camera", [] { QdrG::camera = qdr::make<QdrCamera>(0, 0, 8, 8, 1); },
         [] { return isNull(QdrEngineState::camera()); }},
        {"QdrEngineState::width", [] { QdrG::width = 320; }, [] { return QdrEngineState::width() == 0; }},
        {"QdrEngineState::height", [] { QdrG::height = 240; }, [] { return QdrEngineState::height() == 0; }},
        {"QdrEngineState::worldBounds", [] { QdrG::worldBounds->set(1, 2, 3, 4); },
         [] {
             // This slot's default is a rectangle of zeros and not a null reference. The pointer
             // is tested first, so a slot that came back null fails its row instead of being
             // dereferenced.
             const qdr::Ref<QdrRect>& r = QdrEngineState::worldBounds();
             return r && r->x == 0 && r->y == 0 && r->width == 0 && r->height == 0;
         }},
        {"QdrEngineState::random", [] { QdrG::random->set_initialSeed(5); },
         [] { return QdrEngineState::random() != nullptr; }},
        {"QdrEngineState::scaleMode", nullptr, [] { return isNull(QdrG::get_scaleMode()); }},
        {"QdrEngineState::signals", nullptr, [] { return isNull(QdrEngineState::signals()); }},
        {"QdrEngineState::bitmap", nullptr, [] { return isNull(QdrEngineState::bitmap()); }},
        {"QdrEngineState::cameras", nullptr, [] { return isNull(QdrEngineState::cameras()); }},
        {"QdrEngineState::inputs", nullptr, [] { return isNull(QdrEngineState::inputs()); }},
        // Objects and cameras.
        {"QdrObject::defaultPixelPerfectPosition", [] { QdrObject::set_defaultPixelPerfectPosition(true); },
         [] { return !QdrObject::get_defaultPixelPerfectPosition(); }},
        {"QdrObject::firstSeparateQdrRect", [] { QdrObject::firstSeparateQdrRect().x = 7; },
         [] { return QdrObject::firstSeparateQdrRect().x == 0; }},
        {"QdrObject::secondSeparateQdrRect", [] { QdrObject::secondSeparateQdrRect().x = 7; },
         [] { return QdrObject::secondSeparateQdrRect().x == 0; }},
        {"QdrCamera::defaultZoom", [] { QdrCamera::defaultZoom() = 2; },
         [] { return QdrCamera::defaultZoom() == 0; }},
        {"QdrCamera::defaultCameras", [] { QdrCamera::defaultCameras()->push_back(qdr::make<QdrCamera>()); },
         [] { return QdrCamera::defaultCameras() && QdrCamera::defaultCameras()->empty(); }},
        {"QdrCamera::storageTilesHead", [] { QdrCamera::storageTilesHead() = qdr::make<QdrDrawTilesItem>(); },
         [] { return isNull(QdrCamera::storageTilesHead()); }},
        {"QdrCamera::storageTrianglesHead",
         [] { QdrCamera::storageTrianglesHead() = qdr::make<QdrDrawTrianglesItem>(); },
         [] { return isNull(QdrCamera::storageTrianglesHead()); }},
        {"QdrPointer::_cachedPoint", [] { QdrPointer::_cachedPoint().set_x(7); },
         [] { return QdrPointer::_cachedPoint().get_x() == 0; }},
        // Pools and free lists.
        {"QdrRect::pool", [] { QdrRect::get()->put(); },
         [] { return QdrRect::get_pool().get_length() == 0; }},
        {"QdrPoint::pool", [] { QdrPoint::get()->put(); },
         [] { return QdrPoint::get_pool().get_length() == 0; }},
        {"QdrVector::vectorPool", [] { QdrVector::get()->put(); },
         [] { return QdrVector::get_pool().get_length() == 0; }},
        {"QdrVector::scratch", nullptr, [] { return true; }},
        {"LabelValuePair::pool", [] { qdr::LabelValuePair::weak("a", 1)->put(); },
         [] { return qdr::LabelValuePair::get_pool().get_length() == 0; }},
        {"QdrFlicker::pool", [] { QdrFlicker::pool().preAllocate(1); },
         [] { return QdrFlicker::pool().get_length() == 0; }},
        {"QdrFlicker::boundObjects",
         [] {
             // The row brings its own timer manager, since the row for QdrTimer::globalManager
             // stands further down the table and has not run yet. The manager and the object are
             // both in place before the flicker starts.
             QdrTimer::globalManager() = qdr::make<QdrTimerManager>();
             flickered() = qdr::make<QdrObject>();
             QdrFlicker::flicker(flickered(), 1);
         },
         [] { return !QdrFlicker::isFlickering(flickered().get()); }},
        {"QdrBitmapDataPool::list", [] { QdrBitmapDataPool::put(qdr::make<platform::BitmapData>(2, 2)); },
         [] { return QdrBitmapDataPool::get_length() == 0; }},
        {"QdrBitmapDataPool::maxLength", [] { QdrBitmapDataPool::set_maxLength(2); },
         [] { return QdrBitmapDataPool::get_maxLength() == 8; }},
        {"QdrLinkedList::cachedHead", [] { qdr::make<QdrLinkedList>()->destroy(); },
         [] { return QdrLinkedList::get_NUM_CACHED_QDR_LIST() == 0; }},
        {"QdrLinkedList::cachedCount", nullptr, [] { return QdrLinkedList::get_NUM_CACHED_QDR_LIST() == 0; }},
        {"QdrQuadTree::statics", [] { QdrQuadTree::set_divisions(3); },
         [] { return QdrQuadTree::get_NUM_CACHED_QUAD_TREES() == 0 && QdrQuadTree::get_divisions() == 0; }},
        // Scratch objects and generators.
        {"QdrRandom::platformRandom", nullptr, [] { return true; }},
        {"QdrRandom::arrayFloatHelper", nullptr, [] { return QdrRandom::get_arrayFloatHelper().empty(); }},
        {"QdrCollision::scratch", nullptr, [] { return true; }},
        {"QdrPath::scratchPoint", nullptr, [] { return true; }},
        {"QdrDrawTrianglesItem::scratchPoint", nullptr, [] { return true; }},
        {"QdrDrawTrianglesItem::scratchRect", nullptr, [] { return true; }},
        {"QdrBitmapDataUtil::matrix", [] { QdrBitmapDataUtil::get_matrix().tx = 5; },
         [] { return QdrBitmapDataUtil::get_matrix().tx == 0; }},
        {"QdrSpriteUtil::flashGfxSprite", [] { QdrSpriteUtil::flashGfxSprite().set_x(3); },
         [] { return QdrSpriteUtil::flashGfxSprite().get_x() == 0; }},
        {"QdrAtlas::point", [] { QdrAtlas::point().x = 5; }, [] { return QdrAtlas::point().x == 0; }},
        {"QdrAtlas::matrix", [] { QdrAtlas::matrix().tx = 5; }, [] { return QdrAtlas::matrix().tx == 0; }},
        {"QdrAtlas::defaultMinSize", [] { QdrAtlas::defaultMinSize()->set_x(5); },
         [] { return QdrAtlas::defaultMinSize()->get_x() == 128; }},
        {"QdrAtlas::defaultMaxSize", [] { QdrAtlas::defaultMaxSize()->set_x(5); },
         [] { return QdrAtlas::defaultMaxSize()->get_x() == 1024; }},
        // Timers, tweens, graphics and the tunable class values.
        {"QdrTimer::globalManager", [] { QdrTimer::globalManager() = qdr::make<QdrTimerManager>(); },
         [] { return isNull(QdrTimer::globalManager()); }},
        {"QdrTween::globalManager", [] { QdrTween::globalManager() = qdr::make<QdrTweenManager>(); },
         [] { return isNull(QdrTween::globalManager()); }},
        {"QdrEase::PI2", [] { QdrEase::PI2 = 0.2; }, [] { return QdrEase::PI2 == 3.141592653589793 * 0.5; }},
        {"QdrEase::EL", [] { QdrEase::EL = 0.2; },
         [] { return QdrEase::EL == (3.141592653589793 + 3.141592653589793) / 0.45; }},
        {"QdrEase::B1", [] { QdrEase::B1 = 0.2; }, [] { return QdrEase::B1 == 1 / 2.75; }},
        {"QdrEase::B2", [] { QdrEase::B2 = 0.2; }, [] { return QdrEase::B2 == 2 / 2.75; }},
        {"QdrEase::B3", [] { QdrEase::B3 = 0.2; }, [] { return QdrEase::B3 == 1.5 / 2.75; }},
        {"QdrEase::B4", [] { QdrEase::B4 = 0.2; }, [] { return QdrEase::B4 == 2.5 / 2.75; }},
        {"QdrEase::B5", [] { QdrEase::B5 = 0.2; }, [] { return QdrEase::B5 == 2.25 / 2.75; }},
        {"QdrEase::B6", [] { QdrEase::B6 = 0.2; }, [] { return QdrEase::B6 == 2.625 / 2.75; }},
        {"QdrEase::ELASTIC_AMPLITUDE", [] { QdrEase::ELASTIC_AMPLITUDE = 3; },
         [] { return QdrEase::ELASTIC_AMPLITUDE == 1; }},
        {"QdrEase::ELASTIC_PERIOD", [] { QdrEase::ELASTIC_PERIOD = 3; },
         [] { return QdrEase::ELASTIC_PERIOD == 0.4; }},
        {"QdrGraphic::defaultPersist", [] { QdrGraphic::defaultPersist = true; },
         [] { return !QdrGraphic::defaultPersist; }},
        {"QdrTilesheet::_DRAWCALLS", [] { QdrTilesheet::_DRAWCALLS = 9; },
         [] { return QdrTilesheet::_DRAWCALLS == 0; }},
        {"QdrStringUtil::debugPrecision", [] { QdrStringUtil::set_debugPrecision(7); },
         [] { return QdrStringUtil::get_debugPrecision() == 3; }},
        {"QdrAssets::FONT_DEFAULT", [] { QdrAssets::FONT_DEFAULT = "x"; },
         [] { return QdrAssets::FONT_DEFAULT == "Pixel Small"; }},
        {"QdrAssets::FONT_DEBUGGER", [] { QdrAssets::FONT_DEBUGGER = "x"; },
         [] { return QdrAssets::FONT_DEBUGGER == "Debug Sans"; }},
        // Told once until the reset, then again.
        {"QdrAssets::unknownIds",
         [] {
             // The lookup uses up the one message this id gets, and the capture takes that message
             // so that it does not show in the test's output.
             TraceCapture quiet;
             QdrAssets::knownPicture("registry/no-such-picture.png");
         },
         [] {
             // Asks for the same id as the change did. One message means the reset forgot the id;
             // had it still been remembered, the lookup would be silent and the count 0. The check
             // itself uses the message up again, so it can hold just once after each reset.
             TraceCapture told;
             QdrAssets::knownPicture("registry/no-such-picture.png");
             return told.messages.size() == 1;
         }},
        {"QdrVersion::sha", [] { QdrVersion::sha() = "changed"; },
         [] { return QdrVersion::sha() != "changed"; }},
        {"QdrSplash::nextState", [] { QdrSplash::nextState() = QdrClass::of<QdrSplash>(); },
         [] { return QdrSplash::nextState() == nullptr; }},
        {"QdrPhysSpace::space",
         [] { QdrPhysSpace::space = qdr::make<physkit::Space>(physkit::Vec2::weak(0, 0)); },
         [] { return isNull(QdrPhysSpace::space); }},
        {"QdrPhysSpace::velocityIterations", [] { QdrPhysSpace::velocityIterations = 1; },
         [] { return QdrPhysSpace::velocityIterations == 10; }},
        {"QdrPhysSpace::positionIterations", [] { QdrPhysSpace::positionIterations = 1; },
         [] { return QdrPhysSpace::positionIterations == 10; }},
        {"QdrPhysSpace::drawDebug", [] { QdrPhysSpace::set_drawDebug(true); },
         [] { return !QdrPhysSpace::get_drawDebug(); }},
        // The debug overlay.
        {"Window::WINDOW_AMOUNT", [] { qdr::Window::WINDOW_AMOUNT = 4; },
         [] { return qdr::Window::WINDOW_AMOUNT == 0; }},
        {"CompletionListEntry::normalBitmapData",
         [] { qdr::CompletionListEntry::normalBitmapData = qdr::make<platform::BitmapData>(2, 2); },
         [] { return isNull(qdr::CompletionListEntry::normalBitmapData); }},
        {"CompletionListEntry::highlightBitmapData",
         [] { qdr::CompletionListEntry::highlightBitmapData = qdr::make<platform::BitmapData>(2, 2); },
         [] { return isNull(qdr::CompletionListEntry::highlightBitmapData); }},
        {"Tooltip::tooltips", nullptr, [] { return qdr::Tooltip::get_tooltips().empty(); }},
        {"Tooltip::container", [] { qdr::Tooltip::init(qdr::make<platform::Sprite>()); },
         [] { return isNull(qdr::Tooltip::get_container()); }},
        {"LogStyle::NORMAL", [] { qdr::LogStyle::NORMAL().size = 40; },
         [] { return qdr::LogStyle::NORMAL().size != 40; }},
        {"LogStyle::WARNING", [] { qdr::LogStyle::WARNING().prefix = "x"; },
         [] { return qdr::LogStyle::WARNING().prefix == "[WARNING] "; }},
        {"LogStyle::ERROR", [] { qdr::LogStyle::ERROR().prefix = "x"; },
         [] { return qdr::LogStyle::ERROR().prefix == "[ERROR] "; }},
        {"LogStyle::NOTICE", [] { qdr::LogStyle::NOTICE().prefix = "x"; },
         [] { return qdr::LogStyle::NOTICE().prefix == "[NOTICE] "; }},
        {"LogStyle::CONSOLE", [] { qdr::LogStyle::CONSOLE().prefix = "x"; },
         [] { return qdr::LogStyle::CONSOLE().prefix == "&#62; "; }},
    };
    return rows;
}

// The table names every slot of the registry and nothing else: a slot added without its row, or a row left
// for a slot that went, fails here.
TEST(QdrStaticRegistry, TheTableListsEverySlot) {
    // Both sides are gathered into sets and then compared in both directions, so the order of the
    // table's rows does not matter. insert() reports false in second for a name already present,
    // which turns a slot registered twice, or a row listed twice, into a failure of its own.
    std::set<std::string> registered;
    for (const QdrStaticRegistry::Info& slot : QdrStaticRegistry::slots()) {
        EXPECT_TRUE(registered.insert(std::string(slot.name)).second) << slot.name;
    }
    std::set<std::string> listed;
    for (const Row& row : table()) {
        EXPECT_TRUE(listed.insert(row.name).second) << row.name;
    }
    // The two loops catch opposite mistakes. A new slot without a row fails in this one, a row
    // whose slot was removed fails in the next, and a renamed slot fails in both, once under each
    // name.
    for (const std::string& name : registered) {
        EXPECT_TRUE(listed.count(name)) << name << " is a slot the table does not list";
    }
    for (const std::string& name : listed) {
        EXPECT_TRUE(registered.count(name)) << name << " is listed but no slot has that name";
    }
}

// Base slots are made before every state slot (their defaults are drawn on), which QDR_BASE_SLOT gives.
TEST(QdrStaticRegistry, BaseSlotsAreMadeFirst) {
    // Relies on slots() giving the slots in the order they were made. The flag is set at the first
    // state slot and stays set, so base, base, state passes, while base, state, base fails at the
    // third slot and names it.
    bool stateSeen = false;
    for (const QdrStaticRegistry::Info& slot : QdrStaticRegistry::slots()) {
        if (slot.kind == QdrStaticRegistry::Kind::STATE) {
            stateSeen = true;
        } else {
            EXPECT_FALSE(stateSeen) << slot.name << " is a base slot made after the state";
        }
    }
}

// The registry as it stands once the slots' own priorities have run and before any initializer of the
// program's default priority. Priority 103 runs after QDR_BASE_SLOT and QDR_STATE_SLOT; a slot whose
// priority the compiler dropped is made later, with the program's other statics, and is missing here.
[[gnu::init_priority(103)]] const std::vector<QdrStaticRegistry::Info> madeBeforeOtherStatics =
    QdrStaticRegistry::slots();

// Every slot is made before any variable the program initialises at the default priority, so such a
// variable (a game's own global) may read one.
TEST(QdrStaticRegistry, EverySlotIsMadeBeforeTheProgramsOtherStatics) {
    // The views do not copy the names. They stay valid because madeBeforeOtherStatics, from which
    // they are taken, is itself a static and lasts beyond the test.
    std::set<std::string_view> early;
    for (const QdrStaticRegistry::Info& slot : madeBeforeOtherStatics) {
        early.insert(slot.name);
    }
    const std::vector<QdrStaticRegistry::Info> now = QdrStaticRegistry::slots();
    // Without this, an empty registry would pass: the loop would have nothing to check and both
    // sizes would be 0.
    ASSERT_FALSE(now.empty());
    for (const QdrStaticRegistry::Info& slot : now) {
        EXPECT_TRUE(early.count(slot.name)) << slot.name << " was made after its init priority";
    }
    // The loop shows that each present slot was there early. Equal sizes add the other direction,
    // that the early list holds no further entries which have gone since.
    EXPECT_EQ(madeBeforeOtherStatics.size(), now.size());
}

// Every slot changed the way a game or a test changes it, then shut down: each reads its default again.
TEST(QdrStaticRegistry, ShutdownPutsEverySlotBackToItsDefault) {
    // The order matters: set up, make all the changes, shut down once, then check. Because the
    // changes all stand together when shutdown runs, a reset that disturbs a slot already put back
    // shows up too, which changing and checking one slot at a time would miss.
    QdrG::staticInit();
    for (const Row& row : table()) {
        // Calling an empty std::function throws std::bad_function_call, so rows without a change
        // are passed over here.
        if (row.change) {
            row.change();
        }
    }
    QdrG::shutdown();
    for (const Row& row : table()) {
        // EXPECT and not ASSERT, so that one run names every slot that failed to go back, and the
        // test still reaches the line that lets the flickered object go.
        EXPECT_TRUE(row.atDefault()) << row.name;
    }
    // The object is held by a static of the test program, which shutdown does not touch. Letting
    // it go here keeps it from living on into later tests and the program's exit.
    flickered() = nullptr;
}

// Works on its own copy and returns it. A line without a comment comes back unchanged, and one
// that is nothing but a comment comes back blank, which the three line checks all answer with
// false.
std::string withoutComment(std::string line) {
    if (const std::size_t comment = line.find("//"); comment != std::string::npos) {
        line.erase(comment);
    }
    return line;
}

// Whether a source line declares engine state outside the registry: a static data member, a function-local
// static or a namespace-scope variable (one at the start of a line) that is neither a constant, a slot nor
// a reference. Functions, types and continued lines are not declarations of this kind.
bool holdsState(std::string line) {
    line = withoutComment(std::move(line));
    // An indented line counts as the inside of a class or function, where just a static or
    // thread_local holds state. The cast is needed because std::isspace is undefined for a
    // negative char, which a byte outside ASCII can be.
    const bool atNamespaceScope = !line.empty() && !std::isspace(static_cast<unsigned char>(line[0]));
    // Keeps what stands before the initializer, the body or the closing semicolon. For "static
    // inline std::int32_t WINDOW_AMOUNT = 0;" that is the text up to the name, so nothing in the
    // value can affect the later tests.
    std::string head = line.substr(0, line.find_first_of("={;"));
    // When none of the three characters is found, substr returns the whole line and the sizes are
    // equal. That covers blank lines, closing braces and the first lines of declarations that go
    // on below.
    if (head.size() == line.size()) {
        return false;
    }
    // The blank required after the keyword keeps static_assert from passing for a static. An
    // indented "int local = 0;" fails both conditions and is dropped here as an ordinary local or
    // member.
    static const std::regex statics(R"(^\s*(static|thread_local)\s.*)");
    if (!std::regex_match(head, statics) && !atNamespaceScope) {
        return false;
    }
    // The first group takes the type with its qualifiers and has to end in a blank, * or &; the
    // second takes the name, which may be qualified, as in QdrG::game. Square brackets may follow,
    // so "static const char* const units[]" splits into the type "static const char* const " and
    // the name units.
    static const std::regex declaration(
        R"(^\s*([A-Za-z_][\w:<>,*&\s\[\]]*[\s*&])([A-Za-z_][\w:]*)\s*(\[[^\]]*\])?\s*$)");
    // Namespace-scope lines such as "using Layout = QdrGamepadLayout;" have the shape of a
    // declaration, so lines that begin with one of these words are ruled out by that word. The
    // word boundary lets a type whose name merely starts with such a word through.
    static const std::regex notVariable(
        R"(^\s*(using|return|typedef|namespace|class|struct|enum|union|friend|template|extern|case|else|goto|throw|delete|co_return|public|private|protected)\b.*)");
    // Holds positions inside head and not copies, so head has to stay unchanged until the type has
    // been copied out below.
    std::smatch m;
    // A parenthesis before the cut means a function: "toSignal0(std::nullptr_t = nullptr)" is cut
    // at its default argument, but the opening one is still in head. Parentheses of an initializer
    // do not count, since "vectors{qdr::make<QdrVector>()," is cut at the brace. The match that
    // fills m comes last, and m is read only if it succeeded.
    if (head.find('(') != std::string::npos || std::regex_match(head, notVariable) ||
        !std::regex_match(head, m, declaration)) {
        return false;
    }
    const std::string type = m[1].str();
    // Being a slot is told from the type or from the macro in front of it, both of which fall into
    // the first group. constexpr is listed here because the next pattern, which wants const as a
    // whole word, does not find it.
    static const std::regex slot(R"(constexpr|QdrStaticSlot<|QDR_BASE_SLOT|QDR_STATE_SLOT)");
    static const std::regex constant(R"(\bconst\b)");
    // The type group starts with a letter or an underscore, so there is always a character that is
    // not a blank and the index is valid. For "Ref<QdrGame>& " it lands on the &, which makes the
    // line a reference to storage declared elsewhere.
    const std::size_t last = type.find_last_not_of(" \t");
    const bool reference = type[last] == '&';
    // A const pointer to const, or a const value; a const Ref or a pointer to const still changes what it
    // reaches or where it points.
    const bool constValue =
        std::regex_search(type, constant) && type.find("Ref<") == std::string::npos &&
        type.find("shared_ptr") == std::string::npos &&
        (type.find('*') == std::string::npos || type.find("* const") != std::string::npos);
    // State is whatever none of the three exemptions covers. "static const QdrClass* value" has a
    // const, but its pointer can be moved, so it counts as state; "const char* const units[]" has
    // "* const" and does not. "static const Ref<QdrPoint> point" counts as state because of its
    // Ref<, in spite of the const.
    return !(std::regex_search(type, slot) || reference || constValue);
}

TEST(QdrStaticRegistry, TheSourceCheckTellsStateFromConstants) {
    // Each pair is a source line and whether it holds state. The indentation is part of the
    // sample: "int local = 0;" is no state because it is indented, and the same text at the start
    // of a line would be. A new exemption or keyword in holdsState should get a line here, as this
    // is where a pattern that has become too wide or too narrow shows first.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"    static inline std::int32_t WINDOW_AMOUNT = 0;", true},
        {"    static Ref<QdrCamera> value;", true},
        {"    static const Ref<QdrPoint> point = qdr::make<QdrPoint>();", true},
        {"    static const QdrClass* value = nullptr;", true},
        {"    static std::array<Ref<QdrVector>, 3> vectors{qdr::make<QdrVector>(),", true},
        {"    thread_local int counter = 0;", true},
        {"std::vector<int> cache;", true},
        {"Ref<QdrGame> QdrG::game;", true},
        {"    static constexpr double HEADER_ALPHA = 0.8;", false},
        {"    static const QdrColor WHITE;", false},
        {"    static const char* const units[] = {\"Bytes\", \"kB\"};", false},
        {"    static inline QdrStaticSlot<bool> renderTileSlot{\"QdrEngineState::renderTile\",", false},
        {"    static inline bool& renderTile = renderTileSlot.value;", false},
        {"QDR_STATE_SLOT QdrStaticSlot<Ref<QdrCamera>> engineStateCamera{\"QdrEngineState::camera\"};",
         false},
        {"Ref<QdrGame>& QdrG::game = facadeGame.value;", false},
        {"constexpr double kNaN = 0;", false},
        {"const std::string kName = \"x\";", false},
        {"inline const QdrDebuggerLayout QdrDebuggerLayout::STANDARD{0, \"STANDARD\"};", false},
        {"    static Ref<QdrSignal0> toSignal0(std::nullptr_t = nullptr) { return nullptr; }", false},
        {"QdrPool<QdrRect>& QdrRect::pool() {", false},
        {"    static_assert(sizeof(int) == 4);", false},
        {"    static std::int32_t x = 0; // a comment {", true},
        {"} // namespace", false},
        {"using Layout = QdrGamepadLayout;", false},
        {"    int local = 0;", false},
    };
    for (const auto& [line, state] : cases) {
        EXPECT_EQ(holdsState(line), state) << line;
    }
}

// Whether a source line defines a slot without QDR_BASE_SLOT or QDR_STATE_SLOT, which would leave it to be
// made in no set order with the program's other statics. A declaration alone (defined in a source file)
// is no definition.
bool slotWithoutPriority(std::string line) {
    line = withoutComment(std::move(line));
    // The line has to begin with the optional static and inline, in that order, and then the slot
    // type. A priority macro in front breaks the match, and that is how a slot with a priority
    // gets its false. The < is needed too, which leaves out the constructor's own line,
    // "QdrStaticSlot(const char* name, ...".
    static const std::regex bare(R"(^\s*(static\s+)?(inline\s+)?QdrStaticSlot<.*)");
    if (!std::regex_match(line, bare)) {
        return false;
    }
    // Whichever of the three characters comes first decides. In "static QdrStaticSlot<Statics>
    // staticsSlot;" it is the semicolon, so the line is a declaration; in "defaultCamerasSlot{" it
    // is the brace, so it is a definition even though the rest stands on later lines.
    const std::size_t end = line.find_first_of("={;");
    const bool function = line.substr(0, end).find('(') != std::string::npos;
    // The npos test has to come before the index. A line that ends before any of the three
    // characters is not taken for a declaration, so unless it has a parenthesis it is reported
    // like a definition that goes on below.
    const bool declarationOnly = end != std::string::npos && line[end] == ';';
    return !function && !declarationOnly;
}

TEST(QdrStaticRegistry, TheSourceCheckFindsSlotsMadeInNoSetOrder) {
    // The fourth and fifth samples differ from the reported ones mainly by the macro in front. The
    // last one has its whole text behind a comment sign, so it is blank by the time the pattern
    // sees it.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"    static inline QdrStaticSlot<bool> drawDebugSlot{\"QdrPhysSpace::drawDebug\"};", true},
        {"    static inline QdrStaticSlot<QdrCameraList> defaultCamerasSlot{", true},
        {"QdrStaticSlot<Ref<QdrCamera>> engineStateCamera{\"QdrEngineState::camera\"};", true},
        {"    QDR_STATE_SLOT static inline QdrStaticSlot<bool> drawDebugSlot{\"QdrPhysSpace::drawDebug\",",
         false},
        {"QDR_BASE_SLOT QdrStaticSlot<QdrQuadTree::Statics> QdrQuadTree::staticsSlot{", false},
        {"    static QdrStaticSlot<Statics> staticsSlot;", false},
        {"    static inline bool& renderTile = renderTileSlot.value;", false},
        {"    QdrStaticSlot(const char* name, Make makeDefault,", false},
        {"    // static inline QdrStaticSlot<bool> x{\"x\"};", false},
    };
    for (const auto& [line, bare] : cases) {
        EXPECT_EQ(slotWithoutPriority(line), bare) << line;
    }
}

// Whether a line defines a slot (an initializer follows its name) rather than declaring one. GCC 12 keeps
// the init priority of a definition that reaches a source through a precompiled header only sometimes, so a
// header declares its slots and a source file defines them.
bool definesSlot(std::string line) {
    line = withoutComment(std::move(line));
    // Takes the macro as optional, so unlike slotWithoutPriority it finds definitions with and
    // without a priority. The part in angle brackets is greedy and steps back until a blank, a
    // name and an opening character follow, which is how nested types such as
    // QdrStaticSlot<QdrPool<QdrRect>> are passed over whole. A semicolon straight after the name
    // does not match, and so a declaration gives false.
    static const std::regex definition(
        R"(^\s*(QDR_(BASE|STATE)_SLOT\s+)?(static\s+)?(inline\s+)?QdrStaticSlot<.*>\s+[\w:]+\s*[{=(].*)");
    return std::regex_match(line, definition);
}

TEST(QdrStaticRegistry, TheSourceCheckTellsSlotDefinitionsFromDeclarations) {
    // The samples go through the three ways to open an initializer, a brace, an equals sign and a
    // parenthesis, and some of them end right there, since a definition may spread over several
    // lines.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"    QDR_STATE_SLOT static inline QdrStaticSlot<bool> drawDebugSlot{\"QdrPhysSpace::drawDebug\",",
         true},
        {"    QDR_STATE_SLOT static inline QdrStaticSlot<std::int32_t> velocityIterationsSlot{", true},
        {"QDR_STATE_SLOT QdrStaticSlot<double> QdrCamera::defaultZoomSlot{\"QdrCamera::defaultZoom\",", true},
        {"QDR_BASE_SLOT QdrStaticSlot<QdrPool<QdrRect>> rectPool(\"QdrRect::pool\");", true},
        {"    static inline QdrStaticSlot<QdrCameraList> defaultCamerasSlot = {", true},
        {"    static QdrStaticSlot<double> defaultZoomSlot;", false},
        {"    static QdrStaticSlot<std::list<qdr::Ref<QdrBitmapData>>> listSlot;", false},
        {"    QdrStaticSlot(const char* name, Make makeDefault, Reset reset,", false},
        {"    static constexpr double& PI2 = PI2Slot.value;", false},
        {"    // QDR_STATE_SLOT static inline QdrStaticSlot<bool> x{\"x\"};", false},
    };
    for (const auto& [line, defines] : cases) {
        EXPECT_EQ(definesSlot(line), defines) << line;
    }
}

// Every static of the engine's sources is a slot, a constant or a reference to one: a new one outside the
// registry fails here, naming its file and line.
TEST(QdrStaticRegistry, TheEngineHoldsNoStateOutsideTheRegistry) {
    // Has to be set by whoever runs the tests. The assertion ends the test here when it is not,
    // because building a path from a null pointer is undefined.
    const char* data = std::getenv("QDR_TEST_DATA");
    ASSERT_NE(data, nullptr);
    // Goes up two levels from the data directory and then into engine: root/tests/data leads to
    // root/engine. The variable must not end in a slash, since parent_path would then take off
    // just the slash and the result would be root/tests/engine.
    const std::filesystem::path engine = std::filesystem::path(data).parent_path().parent_path() / "engine";
    ASSERT_TRUE(std::filesystem::is_directory(engine)) << engine;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(engine)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") {
            continue;
        }
        // Counted before the registry's own source is left out, so the total covers every .h and
        // .cpp file found, whether its lines are read or not.
        ++files;
        // The registry's own list of slots is the one static that is not a slot.
        if (entry.path().filename() == "QdrStaticRegistry.cpp") {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        // Counts from 1 so that the number in a message matches what an editor shows. Each line is
        // judged by itself with nothing carried over from the one before, which is why the three
        // checks are written to decide from a declaration's first line.
        for (std::int32_t number = 1; std::getline(in, line); ++number) {
            EXPECT_FALSE(holdsState(line)) << entry.path().string() << ":" << number << ": " << line;
            EXPECT_FALSE(slotWithoutPriority(line)) << entry.path().string() << ":" << number
                                                    << ": a slot without QDR_BASE_SLOT or QDR_STATE_SLOT";
            // Source files are where slots are meant to be defined, so this third check applies to
            // headers alone. A slot there may still be declared, as in "static
            // QdrStaticSlot<double> defaultZoomSlot;".
            if (ext == ".h") {
                EXPECT_FALSE(definesSlot(line))
                    << entry.path().string() << ":" << number
                    << ": a slot defined in a header (define it in a source file)";
            }
        }
    }
    // Guards against a pass that means nothing: with an almost empty directory the loops above
    // would find no fault because they had next to nothing to read. The limit is a floor and not
    // an exact count, so adding files never breaks it.
    EXPECT_GT(files, 100u);
}

} // namespace
