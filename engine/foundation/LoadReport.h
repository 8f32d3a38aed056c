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
// Why something that is at the path did not open for reading, in the log's words: a folder in
// the file's place, or a file this user may not read.
const char* DescribeUnopenable(const char* path);
// Why a file that did not open (CFile::Open) is not there to be read, when something stands in
// the way: itself, as DescribeUnopenable says, or an archive it would be read from that does not
// open (named once by the archive look-up). Null when the file is simply missing.
const char* DescribeUnreadable(const char* path);
// Everything counts as new again (tests).
void ForgetLoadReports();
