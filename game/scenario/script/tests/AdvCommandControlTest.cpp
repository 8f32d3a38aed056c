/*
 * Checks the script interpreter in three areas: the file format, the running of commands, and the
 * handing out and editing of ids. File tests build scripts byte by byte with ScriptBytes or use
 * real files in a temporary folder. Running tests use a fake factory whose translators return a
 * chosen result and note the ids they ran, so a test can compare order, position and last id after
 * each Execute. Log lines are compared too, because failures are reported there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/LoadReport.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/tests/ScriptTestSupport.h"
#include "platform/kernel/File.h"
#include "tests/support/TempDir.h"

namespace {

// Script bytes written field by field, so damaged files can be made as easily as whole ones.
class ScriptBytes {
 public:
  // The explicit size keeps the signature's closing NUL, which belongs to the format.
  explicit ScriptBytes(uint32_t count) {
    bytes.assign(CAdvCommandControl::kSignature, CAdvCommandControl::kSignatureSize);
    U32(count);
  }
  // Low byte first, whatever the byte order of the machine running the test.
  ScriptBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  // The length counts the NUL: "ab" gives 3 and then three bytes, and an empty text gives 1 and
  // one byte.
  ScriptBytes& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size() + 1));
    bytes += s;
    bytes.push_back('\0');
    return *this;
  }
  // A whole record: numbers, arguments, next id, links, then the name and 32 texts.
  ScriptBytes& Record(uint32_t id, int32_t type, uint32_t nextId, const std::string& name = "",
                      const std::string& sarg0 = "") {
    // Values a test can tell apart: the editor fields are 7 and 8, argument i is i * 10, so the
    // last is 310, and the first link is 99.
    U32(id).U32(7).U32(8).U32(static_cast<uint32_t>(type));
    for (int i = 0; i < 32; ++i) U32(static_cast<uint32_t>(i * 10));
    U32(nextId);
    for (int i = 0; i < 16; ++i) U32(i == 0 ? 99 : 0);
    Str(name).Str(sarg0);
    for (int i = 1; i < 32; ++i) Str("");
    return *this;
  }
  // Everything of a record up to its texts.
  ScriptBytes& Head(uint32_t id) {
    // Four leading words and 32 + 1 + 16 more make 53 words, or 212 bytes. The caller appends the
    // texts, sound or damaged.
    U32(id).U32(0).U32(0).U32(0);
    for (int i = 0; i < 32 + 1 + 16; ++i) U32(0);
    return *this;
  }
  std::string bytes;
};

bool Load(CAdvCommandControl& control, const std::string& bytes, const char* path = "scr\\t.txt") {
  return control.LoadScriptFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

// Answers a fixed result per command type and records what ran; an action may run first.
class FakeTranslator : public IAdvTranslator {
 public:
  int Execute(CAdvCommand* command) override {
    // The id is noted before the action, because an action may empty the list and take the command
    // with it.
    ran.push_back(command->id);
    if (action) action(command);
    return result;
  }
  int result = kAdvDoneGoOn;
  std::function<void(CAdvCommand*)> action;
  std::vector<uint32_t> ran;
};

class FakeFactory : public IAdvTranslatorFactory {
 public:
  // Counts requests even when no translator exists. The map keeps its elements in place, so
  // pointers handed out survive later insertions.
  IAdvTranslator* Create(int type) override {
    ++created;
    auto found = translators.find(type);
    return found != translators.end() ? &found->second : nullptr;
  }
  void Release(IAdvTranslator*) override { ++released; }
  std::map<int, FakeTranslator> translators;
  int created = 0, released = 0;
};

using scripttest::Command;

// The first call steps over the start command and returns true although nothing ran; the second
// finds no command left and returns false. The 77 shows that lastId was not touched.
TEST(AdvScriptFile, AStartCommandAloneEndsAtTheFirstCallAndReportsNothingAfter) {
  FakeFactory factory;
  factory.translators[0];  // the start command's type has a translator, which must not run
  CAdvCommandControl control(&factory);
  ASSERT_TRUE(Load(control, ScriptBytes(1).Record(1, 0, 0).bytes));
  EXPECT_EQ(control.GetFileName(), "scr\\t.txt");
  uint32_t lastId = 77;
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(lastId, 77u) << "the start command writes no id";
  EXPECT_TRUE(factory.translators[0].ran.empty());
  EXPECT_FALSE(control.Execute(&lastId));
}

TEST(AdvScriptFile, RecordsReadBackEveryFieldAndIdLessRecordsGetFreshIds) {
  CAdvCommandControl control;
  // The first record gets max(2, 0) + 1 = 3 and the second max(2, 3) + 1 = 4. The start command's
  // next id 3 therefore meets the first record, which stands before it in the file.
  ASSERT_TRUE(Load(control, ScriptBytes(3).Record(0, 5, 0, "名前", "せりふ").Record(0, 6, 0).Record(1, 0, 3).bytes));
  ASSERT_EQ(control.GetCount(), 3);
  const CAdvCommand* first = control.GetCommandAt(0);
  EXPECT_EQ(first->id, 3u) << "max(2, largest so far) + 1";
  EXPECT_EQ(control.GetCommandAt(1)->id, 4u);
  EXPECT_EQ(first->type, 5);
  EXPECT_EQ(first->editorA, 7);
  EXPECT_EQ(first->editorB, 8);
  EXPECT_EQ(first->args[31], 310);
  EXPECT_EQ(first->links[0], 99u);
  EXPECT_EQ(first->name, "名前");
  EXPECT_EQ(first->sargs[0], "せりふ");
  EXPECT_EQ(control.GetCurrent(), control.GetCommandAt(2)) << "the position stands on the start command";
  EXPECT_EQ(control.GetCommandAt(2)->next, control.GetCommandAt(0)) << "a target earlier in the file is cached";
  EXPECT_EQ(control.GetCommandAt(0)->next, nullptr);
}

TEST(AdvScriptFile, SavedScriptsLoadBackTheSameBytes) {
  testsupport::TempDir dir;
  CAdvCommandControl control;
  // Tried before the folder exists, to show that a save that cannot create its file reports
  // failure.
  EXPECT_FALSE(control.SaveScript("scr\\saved.txt")) << "no folder to create it in";
  ASSERT_EQ(mkdir(dir.File("scr").c_str(), 0700), 0);
  CAdvCommand start = Command(0, 0, 5);
  control.AddStartCommand(start);
  CAdvCommand line = Command(5, 5, 0);
  line.sargs[3] = "テキスト";
  line.name = "line";
  // A negative argument, as the file stores plain 32-bit words and the sign must survive.
  line.args[2] = -4;
  control.AddCommand(line);
  ASSERT_TRUE(control.SaveScript("scr\\saved.txt"));
  EXPECT_EQ(control.GetFileName(), "scr\\saved.txt");
  CAdvCommandControl again;
  ASSERT_TRUE(again.LoadScript("scr\\saved.txt"));
  // Comparing the saved bytes covers all stored fields at once.
  EXPECT_EQ(again.SaveScriptToMemory(), control.SaveScriptToMemory());
  EXPECT_EQ(again.GetCommandAt(1)->sargs[3], "テキスト");
}

// Takes one good script and damages it in a different way per case. The huge count and the false
// string lengths must be refused by comparing them with the bytes that are there, before memory is
// reserved for them.
TEST(AdvScriptFile, ForeignAndDamagedFilesAreRefusedWholeAndNeverAllocateOnTheirWord) {
  const std::string whole = ScriptBytes(2).Record(1, 0, 3).Record(3, 2, 0).bytes;
  std::string wrongSignature = whole;
  wrongSignature[18] = 'X';  // the NUL after the text
  std::string otherCase = whole;
  otherCase[0] = 'r';
  ScriptBytes negative(1);
  // Read as a signed length this is -1.
  negative.Head(1).U32(0xFFFFFFFFu);
  ScriptBytes tooLong(1);
  // Claims 1000 bytes where five follow.
  tooLong.Head(1).U32(1000).Str("");
  struct Case {
    const char* what;
    std::string bytes;
    bool logged;
  } cases[] = {
      {"a signature without its NUL", wrongSignature, true},
      {"another signature", otherCase, true},
      {"shorter than the signature", whole.substr(0, 10), true},
      {"no count", whole.substr(0, 19), true},
      {"a count beyond the file", ScriptBytes(0x10000000u).Record(1, 0, 0).bytes, true},
      {"a file that ends inside a record", whole.substr(0, whole.size() - 3), true},
      {"a negative string length", negative.bytes, true},
      {"a string longer than the bytes left", tooLong.bytes, true},
  };
  for (const Case& c : cases) {
    FakeFactory factory;
    CAdvCommandControl control(&factory);
    // A good script is loaded first, so the checks below also prove that a failed load drops the
    // old commands and file name.
    ASSERT_TRUE(Load(control, whole));
    LogCapture log;
    EXPECT_FALSE(Load(control, c.bytes)) << c.what;
    EXPECT_EQ(control.GetCount(), 0) << c.what << ": nothing half-built";
    EXPECT_EQ(control.GetFileName(), "") << c.what;
    EXPECT_FALSE(control.Execute(nullptr)) << c.what;
    EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u) << c.what;
  }
}

TEST(AdvScriptFile, StringsKeepTheirTextUpToTheFirstNulAndAZeroLengthIsEmpty) {
  ScriptBytes bytes(1);
  bytes.Head(1).U32(0);                           // name: length 0
  // The explicit length 4 keeps the inner NUL and the c, which a plain literal would lose.
  bytes.U32(4).bytes += std::string("ab\0c", 4);  // "ab", NUL, a byte beyond it
  bytes.U32(3).bytes += "xyz";                    // no NUL: the last byte is forced to one
  // Texts 0 and 1 are written above, so 30 remain to complete the record.
  for (int i = 2; i < 32; ++i) bytes.Str("");
  CAdvCommandControl control;
  ASSERT_TRUE(Load(control, bytes.bytes));
  EXPECT_EQ(control.GetCommandAt(0)->name, "");
  EXPECT_EQ(control.GetCommandAt(0)->sargs[0], "ab");
  EXPECT_EQ(control.GetCommandAt(0)->sargs[1], "xy");
}

// A script the story skips is named in the log with why: the talk scene plays nothing of it.
TEST(AdvScriptFile, AScriptThatCannotBeReadIsNamedWithWhy) {
  // The three failures have different causes: no file, a folder in its place, and a file without
  // the signature. Each must give exactly one line from the loader, with its own wording.
  testsupport::TempDir dir;
  mkdir("scr", 0700);
  mkdir("scr/folder.txt", 0700);
  testsupport::WriteFileBytes("scr/plain.txt", "plain text, no signature");
  struct Case {
    const char* path;
    const char* line;
  } cases[] = {
      {"scr\\missing.txt", "CAdvCommandControl::LoadScript() スクリプトファイルを開けません。ファイルがありません。<scr\\missing.txt>"},
      {"scr\\folder.txt",
       "CAdvCommandControl::LoadScript() スクリプトファイルを開けません。ファイルの場所にフォルダがあります。<scr\\folder.txt>"},
      {"scr\\plain.txt",
       "CAdvCommandControl::LoadScript() スクリプトファイルではありません（識別子がありません）。<scr\\plain.txt>"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    CAdvCommandControl control;
    EXPECT_FALSE(control.LoadScript(c.path)) << c.path;
    EXPECT_EQ(log.CountFrom("CAdvCommandControl"), 1u) << c.path;
    EXPECT_TRUE(log.Has(c.line)) << c.path;
  }
}

// Scripts ship in scr.pak. An archive that is there but cannot be read holds back every script
// in it: it is named once with why, and each script's line gives that cause, not "no file".
TEST(AdvScriptFile, AScriptArchiveThatCannotBeReadIsNamedOnceWithWhy) {
  // Three loads per case, the last repeating the first script: each gets its own line with the
  // cause, while the archive's line may appear once in total.
  struct Case {
    const char* what;
    std::function<void()> place;
    const char* cause;    // in each script's line
    const char* archive;  // in the archive's one line; null for none
  } cases[] = {
      {"missing", [] {}, "ファイルがありません", nullptr},
      {"unreadable",
       [] {
         testsupport::WriteFileBytes("scr.pak", "RAVOPACK4A");
         platform::testing::DenyFileAccess({"scr.pak"});
       },
       "アーカイブを読む権限がありません", "ファイルを読む権限がありません"},
      {"a folder", [] { mkdir("scr.pak", 0700); }, "アーカイブの場所にフォルダがあります",
       "ファイルの場所にフォルダがあります"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    // Archive reports are given once and remembered, so the memory is cleared or a later case
    // would see no line.
    ForgetLoadReports();
    c.place();
    LogCapture log;
    for (const char* script : {"scr\\ev\\a.txt", "scr\\b.txt", "scr\\ev\\a.txt"}) {
      CAdvCommandControl control;
      EXPECT_FALSE(control.LoadScript(script)) << c.what;
      EXPECT_EQ(log.lines.back(), std::string("CAdvCommandControl::LoadScript() スクリプトファイルを開けません。") + c.cause +
                                      "。<" + script + ">")
          << c.what;
    }
    // Lifts the denial before the next case and before the folder is removed.
    platform::testing::DenyFileAccess({});
    std::vector<std::string> archiveLines;
    for (const std::string& line : log.lines)
      if (line.rfind("ReadPakDirectory()", 0) == 0) archiveLines.push_back(line);
    if (c.archive == nullptr) {
      EXPECT_TRUE(archiveLines.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(archiveLines.size(), 1u) << c.what;
    // The archive's full path depends on the temporary folder, so just the head and the tail of
    // the line are compared.
    const std::string head = std::string("ReadPakDirectory() アーカイブを開けません。") + c.archive + "[";
    EXPECT_EQ(archiveLines[0].rfind(head, 0), 0u) << archiveLines[0];
    EXPECT_TRUE(archiveLines[0].ends_with("\\scr.pak]")) << archiveLines[0];
  }
  ForgetLoadReports();
}

// A script: start -> 3 -> 4 -> 5, the types chosen per test.
class AdvExecuteTest : public ::testing::Test {
 protected:
  // Ids count up from 3 and the last command's next id is 0, which ends the script. Build({20,
  // 10}) gives 1 -> 3 -> 4. The jump puts the position back on the start command.
  void Build(std::vector<int> types) {
    control.AddStartCommand(Command(0, 0, 3));
    for (size_t i = 0; i < types.size(); ++i) {
      uint32_t id = static_cast<uint32_t>(3 + i);
      control.AddCommand(Command(id, types[i], i + 1 < types.size() ? id + 1 : 0));
    }
    control.JumpToId(1);
  }
  FakeFactory factory;
  CAdvCommandControl control{&factory};
};

// One call passes the start command and runs 3, 4 and 5. It still returns true, since something
// ran; the end shows in the next call.
TEST_F(AdvExecuteTest, CommandsThatGoOnRunToTheEndInOneCall) {
  Build({10, 10, 10});
  uint32_t lastId = 0;
  factory.translators[10];
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(factory.translators[10].ran, (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(lastId, 5u);
  EXPECT_EQ(factory.created, factory.released) << "every translator is given back";
  EXPECT_FALSE(control.Execute(&lastId)) << "the script has ended";
}

// Call 1 runs 3 and 4 and stops, already standing on 5. Calls 2 and 3 both run 5, as result 0
// means not done and keeps the position. Once 5 finishes, call 4 runs it and goes on to 6.
TEST_F(AdvExecuteTest, AWaitingCommandEndsTheCallAfterAdvancingAndAnUnfinishedOneRunsAgain) {
  Build({10, 11, 12, 10});
  factory.translators[10];
  factory.translators[11].result = kAdvDoneWait;
  factory.translators[12].result = 0;
  uint32_t lastId = 0;
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(lastId, 4u);
  EXPECT_EQ(control.GetCurrentId(), 5u) << "advanced past the waiting command";
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(factory.translators[12].ran, (std::vector<uint32_t>{5, 5})) << "not done: the same command again";
  factory.translators[12].result = kAdvDoneGoOn;
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(lastId, 6u);
  EXPECT_FALSE(control.Execute(&lastId));
}

TEST_F(AdvExecuteTest, AJumpContinuesAtItsTargetInTheSameCall) {
  Build({20, 10, 10});
  factory.translators[10];
  factory.translators[20].result = kAdvJumped;
  factory.translators[20].action = [this](CAdvCommand*) { control.JumpToId(5); };
  uint32_t lastId = 0;
  // Makes the target stop the call, so the list of ids run shows what the jump reached.
  factory.translators[10].result = kAdvDoneWait;
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(factory.translators[10].ran, (std::vector<uint32_t>{5})) << "command 4 was jumped over";
  EXPECT_EQ(lastId, 5u);
}

TEST_F(AdvExecuteTest, AJumpReportsItsTargetAsTheLastId) {
  Build({20, 10, 30});
  factory.translators[20].result = kAdvJumped;
  factory.translators[20].action = [this](CAdvCommand*) { control.JumpToId(5); };
  // Command 5 stays unfinished, yet lastId must be 5 and not 3, the command that jumped.
  factory.translators[30].result = 0;  // stops on the target
  uint32_t lastId = 0;
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(factory.translators[30].ran, (std::vector<uint32_t>{5}));
  EXPECT_EQ(lastId, 5u);
}

// Type 25 has no entry in the fake factory, so Create gives null for command 3. The call must log
// that and carry on with 4, not stop the script there.
TEST_F(AdvExecuteTest, ATypeWithoutTranslatorIsLoggedAndSkipped) {
  Build({25, 10});
  factory.translators[10];
  LogCapture log;
  uint32_t lastId = 0;
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_TRUE(log.Has("CAdvCommandControl::Execute() IAdvTranslatorFactory::Create()に失敗"));
  EXPECT_EQ(factory.translators[10].ran, (std::vector<uint32_t>{4}));
}

// From 1 the script circles between 3 and 4, and 5 jumps to itself. No command ever waits, so
// Execute itself must break off: one log line, no position left, and false from then on.
TEST_F(AdvExecuteTest, CyclesAndSelfJumpsEndTheScriptInsteadOfHoldingTheGame) {
  control.AddStartCommand(Command(0, 0, 3));
  control.AddCommand(Command(3, 10, 4));
  control.AddCommand(Command(4, 10, 3));  // back to 3
  control.AddCommand(Command(5, 20, 0));
  factory.translators[10];
  factory.translators[20].result = kAdvJumped;
  factory.translators[20].action = [this](CAdvCommand*) { control.JumpToId(5); };
  for (uint32_t start : {1u, 5u}) {
    control.JumpToId(start);
    LogCapture log;
    EXPECT_TRUE(control.Execute(nullptr));
    EXPECT_EQ(log.CountFrom("CAdvCommandControl"), 1u);
    EXPECT_EQ(control.GetCurrent(), nullptr);
    EXPECT_FALSE(control.Execute(nullptr)) << "the script has ended";
  }
}

// The action resets the control while Execute is still inside that command, then reports done.
// Execute must not follow the command's next id afterwards, as the list is gone.
TEST_F(AdvExecuteTest, ATranslatorThatEmptiesTheListEndsTheCallSafely) {
  Build({20, 10});
  factory.translators[20].action = [this](CAdvCommand*) { control.Reset(); };
  EXPECT_TRUE(control.Execute(nullptr));
  EXPECT_FALSE(control.Execute(nullptr));
}

// Three separate reasons to return false: an empty list, no factory, and a position cleared by
// jumping to id 42, which no command has.
TEST_F(AdvExecuteTest, NothingRunsWithoutAFactoryCommandsOrAPosition) {
  CAdvCommandControl empty(&factory);
  EXPECT_FALSE(empty.Execute(nullptr));
  Build({10});
  control.SetFactory(nullptr);
  EXPECT_FALSE(control.Execute(nullptr));
  control.SetFactory(&factory);
  control.JumpToId(42);
  EXPECT_FALSE(control.Execute(nullptr));
}

TEST(AdvCommandIds, IdsAreHandedOutOnDemandAndKept) {
  CAdvCommandControl control;
  // An empty list starts at 3, so ids 1 and 2 are never handed out.
  EXPECT_EQ(control.NewId(), 3u);
  control.AddCommand(Command(10, 0, 0));
  CAdvCommand* added = control.GetCommandAt(0);
  // Zero means no id. The next request assigns 11, one above the 10 used so far, and asking again
  // must return the same 11, not 12.
  added->id = 0;
  control.JumpToId(10);  // the index still names it under 10
  CAdvCommand* current = control.GetCommandAt(0);
  EXPECT_EQ(control.GetCurrentId(), 11u);
  EXPECT_EQ(control.GetCurrentId(), 11u);
  EXPECT_EQ(control.AssignId(current), 11u);
  EXPECT_EQ(control.AssignId(nullptr), 0u);
  EXPECT_EQ(control.FindById(0), nullptr);
}

// Counting on from the largest id would reach the top of the range or wrap to 0, so the search
// starts again at 3. With 3 taken the answer is 4; with just the top id used it is 3.
TEST(AdvCommandIds, TheLargestIdsLeaveRoomOnlyBelow) {
  CAdvCommandControl control;
  control.AddCommand(Command(0xFFFFFFFEu, 0, 0));
  control.AddCommand(Command(3, 0, 0));
  EXPECT_EQ(control.NewId(), 4u) << "the lowest free id from 3 up";
  CAdvCommandControl top;
  top.AddCommand(Command(0xFFFFFFFFu, 0, 0));
  EXPECT_EQ(top.NewId(), 3u);
}

TEST(AdvCommandEditing, StartCommandsLinksAndRemoval) {
  CAdvCommandControl control;
  control.AddCommand(Command(1, 0, 0));  // an old start command
  // The new start command must have id 1, so the old holder moves to 3, which is also the new
  // one's next id.
  EXPECT_EQ(control.AddStartCommand(Command(0, 0, 3)), 1u);
  EXPECT_EQ(control.GetCommandAt(0)->id, 2u + 1) << "the old start command took a fresh id";
  EXPECT_EQ(control.FindById(1), control.GetCommandAt(1));
  control.AddCommand(Command(4, 0, 0));
  control.SetLinkTo(0, control.GetCommandAt(0), control.FindById(4));
  control.LinkTo(control.FindById(1), control.FindById(4));
  EXPECT_EQ(control.GetNextIdOf(1), 4u);
  EXPECT_EQ(control.GetLinkOf(0, 3), 4u);
  // A command has links 0 to 15, so index 16 gives 0 and reads nothing beyond them.
  EXPECT_EQ(control.GetLinkOf(16, 3), 0u);
  control.JumpToId(1);
  EXPECT_EQ(control.MoveToNext(), control.FindById(4));
  // Command 4 is the current one, the next of 1 and a link of 3. Removing it must clear all of
  // these, the cached next pointer included, or they would name a command that no longer exists.
  control.RemoveById(4);
  EXPECT_EQ(control.GetCurrent(), nullptr) << "the current command went";
  EXPECT_EQ(control.GetNextIdOf(1), 0u);
  EXPECT_EQ(control.GetLinkOf(0, 3), 0u);
  EXPECT_EQ(control.FindById(1)->next, nullptr);
  EXPECT_EQ(control.GetCount(), 2);
}

}  // namespace
