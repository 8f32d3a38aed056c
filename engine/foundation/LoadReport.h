// Data that fails to load says so in the log once per file, however often the game asks for
// it; of files that are simply missing only the first of each kind is named, since a folder
// without its data would otherwise fill the log with the same news.
#pragma once

#include <string>

enum class DataKind : int {
  kPicture,
  kSound,
  kArchive,
  kTable,
  kCount,
};

// True the first time a failure of this file is reported (full paths compared without case).
bool IsFirstFailureOf(const std::string& path);
// True for the first missing file of the kind.
bool IsFirstMissingOf(DataKind kind);
// Everything counts as new again (tests).
void ForgetLoadReports();
