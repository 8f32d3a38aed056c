/*
 * Publishes one record of the program's start arguments through a file-level pointer that the
 * static getters read. The constructor fills the record, publishes it and then runs the start-up
 * callbacks. The destructor stops the threads, runs the shutdown callbacks and only then withdraws
 * the pointer, so callbacks at both ends can use the getters.
 */
#include "engine/foundation/Startup.h"

#include <cstring>

#include "engine/foundation/CallbackRegistry.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/ThreadList.h"
#include "platform/kernel/CommandLine.h"
#include "platform/window/CommonControls.h"

namespace {
CStartup* g_startup = nullptr;
}  // namespace

// The line "C:/my app.exe" a  b, with its quotes and two spaces before b, gives C:/my app.exe, a,
// an empty argument and b. One space is skipped after each argument, so a single trailing space
// adds none.
std::vector<std::string> CStartup::SplitCommandLine(const char* line) {
  std::vector<std::string> arguments;
  if (line == nullptr) return arguments;
  const size_t length = std::strlen(line);
  size_t at = 0;
  while (at < length) {
    if (line[at] == '"') {
      size_t close = at + 1;
      while (close < length && !(line[close] == '"' && (line[close + 1] == ' ' || line[close + 1] == '\0'))) ++close;
      if (close < length) {
        arguments.emplace_back(line + at + 1, close - at - 1);
        at = close + 1;
      } else {
        arguments.emplace_back(line + at, length - at);
        at = length;
      }
    } else {
      size_t end = at;
      while (end < length && line[end] != ' ') ++end;
      arguments.emplace_back(line + at, end - at);
      at = end;
    }
    if (at < length && line[at] == ' ') ++at;
  }
  return arguments;
}

CStartup::CStartup(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand)
    : m_hInstance(instance), m_hPrevInstance(prevInstance), m_CommandLine(commandLine), m_ShowCommand(showCommand) {
  // Split from the whole process command line rather than from commandLine, which comes without
  // the program path.
  m_Arguments = SplitCommandLine(GetCommandLineA());
  g_startup = this;
  InitCommonControls();
  GetCallbackRegistry().RunStartupCallbacks();
  ClearDebugWindow();
}

CStartup::~CStartup() {
  GetThreadList().StopAllAndWait();
  GetCallbackRegistry().RunShutdownCallbacks();
  // A record built later may have replaced this one, and its pointer must stay.
  if (g_startup == this) g_startup = nullptr;
  m_Arguments.clear();
}

HINSTANCE CStartup::GetInstanceHandle() { return g_startup ? g_startup->m_hInstance : nullptr; }
HINSTANCE CStartup::GetPrevInstance() { return g_startup ? g_startup->m_hPrevInstance : nullptr; }
LPSTR CStartup::GetCommandLine() { return g_startup ? g_startup->m_CommandLine : nullptr; }
int CStartup::GetShowCommand() { return g_startup ? g_startup->m_ShowCommand : 0; }

int CStartup::GetArgumentCount() { return g_startup ? static_cast<int>(g_startup->m_Arguments.size()) : 0; }

std::string CStartup::GetArgument(int index) {
  if (g_startup == nullptr || index < 0 || index >= GetArgumentCount()) return std::string();
  return g_startup->m_Arguments[static_cast<size_t>(index)];
}
