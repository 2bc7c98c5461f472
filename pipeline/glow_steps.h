// The render driver's glow steps before stamping: the distance buffers sized to the view and
// marked uncleared at the start of the frame, and each glowing object readied once per frame
// before its first face stamps.
#pragma once

#include <cstdint>

struct GlowDistBuffer;
struct ObjectEntity;
struct Scene;
struct XView;

// Every distance buffer of the scene given the view's size and its cleared bit taken away.
void startGlowFrame(Scene& scene, XView& view);

// Whether prepareGlowObject has nothing left to do for the object in this frame.
bool glowObjectPrepared(const ObjectEntity& object);

// The object's mask scaled to its halo size at its depth (once per frame), its buffer keyed by
// its glow colour and intensity (kept, re-keyed or exchanged), and that buffer given an empty
// dirty rectangle and marked cleared at its first use in the frame. Returns the buffer then,
// whose distances the caller clears (clearGlowDistances) before anything reads or stamps them;
// else null.
GlowDistBuffer* prepareGlowObject(Scene& scene, ObjectEntity& object, XView& view);

// Rows first .. end - 1 of the buffer's distances (those within its rows) set to 0.
void clearGlowDistances(GlowDistBuffer& buffer, int32_t first, int32_t end);
