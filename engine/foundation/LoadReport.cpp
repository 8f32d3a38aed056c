#include "engine/foundation/LoadReport.h"

#include <array>
#include <set>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/Singleton.h"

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
  return reports.failed.insert(ToLowerSjis(GetFullPath(path))).second;
}

bool IsFirstMissingOf(DataKind kind) {
  Reports& reports = GetReports();
  CCriticalLock lock(&reports.lock);
  bool& seen = reports.missing.at(static_cast<size_t>(kind));
  if (seen) return false;
  seen = true;
  return true;
}

void ForgetLoadReports() {
  Reports& reports = GetReports();
  CCriticalLock lock(&reports.lock);
  reports.failed.clear();
  reports.missing.fill(false);
}
