/*
 * Carries out Win32 file calls with POSIX ones. CreateFileA resolves the Windows path to a host
 * path, opens it and wraps the descriptor in a FileObject; the handle registered for it leads
 * later calls back to that object. A process-wide share table, keyed by device and inode, decides
 * whether opens, deletes and moves may go ahead, since POSIX itself would allow them. While memory
 * files are served, opens are answered from them and not from the disk. Errors from errno are
 * turned into Win32 codes on the way out.
 */
#include "platform/kernel/File.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/IoSteps.h"
#include "platform/kernel/PathComponents.h"
#include "platform/kernel/TemporaryFile.h"
#include "platform/text/Cp932.h"

namespace platform {
namespace {

std::atomic<bool> g_failWrites{false};
std::atomic<bool> g_failFlushes{false};
// Zero means no limit; any other value caps what one ReadFile call delivers, so tests can make
// reads come up short.
std::atomic<DWORD> g_readChunk{0};
std::atomic<UINT> g_errorMode{0};

// Names the file itself and not a path to it, so two hard links to one file meet in the same share
// records.
struct FileKey {
  dev_t device;
  ino_t inode;
  bool operator<(const FileKey& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

struct OpenRecord {
  // The address of the FileObject, used only to tell records apart and never followed.
  const void* owner;
  DWORD access;
  DWORD share;
};

// The open files of this process with their access and share modes.
class ShareTable {
 public:
  // Checks both directions: what the new opener wants against what each earlier one shares, and
  // what they already use against what the new one shares. If a reader opened with FILE_SHARE_READ
  // only, a writer is refused whatever it shares itself, because the reader did not allow writing.
  bool Add(FileKey key, const void* owner, DWORD access, DWORD share) {
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<OpenRecord>& records = m_Open[key];
    for (const OpenRecord& other : records) {
      if (((access & GENERIC_READ) && !(other.share & FILE_SHARE_READ)) ||
          ((access & GENERIC_WRITE) && !(other.share & FILE_SHARE_WRITE)) ||
          ((other.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
          ((other.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)))
        return false;
    }
    records.push_back({owner, access, share});
    return true;
  }

  // An owner without a record is ignored, which the FileObject destructor relies on after a
  // refused Add.
  void Remove(FileKey key, const void* owner) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Open.find(key);
    if (it == m_Open.end()) return;
    std::vector<OpenRecord>& records = it->second;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].owner == owner) {
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    // Dropping the empty entry keeps the map to files that are open now.
    if (records.empty()) m_Open.erase(it);
  }

  // A file may be deleted or renamed only when every opener allowed it.
  bool MayDelete(FileKey key) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Open.find(key);
    if (it == m_Open.end()) return true;
    for (const OpenRecord& other : it->second)
      if (!(other.share & FILE_SHARE_DELETE)) return false;
    return true;
  }

 private:
  std::mutex m_Lock;
  std::map<FileKey, std::vector<OpenRecord>> m_Open;
};

ShareTable& Shares() {
  static ShareTable* table = new ShareTable;  // used by handles closed during static destruction
  return *table;
}

// An open file of one of two kinds: a descriptor with a share record, or shared bytes in memory. A
// non-null m_Bytes marks the second kind, and code that would use the descriptor must check it
// first. Each call holds a shared_ptr while it works, so a handle closed on another thread does
// not close the descriptor in the middle of a read.
class FileObject : public KernelObject {
 public:
  FileObject(int fd, FileKey key, DWORD access, std::string hostPath)
      : m_Fd(fd), m_Key(key), m_Access(access), m_HostPath(std::move(hostPath)) {}
  // A memory file: its bytes and a position of its own, no descriptor and no share record.
  FileObject(std::shared_ptr<const std::string> bytes, DWORD access, std::string hostPath)
      : m_Fd(-1), m_Key{}, m_Access(access), m_HostPath(std::move(hostPath)), m_Bytes(std::move(bytes)) {}
  ~FileObject() override {
    if (m_Bytes) return;
    // The record goes while the descriptor still holds the inode. After the close, the system
    // could give the same inode number to a new file, whose opener would then run into the old
    // record.
    Shares().Remove(m_Key, this);
    close(m_Fd);
  }
  int Fd() const { return m_Fd; }
  DWORD Access() const { return m_Access; }
  const std::string& HostPath() const { return m_HostPath; }
  const std::string* Bytes() const { return m_Bytes.get(); }
  // Takes the place of the offset that the system keeps for a descriptor.
  int64_t& Position() { return m_Position; }

 private:
  int m_Fd;
  FileKey m_Key;
  DWORD m_Access;
  std::string m_HostPath;
  std::shared_ptr<const std::string> m_Bytes;
  int64_t m_Position = 0;
};

}  // namespace

// ENOENT becomes the missing file here; callers that must tell a missing folder apart ask
// MissingError or choose ERROR_PATH_NOT_FOUND themselves. Codes without a counterpart end as
// ERROR_INVALID_FUNCTION.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_INVALID_FUNCTION;
  }
}

namespace {

// ENOENT for a missing parent folder is the path's fault, not the file's.
DWORD MissingError(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  // With no slash the parent is the current folder, and with the only slash in front it is the
  // root, so there is no parent folder to look up.
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  if (stat(hostPath.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

// Always answers false, so a function can set the last error and fail in one return statement.
bool FileFail(DWORD error) {
  SetLastError(error);
  return false;
}

std::shared_ptr<FileObject> LookupFile(HANDLE file) {
  std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

std::string WindowsCurrentFolder() {
  char buffer[4096];  // on the stack: every full path of a relative name comes here
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  return HostToWindowsPath(buffer);
}

// Windows full-path rules on our drive Z: relative paths join the current folder, "." and ".."
// go, separators become '\' and runs of them one.
std::string FullWindowsPath(const std::string& input) {
  std::string path;
  path.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    // A two-byte character is copied whole, so its second byte is never examined as a separator.
    if (IsShiftJisLeadByte(c) && i + 1 < input.size()) {
      path += input[i];
      path += input[++i];
      continue;
    }
    path += c == '/' ? '\\' : static_cast<char>(c);
  }
  // The text is split into a root that stays as it is and a rest whose components are folded; each
  // branch below ends with a prefix that has its closing separator.
  std::string prefix;
  std::string rest;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    prefix = "\\\\";
    rest = path.substr(2);
  } else if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    prefix = path.substr(0, 2);
    prefix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(prefix[0])));
    rest = path.substr(2);
    if (rest.empty() || rest[0] != '\\') {
      // A drive without a separator means that drive's current folder, and only the drive of the
      // process's folder has one. In Z:\game, "z:save" becomes "Z:\game\save", while "c:save"
      // becomes "C:\save".
      std::string current = WindowsCurrentFolder();
      rest = (current.size() > 2 && current.compare(0, 2, prefix) == 0 ? current.substr(2) : std::string()) +
             "\\" + rest;
    }
    prefix += "\\";
  } else if (!path.empty() && path[0] == '\\') {
    // A path from the root without a drive takes the drive of the current folder.
    std::string current = WindowsCurrentFolder();
    prefix = current.substr(0, 2) + "\\";
    rest = path;
  } else {
    std::string current = WindowsCurrentFolder();
    prefix = current.substr(0, 2) + "\\";
    rest = current.substr(2) + "\\" + path;
  }
  // Trail bytes equal to '\' are parts of names: only the splitter tells a trailing separator.
  bool trailing = EndsWithPathSeparator(path, PathSyntax::kWindows);
  std::vector<std::string_view> parts = FoldPathComponents(rest, PathSyntax::kWindows);
  std::string result;
  result.reserve(prefix.size() + rest.size() + 1);
  result = prefix;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) result += '\\';
    result += parts[k];
  }
  // A bare root already ends in a separator through its prefix, so none is added when there are no
  // parts.
  if (trailing && !parts.empty()) result += '\\';
  return result;
}

// A file changed in place while the data folder is read-only starts in the overlay as a copy of
// the original, so appending or patching it never loses what was there.
void CopyIntoOverlay(const char* windowsPath, const std::string& overlayPath) {
  std::string real = MatchHostPathCase(WindowsToHostPath(windowsPath));
  struct stat st;
  // There is nothing to copy when the write goes to the original itself or the overlay already has
  // an entry. lstat also counts a link whose target is missing as an entry.
  if (real == overlayPath || lstat(overlayPath.c_str(), &st) == 0) return;
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int in = open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  // O_EXCL leaves alone a file that someone else put there after the look above; the copy is then
  // simply not made.
  int out = open(overlayPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out >= 0) {
    char buffer[65536];
    ssize_t n;
    bool ok = true;
    while (ok && (n = read(in, buffer, sizeof buffer)) > 0) ok = write(out, buffer, static_cast<size_t>(n)) == n;
    close(out);
    // A half copy must not stay: the next open would find it in the overlay and take it for the
    // whole file.
    if (!ok) unlink(overlayPath.c_str());
  }
  close(in);
}

// Files that live only in memory (memfds), by absolute host path: fuzzers and tests serve their
// input as a file without writing one.
// By folded absolute host path: names match without regard to ASCII case, as on disk.
struct MemoryFiles {
  std::mutex lock;
  // The bytes are shared and constant, so a file that is already open keeps its contents when the
  // set is replaced.
  std::map<std::string, std::shared_ptr<const std::string>> files;
};
// Lets ordinary opens find out without the lock that no memory files are served.
std::atomic<bool> g_memoryServed{false};

// Changes only A to Z; bytes above 0x7F, as in UTF-8 names, stay as they are.
std::string FoldAsciiCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

MemoryFiles& Memory() {
  static auto* files = new MemoryFiles;  // used by handles closed during static destruction
  return *files;
}

std::string AbsoluteHostPath(const std::string& host) {
  std::string joined;
  if (host.empty() || host[0] != '/') {
    char buffer[4096];  // on the stack: every open of a memory file comes here
    if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    joined = std::string(buffer) + "/" + host;
  }
  // The parts below are views into this text, so joined is declared outside the block above and
  // has to outlive the loop.
  const std::string_view whole = joined.empty() ? std::string_view(host) : std::string_view(joined);
  std::string normal;
  normal.reserve(whole.size() + 1);
  for (std::string_view part : FoldPathComponents(whole, PathSyntax::kHost)) (normal += '/') += part;
  return normal.empty() ? "/" : normal;
}

// Whether a host path is already as AbsoluteHostPath makes it: from the top, with no empty,
// "." or ".." component. The paths the file layer hands over mostly are.
bool IsNormalAbsolute(std::string_view host) {
  if (host.size() < 2 || host[0] != '/' || host.back() == '/') return false;
  // Each round looks at the component after one slash, and the last round is the one after the
  // last slash. The check above has ruled out a trailing slash, so there is a character to look
  // at.
  for (size_t slash = 0; slash != std::string_view::npos; slash = host.find('/', slash + 1)) {
    const std::string_view rest = host.substr(slash + 1);
    if (rest.empty() || rest[0] == '/') return false;
    // Leading dots matter only if nothing follows them in the component: "/a/../b" is refused,
    // while "/a/..b" and "/a/.b" hold ordinary names.
    const size_t dots = rest.substr(0, 2) == ".." ? 2 : rest[0] == '.' ? 1 : 0;
    if (dots > 0 && (rest.size() == dots || rest[dots] == '/')) return false;
  }
  return true;
}

// The bytes of the memory file at the host path, or null.
std::shared_ptr<const std::string> MemoryFileBytes(const std::string& host) {
  if (!g_memoryServed.load()) return nullptr;
  // A path that is already normal skips the rebuild, which saves time on each open but gives the
  // same key.
  std::string key = FoldAsciiCase(IsNormalAbsolute(host) ? host : AbsoluteHostPath(host));
  MemoryFiles& memory = Memory();
  std::lock_guard<std::mutex> guard(memory.lock);
  auto it = memory.files.find(key);
  return it == memory.files.end() ? nullptr : it->second;
}

// Files a test has made unreadable, by host path (case folded); the flag spares every open the
// lock while there are none.
struct DeniedFiles {
  std::mutex lock;
  std::vector<std::string> paths;
};
DeniedFiles& Denied() {
  static DeniedFiles denied;
  return denied;
}
std::atomic<bool> g_anyDenied{false};

bool IsDenied(const std::string& host) {
  if (!g_anyDenied.load()) return false;
  DeniedFiles& denied = Denied();
  std::lock_guard<std::mutex> guard(denied.lock);
  // The denied paths were stored absolute and folded, so the name asked for has to go through the
  // same two steps before it is compared.
  const std::string folded = FoldAsciiCase(AbsoluteHostPath(host));
  for (const std::string& path : denied.paths)
    if (path == folded) return true;
  return false;
}

// Answers the length without the terminator when the text was copied, and the size needed with the
// terminator when it was not. "Z:\tmp\" has 7 characters: a buffer of 7 stays untouched and
// answers 8, a buffer of 8 is filled and answers 7.
DWORD CopyOut(const std::string& text, DWORD bufferLength, LPSTR buffer) {
  if (buffer == nullptr || bufferLength <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

// The text belongs to the calling thread and lasts until its next call here; a handle that is not
// an open file gives an empty string.
const char* GetFileHostPath(HANDLE file) {
  std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
  static thread_local std::string s_path;
  s_path = object ? object->HostPath() : std::string();
  return s_path.c_str();
}

// -1 tells a file that is not served from one that is empty.
int64_t MemoryFileSize(const std::string& hostPath) {
  std::shared_ptr<const std::string> bytes = MemoryFileBytes(hostPath);
  return bytes ? static_cast<int64_t>(bytes->size()) : -1;
}

bool MemoryFilesServed() { return g_memoryServed.load(); }

namespace testing {
// Replaces the whole set. An empty list ends the serving, and opens go to the disk again; if two
// names fold to the same key, the later one wins.
void SetMemoryFiles(std::vector<std::pair<std::string, std::string>> files) {
  MemoryFiles& memory = Memory();
  std::lock_guard<std::mutex> guard(memory.lock);
  memory.files.clear();
  for (auto& [windowsPath, bytes] : files)
    memory.files[FoldAsciiCase(AbsoluteHostPath(WindowsToHostPath(windowsPath)))] =
        std::make_shared<const std::string>(std::move(bytes));
  // Moving the bytes out above left the list's entries in place, so it still tells whether there
  // were any.
  g_memoryServed = !files.empty();
}

void DenyFileAccess(const std::vector<std::string>& windowsPaths) {
  DeniedFiles& denied = Denied();
  std::lock_guard<std::mutex> guard(denied.lock);
  denied.paths.clear();
  for (const std::string& path : windowsPaths)
    denied.paths.push_back(FoldAsciiCase(AbsoluteHostPath(WindowsToHostPath(path))));
  g_anyDenied = !denied.paths.empty();
}

void FailFileWrites(bool fail) { g_failWrites = fail; }
void FailFileFlushes(bool fail) { g_failFlushes = fail; }
void LimitFileReadChunk(DWORD bytes) { g_readChunk = bytes; }
}  // namespace testing

}  // namespace platform

using namespace platform;

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
  if (fileName == nullptr || fileName[0] == '\0' || creationDisposition < CREATE_NEW ||
      creationDisposition > TRUNCATE_EXISTING) {
    FileFail(fileName == nullptr || fileName[0] == '\0' ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  bool reads = (desiredAccess & GENERIC_READ) != 0;
  bool writes = (desiredAccess & GENERIC_WRITE) != 0;
  // Any disposition but OPEN_EXISTING can create or empty a file, so it takes the write path even
  // without GENERIC_WRITE.
  bool changes = writes || creationDisposition != OPEN_EXISTING;
  std::string host = changes ? ResolveHostPathForWrite(fileName) : ResolveHostPathForRead(fileName);
  if (MemoryFilesServed()) {
    // Only the memory files are there, only to be read; the disc is never touched.
    std::shared_ptr<const std::string> bytes = MemoryFileBytes(host);
    if (!bytes || changes) {
      // Only a plain open for reading learns that the name is missing; an attempt to change
      // something is denied whether or not the file exists.
      FileFail(!bytes && !changes ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::make_shared<FileObject>(std::move(bytes), desiredAccess, host));
  }
  // These two dispositions keep the old contents, so the copy has to be in place before the stat
  // and open below look at the path.
  if (writes && (creationDisposition == OPEN_EXISTING || creationDisposition == OPEN_ALWAYS)) CopyIntoOverlay(fileName, host);
  if (IsDenied(host)) {
    FileFail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  int flags = O_CLOEXEC | (writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY);
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL | O_NOFOLLOW; break;  // never through a planted link
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    default: break;
  }
  struct stat before;
  // Remembered from before the open, which may create the file: it later decides about truncating
  // and about the last error.
  bool existed = stat(host.c_str(), &before) == 0;
  // Only a regular file is a file here: the open of a FIFO or a device in one's place (and every
  // read or write after it) waits for whatever is at its other end, maybe for ever. Folders and
  // those are refused alike; their attributes tell them apart.
  if (existed && !S_ISREG(before.st_mode)) {
    FileFail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Emptying the file takes a descriptor open for writing, so this request is refused before
  // anything is opened.
  if ((creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING) && !writes &&
      existed) {
    FileFail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Not blocking even on what was put in the file's place since the look above.
  int fd = open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    int error = errno;
    // CREATE_NEW on a file that is there answers ERROR_FILE_EXISTS, where the general table would
    // give ERROR_ALREADY_EXISTS.
    FileFail(error == ENOENT ? MissingError(host) : error == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // Repeats the check on the descriptor, because the path may have come to mean something else
  // between the stat and the open.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    FileFail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Not blocking was wanted only for the open; reads and writes go on in the usual blocking way.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FileKey key{st.st_dev, st.st_ino};
  // From here the object owns the descriptor, so the error returns below close it without doing so
  // themselves.
  auto object = std::make_shared<FileObject>(fd, key, desiredAccess, host);
  if (!Shares().Add(key, object.get(), desiredAccess, shareMode)) {
    // The object's destructor removes a record it never added: harmless, owner is unique.
    FileFail(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // Truncating only after the share check keeps another opener's data intact.
  if (existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING)) {
    if (ftruncate(fd, 0) != 0) {
      FileFail(ErrorFromErrno(errno));
      return INVALID_HANDLE_VALUE;
    }
  }
  if (flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  HANDLE handle = RegisterHandle(object);
  // The call succeeds in both cases; the code tells the caller whether the file was there before.
  // It is set after the other calls so that none of them can overwrite it.
  SetLastError(existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
  if (bytesRead != nullptr) *bytesRead = 0;
  std::shared_ptr<FileObject> object = LookupFile(file);
  if (!object) return FALSE;
  if (!(object->Access() & GENERIC_READ)) return FileFail(ERROR_ACCESS_DENIED);
  if (buffer == nullptr && bytesToRead > 0) return FileFail(ERROR_INVALID_PARAMETER);
  DWORD limit = g_readChunk.load();
  DWORD wanted = limit != 0 && bytesToRead > limit ? limit : bytesToRead;
  if (const std::string* bytes = object->Bytes()) {
    int64_t& position = object->Position();
    // The position may lie past the end, since MoveFilePointer allows it. With 10 bytes and
    // position 15, from becomes 10 and n 0; without the clamp, the subtraction below would wrap to
    // a huge count.
    size_t from = static_cast<size_t>(std::min<int64_t>(position, static_cast<int64_t>(bytes->size())));
    size_t n = std::min<size_t>(wanted, bytes->size() - from);
    if (n > 0) std::memcpy(buffer, bytes->data() + from, n);
    position += static_cast<int64_t>(n);
    if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(n);
    return TRUE;
  }
  DWORD total = 0;
  // One read may deliver less than was asked for, so it goes on until the request is filled or the
  // file ends. Reaching the end is no failure: the caller gets TRUE and a smaller count, 0 at the
  // very end.
  while (total < wanted) {
    ssize_t n = read(object->Fd(), static_cast<char*>(buffer) + total, wanted - total);
    if (n < 0) {
      // A signal interrupted the call before it read anything, so it is simply tried again.
      if (errno == EINTR) continue;
      if (bytesRead != nullptr) *bytesRead = total;
      return FileFail(ERROR_READ_FAULT);
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (bytesRead != nullptr) *bytesRead = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  std::shared_ptr<FileObject> object = LookupFile(file);
  if (!object) return FALSE;
  // This also turns away memory files, which CreateFileA does not open with GENERIC_WRITE, so the
  // descriptor below is a real one.
  if (!(object->Access() & GENERIC_WRITE)) return FileFail(ERROR_ACCESS_DENIED);
  if (buffer == nullptr && bytesToWrite > 0) return FileFail(ERROR_INVALID_PARAMETER);
  if (g_failWrites || IoStepFails(IoStep::kWrite)) return FileFail(ERROR_DISK_FULL);
  DWORD total = 0;
  while (total < bytesToWrite) {
    ssize_t n = write(object->Fd(), static_cast<const char*>(buffer) + total, bytesToWrite - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // What was written before the failure stays in the file, so its count is reported along with
      // the error.
      if (bytesWritten != nullptr) *bytesWritten = total;
      return FileFail(ErrorFromErrno(errno));
    }
    total += static_cast<DWORD>(n);
  }
  if (bytesWritten != nullptr) *bytesWritten = total;
  return TRUE;
}

namespace {

// Moves the file's position by move from the origin; its new value in *target.
bool MoveFilePointer(HANDLE file, int64_t move, DWORD moveMethod, int64_t* target, bool fitsLow32) {
  std::shared_ptr<FileObject> object = LookupFile(file);
  if (!object) return false;
  int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR
             : moveMethod == FILE_END   ? SEEK_END : -1;
  if (whence < 0) return FileFail(ERROR_INVALID_PARAMETER);
  int64_t base = 0;
  const std::string* bytes = object->Bytes();
  // Seeking by 0 from the current position answers the offset without changing it.
  if (whence == SEEK_CUR) base = bytes ? object->Position() : lseek(object->Fd(), 0, SEEK_CUR);
  if (whence == SEEK_END) {
    struct stat st;
    // -1 carries a failed fstat to the check below.
    base = bytes ? static_cast<int64_t>(bytes->size()) : fstat(object->Fd(), &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) return FileFail(ERROR_INVALID_FUNCTION);
  // The base is not negative, so only a forward move can overflow; comparing against the room that
  // is left avoids doing the overflowing addition.
  if (move > 0 && base > INT64_MAX - move) return FileFail(ERROR_INVALID_PARAMETER);
  const int64_t to = base + move;
  if (to < 0) return FileFail(ERROR_NEGATIVE_SEEK);
  // A caller that takes the position in 32 bits would read a wrong one: refused, not moved.
  if (fitsLow32 && to > static_cast<int64_t>(UINT32_MAX)) return FileFail(ERROR_INVALID_PARAMETER);
  if (bytes) {
    object->Position() = to;
  } else if (lseek(object->Fd(), to, SEEK_SET) < 0) {
    return FileFail(ErrorFromErrno(errno));
  }
  *target = to;
  SetLastError(ERROR_SUCCESS);  // a low part of 0xFFFFFFFF is then told apart from failure
  return true;
}

bool FileSize(HANDLE file, uint64_t* size) {
  std::shared_ptr<FileObject> object = LookupFile(file);
  if (!object) return false;
  if (object->Bytes()) {
    *size = object->Bytes()->size();
  } else {
    struct stat st;
    if (fstat(object->Fd(), &st) != 0) return FileFail(ErrorFromErrno(errno));
    *size = static_cast<uint64_t>(st.st_size);
  }
  // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE in GetFileSize, and the
  // cleared error tells the caller that it is a size.
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  // With a high half, the low half counts as unsigned: high -1 and low 0xFFFFFFF6 make -10.
  // Without one, the 32-bit distance carries its own sign and is widened with it.
  int64_t move = distanceHigh != nullptr
                     ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                            static_cast<uint32_t>(distance))
                     : static_cast<int64_t>(distance);
  int64_t target = 0;
  // Without a high half there is nowhere to return the upper bits, so targets beyond 32 bits are
  // refused.
  if (!MoveFilePointer(file, move, moveMethod, &target, distanceHigh == nullptr)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  return static_cast<DWORD>(target);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod) {
  int64_t target = 0;
  if (!MoveFilePointer(file, distance.QuadPart, moveMethod, &target, false)) return FALSE;
  if (newPosition != nullptr) newPosition->QuadPart = target;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  uint64_t size = 0;
  if (!FileSize(file, &size)) return INVALID_FILE_SIZE;
  // A size of 0x100000005 is answered as high 1 and low 5.
  if (fileSizeHigh != nullptr) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  uint64_t bytes = 0;
  if (size == nullptr) return FileFail(ERROR_INVALID_PARAMETER);
  if (!FileSize(file, &bytes)) return FALSE;
  size->QuadPart = static_cast<LONGLONG>(bytes);
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  std::shared_ptr<FileObject> object = LookupFile(file);
  if (!object) return FALSE;
  if (!(object->Access() & GENERIC_WRITE)) return FileFail(ERROR_ACCESS_DENIED);
  // The current position becomes the file's length: behind it the data is cut off, and a position
  // past the old end extends the file with zero bytes. The position itself does not move.
  off_t position = lseek(object->Fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(object->Fd(), position) != 0) return FileFail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  std::shared_ptr<FileObject> object = LookupFile(file);
  if (!object) return FALSE;
  if (object->Bytes()) return TRUE;  // nothing written
  // The test switches stand before the real fsync, so a forced failure never reaches the disk.
  if (g_failFlushes || IoStepFails(IoStep::kFsync)) return FileFail(ERROR_WRITE_FAULT);
  if (fsync(object->Fd()) != 0) return FileFail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return FileFail(ERROR_PATH_NOT_FOUND);
  std::string host = ResolveHostPathForWrite(fileName);
  struct stat st;
  // lstat looks at a link itself and not at its target, matching unlink, which removes the link.
  if (lstat(host.c_str(), &st) != 0) return FileFail(errno == ENOENT ? MissingError(host) : ErrorFromErrno(errno));
  if (S_ISDIR(st.st_mode)) return FileFail(ERROR_ACCESS_DENIED);
  // Has to be asked first, because POSIX would unlink an open file without complaint.
  if (!Shares().MayDelete({st.st_dev, st.st_ino})) return FileFail(ERROR_SHARING_VIOLATION);
  if (unlink(host.c_str()) != 0) return FileFail(ErrorFromErrno(errno));
  return TRUE;
}

namespace {

// Without MOVEFILE_REPLACE_EXISTING, a file another process makes at to after the look is still
// never replaced: the rename refuses it itself or, where the file system cannot, a second name
// made where nothing is takes its place and the first goes after (killed between, both names
// hold the file). A file system with neither has the look alone.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only errors that mean the flag is not supported lead on to the link; others, such as a target
  // that exists, go back to the caller in errno.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // link fails when the new name is taken, so it gives the same promise as the flag.
  if (!IoStepFails(IoStep::kLink) && link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return true;
    // The old name could not be removed, so the new one is taken back and the file is left with
    // one name. The first error is saved because this second unlink may change errno.
    const int error = errno;
    unlink(to.c_str());
    errno = error;
    return false;
  }
  // Only a file system that cannot make the link gets the plain rename; a name taken in the
  // meantime ends here as a failure.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  if (existingFileName == nullptr || newFileName == nullptr || existingFileName[0] == '\0' ||
      newFileName[0] == '\0')
    return FileFail(ERROR_PATH_NOT_FOUND);
  std::string from = ResolveHostPathForWrite(existingFileName);
  std::string to = ResolveHostPathForWrite(newFileName);
  struct stat source;
  if (lstat(from.c_str(), &source) != 0) return FileFail(errno == ENOENT ? MissingError(from) : ErrorFromErrno(errno));
  // A rename takes the old name away, so it needs the same permission from the openers as a
  // delete.
  if (!Shares().MayDelete({source.st_dev, source.st_ino})) return FileFail(ERROR_SHARING_VIOLATION);
  struct stat target;
  if (lstat(to.c_str(), &target) == 0) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return FileFail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(target.st_mode)) return FileFail(ERROR_ACCESS_DENIED);
    // A replaced file loses its name just as a deleted one does, so its openers are asked as well;
    // the answer here is access denied and not a sharing violation.
    if (!Shares().MayDelete({target.st_dev, target.st_ino})) return FileFail(ERROR_ACCESS_DENIED);
  }
  if (IoStepFails(IoStep::kRename)) return FileFail(ERROR_WRITE_FAULT);
  // With the flag, rename puts the new file in place of the old in one step, so the name is never
  // missing in between.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) ? !RenameWithoutReplacing(from, to) : rename(from.c_str(), to.c_str()) != 0)
    return FileFail(ErrorFromErrno(errno));
  // Asked to be written through, the rename itself is pushed to the disc. The file has moved
  // either way, so a folder that cannot be flushed is said, not answered as a failed move.
  if (flags & MOVEFILE_WRITE_THROUGH) SyncFolderAfterRename(to);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (pathName == nullptr || pathName[0] == '\0') return FileFail(ERROR_PATH_NOT_FOUND);
  std::string host = ResolveHostPathForWrite(pathName);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (mkdir(host.c_str(), 0777) != 0) {
    int error = errno;
    // For mkdir a missing name can only be a folder above the new one, so it is reported as the
    // path.
    return FileFail(error == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  if (pathName == nullptr || pathName[0] == '\0') return FileFail(ERROR_PATH_NOT_FOUND);
  std::string host = ResolveHostPathForWrite(pathName);
  if (rmdir(host.c_str()) != 0) return FileFail(ErrorFromErrno(errno));
  return TRUE;
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
  if (filePart != nullptr) *filePart = nullptr;
  if (fileName == nullptr || fileName[0] == '\0') {
    FileFail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string full = FullWindowsPath(fileName);
  DWORD result = CopyOut(full, bufferLength, buffer);
  // CopyOut answers exactly the length only when it has filled the buffer, so filePart is never
  // set into an unfilled one. The name's offset in full is carried over: in "Z:\game\a.dat" it is
  // 8. A path that ends in a separator has no file part and leaves null.
  if (result == full.size() && filePart != nullptr) {
    std::vector<PathComponent> parts = SplitPathComponents(full, PathSyntax::kWindows);
    if (!parts.empty() && !parts.back().separated)
      *filePart = buffer + (parts.back().name.data() - full.data());
  }
  return result;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::string current = WindowsCurrentFolder();
  if (current.empty()) {
    FileFail(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return CopyOut(current, bufferLength, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
  if (pathName == nullptr || pathName[0] == '\0') return FileFail(ERROR_INVALID_PARAMETER);
  std::string host = ResolveHostPathForRead(pathName);
  // The current folder belongs to the whole process, so this changes how relative names resolve on
  // all threads.
  if (chdir(host.c_str()) != 0) return FileFail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  return TRUE;
}

// The mode is only stored and the previous one handed back; no call here acts on it.
UINT SetErrorMode(UINT mode) { return g_errorMode.exchange(mode); }

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
  const char* temp = std::getenv("TMPDIR");
  // A relative TMPDIR is passed over, since its meaning would change with the current folder.
  std::string host = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
  std::string path = HostToWindowsPath(host);
  // Callers append a file name directly, so the path has to end in a separator.
  if (path.empty() || path.back() != '\\') path += '\\';
  return CopyOut(path, bufferLength, buffer);
}

namespace platform {

namespace {
constexpr char kTemporarySuffix[] = ".tmp";
// Creating and removing both build the prefix here; if they differed, RemoveTemporaryFilesBeside
// would not look for the names that CreateTemporaryFileBeside makes.
std::string TemporaryPrefix(const std::string& host) { return std::string(HostNameOf(host)) + "."; }
}  // namespace

HANDLE CreateTemporaryFileBeside(LPCSTR path, std::string* name) {
  std::string host = path != nullptr && path[0] != '\0' ? ResolveHostPathForWrite(path) : std::string();
  if (host.empty()) {
    FileFail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string folder = HostFolderOf(host);
  std::string prefix = TemporaryPrefix(host);
  std::string temporary;
  int fd = CreateTemporaryFile(folder, prefix, &temporary, kTemporarySuffix);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    // Kept before the cleanup, since close and unlink may change errno.
    int error = errno;
    if (fd >= 0) {
      close(fd);
      unlink(temporary.c_str());
    }
    FileFail(error == ENOENT ? MissingError(host) : ErrorFromErrno(error));
    return INVALID_HANDLE_VALUE;
  }
  FileKey key{st.st_dev, st.st_ino};
  auto object = std::make_shared<FileObject>(fd, key, GENERIC_READ | GENERIC_WRITE, temporary);
  // Sharing nothing keeps other opens for reading or writing through this layer out, and deletes
  // and moves too, until the handle is closed.
  Shares().Add(key, object.get(), GENERIC_READ | GENERIC_WRITE, 0);  // new: no one else has it open
  // The Windows name is the path with the same random part and suffix.
  *name = std::string(path) + temporary.substr(folder.size() + prefix.size());
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(object);
}

BOOL RemoveTemporaryFilesBeside(LPCSTR path) {
  std::string host = path != nullptr && path[0] != '\0' ? ResolveHostPathForWrite(path) : std::string();
  if (host.empty()) return FileFail(ERROR_PATH_NOT_FOUND);
  return RemoveTemporaryFiles(HostFolderOf(host), TemporaryPrefix(host), kTemporarySuffix) ? TRUE
                                                                                           : FileFail(ErrorFromErrno(errno));
}

// Passes on the suffix alone, so the removal is not tied to one file's name as it is in
// RemoveTemporaryFilesBeside.
BOOL RemoveTemporaryFilesIn(LPCSTR folder) {
  std::string host = folder != nullptr && folder[0] != '\0' ? ResolveHostPathForWrite(folder) : std::string();
  if (host.empty()) return FileFail(ERROR_PATH_NOT_FOUND);
  return RemoveEveryTemporaryFile(host, kTemporarySuffix) ? TRUE : FileFail(ErrorFromErrno(errno));
}

}  // namespace platform
