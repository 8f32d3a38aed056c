// The command table as the game's families fill it: every command type the names list has one
// row, in the family that carries it, and no family fills a slot that has no name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>

#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/script/AdvCommandId.h"
#include "game/scenario/script/AdvNopTranslator.h"

namespace {

TEST(AdvCommands, EveryNamedTypeHasOneRowAndEveryRowItsName) {
  std::map<int, int> rowsByType;
  for (std::span<const AdvTranslatorRow> rows :
       {AdvNopTranslatorRows(), TalkCommandRows(), PictureCommandRows(), SoundCommandRows()})
    for (const AdvTranslatorRow& row : rows) {
      ++rowsByType[row.type];
      EXPECT_NE(AdvCommandNameOf(row.type), nullptr) << "the row of type " << row.type << " has a name";
    }
  std::map<int, int> named;
  std::set<std::string> names;
  for (const AdvCommandName& command : kAdvCommandNames) {
    named[AdvCommandType(command.id)] = 1;
    EXPECT_TRUE(names.insert(command.name).second) << command.name << " names one type";
  }
  EXPECT_EQ(rowsByType, named) << "one row for each named type, none for another";
  EXPECT_EQ(named.size(), 49u) << "the table fills 49 of its 200 slots";

  ASSERT_TRUE(RegisterAdvCommands());
  const CAdvTranslatorTable& table = CAdvTranslatorTable::Get();
  for (const AdvCommandName& command : kAdvCommandNames)
    EXPECT_NE(table.GetSlot(AdvCommandType(command.id)), nullptr) << command.name << " has its translator";
}

}  // namespace
