/*
 * Keeps one shared record of the load failures already reported, and words the reason why a path
 * could not be read. The two first-time queries mark as they answer, under the same lock, so a
 * caller asks only when it is about to log. The describing functions look at the file system and
 * leave that record alone.
 */
#include "engine/foundation/LoadReport.h"

#include <array>
#include <set>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/PakArchive.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/Singleton.h"
#include "platform/kernel/FileAttributes.h"

namespace {

struct Reports {
  CCriticalSection lock;
  std::set<std::string> failed;
  std::array<bool, static_cast<size_t>(DataKind::kCount)> missing{};
};

Reports& GetReports() { return EngineSingleton<Reports>(); }

}  // namespace

bool IsFirstFailureOf(const std::string& path) {
  Reports& reports = GetReports();
  CCriticalLock lock(&reports.lock);
  // The insert both tests and marks: second is true only when the folded path was not in the set
  // yet.
  return reports.failed.insert(ToLowerSjis(GetFullPath(path))).second;
}

bool IsFirstMissingOf(DataKind kind) {
  Reports& reports = GetReports();
  CCriticalLock lock(&reports.lock);
  // at() throws std::out_of_range for a kind outside the array, such as kCount itself.
  bool& seen = reports.missing.at(static_cast<size_t>(kind));
  if (seen) return false;
  seen = true;
  return true;
}

namespace {

bool IsFolder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

const char* DescribeUnopenable(const char* path) {
  return IsFolder(path) ? "ファイルの場所にフォルダがあります" : "ファイルを読む権限がありません";
}

const char* DescribeUnreadable(const char* path) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  const std::string full = GetFullPath(path);
  // Something at the path itself explains the failure first; the archives are searched only when
  // nothing is there.
  if (GetFileAttributesA(full.c_str()) != INVALID_FILE_ATTRIBUTES) return DescribeUnopenable(full.c_str());
  std::string archive;
  if (!FindUnopenablePakForPath(full, &archive)) return nullptr;
  return IsFolder(archive.c_str()) ? "アーカイブの場所にフォルダがあります" : "アーカイブを読む権限がありません";
}

void ForgetLoadReports() {
  Reports& reports = GetReports();
  CCriticalLock lock(&reports.lock);
  reports.failed.clear();
  reports.missing.fill(false);
}
