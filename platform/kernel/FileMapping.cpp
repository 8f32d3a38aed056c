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
  MappingObject(int fd, uint64_t size, std::string shmName) : m_Fd(fd), m_Size(size), m_ShmName(std::move(shmName)) {}
  ~MappingObject() override {
    // The last user removes the name, as Windows drops a block with its last handle.
    if (!m_ShmName.empty() && flock(m_Fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(m_ShmName.c_str());
    close(m_Fd);
  }
  int Fd() const { return m_Fd; }
  uint64_t Size() const { return m_Size; }

 private:
  int m_Fd;
  uint64_t m_Size;
  std::string m_ShmName;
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

std::string ShmName(const char* name) {
  return "/velmora-" + std::to_string(getuid()) + "-" + EscapeObjectName(name);
}

bool OwnedByUs(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_PARAMETER);  // only paging-file blocks
  if ((protect & 0xFFu) != PAGE_READWRITE && (protect & 0xFFu) != PAGE_READONLY) return Fail(ERROR_INVALID_PARAMETER);
  uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
  if (size == 0 || size > (1ull << 40)) return Fail(ERROR_INVALID_PARAMETER);

  if (name == nullptr || name[0] == '\0') {
    int fd = memfd_create("velmora-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::make_shared<MappingObject>(fd, size, std::string()));
  }

  std::string shmName = ShmName(name);
  int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT, 0600);
  if (fd < 0) return Fail(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
  if (!OwnedByUs(fd)) {
    close(fd);
    return Fail(ERROR_ACCESS_DENIED);
  }
  bool existed = true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // No one else has it open: whatever is left over is not this block's.
    existed = false;
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      close(fd);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
  }
  flock(fd, LOCK_SH);
  struct stat st;
  fstat(fd, &st);
  uint64_t actual = static_cast<uint64_t>(st.st_size);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  HANDLE handle = RegisterHandle(std::make_shared<MappingObject>(fd, actual, shmName));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name) {
  if (name == nullptr || name[0] == '\0') return Fail(ERROR_INVALID_PARAMETER);
  std::string shmName = ShmName(name);
  int fd = shm_open(shmName.c_str(), O_RDWR, 0600);
  if (fd < 0) return Fail(ERROR_FILE_NOT_FOUND);
  if (!OwnedByUs(fd)) {
    close(fd);
    return Fail(ERROR_ACCESS_DENIED);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    shm_unlink(shmName.c_str());  // left behind by processes that are gone
    close(fd);
    return Fail(ERROR_FILE_NOT_FOUND);
  }
  flock(fd, LOCK_SH);
  struct stat st;
  fstat(fd, &st);
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(std::make_shared<MappingObject>(fd, static_cast<uint64_t>(st.st_size), shmName));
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
