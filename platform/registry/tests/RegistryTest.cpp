/*
 * Exercises the registry calls from two sides: what the Reg functions answer and which bytes the
 * REGEDIT4 store file holds. The fixture gives a test its own folder and points the store at it;
 * some tests write through handles and then search the file, others plant a file first and read it
 * through handles. A planted file has to be in place before the call that should see it, and a
 * refused write has to leave it byte for byte unchanged. Text passes through the calls as
 * Shift-JIS but sits in the file as UTF-8, which is why file checks use u8 literals.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>
#include <string>

#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/tests/RegistryTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// GoogleTest builds a new fixture for each test, so no test sees keys that another one left
// behind. The environment variables outlive the fixture, but the next RegistryEnv overwrites them.
class RegistryTest : public ::testing::Test {
 protected:
  // Must be declared before m_Env: members are built in declaration order, and m_Env takes its
  // paths from this folder.
  testsupport::TempDir m_Dir;
  registrytest::RegistryEnv m_Env{m_Dir.Path()};

  // Hands back an open handle with all access, which the caller has to close. It uses EXPECT
  // because ASSERT needs a function returning void, so after a failure the test goes on with
  // whatever the call left in key.
  HKEY Create(HKEY root, const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }
  // The size counts the terminator, so "abc" is stored as 4 bytes. A null name sets the key's
  // default value.
  static LONG SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
  }
  // Any failure gives "<missing>", not just an absent value: a refused handle or a text of more
  // than 512 bytes with its terminator reads the same. The result stops at the first zero byte.
  static std::string GetString(HKEY key, const char* name) {
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
      return "<missing>";
    return buffer;
  }
};

// Writes four kinds of value through one handle and checks their spelling in the file. It then
// reads them back through a second handle, using other letter case for the key and the value
// names.
TEST_F(RegistryTest, ValuesOfEveryTypeKeepTheirBytesAndSizesInTheFile) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Velmora\\ソフト");
  // In Shift-JIS the second byte of ソ equals a backslash. Code that split or escaped this text
  // byte by byte would cut the character in two.
  const std::string path = "C:\\Program Files\\\"Velmora\"\\ソフト";  // ソ ends in byte 5C
  const DWORD number = 0x12345678;
  // Holds a zero, a backslash, a quote and a newline, the bytes that would do harm if binary data
  // were written as plain text.
  const BYTE blob[] = {0x00, 0x5C, 0xFF, 0x22, 0x0A};
  ASSERT_EQ(SetString(key, "Path", path), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, nullptr, "default"), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  std::string text = ReadFileBytes(m_Env.StorePath());
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  EXPECT_NE(text.find(u8"[HKEY_CURRENT_USER\\Software\\Velmora\\ソフト]\n"), std::string::npos);
  // Each backslash of the path is doubled and each quote gets one in front, while the 5C inside ソ
  // gains nothing because the character is converted as a whole.
  EXPECT_NE(text.find(u8"\"Path\"=\"C:\\\\Program Files\\\\\\\"Velmora\\\"\\\\ソフト\"\n"),
            std::string::npos);
  EXPECT_NE(text.find("\"Count\"=dword:12345678\n"), std::string::npos);
  EXPECT_NE(text.find("\"Blob\"=hex:00,5c,ff,22,0a\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos);

  // Read back through a new handle, as another process would.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\VELMORA\\ソフト", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  struct Expected {
    const char* name;
    DWORD type;
    std::string bytes;
  } expected[] = {
      {"path", REG_SZ, path + '\0'},
      {"COUNT", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"blob", REG_BINARY, std::string(reinterpret_cast<const char*>(blob), sizeof blob)},
      {"", REG_SZ, std::string("default", 8)},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    DWORD type = 0, size = 0;
    // A null data pointer asks only for type and size and succeeds; the second call then passes a
    // buffer of exactly that size.
    ASSERT_EQ(RegQueryValueExA(key, e.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, e.type);
    EXPECT_EQ(size, e.bytes.size());
    // The filler differs from the expected bytes, so a byte the call failed to write would show up
    // in the comparison.
    std::string read(size, '\x7F');
    ASSERT_EQ(RegQueryValueExA(key, e.name, nullptr, nullptr, reinterpret_cast<BYTE*>(read.data()),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(read, e.bytes);
  }
  RegCloseKey(key);
}

// Pins down what a query does when the buffer is too small, exact or larger than needed, including
// which bytes of it are touched.
TEST_F(RegistryTest, BufferSizesDecideBetweenSuccessAndMoreData) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test");
  ASSERT_EQ(SetString(key, "Text", "abc"), ERROR_SUCCESS);
  // A text stored without its terminator still reads terminated and counts the terminator.
  ASSERT_EQ(RegSetValueExA(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("xyz"), 3),
            ERROR_SUCCESS);
  const BYTE four[] = {1, 2, 3, 4};
  ASSERT_EQ(RegSetValueExA(key, "Four", 0, REG_BINARY, four, 4), ERROR_SUCCESS);

  struct Case {
    const char* name;
    DWORD capacity;
    LONG result;
    DWORD answered;
    std::string contents;  // the buffer afterwards, capacity bytes (starting filled with '#')
  } cases[] = {
      {"Text", 4, ERROR_SUCCESS, 4, std::string("abc\0", 4)},
      {"Text", 8, ERROR_SUCCESS, 4, std::string("abc\0####", 8)},
      {"Text", 3, ERROR_MORE_DATA, 4, "###"},
      {"Text", 0, ERROR_MORE_DATA, 4, ""},
      {"Bare", 3, ERROR_MORE_DATA, 4, "###"},
      {"Bare", 4, ERROR_SUCCESS, 4, std::string("xyz\0", 4)},
      {"Four", 4, ERROR_SUCCESS, 4, std::string("\1\2\3\4", 4)},
      {"Four", 6, ERROR_SUCCESS, 4, std::string("\1\2\3\4\0#", 6)},
      {"Four", 3, ERROR_MORE_DATA, 4, "###"},
      {"Missing", 8, ERROR_FILE_NOT_FOUND, 8, "########"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.capacity));
    // At capacity 0 data() still gives a non-null pointer. That makes the call a real read with no
    // room, answered by ERROR_MORE_DATA, and not a size query, which would succeed.
    std::string buffer(c.capacity, '#');
    DWORD size = c.capacity;
    EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr,
                               reinterpret_cast<BYTE*>(buffer.data() ? buffer.data() : nullptr),
                               &size),
              c.result);
    EXPECT_EQ(size, c.answered);
    EXPECT_EQ(buffer, c.contents);
  }
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Bare", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  // A buffer without a size pointer is refused, since the call could not know how much it may
  // write.
  char buffer[8];
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

// Follows one key through its handles: read-only, closed, and open on a key that has been deleted.
// Each state has its own error code.
TEST_F(RegistryTest, MissingKeysRightsAndHandlesAreRefused) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  HKEY writable = Create(HKEY_CURRENT_USER, "Software\\Velmora");
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmora", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(SetString(key, "Name", "x"), ERROR_ACCESS_DENIED);
  // "Name" does not exist here, yet the answer is about access, so rights are checked before the
  // value is looked up. The writable handle below gets ERROR_FILE_NOT_FOUND for the same name.
  EXPECT_EQ(RegDeleteValueA(key, "Name"), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyExA(key, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(writable, "Name"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle value must stay invalid for a second close and for any other call.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetString(key, "Name", "x"), ERROR_INVALID_HANDLE);

  // A key deleted while a handle is open answers that it is gone.
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmora"), ERROR_SUCCESS);
  EXPECT_EQ(SetString(writable, "Name", "x"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExA(writable, "Name", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmora"), ERROR_FILE_NOT_FOUND);
  // Deleting the key does not close its handles; this one still has to be closed, or the count at
  // the end would not be zero.
  RegCloseKey(writable);

  // The roots open with every right, as the administrator test asks.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  // Names the file could not give back are refused rather than changed.
  EXPECT_EQ(SetString(HKEY_CURRENT_USER, "line\nbreak", "x"), ERROR_INVALID_PARAMETER);
  // 81 is the first byte of a two-byte Shift-JIS character, and with nothing after it the name has
  // no UTF-8 form for the file.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "bad\x81", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_INVALID_PARAMETER);
  // The refused opens and creates above must not have left a handle behind either.
  EXPECT_EQ(platform::OpenHandleCount(), 0u);
}

// Covers the order of enumeration, how its buffer lengths are counted, and the rule that a key
// with subkeys cannot be deleted.
TEST_F(RegistryTest, SubkeysEnumerateByNameAndOnlyLeavesDelete) {
  DWORD disposition = 0;
  HKEY key = nullptr;
  // The names are created out of order and in mixed case. Each call also passes through
  // "Software\\Enum", but the disposition speaks only of the last key in the path.
  for (const char* name : {"Zeta", "alpha", "Beta"}) {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string("Software\\Enum\\") + name).c_str(),
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
  }
  // Other letter case finds the existing key. The enumeration below still gives "Beta", so the
  // spelling from the creation is kept.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\enum\\BETA", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Enum", 0, KEY_READ, &key), ERROR_SUCCESS);
  std::vector<std::string> names;
  char name[MAX_PATH];
  for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
  // The order ignores case; plain byte order would give "Beta", "Zeta", "alpha".
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
  EXPECT_EQ(RegEnumKeyA(key, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKeyA(key, 0, name, 5), ERROR_MORE_DATA);  // "alpha" needs 6
  // Going in, the length is the room including the terminator; coming out, it is the name without
  // it, so "Beta" gives 4.
  DWORD length = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(length, 4u);
  RegCloseKey(key);

  // Enum still has three subkeys, so it is refused, while its leaf "beta" can go.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Enum"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Enum\\beta"), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Enum", 0, KEY_READ, &key), ERROR_SUCCESS);
  // Indexes close up after a deletion: Zeta moves from 2 to 1. Code that deletes while it
  // enumerates must not step past the gap.
  EXPECT_EQ(RegEnumKeyA(key, 1, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Zeta");
  RegCloseKey(key);
}

// With no store file present, the registry answers from seeded values, and this checks where they
// come from and when they reach the disk.
TEST_F(RegistryTest, AFreshStoreHoldsTheSystemFoldersAndIsPrivate) {
  // The desktop entry has to exist before the first registry call, because the seeded "Desktop"
  // value is taken from it.
  std::filesystem::create_directories(m_Env.ConfigHome());
  WriteFileBytes(m_Env.ConfigHome() + "/user-dirs.dirs",
                 u8"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(GetString(key, "ProgramFilesDir"), platform::HostToWindowsPath(m_Env.DataHome()));
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  // $HOME stands for the home folder that RegistryEnv set, and the UTF-8 host path comes back as
  // Windows text.
  EXPECT_EQ(GetString(key, "Desktop"), platform::HostToWindowsPath(m_Dir.Path() + u8"/home/デスクトップ"));
  EXPECT_EQ(GetString(key, "Desktop").substr(0, 3), "Z:\\");
  RegCloseKey(key);

  // Reading never makes the file; the first write does, with the seeded values for people to
  // find, and nobody else may read it.
  EXPECT_FALSE(std::filesystem::exists(m_Env.StorePath()));
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, "First", "x"), ERROR_SUCCESS);
  struct stat info;
  ASSERT_EQ(stat(m_Env.StorePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The test made only the config folder; the velmora folder below it comes from the store and is
  // open to its owner alone.
  ASSERT_EQ(stat((m_Env.ConfigHome() + "/velmora").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_NE(ReadFileBytes(m_Env.StorePath()).find("\"ProgramFilesDir\"=\"Z:\\\\"), std::string::npos);
}

// A file that is present but not a registry file differs from an absent one: it gives no seeded
// values, and writes fail with ERROR_BADDB.
TEST_F(RegistryTest, ABrokenStoreReadsEmptyAndIsNeverOverwritten) {
  // The last text needs its explicit length, 3 bytes and 8 letters, because it begins with a zero
  // byte. In the second, key A must stay unseen even though its line is well formed.
  const std::string broken[] = {
      "",                                    // no header
      "REGEDIT5\n[HKEY_CURRENT_USER\\A]\n",  // wrong header
      std::string("\x00\xFF\x13REGEDIT4", 11),
  };
  // The file changes between rounds within one process, so the answers must follow what is on disk
  // and not an earlier read.
  for (const std::string& text : broken) {
    SCOPED_TRACE(text);
    std::filesystem::create_directories(m_Dir.Path() + "/config/velmora");
    WriteFileBytes(m_Env.StorePath(), text);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                            KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SetString(HKEY_CURRENT_USER, "Name", "x"), ERROR_BADDB);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_BADDB);
    // Compared after both a value write and a key creation were refused, so neither path may have
    // touched the file.
    EXPECT_EQ(ReadFileBytes(m_Env.StorePath()), text);
  }
  // A folder in the store's place cannot be read either.
  std::filesystem::remove(m_Env.StorePath());
  std::filesystem::create_directory(m_Env.StorePath());
  EXPECT_EQ(SetString(HKEY_CURRENT_USER, "Name", "x"), ERROR_BADDB);
}

// One line the parser does not take costs only that line; while the file holds it, the file is
// never written over, so nothing a person typed is lost.
TEST_F(RegistryTest, UnreadableLinesAreSkippedAndKeepTheFileFromBeingOverwritten) {
  // The faults in order: a value before any key, an unclosed quote, a wrong hex digit, a list
  // whose second line starts with the comma, a dword of nine digits, text after the closing quote,
  // and a key without its bracket. "Kept" stands after the fault in five texts and before it in
  // two.
  const std::string skipping[] = {
      "REGEDIT4\n\"Name\"=\"before any key\"\n[HKEY_CURRENT_USER\\A]\n\"Kept\"=\"yes\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"Name\"=\"open\n\"Kept\"=\"yes\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"N\"=hex:0g\n\"Kept\"=\"yes\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"Kept\"=\"yes\"\n\"N\"=hex:01\\\n,02\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"N\"=dword:123456789\n\"Kept\"=\"yes\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"N\"=\"x\" trailing\n\"Kept\"=\"yes\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"Kept\"=\"yes\"\n[broken\n\"V\"=\"under it\"\n",
  };
  for (const std::string& text : skipping) {
    SCOPED_TRACE(text);
    std::filesystem::create_directories(m_Dir.Path() + "/config/velmora");
    WriteFileBytes(m_Env.StorePath(), text);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, "Kept"), "yes");
    RegCloseKey(key);
    // Reading works in part, but writing is refused as a whole: saving would drop the line that
    // could not be read.
    EXPECT_EQ(SetString(HKEY_CURRENT_USER, "Name", "x"), ERROR_BADDB);
    EXPECT_EQ(ReadFileBytes(m_Env.StorePath()), text);
  }
}

TEST_F(RegistryTest, DeletionsApplyAsAnImportWouldAndTypedPathsAreRead) {
  std::filesystem::create_directories(m_Dir.Path() + "/config/velmora");
  // The file is applied from top to bottom, so a deletion removes what earlier lines built.
  // [-Gone] takes "Below" with it, unlike RegDeleteKeyA, which refuses a key that has subkeys.
  WriteFileBytes(m_Env.StorePath(),
                 "REGEDIT4\n"
                 "[HKEY_CURRENT_USER\\Gone\\Below]\n\"V\"=\"1\"\n"
                 "[HKEY_CURRENT_USER\\Game]\n\"Old\"=\"1\"\n\"Path\"=\"Z:\\home\\me\\game\\\"\n"
                 "[-HKEY_CURRENT_USER\\Gone]\n\"Ignored\"=\"with its key\"\n"
                 "[HKEY_CURRENT_USER\\Game]\n\"Old\"=-\n");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Gone", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Game", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(GetString(key, "Old"), "<missing>");
  // The last backslash stands right before the closing quote, where it could also be read as an
  // escaped quote. Since the line ends there, it counts as part of the path.
  EXPECT_EQ(GetString(key, "Path"), "Z:\\home\\me\\game\\");  // typed with single backslashes
  // Nothing was skipped, so the store takes writes, and writes it back in its own form.
  EXPECT_EQ(SetString(key, "New", "x"), ERROR_SUCCESS);
  RegCloseKey(key);
  // After the write the backslashes are doubled, the final one too, so the text can be read in
  // only one way.
  EXPECT_NE(ReadFileBytes(m_Env.StorePath()).find("\"Path\"=\"Z:\\\\home\\\\me\\\\game\\\\\""), std::string::npos);
}

// Gathers the liberties a text editor or a person may take: a byte order mark, CRLF ends,
// comments, blank lines, a lower case root, and spaces after a bracket or around the equals sign.
TEST_F(RegistryTest, HandWrittenFilesAreRead) {
  std::filesystem::create_directories(m_Dir.Path() + "/config/velmora");
  WriteFileBytes(m_Env.StorePath(),
                 "\xEF\xBB\xBFREGEDIT4\r\n"
                 "; edited by hand\r\n"
                 "\r\n"
                 "[hkey_current_user\\Software\\Velmora]  \r\n"
                 "@ = \"C:\\Games\\velmora.exe\"\r\n"  // single backslashes, as people type them
                 "\"Path\"=\"C:\\\\Games\"\r\n"
                 "\"Wrapped\"=hex:01,02,\\\r\n"
                 "  03,04\r\n"
                 "\"Expand\"=hex(2):25,00\r\n"
                 "\"Small\"=dword:1f\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmora", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(GetString(key, nullptr), "C:\\Games\\velmora.exe");
  EXPECT_EQ(GetString(key, "Path"), "C:\\Games");
  BYTE bytes[8] = {};
  DWORD size = sizeof bytes, type = 0;
  // The backslash at the end of the line joins the two halves, so 01,02 and 03,04 give one value
  // of 4 bytes.
  ASSERT_EQ(RegQueryValueExA(key, "Wrapped", nullptr, &type, bytes, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "\1\2\3\4");
  // The query before left its answer of 4 in size, so the full capacity has to be set again.
  size = sizeof bytes;
  ASSERT_EQ(RegQueryValueExA(key, "Expand", nullptr, &type, bytes, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  // The bytes 25,00 already end in a zero, so no second terminator is counted.
  EXPECT_EQ(size, 2u);
  DWORD small = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueExA(key, "Small", nullptr, &type, reinterpret_cast<BYTE*>(&small), &size),
            ERROR_SUCCESS);
  // A dword may have fewer than eight digits: 1f reads as 31.
  EXPECT_EQ(small, 0x1Fu);
  RegCloseKey(key);
}

// Text that the quoted form could not give back exactly must still return with its type and its
// bytes.
TEST_F(RegistryTest, TextsThatAreNotPlainSurviveAsHex) {
  const std::string values[] = {
      std::string("two\0parts", 10),  // an embedded NUL
      std::string("line\nbreak", 11),
      std::string("\x81\x20", 3),     // not Shift-JIS
      std::string("no terminator"),   // stored as given, 13 bytes
  };
  for (size_t i = 0; i < std::size(values); ++i) {
    std::string name = std::string("V").append(std::to_string(i));
    ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(values[i].data()),
                             static_cast<DWORD>(values[i].size())),
              ERROR_SUCCESS);
  }
  // Parsed directly and not queried, because RegQueryValueExA would add a terminator to the last
  // text and hide that it was stored without one.
  auto parsed = platform::RegistryStore::Parse(ReadFileBytes(m_Env.StorePath()));
  ASSERT_TRUE(parsed);
  // An empty path names the root itself, where the values were set.
  const platform::RegistryNode* root = parsed->Find("HKEY_CURRENT_USER", {});
  ASSERT_NE(root, nullptr);
  for (size_t i = 0; i < std::size(values); ++i) {
    const platform::RegistryValue* value = root->FindValue(std::string("v").append(std::to_string(i)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, REG_SZ);
    EXPECT_EQ(value->data, values[i]);
  }
  // The 1 in brackets keeps the type REG_SZ, and 00 is the embedded zero between "two" and
  // "parts".
  EXPECT_NE(ReadFileBytes(m_Env.StorePath()).find("\"V0\"=hex(1):74,77,6f,00,70"), std::string::npos);
}

// Two processes write to one key at the same time. If either saved a copy it had read before the
// other's change, some of the 24 values would be lost.
TEST_F(RegistryTest, WritersInTwoProcessesKeepEachOthersValues) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Shared");
  // The key is opened before the fork, so both processes work with the same handle value, each in
  // its own memory.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  const char* prefix = child == 0 ? "child" : "parent";
  // In the loop the write stands to the left of && ok, so a failed write is remembered but does
  // not stop the later ones.
  bool ok = true;
  for (int i = 0; i < 12; ++i)
    ok = SetString(key, (prefix + std::to_string(i)).c_str(), "v") == ERROR_SUCCESS && ok;
  // The child leaves here with _exit; otherwise it would run on through the checks and the
  // remaining tests as a second copy of the runner.
  if (child == 0) _exit(ok ? 0 : 1);
  int status = 0;
  // Waiting first makes sure that the child's last value is written before the parent reads.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ok);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(GetString(key, ("child" + std::to_string(i)).c_str()), "v");
    EXPECT_EQ(GetString(key, ("parent" + std::to_string(i)).c_str()), "v");
  }
  RegCloseKey(key);
}

}  // namespace
