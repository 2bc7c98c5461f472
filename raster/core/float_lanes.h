// Floats four at a time for the face set-up: one packed division gives four quotients. Each lane
// is the same IEEE single-precision operation as its scalar form, so results are bit for bit
// those of computing lane by lane.
#pragma once

using FloatLanes = float __attribute__((vector_size(16)));
