// The play benchmark's frame times: with VELMORA_TEST_FRAME_TIMES naming a file (read once),
// each frame the game's loop runs appends a line to it, "MICROSECONDS QUEUED SCENE": the frame's
// length on the real monotonic clock (never the test clock, which moves a fixed step a frame),
// from its input to its present and without the pacer's sleep after it, so that a paced run's
// lines are the frames' work as an unpaced run's are; the part of it the loop's thread spent
// ready to run while other work had the core (the kernel's run-queue time, 0 where it keeps
// none), so a busy machine's share can be told from the frame's own; and the scene the trace
// named last ("scene title menu", "inner scene movie", "hub scene shop", "home scene 3"; "-"
// before the first). A loading frame has a star after its length ("10350* 40 hub scene hub"):
// one in which the trace named a scene (made, its files read) or a step that reads or writes a
// whole game ("loading: ...").
// Nothing at all without the variable.
#pragma once

namespace platform {

bool IsTestFrameTimes();
// Called by the frame loop's thread around each frame.
void TestFrameBegin();
void TestFrameEnd();
// The trace hands every line it makes (Shift-JIS); one naming a scene becomes the scene of
// the frames that follow; it, or a loading step's line, marks this frame as a loading one.
void TestFrameScene(const char* traceLine);

}  // namespace platform
