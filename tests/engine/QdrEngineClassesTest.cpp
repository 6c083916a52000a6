/*
 * Checks that the engine's class registry is complete and consistent after start-up. A table pairs
 * class names with functions that fetch the compile-time descriptor, and the first test walks it,
 * comparing the descriptor found by name with the one found by type. Where a class can be created,
 * it also makes an instance and asks the registry to classify it. The second test goes the
 * opposite way, from live objects back to names. Both depend on QdrG::staticInit having run first,
 * which the fixture does before a test body and undoes with QdrG::shutdown.
 */
#include "core/QdrClass.h"
#include "engine/QdrBasic.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/QdrState.h"
#include "engine/QdrSubState.h"
#include "engine/addons/display/QdrSpriteAniRot.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "engine/addons/phys/QdrPhysSprite.h"
#include "engine/animation/QdrAnimation.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/animation/QdrPrerotatedAnimation.h"
#include "engine/effects/particles/QdrParticle.h"
#include "engine/effects/particles/QdrTypedEmitter.h"
#include "engine/graphics/atlas/QdrAtlas.h"
#include "engine/graphics/atlas/QdrNode.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/math/QdrCallbackPoint.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVector.h"
#include "engine/system/QdrLinkedList.h"
#include "engine/system/QdrQuadTree.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/QdrVersion.h"
#include "engine/text/QdrText.h"
#include "engine/text/QdrTextFormat.h"
#include "engine/text/QdrTextFormatMarkerPair.h"
#include "engine/tile/QdrTileblock.h"
#include "engine/tile/QdrTilemap.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrPath.h"
#include "engine/util/QdrSave.h"
#include "engine/util/QdrSignal0.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. The descriptor is held as a function rather than a ready pointer because
// the table is a namespace-scope constant: QdrClass::of is then called inside the test, after
// staticInit, and not while static objects are still being initialised.
struct ClassCase {
    const char* name;
    // A plain function pointer, so it can hold an instantiation of descriptorOf but not a
    // capturing lambda.
    const QdrClass* (*descriptor)();
};

// Gives a class type an ordinary function with the signature the table needs. A new row therefore
// only needs the name string and descriptorOf with the type.
template <class T> const QdrClass* descriptorOf() {
    return QdrClass::of<T>();
}

// Every class the engine creates or tests by class. The engine's own start-up must register them all: a
// class missing here is missing in the shipped program, where nothing else registers it.
const ClassCase kEngineClasses[] = {
    {"quadrillo.QdrBasic", descriptorOf<QdrBasic>},
    {"quadrillo.QdrObject", descriptorOf<QdrObject>},
    {"quadrillo.QdrState", descriptorOf<QdrState>},
    {"quadrillo.QdrSubState", descriptorOf<QdrSubState>},
    {"quadrillo.group.QdrTypedGroup", descriptorOf<QdrTypedGroup<QdrBasic>>},
    {"quadrillo.input.keyboard.QdrKeyboard", descriptorOf<QdrKeyboard>},
    {"quadrillo.input.gamepad.QdrGamepadManager", descriptorOf<QdrGamepadManager>},
    {"quadrillo.math.QdrPoint", descriptorOf<QdrPoint>},
    {"quadrillo.math.QdrRect", descriptorOf<QdrRect>},
    {"quadrillo.math.QdrVector", descriptorOf<QdrVector>},
    {"quadrillo.math.QdrCallbackPoint", descriptorOf<QdrCallbackPoint>},
    {"quadrillo.math.QdrMatrix", descriptorOf<QdrMatrix>},
    {"quadrillo.math.QdrRandom", descriptorOf<QdrRandom>},
    {"quadrillo.system.QdrVersion", descriptorOf<QdrVersion>},
    {"quadrillo.system.QdrSplash", descriptorOf<QdrSplash>},
    {"quadrillo.addons.phys.QdrPhysSpace", descriptorOf<QdrPhysSpace>},
    {"quadrillo.addons.phys.QdrPhysSprite", descriptorOf<QdrPhysSprite>},
    {"quadrillo.addons.display.QdrSpriteAniRot", descriptorOf<QdrSpriteAniRot>},
    {"quadrillo.system.QdrQuadTree", descriptorOf<QdrQuadTree>},
    {"quadrillo.system.QdrLinkedList", descriptorOf<QdrLinkedList>},
    {"quadrillo.tweens.QdrTweenManager", descriptorOf<QdrTweenManager>},
    {"quadrillo.effects.particles.QdrParticle", descriptorOf<QdrParticle>},
    {"quadrillo.effects.particles.QdrTypedEmitter", descriptorOf<QdrTypedEmitter<QdrParticle>>},
    {"quadrillo.animation.QdrAnimation", descriptorOf<QdrAnimation>},
    {"quadrillo.animation.QdrAnimationController", descriptorOf<QdrAnimationController>},
    {"quadrillo.animation.QdrPrerotatedAnimation", descriptorOf<QdrPrerotatedAnimation>},
    {"quadrillo.graphics.atlas.QdrAtlas", descriptorOf<QdrAtlas>},
    {"quadrillo.graphics.atlas.QdrNode", descriptorOf<QdrNode>},
    {"quadrillo.text.QdrText", descriptorOf<QdrText>},
    {"quadrillo.text.QdrTextFormat", descriptorOf<QdrTextFormat>},
    {"quadrillo.text.QdrTextFormatMarkerPair", descriptorOf<QdrTextFormatMarkerPair>},
    {"quadrillo.util._QdrSignal.QdrSignal0", descriptorOf<QdrSignal0>},
    {"quadrillo.util.LabelValuePair", descriptorOf<qdr::LabelValuePair>},
    {"quadrillo.util.QdrSave", descriptorOf<QdrSave>},
    {"quadrillo.util.QdrPath", descriptorOf<QdrPath>},
    {"quadrillo.util.QdrTimer", descriptorOf<QdrTimer>},
    {"quadrillo.util.QdrTimerManager", descriptorOf<QdrTimerManager>},
    {"quadrillo.tile.QdrBaseTilemap", descriptorOf<QdrBaseTilemap>},
    {"quadrillo.tile.QdrTilemap", descriptorOf<QdrTilemap>},
    {"quadrillo.tile.QdrTile", descriptorOf<QdrTile>},
    {"quadrillo.tile.QdrTileFilter", descriptorOf<QdrTileFilter>},
    {"quadrillo.tile.QdrTileblock", descriptorOf<QdrTileblock>},
    {"quadrillo.tile.QdrTilemapBuffer", descriptorOf<QdrTilemapBuffer>},
    {"platform.text.Font", descriptorOf<platform::Font>},
    {"platform.utils.ByteArray", descriptorOf<platform::ByteArray>},
};

// Brings the engine's static side up and down around a test without starting a game, so what the
// tests find comes from staticInit alone.
class QdrEngineClassesTest : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }
};

TEST_F(QdrEngineClassesTest, StartUpRegistersEveryEngineClass) {
    for (const ClassCase& c : kEngineClasses) {
        // The failing checks below are in a loop, so the trace adds the class name to their
        // messages.
        SCOPED_TRACE(c.name);
        const QdrClass* byName = QdrClass::find(c.name);
        // This has to be an ASSERT: the following lines dereference the pointer, and a failure
        // here ends the whole test, leaving later rows unchecked.
        ASSERT_NE(byName, nullptr);
        // Compares addresses, not contents. Lookup by name and lookup by type must lead to the
        // same descriptor object, since code that tests by class compares these pointers.
        EXPECT_EQ(c.descriptor(), byName);
        EXPECT_EQ(byName->get_name(), c.name);
        // Some classes may be registered without being creatable; for those, only the name and
        // identity checks apply.
        if (byName->canCreate()) {
            qdr::Ref<QdrRefCounted> made = byName->createInstance();
            ASSERT_TRUE(made);
            // The instance is held through its base type, so this lookup has to find the class
            // from the object at run time and not from the static type.
            EXPECT_EQ(QdrClass::of(made.get()), byName);
            EXPECT_TRUE(byName->isInstance(made.get()));
        }
    }
}

TEST_F(QdrEngineClassesTest, ObjectsMadeDirectlyKnowTheirClass) {
    // The by-class paths start from an object, not a name.
    const struct {
        const char* name;
        qdr::Ref<QdrRefCounted> object;
    } cases[] = {
        {"quadrillo.math.QdrPoint", QdrPoint::get()},   {"quadrillo.math.QdrRect", QdrRect::get()},
        {"quadrillo.math.QdrRandom", QdrG::random},     {"quadrillo.util.QdrSave", QdrG::save},
        {"quadrillo.system.QdrVersion", QdrG::VERSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QdrClass* cls = QdrClass::of(c.object.get());
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->get_name(), c.name);
    }
}

} // namespace
