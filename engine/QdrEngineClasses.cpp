#include "engine/QdrEngineClasses.h"

#include "engine/QdrObjectClasses.h"
#include "engine/addons/QdrAddonsClasses.h"
#include "engine/animation/QdrAnimationClasses.h"
#include "engine/effects/QdrEffectsClasses.h"
#include "engine/graphics/QdrGraphicsClasses.h"
#include "engine/graphics/tile/QdrTileClasses.h"
#include "engine/group/QdrGroupClasses.h"
#include "engine/input/QdrInputClasses.h"
#include "engine/math/QdrMathClasses.h"
#include "engine/system/QdrSystemClasses.h"
#include "engine/system/debug/QdrDebugClasses.h"
#include "engine/text/QdrTextClasses.h"
#include "engine/tile/QdrTilemapClasses.h"
#include "engine/tweens/QdrTweenClasses.h"
#include "engine/util/QdrUtilClasses.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

void qdrRegisterEngineClasses() {
    qdrRegisterMathClasses();
    qdrRegisterUtilClasses();
    qdrRegisterObjectClasses();
    qdrRegisterGroupClasses();
    qdrRegisterSystemClasses();
    qdrRegisterDebugClasses();
    qdrRegisterTileClasses();
    qdrRegisterTilemapClasses();
    qdrRegisterTweenClasses();
    qdrRegisterEffectsClasses();
    qdrRegisterInputClasses();
    qdrRegisterGraphicsClasses();
    qdrRegisterAnimationClasses();
    qdrRegisterTextClasses();
    qdrRegisterAddonsClasses();
    // Platform classes the engine hands out by class (fonts, byte arrays) register on first use; name
    // them here so a lookup by name finds them before any instance exists.
    platform::Font::qdrClass();
    platform::ByteArray::qdrClass();
}
