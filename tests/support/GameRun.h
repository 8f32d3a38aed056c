// The real program run from outside, as the play tests drive it: spawned in a game folder,
// headless, with its own runtime folder per run, fed a script of input (VELMORA_TEST_INPUT),
// and read back afterwards: its exit code, log.txt (in UTF-8 as well as its Shift-JIS bytes),
// the trace of named points (VELMORA_TEST_TRACE), what it wrote to stderr (sanitizer reports).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ClickTargets.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// Virtual keys the scripts press.
inline constexpr int kVkReturn = 13;
inline constexpr int kVkShift = 16;
inline constexpr int kVkControl = 17;
inline constexpr int kVkEscape = 27;
inline constexpr int kVkSpace = 32;
inline constexpr int kVkPageUp = 33;
inline constexpr int kVkPageDown = 34;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;

// Builds the program's input script. Each step happens at the cursor frame and moves the cursor
// past itself; frames count from the run's start, or from the frame in which the line the last
// WaitFor named was logged.
class InputScript {
 public:
  // Real window pixels per picture pixel for the positions that follow (a full-screen window
  // on the dummy driver's 1024 x 768 desktop: 1024 / 800).
  InputScript& Scale(double scale);
  InputScript& At(int frame);
  InputScript& Pause(int frames);
  int Cursor() const { return m_Cursor; }
  // A key tap: down, up two frames later (4 frames).
  InputScript& Key(int vk);
  InputScript& KeyDown(int vk);  // (1 frame)
  InputScript& KeyUp(int vk);    // (1 frame)
  InputScript& Move(int x, int y);  // (2 frames)
  InputScript& Move(clicks::Point at) { return Move(at.x, at.y); }
  // Move, press two frames later, release two frames after that (6 frames); button 0 left,
  // 1 right, 2 middle.
  InputScript& Click(int x, int y, int button = 0);
  InputScript& Click(clicks::Point at, int button = 0) { return Click(at.x, at.y, button); }
  InputScript& Press(int x, int y, int button = 0);    // (2 frames)
  InputScript& Release(int x, int y, int button = 0);  // (2 frames)
  InputScript& Press(clicks::Point at, int button = 0) { return Press(at.x, at.y, button); }
  InputScript& Release(clicks::Point at, int button = 0) { return Release(at.x, at.y, button); }
  // notches > 0: away from the user (2 frames).
  InputScript& Wheel(int notches);
  // From the cursor until the next Every or the script's end, a tap every period frames (at least 4): of
  // each key in turn, or a left click at each point in turn.
  InputScript& EveryKey(int period, std::initializer_list<int> keys);
  InputScript& EveryClick(int period, std::initializer_list<clicks::Point> points);
  InputScript& EveryKey(int period, int vk) { return EveryKey(period, {vk}); }
  InputScript& EveryClick(int period, int x, int y) { return EveryClick(period, {{x, y}}); }
  InputScript& EveryClick(int period, clicks::Point at) { return EveryClick(period, {at}); }
  // Ends the repeated tap at the cursor.
  InputScript& EveryOff();
  // Stops the repeated tap at the cursor, and starts it again (its period counted from the
  // cursor) at Resume: a screen left alone for a while keeps the tap that plays on after it.
  InputScript& Hold();
  InputScript& Resume();
  // The frame shown last, written to path (.png or .ppm) at the cursor.
  InputScript& Dump(const std::string& path);
  // The steps after this wait until a line holding text (as the program logs it, Shift-JIS,
  // or a trace line) has come since the previous wait; the cursor starts again at 0.
  InputScript& WaitFor(const std::string& text);
  // From the start to the title menu, the logo and the title tapped away as they come, however
  // long each takes; the steps after count from the frame the menu came in.
  InputScript& ToTitleMenu();
  // The user's close button.
  InputScript& Close();
  // Any line of the script's own format.
  InputScript& Line(const std::string& line);
  std::string Text() const { return m_Text.str(); }

 private:
  int X(int x) const;
  int Y(int y) const;
  std::ostringstream m_Text;
  std::string m_Every;  // the repeated tap's line without its frame; "" when none runs
  int m_Cursor = 0;
  double m_Scale = 1.0;
};

// Folder for what a run leaves for a person to look at (frame dumps): $VELMORA_PLAY_OUTPUT/name,
// else play-output/name under the test's working folder (the build tree); made when missing.
std::string PlayOutputDir(const std::string& name);

// The log's phrases of failure (UTF-8): a line holding one says something went wrong.
const std::vector<std::string>& FailurePhrases();

// The CPU time every thread of a process has used so far, in seconds (0 when it cannot be read).
double ProcessCpuSeconds(pid_t pid);

// A process as /proc shows it; its start time tells it from a later process given its pid.
struct ProcessInfo {
  pid_t pid = -1;
  pid_t parent = -1;
  char state = 0;
  unsigned long long start = 0;
};
// The processes whose parent is the given one.
std::vector<ProcessInfo> ChildrenOf(pid_t parent);
// Whether the process is there and not a zombie (ended, waiting to be reaped).
bool StillRuns(const ProcessInfo& process);

class GameRun {
 public:
  // program: the velmora binary; folder: the game folder it runs in.
  GameRun(std::string program, std::string folder);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  GameRun& Arg(const std::string& arg);
  // "NAME=value": replaces an inherited or earlier entry of the name (XDG_RUNTIME_DIR is Runtime).
  GameRun& Env(const std::string& entry);
  // The variable left out of the run's environment, inherited or set before.
  GameRun& Unset(const std::string& name);
  GameRun& Input(const InputScript& script);
  // A runtime folder shared with other runs (the default is a fresh one for every Start:
  // one program per runtime folder at a time).
  GameRun& Runtime(const std::string& folder);

  bool Start();
  // The exit code; -1 when a signal ended it or it was killed unended: once it had used seconds
  // of CPU time (all its threads), or none for a minute. A busy machine that gives the program
  // little of its time slows it without making it fail.
  int Wait(int seconds);
  int Run(int seconds) { return Start() ? Wait(seconds) : -2; }
  // Whether the program still runs; once it has ended, Wait answers its exit code at once.
  bool Running();
  pid_t Pid() const { return m_Pid; }
  const std::string& Folder() const { return m_Folder; }
  // This run's own folder (script, trace, stderr, the XDG homes).
  std::string File(const std::string& name) const { return m_Home.File(name); }

  std::string LogBytes() const;
  // log.txt in UTF-8, its CR LF line ends as they are.
  std::string LogText() const;
  // The log's lines (UTF-8, without line ends), the header included.
  std::vector<std::string> LogLines() const;
  // The log's lines (UTF-8) holding a failure phrase, except those holding one of expected (as
  // the program logs them, Shift-JIS).
  std::vector<std::string> FailureLines(const std::vector<std::string>& expected = {}) const;
  // Whether the last run logged text (as the program logs it, Shift-JIS) or traced it.
  bool Logged(const std::string& text) const;
  // The trace lines of the last run (UTF-8).
  std::vector<std::string> TraceLines() const;
  // Waits until the trace has a line holding text (UTF-8); false once the program has ended
  // without it, or after the deadline.
  bool WaitForTrace(const std::string& text, double seconds = 600);
  // What the last run wrote to stderr, and the first sanitizer report in it ("" when none).
  std::string Stderr() const;
  std::string SanitizerReport() const;

 private:
  std::string m_Program;
  std::string m_Folder;
  TempDir m_Home{false};
  std::vector<std::string> m_Args;
  std::vector<std::string> m_Env;
  std::vector<std::string> m_Unset;  // "NAME="
  std::string m_Runtime;
  bool m_HasInput = false;
  int m_Runs = 0;
  pid_t m_Pid = -1;
  int m_ExitCode = -2;
};

// A frame the program dumped as PPM: its size and RGB bytes; empty (width 0) when the file is
// missing or not a whole P6 picture.
struct FrameDump {
  int width = 0, height = 0;
  std::string rgb;
  // 0xRRGGBB.
  uint32_t Pixel(int x, int y) const;
  // Whether the pixel is within tolerance of the colour (0xRRGGBB) in every channel; false off
  // the picture.
  bool Near(int x, int y, uint32_t colour, int tolerance = 12) const;
};
FrameDump ReadFrameDump(const std::string& path);

// Joins lines for a failure message.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace testsupport
