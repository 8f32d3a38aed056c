/*
 * Drives the program from outside: an input script is built as text, the program is spawned with
 * its own environment and folders, and what it leaves behind is read back. InputScript appends
 * lines at a frame cursor that its calls move on. GameRun collects settings through chained calls
 * that must come before Start, then Running or Wait reaps the process and keeps its exit code. The
 * log in the game folder is Cp932 while the trace and the script are UTF-8, so text is converted
 * at those borders. The remaining functions read picture dumps and /proc.
 */
#include "tests/support/GameRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/text/Cp932.h"
#include "tests/support/WaitUntil.h"

extern char** environ;

namespace testsupport {

// ---------------------------------------------------------------------------------------------
// InputScript

int InputScript::X(int x) const { return static_cast<int>(std::lround(x * m_Scale)); }
int InputScript::Y(int y) const { return static_cast<int>(std::lround(y * m_Scale)); }

// Applies to positions written from here on; lines already in the script keep their numbers.
InputScript& InputScript::Scale(double scale) {
  m_Scale = scale;
  return *this;
}

InputScript& InputScript::At(int frame) {
  m_Cursor = frame;
  return *this;
}

InputScript& InputScript::Pause(int frames) {
  m_Cursor += frames;
  return *this;
}

// A press, its release two frames later, and two frames of rest: Key(32) at cursor 10 writes
// frames 10 and 12 and leaves the cursor at 14.
InputScript& InputScript::Key(int vk) {
  m_Text << m_Cursor << " key " << vk << " 1\n" << m_Cursor + 2 << " key " << vk << " 0\n";
  m_Cursor += 4;
  return *this;
}

// Moves the cursor a single frame and leaves the key held until KeyUp, so other input can be
// placed in between.
InputScript& InputScript::KeyDown(int vk) {
  m_Text << m_Cursor++ << " key " << vk << " 1\n";
  return *this;
}

InputScript& InputScript::KeyUp(int vk) {
  m_Text << m_Cursor++ << " key " << vk << " 0\n";
  return *this;
}

InputScript& InputScript::Move(int x, int y) {
  m_Text << m_Cursor << " move " << X(x) << " " << Y(y) << "\n";
  m_Cursor += 2;
  return *this;
}

// From cursor 10 the move falls on frame 10, the press on 12 and the release on 14, with the
// cursor left at 16. The pointer is thus in place two frames before the button goes down.
InputScript& InputScript::Click(int x, int y, int button) { return Move(x, y).Press(x, y, button).Release(x, y, button); }

InputScript& InputScript::Press(int x, int y, int button) {
  m_Text << m_Cursor << " button " << button << " 1 " << X(x) << " " << Y(y) << "\n";
  m_Cursor += 2;
  return *this;
}

InputScript& InputScript::Release(int x, int y, int button) {
  m_Text << m_Cursor << " button " << button << " 0 " << X(x) << " " << Y(y) << "\n";
  m_Cursor += 2;
  return *this;
}

InputScript& InputScript::Wheel(int notches) {
  m_Text << m_Cursor << " wheel " << notches << "\n";
  m_Cursor += 2;
  return *this;
}

// m_Every keeps the command without its frame number, so that Resume can write it again at a later
// cursor. The cursor stays where it is, so further input can start on the same frame.
InputScript& InputScript::EveryKey(int period, std::initializer_list<int> keys) {
  m_Every = " every " + std::to_string(period) + " key";
  for (int vk : keys) m_Every.append(" ").append(std::to_string(vk));
  m_Text << m_Cursor << m_Every << "\n";
  return *this;
}

// Points are scaled now and remembered scaled; a later Scale does not alter what Resume writes.
InputScript& InputScript::EveryClick(int period, std::initializer_list<clicks::Point> points) {
  m_Every = " every " + std::to_string(period) + " click";
  for (const auto& [x, y] : points) m_Every.append(" ").append(std::to_string(X(x))).append(" ").append(std::to_string(Y(y)));
  m_Text << m_Cursor << m_Every << "\n";
  return *this;
}

// Also forgets the command, so a Resume after this writes nothing. Hold writes the same line but
// keeps m_Every for Resume.
InputScript& InputScript::EveryOff() {
  m_Every.clear();
  m_Text << m_Cursor << " every off\n";
  return *this;
}

InputScript& InputScript::Hold() {
  m_Text << m_Cursor << " every off\n";
  return *this;
}

InputScript& InputScript::Resume() {
  if (!m_Every.empty()) m_Text << m_Cursor << m_Every << "\n";
  return *this;
}

InputScript& InputScript::Dump(const std::string& path) {
  m_Text << m_Cursor << " dump " << path << "\n";
  return *this;
}

// The cursor restarts at 0, so frames after a wait are numbered anew instead of continuing the
// earlier count. The text is given in Cp932, like that of Logged, and stored as UTF-8.
InputScript& InputScript::WaitFor(const std::string& text) {
  m_Text << "wait " << platform::Cp932ToUtf8(text) << "\n";
  m_Cursor = 0;
  return *this;
}

// The repeat is written again after the second wait and switched off once the menu is reached, so
// no stray key lands on the menu from it. The script goes on with the cursor at 0.
InputScript& InputScript::ToTitleMenu() {
  WaitFor("scene logo").EveryKey(20, kVkSpace);
  WaitFor("scene title").EveryKey(20, kVkSpace);
  return WaitFor("scene title menu").EveryOff();
}

InputScript& InputScript::Close() {
  m_Text << m_Cursor << " close\n";
  return *this;
}

// Writes the line as it is: it must carry its own frame number, is not scaled and does not move
// the cursor.
InputScript& InputScript::Line(const std::string& line) {
  m_Text << line << "\n";
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Output and the log

std::string PlayOutputDir(const std::string& name) {
  // A variable set to nothing counts as unset, and the output then goes below the current folder.
  const char* root = std::getenv("VELMORA_PLAY_OUTPUT");
  std::filesystem::path dir = root != nullptr && *root != '\0' ? std::filesystem::path(root)
                                                               : std::filesystem::current_path() / "play-output";
  dir /= name;
  // The error is dropped rather than thrown; the path is returned even if the folder could not be
  // made.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir.string();
}

// Matched as plain UTF-8 substrings with case respected, hence the three spellings of one word. A
// phrase added here makes FailureLines report every line that holds it, unless a test expects that
// line.
const std::vector<std::string>& FailurePhrases() {
  // What the program's diagnostics say when something went wrong; informational lines (the
  // scripts it plays, the log's header) hold none of them.
  static const std::vector<std::string> phrases = {
      "失敗", "ありません", "できません", "読み込めない", "読み込めません", "読めない", "開けません",
      "書き込めません", "残せません", "範囲外", "不正", "壊れ", "無効", "不明", "例外", "足りない",
      "正しくない", "長すぎ", "短すぎ", "タイムアウト", "がない", "ないため", "解放されず", "重複",
      "cannot", "outside", "failed", "damaged", "ignored", "missing", "error", "Error", "ERROR",
  };
  return phrases;
}

namespace {

// A closing line break adds no empty last line, but empty lines in between are kept: "a\r\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// The caller keeps x and y inside the picture; Near checks them first. Rows lie one after another,
// three bytes a pixel: with width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27. The casts
// through unsigned char stop bytes above 127 from being sign-extended into the other channels.
uint32_t FrameDump::Pixel(int x, int y) const {
  const size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return static_cast<uint32_t>(static_cast<unsigned char>(rgb[at])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(rgb[at + 1])) << 8 | static_cast<unsigned char>(rgb[at + 2]);
}

// The tolerance holds for each channel by itself, not for their sum: with 8, 0x102030 is near
// 0x182838 but not near 0x192030. A point outside the picture is near no colour.
bool FrameDump::Near(int x, int y, uint32_t colour, int tolerance) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const uint32_t got = Pixel(x, y);
  for (int shift = 16; shift >= 0; shift -= 8)
    if (std::abs(static_cast<int>(got >> shift & 255) - static_cast<int>(colour >> shift & 255)) > tolerance) return false;
  return true;
}

FrameDump ReadFrameDump(const std::string& path) {
  FrameDump dump;
  const std::string bytes = ReadFileBytes(path);
  std::istringstream header(bytes);
  std::string magic;
  int top = 0;
  if (!(header >> magic >> dump.width >> dump.height >> top) || magic != "P6" || dump.width <= 0 || dump.height <= 0)
    return FrameDump();
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would eat
  // pixel bytes that happen to look like spaces.
  dump.rgb = bytes.substr(static_cast<size_t>(header.tellg()) + 1);
  // A dump cut short, or one with extra bytes, comes back as an empty FrameDump, so Pixel never
  // works on a partial picture read here.
  if (dump.rgb.size() != static_cast<size_t>(dump.width) * dump.height * 3) return FrameDump();
  return dump;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The fields of /proc/PID/stat from the state on (field 3 of the manual's count); none when the
// process is not there.
static std::vector<std::string> StatFields(pid_t pid) {
  // Read with the system's calls: a process that ends between the open and the read fails the
  // read (ESRCH), which a stream reports by throwing.
  std::string stat;
  const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[1024];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) stat.append(buffer, static_cast<size_t>(got));
  close(fd);
  // The command's name, in parentheses, may hold spaces: the fields are counted after it.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  // The search ran from the end because the name may itself hold a ')'. What follows starts at
  // field 3, so fields[n] is field n + 3 of the manual.
  std::istringstream in(stat.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Adds user and system time, fields 14 and 15, both in clock ticks: 150 and 50 ticks at 100 a
// second make 2.0. A process that is gone gives 0, which Wait takes as no progress.
double ProcessCpuSeconds(pid_t pid) {
  const std::vector<std::string> fields = StatFields(pid);
  if (fields.size() < 13) return 0;
  const unsigned long long user = std::strtoull(fields[11].c_str(), nullptr, 10);
  const unsigned long long system = std::strtoull(fields[12].c_str(), nullptr, 10);
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Needs fields up to the start time, number 22 of the manual and index 19 here. On failure
// *process is left untouched.
static bool ReadProcess(pid_t pid, ProcessInfo* process) {
  const std::vector<std::string> fields = StatFields(pid);
  if (fields.size() < 20) return false;
  process->pid = pid;
  process->state = fields[0][0];
  process->parent = static_cast<pid_t>(std::strtol(fields[1].c_str(), nullptr, 10));
  process->start = std::strtoull(fields[19].c_str(), nullptr, 10);
  return true;
}

// Finds direct children only, by asking every numeric entry of /proc for its parent. A process
// that ends during the walk fails ReadProcess and is left out.
std::vector<ProcessInfo> ChildrenOf(pid_t parent) {
  std::vector<ProcessInfo> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessInfo process;
    const auto pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    if (ReadProcess(pid, &process) && process.parent == parent) children.push_back(process);
  }
  return children;
}

// The id alone is not enough, since the system may give it to a new process; the start time tells
// the two apart. A zombie still has its /proc entry but no longer runs, so its state is checked
// too.
bool StillRuns(const ProcessInfo& process) {
  ProcessInfo now;
  return ReadProcess(process.pid, &now) && now.start == process.start && now.state != 'Z' && now.state != 'X';
}

// ---------------------------------------------------------------------------------------------
// GameRun

// The runs are headless; VELMORA_PLAY_VIDEODRIVER names another video driver (x11 under a
// virtual X server) for a run that measures the program as a player's display would have it.
static std::string PlayVideoDriver() {
  const char* driver = std::getenv("VELMORA_PLAY_VIDEODRIVER");
  return std::string("SDL_VIDEODRIVER=") + (driver != nullptr && *driver != '\0' ? driver : "dummy");
}

// Data, configuration and trace all point into the run's own temporary folder, keeping runs apart
// from each other and from the user's files. Env can still replace these entries.
GameRun::GameRun(std::string program, std::string folder) : m_Program(std::move(program)), m_Folder(std::move(folder)) {
  m_Env = {PlayVideoDriver(), "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + m_Home.File("data"),
           "XDG_CONFIG_HOME=" + m_Home.File("config"), "VELMORA_TEST_TRACE=" + m_Home.File("trace.txt")};
}

GameRun::~GameRun() {
  if (m_Pid > 0) {
    kill(m_Pid, SIGKILL);
    waitpid(m_Pid, nullptr, 0);
  }
}

GameRun& GameRun::Arg(const std::string& arg) {
  m_Args.push_back(arg);
  return *this;
}

// The entry has the form NAME=value and replaces an earlier one of that name. The '=' is part of
// the comparison, so setting A leaves AB alone. XDG_RUNTIME_DIR (16 characters with its '=') goes
// to Runtime, because Start adds that entry itself.
GameRun& GameRun::Env(const std::string& entry) {
  if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) return Runtime(entry.substr(16));
  const std::string name = entry.substr(0, entry.find('=') + 1);
  std::erase_if(m_Env, [&name](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
  m_Env.push_back(entry);
  return *this;
}

GameRun& GameRun::Unset(const std::string& name) {
  const std::string prefix = name + "=";
  std::erase_if(m_Env, [&prefix](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
  // Start uses this list only to filter inherited entries, so an Env call for the same name
  // afterwards still takes effect.
  m_Unset.push_back(prefix);
  return *this;
}

// The script is written out at this call; steps added to it later are not seen by the program.
GameRun& GameRun::Input(const InputScript& script) {
  WriteFileBytes(m_Home.File("input.txt"), script.Text());
  m_HasInput = true;
  return Env("VELMORA_TEST_INPUT=" + m_Home.File("input.txt"));
}

// A folder set here is shared by all later starts, which lets two runs meet in it. Left empty,
// each start gets a fresh one.
GameRun& GameRun::Runtime(const std::string& folder) {
  m_Runtime = folder;
  return *this;
}

bool GameRun::Start() {
  // One process at a time: the previous one must have been reaped by Running or Wait before the
  // object can start again.
  if (m_Pid > 0) return false;
  ++m_Runs;
  // -2 stands for "not ended yet", apart from -1 for an end by signal.
  m_ExitCode = -2;
  std::string runtime = m_Runtime;
  if (runtime.empty()) {
    runtime = m_Home.File("runtime-" + std::to_string(m_Runs));
    mkdir(runtime.c_str(), 0700);
  }
  std::vector<std::string> env = m_Env;
  env.push_back("XDG_RUNTIME_DIR=" + runtime);
  auto overridden = [&env, this](const char* entry) {
    for (const std::vector<std::string>* names : {&env, &m_Unset})
      for (const std::string& e : *names)
        if (std::strncmp(entry, e.c_str(), e.find('=') + 1) == 0) return true;
    return false;
  };
  // The program takes the first of two entries of a name: the run's own go first, and the
  // inherited ones they replace or leave out are not passed on.
  for (char** e = environ; *e != nullptr; ++e)
    if (!overridden(*e)) env.emplace_back(*e);
  // These pointers reach into the strings of env, which must not grow or change from here until
  // the spawn.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = m_Args;
  args.insert(args.begin(), m_Program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Start truncates stderr.txt when it opens it, but the trace must be removed, or WaitForTrace
  // could match a line of the run before.
  std::remove(m_Home.File("trace.txt").c_str());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string errors = m_Home.File("stderr.txt");
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The working folder belongs to the whole test process, so it is remembered before the change
  // and restored whether or not the spawn works.
  char* current = get_current_dir_name();
  const std::string previous = current != nullptr ? current : "";
  std::free(current);
  // posix_spawn has no working-folder argument here: change, spawn, change back.
  // As a session starts it: the signals that end a session at their defaults and none blocked,
  // whatever the test runner was started with (a background job ignores SIGINT).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&defaults, number);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // The spawn happens after the change of folder, so a relative program path is looked up from the
  // game folder.
  bool spawned = chdir(m_Folder.c_str()) == 0 &&
                 posix_spawn(&m_Pid, m_Program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // Being stuck in the game folder would mislead later relative paths, so it counts as a failed
  // start, and a program already spawned is killed and reaped below.
  if (chdir(previous.c_str()) != 0) spawned = false;
  if (!spawned) {
    if (m_Pid > 0) {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, nullptr, 0);
    }
    m_Pid = -1;
  }
  return spawned;
}

// Not a mere question: the call that finds the program ended also reaps it and stores its exit
// code for Wait. WNOHANG makes it return at once.
bool GameRun::Running() {
  if (m_Pid <= 0) return false;
  int status = 0;
  if (waitpid(m_Pid, &status, WNOHANG) != m_Pid) return true;
  m_Pid = -1;
  m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

int GameRun::Wait(int seconds) {
  if (m_Pid <= 0) return m_ExitCode;
  // The program's work is measured in its own CPU time, which a busy machine does not stretch:
  // it is given up on once it has used the seconds without ending, or has used none at all for
  // kStuckSeconds (it waits on something that never comes).
  constexpr double kStuckSeconds = 60;
  double used = 0, lastUse = MonotonicNow();
  for (;;) {
    // Asked before the CPU time is read, so a program that ended within its limit returns its own
    // code and is not judged by the measurements below.
    if (!Running()) return m_ExitCode;
    const double now = MonotonicNow(), cpu = ProcessCpuSeconds(m_Pid);
    if (cpu > used) {
      used = cpu;
      lastUse = now;
    }
    // With a limit of 20, a program that has used 3 CPU-seconds over several minutes goes on as
    // long as its CPU time keeps growing; one that spins is stopped at 20.
    if (used >= seconds || now - lastUse >= kStuckSeconds) break;
    const timespec poll{0, 5000000};
    nanosleep(&poll, nullptr);
  }
  std::fprintf(stderr, "GameRun: the program was stopped after %.1f CPU-seconds of its %d, %.0f s after it last ran\n",
               used, seconds, MonotonicNow() - lastUse);
  kill(m_Pid, SIGKILL);
  waitpid(m_Pid, nullptr, 0);
  m_Pid = -1;
  return -1;
}

std::string GameRun::LogBytes() const { return ReadFileBytes(m_Folder + "/log.txt"); }

std::string GameRun::LogText() const { return platform::Cp932ToUtf8(LogBytes()); }

std::vector<std::string> GameRun::LogLines() const { return SplitLines(LogText()); }

// An expected text outweighs any failure phrase on the same line: with "missing" expected, "error:
// file missing" is not reported. Expected texts come in Cp932 and are converted, as the log lines
// are already UTF-8.
std::vector<std::string> GameRun::FailureLines(const std::vector<std::string>& expected) const {
  std::vector<std::string> failures;
  for (const std::string& line : LogLines()) {
    bool failure = false;
    for (const std::string& phrase : FailurePhrases())
      if (line.find(phrase) != std::string::npos) failure = true;
    for (const std::string& allowed : expected)
      if (line.find(platform::Cp932ToUtf8(allowed)) != std::string::npos) failure = false;
    if (failure) failures.push_back(line);
  }
  return failures;
}

// Takes Cp932 text, compares it with the raw log, then converts it for the trace. Either place is
// enough.
bool GameRun::Logged(const std::string& text) const {
  return LogBytes().find(text) != std::string::npos ||
         ReadFileBytes(m_Home.File("trace.txt")).find(platform::Cp932ToUtf8(text)) != std::string::npos;
}

std::vector<std::string> GameRun::TraceLines() const { return SplitLines(ReadFileBytes(m_Home.File("trace.txt"))); }

// Gives up early when the program ends, instead of sitting out the seconds. The text is compared
// with the trace unconverted, so unlike for Logged it must be UTF-8.
bool GameRun::WaitForTrace(const std::string& text, double seconds) {
  bool traced = false;
  WaitUntil(
      [&] {
        for (const std::string& line : TraceLines())
          if (line.find(text) != std::string::npos) traced = true;
        return traced || !Running();
      },
      seconds);
  return traced;
}

std::string GameRun::Stderr() const { return ReadFileBytes(m_Home.File("stderr.txt")); }

// Marks are tried in the order listed, not by their place in the output. The result starts at the
// beginning of the line holding the mark, runs for at most 4000 bytes and is empty when no mark is
// found.
std::string GameRun::SanitizerReport() const {
  const std::string errors = Stderr();
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "ERROR: ThreadSanitizer",
                           "WARNING: ThreadSanitizer"}) {
    const size_t at = errors.find(mark);
    if (at != std::string::npos) {
      const size_t begin = errors.rfind('\n', at);
      return errors.substr(begin == std::string::npos ? 0 : begin + 1, 4000);
    }
  }
  return std::string();
}

}  // namespace testsupport
