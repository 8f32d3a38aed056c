// A record's file damaged again and again, each time before the record is written anew: what
// the tests of every record kept in a file of its own check of the copies kept aside.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// hostPath is the record's file under the current folder ("save/cfg.sav"), caller what its save
// logs as ("CConfigData::Save()"), loadAndSave loads the record and writes it anew (true when the
// write went). The file is first cut by one byte, then emptied, then filled with other bytes,
// seven times in all: every damaged version is kept byte for byte under a name of its own, and
// past five the oldest goes, with a line naming it.
inline void ExpectEachDamagedVersionKeptInTurn(const std::string& hostPath, const std::string& caller,
                                               const std::function<bool()>& loadAndSave) {
  TempDir dir;
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  ASSERT_TRUE(loadAndSave()) << hostPath << ": the first write";
  const std::string whole = ReadFileBytes(hostPath);
  ASSERT_GT(whole.size(), 1u) << hostPath;
  std::vector<std::string> versions = {whole.substr(0, whole.size() - 1), ""};
  for (int i = 3; i <= 7; ++i) versions.push_back("not a packed block, version " + std::to_string(i));

  std::string windowsPath = hostPath;
  for (char& c : windowsPath)
    if (c == '/') c = '\\';
  auto aside = [](const std::string& path, size_t number) {
    return path + ".damaged" + (number > 1 ? "." + std::to_string(number) : std::string());
  };
  constexpr size_t kBound = 5;
  for (size_t step = 1; step <= versions.size(); ++step) {
    WriteFileBytes(hostPath, versions[step - 1]);
    LogCapture log;
    ASSERT_TRUE(loadAndSave()) << hostPath << " step " << step;
    EXPECT_TRUE(log.Has(caller + " 読めないファイルを別名で残しました。<" + windowsPath + "> -> <" +
                        aside(windowsPath, step) + ">"))
        << hostPath << " step " << step;
    for (size_t kept = 1; kept <= step; ++kept) {
      const std::string keptPath = aside(hostPath, kept);
      if (kept + kBound <= step) {
        EXPECT_FALSE(std::filesystem::exists(keptPath)) << keptPath << " at step " << step;
        continue;
      }
      ASSERT_TRUE(std::filesystem::exists(keptPath)) << keptPath << " at step " << step;
      EXPECT_TRUE(ReadFileBytes(keptPath) == versions[kept - 1])
          << keptPath << " at step " << step << " no longer holds version " << kept;
    }
    size_t removals = 0;
    for (const std::string& line : log.lines) removals += line.find("一番古いものを消しました") != std::string::npos;
    EXPECT_EQ(removals, step > kBound ? 1u : 0u) << hostPath << " step " << step;
    if (step > kBound) {
      EXPECT_TRUE(log.Has(caller + " 別名で残したファイルが5個を超えたので、一番古いものを消しました。<" +
                          aside(windowsPath, step - kBound) + ">"))
          << hostPath << " step " << step;
    }
    EXPECT_TRUE(ReadFileBytes(hostPath) != versions[step - 1]) << hostPath << ": the record written anew";
  }
}

}  // namespace testsupport
