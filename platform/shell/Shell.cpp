/*
 * Provides Windows shell, process and file dialog calls on a POSIX host. Folder questions are
 * answered from the XDG settings, opening a file or address goes to xdg-open, and a new process is
 * a spawned child whose end is found by polling waitpid. The dialogs show no window: they return
 * an answer stored beforehand, and g_lock guards that answer and the open recorder. Paths are
 * turned into host form on the way in and Windows form on the way out. A folder list from
 * SHBrowseForFolderA goes to SHGetPathFromIDListA and is then released with CoTaskMemFree.
 */
#include "platform/shell/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/PathComponents.h"
#include "platform/kernel/Sync.h"

extern char** environ;

namespace platform {
namespace {

// Guards the two variables below. It is held only to copy or replace them, not while a recorder or
// a dialog callback runs.
std::mutex g_lock;
std::string g_dialogAnswer;
std::function<void(const std::vector<std::string>&)> g_openRecorder;

// An unset, empty or relative HOME gives "/", so paths built on the result are absolute.
std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? home : "/";
}

// A relative value counts as unset. With HOME=/home/u and no XDG_CONFIG_HOME, the fallback
// ".config" gives /home/u/.config.
std::string XdgBase(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return Home() + "/" + fallback;
}

// A folder from user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents"), else the default.
std::string UserDir(const std::string& key, const char* fallback) {
  // If the file is missing, the loop does not run and the default below is used.
  std::ifstream in(XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    // The key and its '=' must start the line, which passes over comments and longer names that
    // begin the same way.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(key.size() + 1);
    // Quotes come off only as a pair; the size check keeps a single quote from counting as both
    // ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
    // A value that is still not absolute is ignored and the search goes on, so the first usable
    // line wins.
    if (!value.empty() && value[0] == '/') return value;
  }
  return Home() + "/" + fallback;
}

// Gives a host path, or an empty string for a folder number it does not know, which the caller
// reports as FALSE.
std::string SpecialFolder(int folder) {
  switch (folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case CSIDL_PERSONAL: return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case CSIDL_MYMUSIC: return UserDir("XDG_MUSIC_DIR", "Music");
    case CSIDL_MYVIDEO: return UserDir("XDG_VIDEOS_DIR", "Videos");
    case CSIDL_MYPICTURES: return UserDir("XDG_PICTURES_DIR", "Pictures");
    case CSIDL_APPDATA: return XdgBase("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA: return XdgBase("XDG_DATA_HOME", ".local/share");
    case CSIDL_PROFILE: return Home();
    case CSIDL_FONTS: return "/usr/share/fonts";
    case CSIDL_COMMON_APPDATA: return "/usr/local/share";
    default: return std::string();
  }
}

// Returns the length without terminator on success, but the size needed with it when the text does
// not fit. For "abc", size 4 copies and returns 3, while size 3 writes nothing and returns 4.
UINT CopyOut(const std::string& text, LPSTR buffer, UINT size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<UINT>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<UINT>(text.size());
}

// Reaps a child nobody waits for, so it never lingers as a zombie.
void ReapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; any other error ends the thread.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Stands for a spawned child. It has no lock of its own; GetExitCodeProcess calls Poll under
// WaitLock().
class ProcessObject : public Waitable {
 public:
  explicit ProcessObject(pid_t pid) : m_Pid(pid) {}
  // A child not yet seen to end goes to a waiting thread. One already reaped must not be waited
  // for again, as its process number may have been reused.
  ~ProcessObject() override {
    if (!m_Ended) ReapLater(m_Pid);
  }
  bool IsSignaledFor(DWORD) override { return Poll(); }
  // Nothing signals this object when the child ends; that shows only when waitpid is asked.
  bool NeedsPolling() const override { return true; }
  // Whether the process has ended (reaping it once it has).
  bool Poll() {
    if (m_Ended) return true;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, and then neither branch below applies.
    pid_t result = waitpid(m_Pid, &status, WNOHANG);
    if (result == m_Pid) {
      m_Ended = true;
      // A child ended by a signal has no exit status, so it reports 1.
      m_ExitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 1u;
    } else if (result < 0 && errno == ECHILD) {
      // There is no such child left to wait for, for example because it was reaped elsewhere. Its
      // status is lost, so it counts as ended with 1; without this, waiters would poll forever.
      m_Ended = true;
      m_ExitCode = 1;
    }
    return m_Ended;
  }
  DWORD ExitCode() const { return m_ExitCode; }
  pid_t Pid() const { return m_Pid; }

 private:
  pid_t m_Pid;
  bool m_Ended = false;
  // Reported until the end is seen. A normal exit status lies within 0 to 255, so it cannot be
  // mistaken for this value, which is 259 on Windows.
  DWORD m_ExitCode = STILL_ACTIVE;
};

// CommandLineToArgv's rules: whitespace separates, quotes group, 2n backslashes before a quote
// give n and the quote acts, 2n+1 give n and a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Trailing blanks end the line without adding an empty argument.
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    // One pass per argument, in which blanks count as text while quoted. A bare "" still yields an
    // empty argument, and an unclosed quote runs to the end of the line.
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        if (i < line.size() && line[i] == '"') {
          // Two backslashes and a quote give one backslash, and the next pass lets the quote act.
          // Three give one backslash and a literal quote, which is skipped here so that it does
          // not toggle quoting.
          arg.append(run / 2, '\\');
          if (run % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          // Backslashes that no quote follows stay as they are, so C:\dir needs no doubling.
          arg.append(run, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    args.push_back(arg);
  }
  return args;
}

// Decides how CreateProcessA finds the program: with a separator or colon it is resolved as a
// path, otherwise it is searched for in PATH.
bool LooksLikePath(const std::string& program) { return program.find_first_of("\\/:") != std::string::npos; }

// The answer is copied and not cleared, so later dialogs get the same one until SetDialogAnswer
// changes it.
std::string TakeDialogAnswer() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_dialogAnswer;
}

BOOL AnswerFileDialog(OPENFILENAMEA* dialog) {
  if (dialog == nullptr || dialog->lpstrFile == nullptr) return FALSE;
  std::string answer = TakeDialogAnswer();
  // An empty answer acts as a cancelled dialog. nMaxFile counts the terminator, so an answer as
  // long as nMaxFile does not fit.
  if (answer.empty() || answer.size() >= dialog->nMaxFile) return FALSE;
  std::memcpy(dialog->lpstrFile, answer.c_str(), answer.size() + 1);
  std::vector<PathComponent> parts = SplitPathComponents(answer, PathSyntax::kWindows);
  // The part's name points into answer, so the pointer difference is its offset: 9 for
  // C:\Games\a.sav. Without a final name the offset is the end of the text.
  size_t name = parts.empty() || parts.back().separated ? answer.size() : parts.back().name.data() - answer.data();
  dialog->nFileOffset = static_cast<WORD>(name);
  size_t dot = answer.find_last_of('.');
  // A dot before the file name belongs to a folder. C:\v1.2\save has its dot at 5 and its name at
  // 8, so it gets 0; C:\Games\a.sav gets 11, just past the dot.
  dialog->nFileExtension = static_cast<WORD>(dot == std::string::npos || dot < dialog->nFileOffset ? 0 : dot + 1);
  return TRUE;
}

}  // namespace

namespace testing {
void SetDialogAnswer(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_dialogAnswer = path;
}
// An empty function removes the recorder, and ShellExecuteA starts the opener again.
void SetShellOpenRecorder(std::function<void(const std::vector<std::string>&)> recorder) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_openRecorder = std::move(recorder);
}
}  // namespace testing

}  // namespace platform

using namespace platform;

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL create) {
  // Only the low byte names the folder; flag bits above it are dropped and have no effect here.
  std::string host = SpecialFolder(folder & 0xFF);
  if (host.empty() || path == nullptr) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    // mkdir makes just the last folder, so a missing parent means FALSE. The new folder is open to
    // its owner alone.
    if (!create || mkdir(host.c_str(), 0700) != 0) return FALSE;
  }
  std::string windows = HostToWindowsPath(host);
  // The call takes no buffer size; the caller is expected to provide MAX_PATH bytes, terminator
  // included.
  if (windows.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, windows.c_str(), windows.size() + 1);
  return TRUE;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  // No Windows folder exists here: the per-user data folder stands in for it.
  return CopyOut(HostToWindowsPath(XdgBase("XDG_DATA_HOME", ".local/share")), buffer, size);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int) {
  // The result is a number in the form of a handle: callers read values above 32 as success, so 42
  // means started and the SE_ERR codes mean failure.
  auto result = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (file == nullptr || file[0] == '\0') return result(SE_ERR_FNF);
  if (operation != nullptr && operation[0] != '\0' && std::strcmp(operation, "open") != 0 &&
      std::strcmp(operation, "explore") != 0)
    return result(SE_ERR_NOASSOC);
  std::string target = file;
  // Addresses go to the opener unchanged; anything else is a path that must exist.
  bool address = target.find("://") != std::string::npos || target.compare(0, 7, "mailto:") == 0;
  if (!address) {
    std::string host = ResolveHostPathForRead(target);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return result(SE_ERR_FNF);
    // A relative host path is joined to the current folder, so a file named "-x" arrives with a
    // leading slash and not as an option.
    if (host[0] != '/') {
      char current[4096];
      if (getcwd(current, sizeof current) == nullptr) return result(SE_ERR_FNF);
      host = std::string(current) + "/" + host;
    }
    target = host;
  }
  // The opener takes one argument; one that starts with '-' would be read as its option.
  if (target.empty() || target[0] == '-') return result(SE_ERR_FNF);
  std::vector<std::string> args{"xdg-open", target};
  std::function<void(const std::vector<std::string>&)> recorder;
  {
    // Copied out so that it runs without g_lock held; a recorder that called SetShellOpenRecorder
    // would otherwise block on itself.
    std::lock_guard<std::mutex> guard(platform::g_lock);
    recorder = platform::g_openRecorder;
  }
  if (recorder) {
    recorder(args);
    return result(42);
  }
  // The pointers refer to the strings in args, which must stay unchanged until the spawn returns.
  // The null entry ends the list.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return result(SE_ERR_FNF);
  // The caller gets no process handle, so nobody else would collect the child.
  platform::ReapLater(pid);
  return result(42);
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCSTR currentDirectory, STARTUPINFOA*, PROCESS_INFORMATION* information) {
  std::vector<std::string> args = SplitCommandLine(commandLine != nullptr ? commandLine : "");
  // The application name decides what is run; without one, the first word of the command line
  // does.
  std::string program = applicationName != nullptr && applicationName[0] != '\0'
                            ? std::string(applicationName)
                            : (args.empty() ? std::string() : args[0]);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // The child expects its own name as first argument. This must come before argv is built, because
  // adding to args could move the strings.
  if (args.empty()) args.push_back(program);
  bool path = LooksLikePath(program);
  std::string host = path ? ResolveHostPathForRead(program) : program;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string folder;
  if (currentDirectory != nullptr && currentDirectory[0] != '\0') {
    folder = ResolveHostPathForRead(currentDirectory);
    struct stat st;
    // Checked before the spawn so that a bad folder gets its own error code and is not reported as
    // a missing program.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      posix_spawn_file_actions_destroy(&actions);
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    // Changes the folder in the child only; this process stays where it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  pid_t pid = 0;
  // Both forms return the error number directly, and the child inherits this process's
  // environment.
  int error = path ? posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), environ)
                   : posix_spawnp(&pid, host.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(error == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // If the caller passes no information, the object dies on return and its destructor arranges for
  // the child to be reaped.
  auto process = std::make_shared<ProcessObject>(pid);
  if (information != nullptr) {
    information->hProcess = RegisterHandle(process);
    // Both handles refer to one object, so the thread handle is signaled when the process ends.
    information->hThread = RegisterHandle(process);
    information->dwProcessId = static_cast<DWORD>(pid);
    information->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  std::shared_ptr<ProcessObject> object = LookupHandleAs<ProcessObject>(process);
  if (!object || exitCode == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Poll changes the ended flag and the exit code together, so both are updated and read under the
  // lock.
  std::lock_guard<std::mutex> guard(WaitLock());
  // Without this the code would stay STILL_ACTIVE for a child that ended while nobody was waiting
  // on it.
  object->Poll();
  *exitCode = object->ExitCode();
  return TRUE;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) { return AnswerFileDialog(dialog); }

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) { return AnswerFileDialog(dialog); }

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* browse) {
  if (browse == nullptr) return nullptr;
  std::string answer = TakeDialogAnswer();
  if (answer.empty()) return nullptr;
  // No dialog window exists, so the callback gets the owner's handle. It is told once, before the
  // list is made, and its result is ignored.
  if (browse->lpfn != nullptr) browse->lpfn(browse->hwndOwner, BFFM_INITIALIZED, 0, browse->lParam);
  // The list is the chosen path, allocated as task memory is (freed by CoTaskMemFree).
  char* list = static_cast<char*>(std::malloc(answer.size() + 1));
  if (list == nullptr) return nullptr;
  std::memcpy(list, answer.c_str(), answer.size() + 1);
  return reinterpret_cast<LPITEMIDLIST>(list);
}

// Reads the list as zero-terminated text, so it accepts only lists made by SHBrowseForFolderA. The
// list is not freed here.
BOOL SHGetPathFromIDListA(LPITEMIDLIST list, LPSTR path) {
  if (list == nullptr || path == nullptr) return FALSE;
  std::string chosen = reinterpret_cast<const char*>(list);
  if (chosen.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, chosen.c_str(), chosen.size() + 1);
  return TRUE;
}

// Has to stay paired with the malloc in SHBrowseForFolderA; a null pointer does nothing.
void CoTaskMemFree(LPVOID memory) { std::free(memory); }
