#include "tests/support/PlayThroughScript.h"

namespace testsupport {
namespace {

// Where the screens are (picture pixels).
struct At {
  int x, y;
};
constexpr At kNewGame{20, 410};
constexpr At kFoodDecide{400, 364}, kFoodYes{448, 444};
constexpr At kHubWork{55, 180}, kHubWorkYes{335, 265}, kHubLeave{580, 365}, kHubLeaveYes{303, 330};
// The shop's button, its first good, the buy question's yes and the exit.
constexpr At kHubShop{428, 180}, kShopGood{460, 74}, kShopYes{228, 314}, kShopExit{720, 394};
// The message window's save button (its bar slides up under the pointer).
constexpr At kSaveButton{22, 572};
// Home's leave button and its question's yes; the "no" of a letter read before.
constexpr At kHomeLeave{660, 258}, kHomeLeaveYes{362, 322};
constexpr At kLetterAgainNo{292, 250};
// The first answer of a weekly event's question of two or three.
constexpr At kFirstAnswer{400, 308};
// The save screen: slots 1 and 4 of its first page, the overwrite question's yes, a place
// that answers nothing (a click there ends a memo's edit), the load and options tabs.
constexpr At kSlot1{111, 148}, kSlot4{516, 400}, kOverwriteYes{292, 298}, kSaveNowhere{200, 20}, kLoadTab{80, 64},
             kOptionsTab{272, 64};
// The options: the text page, its speed's step up, the sound page, the music's step down, OK.
constexpr At kTextPage{516, 22}, kTextFaster{526, 173}, kSoundPage{588, 22}, kMusicDown{212, 173}, kOptionsOk{732, 50};
// The title menu's right column: picture gallery, replay gallery, music room, quit; the quit
// question's yes.
constexpr At kPictureGallery{626, 450}, kReplayGallery{626, 490}, kMusicRoom{626, 530}, kQuit{626, 570}, kQuitYes{400, 308};

}  // namespace

void PlayThroughScript::Reach(const std::string& name, const std::string& line, int after) {
  m_Script.WaitFor(line);
  const std::string number = (m_Points.size() < 9 ? "0" : "") + std::to_string(m_Points.size() + 1);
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
  s.EveryClick(40, {{kFoodDecide.x, kFoodDecide.y}, {kFoodYes.x, kFoodYes.y}});
  Reach("", "flow state 42");
}

// A week from its opening to its letter: a work at the hub, then `atHub`, then the hub left.
template <class AtHub>
void PlayThroughScript::Week(const std::string& w, bool lastWeek, AtHub atHub) {
  InputScript& s = m_Script;
  // The clicks read the week's opening events on and take a question's first answer.
  s.EveryClick(8, {{kFirstAnswer.x, kFirstAnswer.y}});
  Reach(w + "-hub", "inner scene work hub", 60);
  // Work, yes; the clicks go on through the work's event.
  s.EveryClick(20, {{kHubWork.x, kHubWork.y}, {kHubWorkYes.x, kHubWorkYes.y}});
  Reach(w + "-work", "スクリプト再生:", 60);
  atHub();
  // Back at the hub: leave, and leave again in its question.
  s.EveryClick(20, {{kHubLeave.x, kHubLeave.y}, {kHubLeaveYes.x, kHubLeaveYes.y}});
  Reach("", "flow state 90");
  s.EveryKey(8, {kVkSpace});
  Reach(w + "-letter", "inner scene letter");
  // A letter read before asks whether to read it again: no. The clicks read the others on.
  // (The flow is in its next state by the time the letter's screen is made: it waits for the
  // one after, the next week's start or the month's end.)
  s.At(60).EveryClick(8, {{kLetterAgainNo.x, kLetterAgainNo.y}});
  Reach("", lastWeek ? "flow state 100" : "flow state 50");
  s.EveryKey(8, {kVkSpace});
}

// The month's end at home, left at once through its question.
void PlayThroughScript::LeaveHome() {
  InputScript& s = m_Script;
  s.At(140).EveryOff().Click(kHomeLeave.x, kHomeLeave.y).At(190).Click(kHomeLeaveYes.x, kHomeLeaveYes.y);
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
  s.At(50).Click(kHubShop.x, kHubShop.y);
  Reach(w + "-shop", "hub scene shop", 40);
  for (int i = 0; i < 12; ++i) s.Pause(16).Key(kVkSpace);
  s.Pause(80).Click(kShopGood.x, kShopGood.y).Pause(30);
  Dump(w + "-shop-question");
  s.Click(kShopYes.x, kShopYes.y).Pause(30).Click(kShopExit.x, kShopExit.y);
  BackAtTheHub();
  s.At(50);
}

// From the hub: saved in slot 1 (over the sample save there), slot 1 loaded, the resumed game
// saved in slot 4 (empty), and the options changed from the save screen's tab, whose OK goes
// back to the game.
void PlayThroughScript::SaveLoadAndOptions(const std::string& w) {
  InputScript& s = m_Script;
  BackAtTheHub();
  s.At(50).Move(kSaveButton.x - 2, kSaveButton.y - 2).Pause(4).Move(kSaveButton.x, kSaveButton.y);
  s.Pause(56).Click(kSaveButton.x, kSaveButton.y);
  Reach(w + "-save", "scene save", 40);
  s.At(60).Click(kSlot1.x, kSlot1.y).At(120).Click(kOverwriteYes.x, kOverwriteYes.y);
  s.At(170);
  Dump(w + "-saved");
  s.At(180).Click(kSaveNowhere.x, kSaveNowhere.y);  // the memo as it was
  s.At(220).Click(kLoadTab.x, kLoadTab.y);
  Reach(w + "-load", "scene load", 40);
  s.At(60).Click(kSlot1.x, kSlot1.y);
  Reach("", "scene resume game");
  Reach(w + "-resumed", "hub scene hub", 60);
  s.At(80).Move(kSaveButton.x - 2, kSaveButton.y - 2).Pause(4).Move(kSaveButton.x, kSaveButton.y);
  s.Pause(56).Click(kSaveButton.x, kSaveButton.y);
  Reach("", "scene save");
  s.At(60).Click(kSlot4.x, kSlot4.y).At(120).Click(kSaveNowhere.x, kSaveNowhere.y).At(160).Click(kOptionsTab.x, kOptionsTab.y);
  Reach(w + "-options", "scene options", 40);
  s.At(60).Click(kTextPage.x, kTextPage.y).At(90).Click(kTextFaster.x, kTextFaster.y).At(100).Click(kTextFaster.x, kTextFaster.y);
  s.At(110).Click(kSoundPage.x, kSoundPage.y).At(140).Click(kMusicDown.x, kMusicDown.y).At(150).Click(kMusicDown.x, kMusicDown.y);
  s.At(170);
  Dump(w + "-options-changed");
  s.At(180).Click(kOptionsOk.x, kOptionsOk.y).At(260);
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
  s.EveryClick(30, {{kNewGame.x, kNewGame.y}});  // the first click ends the title's opening
  p.Reach("title-menu", "scene title menu");
  s.EveryClick(30, {{kNewGame.x, kNewGame.y}});
  p.Reach("", "scene main game");
  s.EveryKey(8, {kVkSpace});
  p.Reach("prologue", "スクリプト再生:scr\\category_000\\sc_000_002.txt", 120);
  // The shop's opening ends with its result line over the dimmed stage (its eighth command,
  // the one before the message window goes).
  p.Reach("shop-opening-result", "script command 8 of scr\\category_000\\sc_000_002.txt", 60);
  p.Reach("movie", "inner scene movie", 60);
  s.EveryKey(20, {kVkEscape});  // the cancel key skips the movie
  p.Reach("", "flow state 10006");
  s.EveryKey(8, {kVkSpace});
  p.Reach("second-prologue", "スクリプト再生:scr\\category_000\\sc_000_001.txt", 120);
  p.Reach("date-card", "inner scene date card");
  p.Reach("report", "inner scene report");
  p.Reach("happening", "inner scene happening");
  p.Reach("food", "inner scene food", 120);
  s.EveryClick(40, {{kFoodDecide.x, kFoodDecide.y}, {kFoodYes.x, kFoodYes.y}});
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
  s.EveryClick(30, {{kNewGame.x - 10, kNewGame.y - 100}});  // ends the title's opening, on no button
  p.Reach("", "scene title");
  p.Reach("title-again", "scene title menu", 60);
  s.EveryOff();
  s.At(70).Click(kPictureGallery.x, kPictureGallery.y);
  p.Reach("picture-gallery", "scene picture gallery", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(kReplayGallery.x, kReplayGallery.y);
  p.Reach("replay-gallery", "scene replay gallery", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(kMusicRoom.x, kMusicRoom.y);
  p.Reach("music-room", "scene music room", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(kQuit.x, kQuit.y).At(120).Click(kQuitYes.x, kQuitYes.y);
  return p;
}

}  // namespace testsupport
