/*
 * Runs the Windows-style file calls against files in a temporary folder: opening and sharing,
 * seeking, moving, path names, memory files, letter case, the overlay for a read-only data folder,
 * and searches. A test usually prepares the disc with host functions, acts through Windows names,
 * and compares the results and the last error with what the host shows. Some settings belong to
 * the process, not to a test: the memory files, the read limit, the I/O step callback and the
 * forced read-only state are put back by the test that changes them.
 */
#include "platform/kernel/File.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/kernel/FileAttributes.h"
#include "platform/kernel/FindFile.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/IoSteps.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Shares reading by default, so several of these handles can be open on one file at once, while a
// writer or a delete is refused.
HANDLE OpenRead(const char* path, DWORD share = FILE_SHARE_READ) {
  return CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Shares nothing (0), so it conflicts with a handle already open on the file, even a reader's.
// CREATE_ALWAYS, the default, empties an existing file.
HANDLE OpenWrite(const char* path, DWORD disposition = CREATE_ALWAYS) {
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(File, AFileOpenForWritingWithoutSharingCannotBeOpenedAgain) {
  TempDir dir;
  HANDLE writer = OpenWrite("a.txt");
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenRead("a.txt"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(OpenWrite("a.txt", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  CloseHandle(writer);
  HANDLE reader = OpenRead("a.txt");
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  HANDLE second = OpenRead("a.txt");
  EXPECT_NE(second, INVALID_HANDLE_VALUE);  // readers share
  // The conflict works the other way too: the readers allow reading alone, and this open asks for
  // write access.
  EXPECT_EQ(OpenWrite("a.txt", OPEN_EXISTING), INVALID_HANDLE_VALUE);
  CloseHandle(second);
  CloseHandle(reader);
}

TEST(File, RefusedOpenLeavesTheOtherWritersDataAlone) {
  TempDir dir;
  HANDLE writer = OpenWrite("a.txt");
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer, "hello", 5, &written, nullptr));
  // CREATE_ALWAYS would empty the file, so the sharing check has to come before the truncation;
  // the size of 5 below shows that it did.
  EXPECT_EQ(OpenWrite("a.txt", CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(writer, nullptr), 5u);
  CloseHandle(writer);
}

TEST(File, CreationDispositions) {
  TempDir dir;
  WriteFileBytes("old.txt", "12345");
  EXPECT_EQ(OpenWrite("old.txt", CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(OpenRead("missing.txt"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(OpenRead("nofolder\\x.txt"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // The open succeeds and still leaves ERROR_ALREADY_EXISTS, so the last error after a successful
  // OPEN_ALWAYS tells an opened file from a new one.
  HANDLE keep = OpenWrite("old.txt", OPEN_ALWAYS);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(keep, nullptr), 5u);
  CloseHandle(keep);
  HANDLE empty = OpenWrite("old.txt", CREATE_ALWAYS);
  EXPECT_EQ(GetFileSize(empty, nullptr), 0u);
  CloseHandle(empty);
  EXPECT_EQ(OpenRead("."), INVALID_HANDLE_VALUE);  // a folder is no file
  EXPECT_EQ(OpenRead(""), INVALID_HANDLE_VALUE);
}

// A FIFO or a device in a file's place is refused at once, for reading and for writing, as a
// folder is, and left as it is; its attributes say what it is. An open (or a read) that waited
// for the FIFO's other end would hold the program for good.
TEST(File, AFifoOrADeviceInAFilesPlaceIsRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo("pipe.sav", 0600), 0);
  const struct {
    const char* name;
    DWORD access;
    DWORD disposition;
  } opens[] = {{"read", GENERIC_READ, OPEN_EXISTING},
               {"write", GENERIC_WRITE, CREATE_ALWAYS},
               {"change", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS}};
  for (const std::string& path : {std::string("pipe.sav"), platform::HostToWindowsPath("/dev/null")}) {
    for (const auto& o : opens) {
      SCOPED_TRACE(path + " " + o.name);
      std::atomic<bool> done{false};
      HANDLE handle = INVALID_HANDLE_VALUE;
      DWORD error = 0;
      // Opened on a thread of its own, so a call that blocks does not hang the test. The last
      // error belongs to the calling thread, so it is copied before that thread ends; done is set
      // last and thereby publishes both values.
      std::thread opener([&] {
        handle = CreateFileA(path.c_str(), o.access, FILE_SHARE_READ, nullptr, o.disposition, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        error = GetLastError();
        done = true;
      });
      // The verdict is taken before the loop below frees a stuck open; by the time of the join,
      // done is true either way.
      const bool atOnce = testsupport::WaitUntil([&] { return done.load(); });
      while (!done) {
        // Both ends at once let a held open (and its read or write) go on.
        int both = open("pipe.sav", O_RDWR | O_NONBLOCK);
        char drained[4096];
        // Empties the FIFO so that a stuck writer can go on. O_NONBLOCK makes the read fail
        // instead of wait once nothing is left.
        while (both >= 0 && read(both, drained, sizeof drained) > 0) {
        }
        if (both >= 0) close(both);
      }
      opener.join();
      EXPECT_TRUE(atOnce) << "the open waited for the other end";
      EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DEVICE, 0u) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << path;
  }
  struct stat info {};
  ASSERT_EQ(stat("pipe.sav", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(GetFileAttributesA(".") & FILE_ATTRIBUTE_DEVICE, 0u);
}

TEST(File, ReadsReportWhatArrivedAndSeeksRefuseNegativePositions) {
  TempDir dir;
  WriteFileBytes("ten.bin", "0123456789");
  HANDLE file = OpenRead("ten.bin");
  char buffer[16] = {};
  // Not a count these reads can give, so the 4 below must have been written by ReadFile.
  DWORD got = 99;
  // Four of the ten bytes are left after position 6, so asking for 8 gives 4. The next read, at
  // the end, succeeds with 0: end of file is not an error here.
  EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
  EXPECT_TRUE(ReadFile(file, buffer, 8, &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_TRUE(ReadFile(file, buffer, 8, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(SetFilePointer(file, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
  EXPECT_FALSE(WriteFile(file, "x", 1, &got, nullptr));  // read-only handle
  EXPECT_FALSE(SetEndOfFile(file));

  // Makes ReadFile return at most 3 bytes at a time, so the caller sees a short read in the middle
  // of a file: 3 of the 8 asked for. 0 lifts the limit again.
  platform::testing::LimitFileReadChunk(3);
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  EXPECT_TRUE(ReadFile(file, buffer, 8, &got, nullptr));
  EXPECT_EQ(got, 3u);
  platform::testing::LimitFileReadChunk(0);
  CloseHandle(file);
  EXPECT_FALSE(ReadFile(file, buffer, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(File, SetEndOfFileCutsAtThePosition) {
  TempDir dir;
  HANDLE file = OpenWrite("a.bin");
  DWORD n;
  WriteFile(file, "abcdef", 6, &n, nullptr);
  SetFilePointer(file, 2, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(file));
  EXPECT_TRUE(FlushFileBuffers(file));
  CloseHandle(file);
  EXPECT_EQ(ReadFileBytes("a.bin"), "ab");
}

TEST(File, MoveReplacesOnlyWhenAsked) {
  TempDir dir;
  WriteFileBytes("new.tmp", "new");
  WriteFileBytes("cfg.sav", "old");
  EXPECT_FALSE(MoveFileExA("new.tmp", "cfg.sav", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA("new.tmp", "cfg.sav", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadFileBytes("cfg.sav"), "new");
  EXPECT_FALSE(std::filesystem::exists("new.tmp"));
  HANDLE open = OpenRead("cfg.sav");
  EXPECT_FALSE(DeleteFileA("cfg.sav"));  // open without delete sharing
  CloseHandle(open);
  EXPECT_TRUE(DeleteFileA("cfg.sav"));
  EXPECT_FALSE(DeleteFileA("cfg.sav"));
}

// Another process may make a file at the new name after the move looked for one: a move not
// asked to replace still leaves that file as it is, and the moved one where it was.
TEST(File, AMoveNotAskedToReplaceLeavesAFileMadeAfterItLooked) {
  TempDir dir;
  WriteFileBytes("cfg.sav", "damaged");
  // Creates the target at the rename step, after the move has looked for one. That look alone
  // would miss it, so the rename itself has to refuse an existing name.
  platform::testing::CallAtIoStep(platform::IoStep::kRename, 1, [] { WriteFileBytes("cfg.sav.damaged", "kept"); });
  const BOOL moved = MoveFileExA("cfg.sav", "cfg.sav.damaged", MOVEFILE_WRITE_THROUGH);
  // Read before ResetIoSteps, which might change it; the callback is removed before the checks.
  const DWORD error = GetLastError();
  platform::testing::ResetIoSteps();
  EXPECT_FALSE(moved);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadFileBytes("cfg.sav.damaged"), "kept");
  EXPECT_EQ(ReadFileBytes("cfg.sav"), "damaged");
}

TEST(File, TemporariesBesideAFileAreFreshAndOnlyTheirsAreSwept) {
  TempDir dir;
  std::filesystem::create_directories("save");
  std::string first, second;
  HANDLE a = platform::CreateTemporaryFileBeside("save\\slot.sav", &first);
  HANDLE b = platform::CreateTemporaryFileBeside("save\\slot.sav", &second);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  EXPECT_NE(first, second);
  // The name is the target's, a dot, six characters and .tmp, with Ab12Cd standing for the six.
  // The 14 below is the length up to and with the second dot.
  EXPECT_EQ(first.size(), std::string("save\\slot.sav.Ab12Cd.tmp").size());
  EXPECT_EQ(first.compare(0, 14, "save\\slot.sav."), 0) << first;
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(a, "new", 3, &written, nullptr));
  CloseHandle(a);
  CloseHandle(b);
  EXPECT_TRUE(MoveFileExA(first.c_str(), "save\\slot.sav", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadFileBytes("save/slot.sav"), "new");
  // Names that only look alike, and a folder, are someone else's.
  WriteFileBytes("save/slot.sav.backup", "kept");
  // Six characters in the right place, but a hyphen and an underscore among them keep the sweep
  // off it. The next two fit the pattern, but one belongs to another file and the other is a
  // folder.
  WriteFileBytes("save/slot.sav.a-b_cd.tmp", "kept");
  WriteFileBytes("save/other.sav.Ab12Cd.tmp", "kept");
  std::filesystem::create_directories("save/slot.sav.Folder.tmp");
  // The second temporary is still there, since the first was moved away, so it is the one entry
  // this call has to remove.
  EXPECT_TRUE(platform::RemoveTemporaryFilesBeside("save\\slot.sav"));
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("save")) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"slot.sav", "slot.sav.backup", "slot.sav.a-b_cd.tmp",
                                         "other.sav.Ab12Cd.tmp", "slot.sav.Folder.tmp"}));
}

TEST(File, FoldersAndTheCurrentFolder) {
  TempDir dir;
  EXPECT_TRUE(CreateDirectoryA("save", nullptr));
  EXPECT_FALSE(CreateDirectoryA("save", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA("a\\b", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  char current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
  EXPECT_EQ(std::string(current), platform::HostToWindowsPath(dir.Path()));
  // The folder was made as "save", and the name read back below has that spelling, not the one
  // passed in.
  EXPECT_TRUE(SetCurrentDirectoryA("SAVE"));  // letter case falls back
  char inside[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, inside);
  EXPECT_EQ(std::string(inside), std::string(current) + "\\save");
  EXPECT_TRUE(SetCurrentDirectoryA(current));
  // Too small a buffer gives the size needed with the zero, one more than the length a successful
  // call returns.
  EXPECT_EQ(GetCurrentDirectoryA(2, current), platform::HostToWindowsPath(dir.Path()).size() + 1);
}

TEST(File, FullPathNames) {
  TempDir dir;
  std::string base = platform::HostToWindowsPath(dir.Path());
  // Paths are worked out from the text: none of these files or folders exists. "a\..\b\.\c" loses
  // a and the dot and becomes b\c, doubled backslashes shrink to one, a trailing one stays, and a
  // path from the root gets drive Z. A server path is kept as it is.
  struct Case {
    const char* input;
    std::string expected;
  } cases[] = {
      {"a.txt", base + "\\a.txt"},
      {"save/cfg.sav", base + "\\save\\cfg.sav"},
      {"a\\..\\b\\.\\c", base + "\\b\\c"},
      {"Z:\\x\\\\y\\..\\z", "Z:\\x\\z"},
      {"\\top\\file", "Z:\\top\\file"},
      {"dir\\", base + "\\dir\\"},
      {"\\\\server\\share\\f", "\\\\server\\share\\f"},
      // "表" and "ソ" end in the byte of '\': a name, not a folder.
      {"表", base + "\\表"},
      {"bg\\ソ\\..\\表", base + "\\bg\\表"},
  };
  for (const Case& c : cases) {
    char buffer[MAX_PATH];
    LPSTR part = nullptr;
    DWORD n = GetFullPathNameA(c.input, MAX_PATH, buffer, &part);
    EXPECT_EQ(std::string(buffer, n), c.expected) << c.input;
  }
  char small[4];
  // Z:\abcdef has 9 characters, so 10 bytes are needed with the zero.
  EXPECT_EQ(GetFullPathNameA("Z:\\abcdef", 4, small, nullptr), 10u);
  char buffer[MAX_PATH];
  LPSTR part = nullptr;
  GetFullPathNameA("Z:\\a\\name.txt", MAX_PATH, buffer, &part);
  EXPECT_STREQ(part, "name.txt");
  // In CP932 the second byte of 表 is 0x5C, the backslash. A search for the last such byte would
  // split the character and give an empty name.
  GetFullPathNameA("Z:\\a\\表", MAX_PATH, buffer, &part);
  EXPECT_STREQ(part, "表");
}

TEST(File, MemoryFilesAreReadLikeFilesAndNeverWritten) {
  TempDir dir;
  // Keys are Windows paths and values the contents. The table stays in force for the process until
  // the empty one set at the end of the test.
  platform::testing::SetMemoryFiles({{"mem\\a.pak", "in memory"}});
  HANDLE file = OpenRead("mem/a.pak");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[16] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "in memory");
  EXPECT_EQ(GetFileSize(file, nullptr), 9u);
  HANDLE second = OpenRead("mem\\a.pak");  // a position of its own
  ASSERT_TRUE(ReadFile(second, buffer, 2, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "in");
  CloseHandle(second);
  CloseHandle(file);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("mem\\a.pak", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 9u);
  FindClose(find);
  EXPECT_EQ(OpenWrite("mem\\a.pak", OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(std::filesystem::exists("mem"));
  platform::testing::SetMemoryFiles({});
  EXPECT_EQ(OpenRead("mem\\a.pak"), INVALID_HANDLE_VALUE);
}

// Sizes and positions past 32 bits: the 64-bit calls carry them whole, on a sparse file and a
// memory file alike; the 32-bit call without its high half refuses such a position (and stays)
// rather than answering its low bits.
TEST(File, SizesAndPositionsPastFourGigabytesAreWhole) {
  TempDir dir;
  constexpr LONGLONG kGiB = LONGLONG{1} << 30;
  constexpr LONGLONG kSize = 4 * kGiB + 5;
  WriteFileBytes("huge.bin", "");
  // Grows the file without writing its bytes, so on a file system with sparse files it takes
  // almost no room.
  std::filesystem::resize_file("huge.bin", static_cast<uintmax_t>(kSize));
  HANDLE disc = OpenRead("huge.bin");
  platform::testing::SetMemoryFiles({{"mem\\a.bin", "abc"}});
  HANDLE memory = OpenRead("mem\\a.bin");
  ASSERT_NE(disc, INVALID_HANDLE_VALUE);
  ASSERT_NE(memory, INVALID_HANDLE_VALUE);
  struct Case {
    HANDLE file;
    LONGLONG size;
  } cases[] = {{disc, kSize}, {memory, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    LARGE_INTEGER size{}, move{}, at{};
    // Past the end of both files: 9 GiB + 5 for the disc file, 5 GiB + 3 for the memory file. A
    // seek may go beyond the end even on a handle opened for reading.
    const LONGLONG last = c.size + 5 * kGiB;
    ASSERT_TRUE(GetFileSizeEx(c.file, &size));
    EXPECT_EQ(size.QuadPart, c.size);
    // The rows run in order and each relative move starts where the one before left off: 5 GiB
    // from the start, back 3 to 2 GiB, then from the end to last. The fourth would land on -1, so
    // the position stays at last.
    struct Move {
      LONGLONG distance;
      DWORD method;
      LONGLONG position;
    } moves[] = {{5 * kGiB, FILE_BEGIN, 5 * kGiB},
                 {-3 * kGiB, FILE_CURRENT, 2 * kGiB},
                 {5 * kGiB, FILE_END, last},
                 {-c.size - 1, FILE_END, last}};  // before the start: refused, stays
    for (const Move& m : moves) {
      move.QuadPart = m.distance;
      EXPECT_EQ(SetFilePointerEx(c.file, move, &at, m.method) != 0, m.distance != -c.size - 1);
      // A move of 0 from the current position reads the position without changing it.
      ASSERT_TRUE(SetFilePointerEx(c.file, LARGE_INTEGER{}, &at, FILE_CURRENT));
      EXPECT_EQ(at.QuadPart, m.position) << m.distance;
    }
    EXPECT_EQ(SetFilePointer(c.file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Goes in as the high half of the distance and comes out as that of the position, so it must
    // start at 0. For the disc file 9 GiB + 5 comes back as high 2 and low 1 GiB + 5.
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(c.file, 0, &high, FILE_CURRENT), static_cast<DWORD>(last));
    EXPECT_EQ(high, static_cast<LONG>(last >> 32));
  }
  DWORD high = 0;
  EXPECT_EQ(GetFileSize(disc, &high), 5u);
  EXPECT_EQ(high, 1u);
  CloseHandle(disc);
  CloseHandle(memory);
  platform::testing::SetMemoryFiles({});
}

// While memory files are served they are all there is, in any letter case: a file on the disc
// is not found and nothing is written, so a fuzzer's run never reaches the disc.
TEST(File, ServedMemoryFilesHideTheDisc) {
  TempDir dir;
  WriteFileBytes("disc.txt", "on the disc");
  platform::testing::SetMemoryFiles({{"mem\\Data.PAK", "0123456789"}});
  HANDLE file = OpenRead("MEM/data.pak");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 10 - 4 = 6, which leaves "6789" for a read of 16.
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "6789");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);
  CloseHandle(file);
  EXPECT_EQ(OpenRead("disc.txt"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA("disc.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA("mem\\data.pak"), INVALID_FILE_ATTRIBUTES);
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA("disc.txt", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenWrite("new.txt", CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(std::filesystem::exists("new.txt"));
  platform::testing::SetMemoryFiles({});
  HANDLE disc = OpenRead("disc.txt");
  EXPECT_NE(disc, INVALID_HANDLE_VALUE);
  CloseHandle(disc);
}

TEST(HostPathRules, LetterCaseFallsBackPerComponent) {
  TempDir dir;
  std::filesystem::create_directories("Data/BG");
  WriteFileBytes("Data/BG/Title.BMP", "bmp");
  HANDLE file = OpenRead("data\\bg\\title.bmp");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(platform::GetFileHostPath(file), "Data/BG/Title.BMP");
  CloseHandle(file);
  // An exact name wins over a case-folded one.
  WriteFileBytes("Data/BG/title.bmp", "exact");
  // Title.BMP and title.bmp now lie side by side; without trying the exact name first, either
  // could be the answer.
  EXPECT_EQ(platform::MatchHostPathCase("Data/BG/title.bmp"), "Data/BG/title.bmp");
  // A new file below a case-folded folder goes into the existing folder.
  HANDLE created = OpenWrite("DATA\\bg\\new.txt");
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  CloseHandle(created);
  EXPECT_TRUE(std::filesystem::exists("Data/BG/new.txt"));
}

// Case-folded lookups remember a folder's names only while the folder stays unchanged: files
// added, renamed or removed later are found (or missed) as they are now.
TEST(HostPathRules, LetterCaseFollowsChangesToAFolder) {
  TempDir dir;
  std::filesystem::create_directories("Old/Pics");
  WriteFileBytes("Old/Pics/A.BMP", "a");
  // Until the folders count as settled (unchanged for over two seconds of the change time's
  // clock), so that their listings are kept.
  ASSERT_TRUE(testsupport::WaitUntil([] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    for (const char* folder : {".", "Old", "Old/Pics"}) {
      // Whole seconds are compared: a folder changed in second 100 passes from second 103 on, so
      // more than two full seconds have gone by.
      struct stat st{};
      if (stat(folder, &st) != 0 || st.st_ctim.tv_sec + 2 >= now.tv_sec) return false;
    }
    return true;
  }));
  // The first lookup, with the folders settled, is the one that can fill the kept listings; the
  // lookups after it test whether changes are noticed.
  EXPECT_EQ(platform::MatchHostPathCase("old/pics/a.bmp"), "Old/Pics/A.BMP");
  EXPECT_EQ(platform::MatchHostPathCase("old/pics/b.bmp"), "Old/Pics/b.bmp") << "missing: the rest as given";
  WriteFileBytes("Old/Pics/B.Bmp", "b");
  // The listing from before lacks B.Bmp. Using it again would give the lower-case name from the
  // previous lookup.
  EXPECT_EQ(platform::MatchHostPathCase("old/pics/b.bmp"), "Old/Pics/B.Bmp");
  std::filesystem::rename("Old/Pics/A.BMP", "Old/Pics/C.BMP");
  EXPECT_EQ(platform::MatchHostPathCase("old/pics/a.bmp"), "Old/Pics/a.bmp");
  EXPECT_EQ(platform::MatchHostPathCase("OLD/PICS/c.bmp"), "Old/Pics/C.BMP");
  // A folder replaced by another of the same name is read anew.
  std::filesystem::remove_all("Old");
  std::filesystem::create_directories("Old/Pics");
  WriteFileBytes("Old/Pics/D.BMP", "d");
  EXPECT_EQ(platform::MatchHostPathCase("old/pics/d.bmp"), "Old/Pics/D.BMP");
}

// The same in a folder that changes several times within one tick of its change time (as /tmp
// does on a busy machine): a listing kept there must still follow every change at once.
TEST(HostPathRules, LetterCaseFollowsChangesToAFolderThatJustChanged) {
  TempDir dir;
  std::filesystem::create_directories("Busy");
  // Each round asks again after a create, a rename and a remove, so that an old listing gives a
  // wrong name at the next step. Q.PAK comes and goes under the same name, which catches a listing
  // kept from an earlier round.
  for (int round = 0; round < 50; ++round) {
    const std::string upper = "Busy/P" + std::to_string(round) + ".PAK";
    const std::string asked = "busy/p" + std::to_string(round) + ".pak";
    EXPECT_EQ(platform::MatchHostPathCase(asked), "Busy/p" + std::to_string(round) + ".pak") << round;
    WriteFileBytes(upper, "p");
    EXPECT_EQ(platform::MatchHostPathCase(asked), upper) << round;
    std::filesystem::rename(upper, "Busy/Q.PAK");
    EXPECT_EQ(platform::MatchHostPathCase("busy/q.pak"), "Busy/Q.PAK") << round;
    EXPECT_EQ(platform::MatchHostPathCase(asked), "Busy/p" + std::to_string(round) + ".pak") << round;
    std::filesystem::remove("Busy/Q.PAK");
    EXPECT_EQ(platform::MatchHostPathCase("busy/q.pak"), "Busy/q.pak") << round;
  }
  // A folder replaced by another of the same name at once.
  WriteFileBytes("Busy/R.PAK", "r");
  EXPECT_EQ(platform::MatchHostPathCase("busy/r.pak"), "Busy/R.PAK");
  std::filesystem::remove_all("Busy");
  std::filesystem::create_directories("Busy");
  // The new folder has the old one's name but not its file; the next lookup then has to see S.PAK
  // as well.
  EXPECT_EQ(platform::MatchHostPathCase("busy/r.pak"), "Busy/r.pak");
  WriteFileBytes("Busy/S.PAK", "s");
  EXPECT_EQ(platform::MatchHostPathCase("busy/s.pak"), "Busy/S.PAK");
}

TEST(HostPathRules, ShiftJisNamesAreUtf8OnDisk) {
  TempDir dir;
  HANDLE file = OpenWrite("セーブ.txt");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(std::filesystem::exists(u8"セーブ.txt"));
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("*.txt", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "セーブ.txt");
  FindClose(find);
}

TEST(HostPathRules, FoldersNamedOutsideShiftJisWorkThroughTheirWindowsNames) {
  TempDir dir;
  // Neither é nor the emoji exists in CP932, so the Windows form needs an escape; turning it back
  // has to give the exact host name.
  const std::string name = u8"jeu-é-😀";
  std::filesystem::create_directories(name);
  ASSERT_TRUE(SetCurrentDirectoryA(platform::HostToWindowsPath(dir.File(name)).c_str()));
  char current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
  EXPECT_EQ(platform::WindowsToHostPath(current), dir.File(name));
  HANDLE file = OpenWrite("save.txt");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  std::filesystem::current_path(dir.Path());
  EXPECT_TRUE(std::filesystem::exists(dir.File(name) + "/save.txt"));
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("jeu-*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(GetFileAttributesA((std::string(data.cFileName) + "\\save.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
}

TEST(HostPathRules, DriveZIsTheHostRoot) {
  TempDir dir;
  WriteFileBytes("abs.txt", "x");
  std::string windows = platform::HostToWindowsPath(dir.Path()) + "\\abs.txt";
  HANDLE file = OpenRead(windows.c_str());
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

TEST(HostPathRules, ReadOnlyDataFolderWritesToTheOverlay) {
  TempDir dir;
  std::string xdg = dir.Path() + "/xdg";
  std::filesystem::create_directories("game/save");
  WriteFileBytes("game/data.txt", "data");
  WriteFileBytes("game/log.txt", "old log");
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  std::filesystem::current_path("game");
  // 0 makes the folder count as read-only without touching its permissions; -1 below ends that.
  platform::testing::ForceDataFolderWritable(0);

  // log.txt exists in the game folder, yet the write creates its copy in the overlay. The read
  // further down gets "new log", so the overlay wins over the game folder.
  HANDLE log = OpenWrite("log.txt");
  ASSERT_NE(log, INVALID_HANDLE_VALUE);
  DWORD n;
  WriteFile(log, "new log", 7, &n, nullptr);
  CloseHandle(log);
  HANDLE slot = OpenWrite("save\\cfg.sav");  // "save" exists in the game folder: mirrored
  ASSERT_NE(slot, INVALID_HANDLE_VALUE);
  CloseHandle(slot);
  EXPECT_TRUE(CreateDirectoryA("thumbs", nullptr));

  // OPEN_ALWAYS keeps contents, so the game folder's data.txt has to be copied to the overlay
  // before the append; otherwise the overlay would hold "+more" alone instead of "data+more".
  HANDLE append = CreateFileA("data.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(append, INVALID_HANDLE_VALUE);
  SetFilePointer(append, 0, nullptr, FILE_END);
  WriteFile(append, "+more", 5, &n, nullptr);
  CloseHandle(append);

  HANDLE reread = OpenRead("log.txt");
  char buffer[16] = {};
  ReadFile(reread, buffer, sizeof buffer, &n, nullptr);
  CloseHandle(reread);
  EXPECT_EQ(std::string(buffer, n), "new log");
  HANDLE data = OpenRead("data.txt");  // untouched files still come from the game folder
  EXPECT_NE(data, INVALID_HANDLE_VALUE);
  CloseHandle(data);
  WIN32_FIND_DATAA found;
  // cfg.sav lies in the overlay alone, so the search has to look there and not just in game/save.
  HANDLE find = FindFirstFileA("save\\*.sav", &found);
  EXPECT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);

  // Undone before the checks, which then read the game folder and the overlay by their host paths.
  platform::testing::ForceDataFolderWritable(-1);
  unsetenv("XDG_DATA_HOME");
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(ReadFileBytes("game/log.txt"), "old log");
  EXPECT_EQ(ReadFileBytes(xdg + "/velmora/log.txt"), "new log");
  EXPECT_EQ(ReadFileBytes("game/data.txt"), "data");
  EXPECT_EQ(ReadFileBytes(xdg + "/velmora/data.txt"), "data+more");  // copied, then changed
  EXPECT_TRUE(std::filesystem::exists(xdg + "/velmora/save/cfg.sav"));
  EXPECT_TRUE(std::filesystem::is_directory(xdg + "/velmora/thumbs"));
  EXPECT_FALSE(std::filesystem::exists("game/thumbs"));
}

TEST(FindFile, DosWildcards) {
  // As in DOS, *.* also matches a name without a dot, and letter case does not count. A ? stands
  // for one character, not one byte: ソ has two bytes in CP932.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "noext", true},      {"*", "a.b.c", true},         {"*.pak", "CFG.PAK", true},
      {"*.pak", "cfg.pa", false},  {"a?c.txt", "abc.txt", true}, {"a?c.txt", "ac.txt", false},
      {"?.txt", "ソ.txt", true},   {"ソ*", "ソート", true},      {"*x*", "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::MatchDosWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FindFile, ListsMatchesWithAttributes) {
  TempDir dir;
  std::filesystem::create_directories("sub");
  WriteFileBytes("one.pak", "1");
  WriteFileBytes("two.PAK", "22");
  WriteFileBytes("three.txt", "333");
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(".\\*.pak", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // A set, because the order of the matches is not fixed. The first match comes from
  // FindFirstFileA itself, the rest from FindNextFileA.
  std::set<std::string> names{data.cFileName};
  while (FindNextFileA(find, &data)) names.insert(data.cFileName);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  EXPECT_EQ(names, (std::set<std::string>{"one.pak", "two.PAK"}));

  // A name without wildcards finds a single entry, and the result has the disc's spelling, sub.
  find = FindFirstFileA("SUB", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_STREQ(data.cFileName, "sub");
  FindClose(find);
  find = FindFirstFileA("three.txt", &data);
  EXPECT_EQ(data.nFileSizeLow, 3u);
  EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
  // No match at all means no handle to close, and the error is the one for a missing file, not
  // ERROR_NO_MORE_FILES.
  EXPECT_EQ(FindFirstFileA("*.none", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
