/*
 * Works out which shared library files to open, and in what order, so that each comes after the
 * libraries it needs. Order starts from the wanted names, finds each in the given folders, reads
 * its dependencies from the ELF file with Needed and visits those first. Folders and Loaded look
 * at the running process and supply values fit for Order's other two arguments. A file that cannot
 * be read or parsed counts as one without dependencies, so damage in it does not stop the rest.
 */
#include "platform/dshow/LibraryClosure.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace platform::dshow {
namespace {

// Bounds on what a library file may claim, so a damaged one costs little.
constexpr size_t kMaxProgramHeaders = 256;
// An entry is 16 bytes, so at most 128 KiB is read for one dynamic segment.
constexpr size_t kMaxDynamicEntries = 8192;
constexpr size_t kMaxStringTable = 4u << 20;
// Limits the list that Order builds, not the claims of a single file.
constexpr size_t kMaxLibraries = 1024;

// Owns the descriptor and cannot be copied, since two owners would close it twice. A failed open
// is not reported here; it makes each Read return false.
class ElfFileReader {
 public:
  explicit ElfFileReader(const std::string& path) : m_Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ElfFileReader() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  ElfFileReader(const ElfFileReader&) = delete;
  ElfFileReader& operator=(const ElfFileReader&) = delete;

  // Fills the whole buffer or returns false. pread may deliver less than asked, hence the loop,
  // and it returns 0 at the end of the file, which is a failure here. Offsets beyond INT64_MAX
  // would turn negative as off_t.
  bool Read(uint64_t offset, void* to, size_t size) const {
    if (m_Fd < 0 || offset > static_cast<uint64_t>(INT64_MAX)) return false;
    auto* bytes = static_cast<char*>(to);
    while (size > 0) {
      const ssize_t got = ::pread(m_Fd, bytes, size, static_cast<off_t>(offset));
      if (got <= 0) return false;
      bytes += got;
      offset += static_cast<uint64_t>(got);
      size -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  int m_Fd;
};

std::string LibraryBasename(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// stat follows symbolic links, so a versioned link to a real library passes.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> LibraryClosure::Needed(const std::string& path) {
  ElfFileReader file(path);
  Elf64_Ehdr header{};
  // The structures are read straight into memory, so class, byte order and header size must match
  // the Elf64 types used here.
  if (!file.Read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > kMaxProgramHeaders)
    return {};
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!file.Read(header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr))) return {};

  const Elf64_Phdr* dynamic = nullptr;
  for (const Elf64_Phdr& segment : segments)
    if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
  if (dynamic == nullptr || dynamic->p_filesz / sizeof(Elf64_Dyn) > kMaxDynamicEntries) return {};
  std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
  if (!file.Read(dynamic->p_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn))) return {};

  uint64_t tableAddress = 0, tableSize = 0;
  // Offsets are collected first and turned into names later, because the string table's entry may
  // come after the names that use it.
  std::vector<uint64_t> needed;
  for (const Elf64_Dyn& entry : entries) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_NEEDED) needed.push_back(entry.d_un.d_val);
    if (entry.d_tag == DT_STRTAB) tableAddress = entry.d_un.d_ptr;
    if (entry.d_tag == DT_STRSZ) tableSize = entry.d_un.d_val;
  }
  if (needed.empty() || tableSize == 0 || tableSize > kMaxStringTable) return {};
  // The string table is named by its address once loaded: find the file bytes that load there.
  uint64_t tableOffset = 0;
  bool mapped = false;
  // The whole table must lie within p_filesz, as memory beyond that has no bytes in the file. An
  // address of 0x1400 in a segment loaded at 0x1000 from offset 0x200 gives file offset 0x600.
  for (const Elf64_Phdr& segment : segments)
    if (segment.p_type == PT_LOAD && tableAddress >= segment.p_vaddr &&
        tableAddress - segment.p_vaddr + tableSize <= segment.p_filesz) {
      tableOffset = tableAddress - segment.p_vaddr + segment.p_offset;
      mapped = true;
      break;
    }
  if (!mapped) return {};
  std::string table(static_cast<size_t>(tableSize), '\0');
  if (!file.Read(tableOffset, table.data(), table.size())) return {};

  std::vector<std::string> names;
  for (uint64_t at : needed) {
    // A name must start inside the table and end there with a zero byte. One bad offset discards
    // the whole list.
    if (at >= table.size()) return {};
    const size_t end = table.find('\0', static_cast<size_t>(at));
    if (end == std::string::npos) return {};
    names.push_back(table.substr(static_cast<size_t>(at), end - static_cast<size_t>(at)));
  }
  return names;
}

// Folders from LD_LIBRARY_PATH come first, then those of libraries already loaded. A repeated
// folder keeps its first place.
std::vector<std::string> LibraryClosure::Folders() {
  std::vector<std::string> folders;
  auto add = [&folders](std::string folder) {
    if (folder.empty()) return;
    for (const std::string& known : folders)
      if (known == folder) return;
    folders.push_back(std::move(folder));
  };
  if (const char* paths = std::getenv("LD_LIBRARY_PATH")) {
    std::string list = paths;
    for (size_t start = 0; start <= list.size();) {
      // Without a further colon find returns npos, and min turns that into the end of the list.
      // "a::b" gives "a", an empty part that add drops, and "b".
      const size_t colon = std::min(list.find(':', start), list.size());
      add(list.substr(start, colon - start));
      start = colon + 1;
    }
  }
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  for (const std::string& path : loaded) add(path.substr(0, path.rfind('/')));
  return folders;
}

// Base names without folders, so that they compare with the names Needed returns.
std::set<std::string> LibraryClosure::Loaded() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          static_cast<std::set<std::string>*>(out)->insert(LibraryBasename(info->dlpi_name));
        return 0;
      },
      &names);
  return names;
}

std::vector<std::string> LibraryClosure::Order(const std::vector<std::string>& names,
                                               const std::vector<std::string>& folders,
                                               const std::set<std::string>& loaded) {
  std::vector<std::string> order;
  // Loaded libraries count as visited, so neither they nor their dependencies are listed on their
  // account.
  std::set<std::string> seen(loaded);
  // Depth first, each library listed after what it needs. A cycle (which shared objects may
  // have) is cut where it closes: the loader resolves it when the later one is opened.
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    // The name is marked before its dependencies are visited, which ends cycles: if A needs B and
    // B needs A, visiting A lists B and then A.
    if (order.size() >= kMaxLibraries || !seen.insert(name).second) return;
    std::string path;
    for (const std::string& folder : folders)
      if (IsRegularFile(folder + "/" + name)) {
        path = folder + "/" + name;
        break;
      }
    // A library found in no folder is left out without an error.
    if (path.empty()) return;
    for (const std::string& needed : Needed(path)) visit(needed);
    order.push_back(path);
  };
  for (const std::string& name : names) visit(name);
  return order;
}

}  // namespace platform::dshow
