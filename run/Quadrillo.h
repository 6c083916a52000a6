#pragma once

// The one header a game includes: the run call and the engine's classes a game of one screen meets first
// (the facade, states, sprites, groups, text, keys, sound, tweens). Any other class comes with its own
// header.
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/QdrState.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/QdrText.h"
#include "engine/tweens/QdrTween.h"
#include "engine/util/QdrAxes.h"
#include "engine/util/QdrRecord.h"
#include "run/QdrRun.h"
