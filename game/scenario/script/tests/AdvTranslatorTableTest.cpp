/*
 * Checks how a command's type picks the translator that runs it, and how a command that ran ends
 * up in the read ranges of its scene. A CAdvCommandControl follows the links from command to
 * command, a CAdvTranslatorFactory hands it a translator with the scene set, and the prologue
 * records the id under the scene's script name. Rows are added to CAdvTranslatorTable itself
 * rather than to a factory, so the order of adding and running matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/script/AdvNopTranslator.h"
#include "game/scenario/script/AdvTranslatorTable.h"
#include "game/scenario/script/ReadRangeTable.h"
#include "game/scenario/script/tests/ScriptTestSupport.h"

namespace {

// A scene as the translators see it: a script name and the game's read ranges.
class FakeScene : public IAdvScene {
 public:
  std::string GetScriptFileName() override { return name; }
  IReadTextRecord* GetReadTextRecord() override { return &ranges; }
  std::string name = "scr\\test\\table.txt";
  CReadRangeTable ranges;
};

// A family of the tests' own, in slots the game leaves empty; it counts what ran.
std::vector<uint32_t> g_ran;
class RecordingTranslator : public CAdvTranslator {
 public:
  int Execute(CAdvCommand* command) override {
    // Recording hangs on this call: without it command 3 would run and still not show as read.
    AdvTranslatorPrologue(command, GetScene());
    g_ran.push_back(command->id);
    // The wait answer ends the control's Execute() at this command, so the one linked after it
    // does not run in the same call.
    return kAdvDoneWait;
  }
};

using scripttest::Command;

TEST(AdvTranslatorTable, EveryTypeOutsideTheTableRunsTypeZeroAndAnEmptySlotGivesNull) {
  FakeScene scene;
  CAdvTranslatorFactory factory(&scene);
  IAdvTranslator* zero = factory.Create(0);
  ASSERT_NE(zero, nullptr);
  // The pointers are equal, so types 200 and -1 get the very object of type 0, not another of its
  // kind.
  EXPECT_EQ(factory.Create(200), zero);
  EXPECT_EQ(factory.Create(-1), zero);
  EXPECT_NE(factory.Create(1), nullptr);
  EXPECT_NE(factory.Create(1), zero) << "types 0 and 1 have objects of their own";
  EXPECT_EQ(factory.Create(25), nullptr);
  EXPECT_EQ(static_cast<CAdvTranslator*>(zero)->GetScene(), &scene) << "the scene is set at every hand-out";
  CAdvTranslatorFactory other;
  EXPECT_EQ(static_cast<CAdvTranslator*>(other.Create(0))->GetScene(), nullptr);
}

TEST(AdvTranslatorTable, ScriptsRecordEveryRunCommandAndSkipTypesWithoutTranslator) {
  FakeScene scene;
  CAdvTranslatorFactory factory(&scene);
  CAdvCommandControl control(&factory);
  control.AddStartCommand(Command(0, 5, 3));  // never recorded: it does not run
  control.AddCommand(Command(3, 200, 4));
  control.AddCommand(Command(4, 25, 5));
  control.AddCommand(Command(5, -1, 6));
  control.AddCommand(Command(6, 1, 0));
  // From the start command the links lead through 3, 4, 5 and 6, where a next id of 0 ends the
  // chain. Types 200 and -1 fall back to type 0 and run; type 25 has an empty slot, so command 4
  // is logged and passed over without stopping the rest.
  control.JumpToId(1);
  LogCapture log;
  uint32_t lastId = 0;
  EXPECT_TRUE(control.Execute(&lastId));
  EXPECT_EQ(log.Count("CAdvCommandControl::Execute() IAdvTranslatorFactory::Create()に失敗"), 1u);
  EXPECT_EQ(lastId, 6u);
  ReadRangeEntry* entry = scene.ranges.FindEntry(scene.name);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->ranges.size(), 2u) << "3, then 5 and 6; 4 had no translator";
  EXPECT_EQ(entry->ranges[0].first, 3u);
  EXPECT_EQ(entry->ranges[0].last, 3u);
  EXPECT_EQ(entry->ranges[1].first, 5u);
  EXPECT_EQ(entry->ranges[1].last, 6u);
  EXPECT_FALSE(scene.ranges.IsRead(scene.name, 1));
}

TEST(AdvTranslatorTable, FamiliesAddTheirRowsOnceAndBadRowsAreRefused) {
  static const AdvTranslatorRow kRows[] = {{150, MakeAdvTranslator<RecordingTranslator>}};
  EXPECT_TRUE(CAdvTranslatorTable::AddRows(kRows));
  LogCapture log;
  // Four ways to be refused: slot 150 was taken by kRows just above, slot 0 is filled by the game,
  // and 200 and -3 lie outside the table.
  static const AdvTranslatorRow kBad[] = {{150, MakeAdvTranslator<RecordingTranslator>},
                                          {0, MakeAdvTranslator<CAdvNopTranslator>},
                                          {200, MakeAdvTranslator<RecordingTranslator>},
                                          {-3, MakeAdvTranslator<RecordingTranslator>}};
  EXPECT_FALSE(CAdvTranslatorTable::AddRows(kBad));
  // One line for each bad row: the first refusal does not end the checking of the others.
  EXPECT_EQ(log.lines.size(), 4u);

  FakeScene scene;
  CAdvTranslatorFactory factory(&scene);
  CAdvCommandControl control(&factory);
  control.AddStartCommand(Command(0, 0, 3));
  control.AddCommand(Command(3, 150, 4));
  control.AddCommand(Command(4, 0, 0));
  control.JumpToId(1);
  // g_ran is shared by the whole file, so it is emptied before the run whose ids are compared.
  g_ran.clear();
  EXPECT_TRUE(control.Execute(nullptr));
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{3})) << "the family's translator waits";
  EXPECT_TRUE(scene.ranges.IsRead(scene.name, 3)) << "recorded before its own action";
  EXPECT_FALSE(scene.ranges.IsRead(scene.name, 4));
}

TEST(AdvTranslatorTable, TypesAreNamedByTheCommandTheyCarryAndOnlyThose) {
  // Names have no fallback to type 0 as Create() has: gaps inside the table (23, 199) and types
  // outside it (200, -1) alike give null.
  const struct {
    int type;
    const char* name;
  } cases[] = {{0, "flow 0"},       {1, "flow 1"},       {2, "wait"},
               {6, "balloon line"}, {22, "remove every picture"}, {30, "play music"},
               {48, "play voice list"}, {50, "fade screen"},  {70, "month report"},
               {23, nullptr},       {29, nullptr},       {49, nullptr},
               {55, nullptr},       {71, nullptr},       {199, nullptr},
               {200, nullptr},      {-1, nullptr}};
  for (const auto& c : cases) {
    const char* name = AdvCommandNameOf(c.type);
    // A null name becomes "(none)" on both sides, since a std::string cannot be built from null
    // and the texts must be compared by content.
    EXPECT_EQ(name != nullptr ? std::string(name) : "(none)", c.name != nullptr ? c.name : "(none)") << c.type;
  }
}

TEST(AdvTranslatorTable, APrologueWithoutCommandOrSceneTouchesNothing) {
  AdvTranslatorPrologue(nullptr, nullptr);
  CAdvCommand command = Command(9, 0, 0);
  AdvTranslatorPrologue(&command, nullptr);
  FakeScene scene;
  // The two calls above can show no more than that they return; here a scene is given, so its
  // entries can prove that nothing was recorded.
  AdvTranslatorPrologue(nullptr, &scene);
  EXPECT_TRUE(scene.ranges.GetEntries().empty());
}

}  // namespace
