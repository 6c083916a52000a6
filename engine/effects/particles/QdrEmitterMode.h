#pragma once

// How an emitter draws a particle's launch velocity: per axis from its velocity bounds, or as one angle
// from its launch angle with speeds from its speed bounds.
enum class QdrEmitterMode { SQUARE, CIRCLE };
