#include "tools/sample-data/lib/SampleData.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/File.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

std::string ReadThroughFile(const char* path) {
  CFile file;
  if (!file.Open(path)) return "<closed>";
  std::string out(static_cast<size_t>(file.GetSize()), '\0');
  if (!out.empty() && file.Read(out.data(), 1, static_cast<unsigned int>(out.size())) != out.size()) return "<short>";
  return out;
}

TEST(SampleData, TheToolWritesArchivesTheFileObjectReads) {
  testsupport::TempDir dir;
  std::string output = dir.Path() + "/data";
  pid_t pid = 0;
  const char* tool = VELMORA_SAMPLE_DATA_TOOL;
  char* argv[] = {const_cast<char*>(tool), output.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, tool, nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::filesystem::current_path(output);
  EXPECT_TRUE(std::filesystem::exists("sample.pak"));
  EXPECT_TRUE(std::filesystem::exists("sample/single116120116.pak"));
  EXPECT_EQ(ReadThroughFile("sample\\readme.txt"), "Velmora sample data.\r\n");
  EXPECT_EQ(ReadThroughFile("sample\\表\\memo.txt"), "メモ\r\n");
  EXPECT_EQ(ReadThroughFile("SAMPLE\\Single.txt"), "stored alone\r\n");
  EXPECT_EQ(ReadThroughFile("sample\\loose.txt"), "a loose file\r\n");
  EXPECT_EQ(ReadThroughFile("sample\\empty.txt"), "");    // empty files are real blocks of nothing
  EXPECT_EQ(ReadThroughFile("sample\\nothing.txt"), "");

  CCsvReader reader;
  ASSERT_TRUE(reader.LoadFile("sample\\table\\numbers.csv"));
  std::string fields[3];
  ASSERT_TRUE(reader.ReadFields(3, fields));
  EXPECT_EQ(fields[1], "一");
  EXPECT_EQ(fields[2], "100");
}

TEST(SampleData, AnUnwritableFolderFails) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("file", "");
  EXPECT_FALSE(sampledata::WriteSampleData(dir.Path() + "/file/below"));
}

}  // namespace
