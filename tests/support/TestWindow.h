#pragma once

#include "platform/system/Application.h"

// One offscreen window and GL context for the whole test program, made on first use with the given size
// and never torn down (the GL driver keeps allocations the leak checker cannot attribute). Later calls
// return the same window whatever size they ask for.
platform::Application& testWindow(int width, int height);
