#include "tests/support/PlayThroughScript.h"

#include "tests/support/ClickTargets.h"

namespace testsupport {

namespace {
// The week whose weekly event asks the village meeting's question.
const char kQuestionWeek[] = "m2-week2";
}  // namespace

void PlayThroughScript::Reach(const std::string& name, const std::string& line, int after) {
  m_Script.WaitFor(line);
  std::string number = m_Points.size() < 9 ? "0" : "";
  number += std::to_string(m_Points.size() + 1);
  const bool dumped = !name.empty() && !m_Dumps.empty();
  m_Points.push_back({name, line, dumped ? m_Dumps + "/" + number + "-" + name + ".png" : ""});
  if (name.empty()) return;
  // The repeated tap holds off until the dump: both renderers then show the screen as it stands
  // `after` frames after it was made, whatever frame the tap's period was at, and what follows
  // in the script comes after it. A run without dumps plays the same frames.
  m_Script.Hold().At(after);
  if (dumped) m_Script.Dump(m_Points.back().dump);
  m_Script.Resume();
}

void PlayThroughScript::Dump(const std::string& name) {
  if (!m_Dumps.empty()) m_Script.Dump(m_Dumps + "/" + name + ".png");
}

// The month's opening screens, from its date card to the settlement after the food is sent.
void PlayThroughScript::MonthOpening(const std::string& month) {
  InputScript& s = m_Script;
  s.EveryKey(8, {kVkSpace});
  Reach(month + "-date-card", "inner scene date card");
  Reach(month + "-report", "inner scene report");
  Reach(month + "-report-page", "report phase 11", 2);  // the first page, its counters rolled
  Reach(month + "-happening", "inner scene happening");
  Reach(month + "-food", "inner scene food", 120);
  s.EveryClick(40, {clicks::kFoodDecide, clicks::kFoodYes});
  Reach("", "flow state 42");
}

// A week from its opening to its letter: a work at the hub, then `atHub`, then the hub left.
template <class AtHub>
void PlayThroughScript::Week(const std::string& w, bool lastWeek, AtHub atHub) {
  InputScript& s = m_Script;
  // The clicks read the week's opening events on and take a question's first answer.
  s.EveryClick(8, {clicks::kFirstAnswer});
  Reach(w + "-opening", "スクリプト再生:scr\\category_004\\", 60);
  if (w == kQuestionWeek) Question(w);
  Reach(w + "-hub", "inner scene work hub", 60);
  // Work, yes; the clicks go on through the work's event.
  s.EveryClick(20, {clicks::kHubWork, clicks::kHubWorkYes});
  Reach(w + "-work", "スクリプト再生:", 60);
  atHub();
  // Back at the hub: leave, and leave again in its question.
  s.EveryClick(20, {clicks::kHubLeave, clicks::kHubLeaveYes});
  Reach("", "flow state 90");
  s.EveryKey(8, {kVkSpace});
  Reach(w + "-letter", "inner scene letter");
  // A letter read before asks whether to read it again: no. The clicks read the others on.
  // (The flow is in its next state by the time the letter's screen is made: it waits for the
  // one after, the next week's start or the month's end.)
  s.At(60).EveryClick(8, {clicks::kLetterAgainNo});
  Reach("", lastWeek ? "flow state 100" : "flow state 50");
  s.EveryKey(8, {kVkSpace});
}

// May's village meeting: its question stays in its balloon once answered, and the menu comes in
// under it naming the answers, of which the clicks then take the first.
void PlayThroughScript::Question(const std::string& w) {
  Reach(w + "-question", "script command 9 (balloon line) of scr\\category_005\\sc_005_010.txt", 40);
  m_Script.Hold().At(44).Click(clicks::kFirstAnswer).Pause(40);
  Dump(w + "-choices");
  m_Script.Resume();
}

// The month's end at home, left at once through its question.
void PlayThroughScript::LeaveHome() {
  InputScript& s = m_Script;
  s.At(140).EveryOff().Click(clicks::kHomeLeave).At(190).Click(clicks::kHomeLeaveYes);
}

// Back at the hub's menu after the work's event, the taps stopped.
void PlayThroughScript::BackAtTheHub() {
  m_Script.EveryKey(8, {kVkSpace});
  Reach("", "hub scene hub");
  m_Script.EveryOff();
}

// The shop: its tutorial read on, the first good bought, the exit.
void PlayThroughScript::Shop(const std::string& w) {
  InputScript& s = m_Script;
  BackAtTheHub();
  s.At(50).Click(clicks::kHubShop);
  Reach(w + "-shop", "hub scene shop", 40);
  for (int i = 0; i < 12; ++i) s.Pause(16).Key(kVkSpace);
  s.Pause(80).Click(clicks::kShopGood).Pause(30);
  Dump(w + "-shop-question");
  s.Click(clicks::kShopYes).Pause(30).Click(clicks::kShopExit);
  BackAtTheHub();
  s.At(50);
}

// From the hub: saved in slot 1 (over the sample save there), slot 1 loaded, the resumed game
// saved in slot 4 (empty), and the options changed from the save screen's tab, whose OK goes
// back to the game.
void PlayThroughScript::SaveLoadAndOptions(const std::string& w) {
  InputScript& s = m_Script;
  BackAtTheHub();
  s.At(50).Move(clicks::kMessageSaveApproach).Pause(4).Move(clicks::kMessageSave);
  s.Pause(56).Click(clicks::kMessageSave);
  Reach(w + "-save", "scene save", 40);
  s.At(60).Click(clicks::kSaveSlot1).At(120).Click(clicks::kSaveOverwriteYes);
  s.At(170);
  Dump(w + "-saved");
  s.At(180).Click(clicks::kSaveNowhere);  // the memo as it was
  s.At(220).Click(clicks::kSaveLoadTab);
  Reach(w + "-load", "scene load", 40);
  s.At(60).Click(clicks::kSaveSlot1);
  Reach("", "scene resume game");
  Reach(w + "-resumed", "hub scene hub", 60);
  s.At(80).Move(clicks::kMessageSaveApproach).Pause(4).Move(clicks::kMessageSave);
  s.Pause(56).Click(clicks::kMessageSave);
  Reach("", "scene save");
  s.At(60).Click(clicks::kSaveSlot4).At(120).Click(clicks::kSaveNowhere).At(160).Click(clicks::kSaveOptionsTab);
  Reach(w + "-options", "scene options", 40);
  s.At(60).Click(clicks::kOptionsTextPage);
  s.At(90).Click(clicks::kOptionsTextFaster).At(100).Click(clicks::kOptionsTextFaster);
  s.At(110).Click(clicks::kOptionsSoundPage);
  s.At(140).Click(clicks::kOptionsMusicDown).At(150).Click(clicks::kOptionsMusicDown);
  s.At(170);
  Dump(w + "-options-changed");
  s.At(180).Click(clicks::kOptionsOk).At(260);
}

// The whole run: to the first month's home, and when `whole`, on through two more months to
// the ending, the staff roll and the title, whose galleries show what it unlocked.
PlayThroughScript PlayThroughScript::Build(const std::string& dumps, bool whole) {
  PlayThroughScript p;
  p.m_Dumps = dumps;
  InputScript& s = p.m_Script;
  s.EveryKey(10, {kVkSpace});  // the logo and the notice
  // Both pictures in and the third swinging beneath them at full alpha.
  p.Reach("title", "scene title", 300);
  s.EveryClick(30, {clicks::kTitleNewGame});  // the first click ends the title's opening
  p.Reach("title-menu", "scene title menu");
  s.EveryClick(30, {clicks::kTitleNewGame});
  p.Reach("", "scene main game");
  s.EveryKey(8, {kVkSpace});
  p.Reach("prologue", "スクリプト再生:scr\\category_000\\sc_000_002.txt", 120);
  // The shop's opening ends with its result line over the dimmed stage (its ninth command,
  // the one before the message window goes).
  p.Reach("shop-opening-result", "script command 9 (month report) of scr\\category_000\\sc_000_002.txt", 60);
  p.Reach("movie", "inner scene movie", 60);
  s.EveryKey(20, {kVkEscape});  // the cancel key skips the movie
  p.Reach("", "flow state 10006");
  s.EveryKey(8, {kVkSpace});
  p.Reach("second-prologue", "スクリプト再生:scr\\category_000\\sc_000_001.txt", 120);
  p.Reach("date-card", "inner scene date card");
  p.Reach("report", "inner scene report");
  p.Reach("happening", "inner scene happening");
  p.Reach("food", "inner scene food", 120);
  s.EveryClick(40, {clicks::kFoodDecide, clicks::kFoodYes});
  p.Reach("", "flow state 42");
  const auto nothing = [] {};
  for (int week = 1; week <= 3; ++week) p.Week("week" + std::to_string(week), week == 3, nothing);
  p.Reach("", "flow state 110");
  p.Reach("home", "inner scene home", 120);
  if (!whole) {
    s.At(130).Close();
    return p;
  }
  p.LeaveHome();

  p.MonthOpening("m2");
  p.Week("m2-week1", false, nothing);
  p.Week("m2-week2", false, [&p] { p.Shop("m2-week2"); });
  p.Week("m2-week3", true, [&p] { p.SaveLoadAndOptions("m2-week3"); });
  p.Reach("m2-home", "inner scene home", 120);
  p.LeaveHome();

  p.MonthOpening("m3");
  for (int week = 1; week <= 3; ++week) p.Week("m3-week" + std::to_string(week), week == 3, nothing);
  p.Reach("m3-home", "inner scene home", 120);
  p.LeaveHome();
  s.EveryKey(8, {kVkSpace});
  p.Reach("ending", "スクリプト再生:scr\\category_051\\sc_051_000.txt", 50);  // its picture faded in
  p.Reach("staff-roll", "inner scene staff roll", 120);
  s.EveryKey(20, {kVkEscape});  // the cancel key ends the staff roll
  p.Reach("end", "scene end", 150);
  s.EveryOff().At(170).Key(kVkEscape);  // and the end screen, once its buttons have come in
  p.Reach("", "scene pause");
  s.EveryClick(30, {clicks::kTitleNowhere});  // ends the title's opening
  p.Reach("", "scene title");
  p.Reach("title-again", "scene title menu", 60);
  s.EveryOff();
  s.At(70).Click(clicks::kTitlePictureGallery);
  p.Reach("picture-gallery", "scene picture gallery", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(clicks::kTitleReplayGallery);
  p.Reach("replay-gallery", "scene replay gallery", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(clicks::kTitleMusicRoom);
  p.Reach("music-room", "scene music room", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(clicks::kTitleQuit).At(120).Click(clicks::kQuitYes);
  return p;
}

}  // namespace testsupport
