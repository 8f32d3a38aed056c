// The play benchmark's frame times: with VELMORA_TEST_FRAME_TIMES naming a file (read once),
// each frame the game's loop runs appends a line to it, "MICROSECONDS SCENE": the frame's length
// on the real monotonic clock (never the test clock, which moves a fixed step a frame), and the
// scene the trace named last ("scene title menu", "inner scene movie", "hub scene shop", "home
// scene 3"; "-" before the first). Nothing at all without the variable.
#pragma once

namespace platform {

bool IsTestFrameTimes();
// Called by the frame loop's thread around each frame.
void TestFrameBegin();
void TestFrameEnd();
// The trace hands every line it makes (Shift-JIS); one naming a scene becomes the scene of
// the frames that follow.
void TestFrameScene(const char* traceLine);

}  // namespace platform
