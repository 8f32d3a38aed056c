// The sample game's play-through as a player plays it, as an input script: the title, New Game,
// the prologue and the opening movie, then three months, each with its calendar card, report,
// happening and food sending, three weeks at the work hub (each opened by its own event, then a
// work and the week's letter; May's second week asks the village meeting's question first) and
// the month's end at home; the second month buys in the shop, saves in a slot, loads it, saves the
// resumed game and changes the options (text speed and music volume two steps each). The third
// month ends in the ending and the staff roll, the end screen leads back to the title, and the
// picture gallery, the replay gallery and the music room are opened before the quit question ends
// the program. The script waits for each named point (a line of the trace or of the log) before
// it plays on. The play-through test and its benchmark play the same script.
#pragma once

#include <string>
#include <vector>

#include "tests/support/GameRun.h"

namespace testsupport {

class PlayThroughScript {
 public:
  // A named point of the run: the line it waits for and, when named, the dump taken there.
  struct Point {
    std::string name;  // "" takes no dump
    std::string line;  // as the program logs or traces it (Shift-JIS)
    std::string dump;  // "" when none is taken
  };

  // The whole run, or only to the first month's home, where the window is closed. Frame dumps
  // (PNG) go to the dumps folder at the named points; with "" none are taken, so the program
  // never captures its frames.
  static PlayThroughScript Build(const std::string& dumps, bool whole);

  const InputScript& Script() const { return m_Script; }
  // The points in the order the run passes them.
  const std::vector<Point>& Points() const { return m_Points; }

 private:
  // Waits for the line; the dump is taken `after` frames later, when the screen has come in.
  void Reach(const std::string& name, const std::string& line, int after = 40);
  void Dump(const std::string& name);
  void MonthOpening(const std::string& month);
  template <class AtHub>
  void Week(const std::string& w, bool lastWeek, AtHub atHub);
  void Question(const std::string& w);
  void LeaveHome();
  void BackAtTheHub();
  void Shop(const std::string& w);
  void SaveLoadAndOptions(const std::string& w);

  InputScript m_Script;
  std::vector<Point> m_Points;
  std::string m_Dumps;
};

}  // namespace testsupport
