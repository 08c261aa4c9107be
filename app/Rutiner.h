// Shared routines of the program: the wave-field kernels behind the 2D picture, the 3D surface
// and the animation frames, and the animation size limits.
//
// The kernels give every pixel exactly the value a plain per-pixel evaluation gives (std::sqrt,
// std::cos, rounding halves to even). They share work between pixels (mirrored rows, cosine
// tables, lighting only the surface points that stay visible), use vector maths where a guard
// proves the rounded result cannot differ, and spread the work over the processor's cores.
#pragma once

#include "app/Rutiner/RutinerField.h"
#include "app/Rutiner/RutinerKernels.h"
#include "app/Rutiner/RutinerLimits.h"
#include "app/Rutiner/RutinerRows.h"
#include "app/Rutiner/RutinerSurface.h"
