#include "platform/kernel/FileMapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/Handle.h"
#include "platform/kernel/RuntimeFolder.h"

namespace platform {
namespace {

// Every process that has a block open holds a shared lock on it; a creator that can take the
// lock exclusively knows no one else uses the block, so its old contents are gone for good.
class MappingObject : public KernelObject {
 public:
  MappingObject(int fd, uint64_t size, std::string path) : m_Fd(fd), m_Size(size), m_Path(std::move(path)) {}
  ~MappingObject() override {
    // The last user removes the name, as Windows drops a block with its last handle.
    if (!m_Path.empty() && flock(m_Fd, LOCK_EX | LOCK_NB) == 0) unlink(m_Path.c_str());
    close(m_Fd);
  }
  int Fd() const { return m_Fd; }
  uint64_t Size() const { return m_Size; }

 private:
  int m_Fd;
  uint64_t m_Size;
  std::string m_Path;
};

struct View {
  size_t length;
  std::shared_ptr<MappingObject> mapping;  // the block outlives a closed handle while mapped
};

std::mutex& ViewLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::map<uintptr_t, View>& Views() {
  static auto* views = new std::map<uintptr_t, View>;
  return *views;
}

// Named blocks are files in the user's private runtime folder, like the mutexes' locks: a
// shared folder such as /dev/shm would let another user take a name first. "" without one.
std::string MappingPath(const char* name) {
  std::string folder = PrivateRuntimeFolder();
  return folder.empty() ? std::string() : folder + "/" + EscapeObjectName(name) + ".mapping";
}

bool OwnedByUs(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

HANDLE MappingFail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) return MappingFail(ERROR_INVALID_PARAMETER);  // only paging-file blocks
  if ((protect & 0xFFu) != PAGE_READWRITE && (protect & 0xFFu) != PAGE_READONLY) return MappingFail(ERROR_INVALID_PARAMETER);
  uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (size == 0 || size > (1ull << 40)) return MappingFail(ERROR_INVALID_PARAMETER);

  if (name == nullptr || name[0] == '\0') {
    int fd = memfd_create("velmora-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      return MappingFail(ERROR_NOT_ENOUGH_MEMORY);
    }
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::make_shared<MappingObject>(fd, size, std::string()));
  }

  std::string path = MappingPath(name);
  if (path.empty()) return MappingFail(ERROR_ACCESS_DENIED);
  int fd = OpenPrivateFile(path);  // never through a link, only a plain file of ours
  if (fd < 0) return MappingFail(ERROR_ACCESS_DENIED);
  bool existed = true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // No one else has it open: whatever is left over is not this block's.
    existed = false;
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      close(fd);
      return MappingFail(ERROR_NOT_ENOUGH_MEMORY);
    }
  }
  flock(fd, LOCK_SH);
  struct stat st;
  fstat(fd, &st);
  uint64_t actual = static_cast<uint64_t>(st.st_size);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  HANDLE handle = RegisterHandle(std::make_shared<MappingObject>(fd, actual, path));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name) {
  if (name == nullptr || name[0] == '\0') return MappingFail(ERROR_INVALID_PARAMETER);
  std::string path = MappingPath(name);
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return MappingFail(ERROR_FILE_NOT_FOUND);
  if (!OwnedByUs(fd)) {
    close(fd);
    return MappingFail(ERROR_ACCESS_DENIED);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    unlink(path.c_str());  // left behind by processes that are gone
    close(fd);
    return MappingFail(ERROR_FILE_NOT_FOUND);
  }
  flock(fd, LOCK_SH);
  struct stat st;
  fstat(fd, &st);
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(std::make_shared<MappingObject>(fd, static_cast<uint64_t>(st.st_size), path));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  std::shared_ptr<MappingObject> object = LookupHandleAs<MappingObject>(mapping);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  if (offset >= object->Size() || offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0 ||
      (bytes != 0 && bytes > object->Size() - offset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t length = bytes != 0 ? bytes : static_cast<size_t>(object->Size() - offset);
  int protection = (desiredAccess & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = mmap(nullptr, length, protection, MAP_SHARED, object->Fd(), static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(ViewLock());
  Views()[reinterpret_cast<uintptr_t>(view)] = View{length, object};
  return view;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  View view;
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    auto it = Views().find(reinterpret_cast<uintptr_t>(baseAddress));
    if (it == Views().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    view = std::move(it->second);
    Views().erase(it);
  }
  munmap(const_cast<void*>(baseAddress), view.length);
  return TRUE;
}
