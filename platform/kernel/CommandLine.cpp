/*
 * Holds one command line for the whole process and finds the running program's path, both through
 * /proc where nothing was handed over. The two setters fill the shared state under its lock;
 * GetCommandLineA fills it itself on the first call if neither setter ran before.
 */
#include "platform/kernel/CommandLine.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/HostPath.h"
#include "platform/text/Cp932.h"

namespace platform {
namespace {

struct CommandLineState {
  std::mutex lock;
  bool set = false;
  std::string text;
};

CommandLineState& State() {
  static auto* state = new CommandLineState;  // handed out as a pointer for the whole run
  return *state;
}

std::string Join(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ' ';
    std::string arg = Utf8ToCp932(args[i]);
    bool quote = arg.empty() || arg.find(' ') != std::string::npos;
    // The arguments a, an empty one and b c become: a "" "b c".
    line += quote ? "\"" + arg + "\"" : arg;
  }
  return line;
}

std::vector<std::string> ArgsOfThisProcess() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < raw.size()) {
    // Each argument ends with a NUL, so two NULs in a row mean an empty argument, which is kept: a
    // NUL NUL b NUL gives three entries.
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

void SetCommandLineFromArgs(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
  std::string line = Join(args);
  std::lock_guard<std::mutex> guard(State().lock);
  State().text = line;
  State().set = true;
}

void SetCommandLine(const char* commandLine) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().text = commandLine != nullptr ? commandLine : "";
  State().set = true;
}

}  // namespace platform

LPSTR GetCommandLineA() {
  platform::CommandLineState& state = platform::State();
  std::lock_guard<std::mutex> guard(state.lock);
  // The flag, not an empty text, tells whether a line was given, so a line deliberately set to ""
  // is not replaced by the process's arguments.
  if (!state.set) {
    state.text = platform::Join(platform::ArgsOfThisProcess());
    state.set = true;
  }
  return state.text.data();
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (module != nullptr || fileName == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char host[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the length it answers.
  ssize_t length = readlink("/proc/self/exe", host, sizeof host - 1);
  if (length <= 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::string path = platform::HostToWindowsPath(std::string(host, static_cast<size_t>(length)));
  // The terminator needs room too: a path of 10 characters in a buffer of 10 is cut to 9 and
  // answers 10, while a buffer of 11 takes it whole and also answers 10, so only the last error
  // tells the two apart.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
