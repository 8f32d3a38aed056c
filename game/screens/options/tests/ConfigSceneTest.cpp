// The options screen and its pages on the headless host: the tab bar by the game's state, pages
// changed by their tabs, cancel against OK and the cancel input, defaults, the copy from the
// start written as the screen is left (and a failed write), the text page's sample pace, the
// sound page's tests and arrows, the screen page's mode buttons, and the voice and right-click
// buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/screens/options/ChoiceConfigPage.h"
#include "game/screens/options/ConfigScene.h"
#include "game/screens/options/OptionsScreens.h"
#include "game/screens/options/ScreenConfigPage.h"
#include "game/screens/options/SoundConfigPage.h"
#include "game/screens/options/TextConfigPage.h"
#include "game/screens/options/VoiceConfigPage.h"
#include "game/screens/options/tests/OptionsFolder.h"
#include "game/screens/system/SystemScreens.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "platform/window/Window.h"
#include "tests/support/GameRun.h"
#include "tools/sample-data/lib/SampleOptions.h"

namespace {

using testsupport::kVkSpace;
using testsupport::kVkEscape;

bool Logged(const LogCapture& log, const std::string& part) {
  for (const std::string& line : log.lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

bool Called(const CHeadlessGame& host, const std::string& call) {
  for (const std::string& c : host.SoundCalls())
    if (c == call) return true;
  return false;
}

// The options screen entered on the headless host; clicks are the pointer put on the spot and
// the decide key.
class OptionsHost {
 public:
  explicit OptionsHost(bool gameRunning = false, bool replay = false) {
    COuterSceneTable::Add(SystemScreenRows());
    COuterSceneTable::Add(OptionsScreenRows());
    if (gameRunning) host.Game().AddMainScreenUser();
    if (replay) host.Game().BeginReplay();
  }
  // Started on a screen the options can pop back to.
  void Enter() {
    host.Game().ChangeScene(OuterSceneType::kLoad, kNoTransition);
    host.Step(2);
    host.Game().CallScene(OuterSceneType::kConfig, kNoTransition);
    host.Step(2);
  }
  CConfigScene* Screen() { return gametest::CurrentScene<CConfigScene>(host.Game()); }
  template <class Page>
  Page* PageOf(int number) {
    return Screen() != nullptr ? dynamic_cast<Page*>(Screen()->GetPage(number)) : nullptr;
  }
  void Click(int x, int y, int framesAfter = 1) {
    SetCursorPos(x, y);
    host.Press(kVkSpace);
    host.Step(1 + framesAfter);
  }
  // The page tab, then frames until its slide-in has ended.
  void OpenPage(int page) {
    const POINT at[6] = {{424, 12}, {496, 12}, {568, 12}, {640, 12}, {712, 12}, {424, 40}};
    Click(at[page].x + 20, at[page].y + 10, 22);
  }
  void Leave() {
    host.Step(20);
    host.Config().SetAutoSave(false);
  }
  CHeadlessGame host;
};

TEST(OptionsScreen, TheTabBarFollowsTheGame) {
  struct Case {
    bool gameRunning, replay;
    std::vector<bool> disabled;
  } cases[] = {
      {false, false, {true, false, false, false, false, false}},
      {true, false, {false, false, false, false, false, false}},
      {true, true, {true, true, true, true, true, false}},
  };
  for (const Case& c : cases) {
    OptionsFolder dir;
    OptionsHost h(c.gameRunning, c.replay);
    h.Enter();
    ASSERT_NE(h.Screen(), nullptr);
    std::vector<bool> disabled;
    for (int i = 0; i < CSystemTabBar::kTabCount; ++i) disabled.push_back(h.Screen()->GetTabBar().GetTab(i).IsDisabled());
    EXPECT_EQ(disabled, c.disabled) << c.gameRunning << c.replay;
    EXPECT_TRUE(h.Screen()->GetTabBar().GetTab(CSystemTabBar::kOptionsTab).IsOn());
    EXPECT_EQ(h.Screen()->GetPage(0)->GetState(), CConfigPage::kShown) << "the first page stands without sliding";
    h.Leave();
  }
}

TEST(OptionsScreen, APageTabSlidesTheOthersOutAndItsPageIn) {
  OptionsFolder dir;
  OptionsHost h;
  h.Enter();
  h.Click(496 + 20, 12 + 10);
  ASSERT_NE(h.PageOf<CTextConfigPage>(1), nullptr);
  EXPECT_EQ(h.Screen()->GetPage(0)->GetState(), CConfigPage::kSlidingOut);
  EXPECT_EQ(h.Screen()->GetPage(1)->GetState(), CConfigPage::kSlidingIn);
  h.Click(640 + 20, 12 + 10);  // the voice page while the text page still slides
  EXPECT_EQ(h.Screen()->GetPage(1)->GetState(), CConfigPage::kSlidingOut);
  h.Click(496 + 20, 12 + 10);  // back to the text page: the leaving one is replaced at once
  EXPECT_EQ(h.Screen()->GetPage(1)->GetState(), CConfigPage::kSlidingIn);
  h.host.Step(25);
  EXPECT_EQ(h.Screen()->GetPage(0), nullptr) << "removed once its slide ended";
  EXPECT_EQ(h.Screen()->GetPage(3), nullptr);
  EXPECT_EQ(h.Screen()->GetPage(1)->GetState(), CConfigPage::kShown);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(h.Screen()->GetOptionButton(j).IsOn(), j == 1) << j;
  h.Leave();
}

TEST(OptionsScreen, CancelPutsTheVolumeBackAtOnceWhileOkAndTheCancelInputKeepIt) {
  enum Way { kCancelButton, kOkButton, kCancelInput };
  for (Way way : {kCancelButton, kOkButton, kCancelInput}) {
    OptionsFolder dir;
    OptionsHost h;
    h.host.Config().m_BgmVolume = 80;
    h.Enter();
    h.OpenPage(2);
    h.Click(498 + 5, 168 + 5, 5);  // music up
    EXPECT_EQ(h.host.Config().m_BgmVolume, 85);
    EXPECT_EQ(h.host.Game().GetSoundChannels()->GetMasterVolume(0), 85) << "heard at once";
    if (way == kCancelButton) h.Click(640 + 20, 40 + 10, 0);
    if (way == kOkButton) h.Click(712 + 20, 40 + 10, 0);
    if (way == kCancelInput) {
      h.host.Press(kVkEscape);
      h.host.Step();
    }
    EXPECT_TRUE(h.Screen() == nullptr || h.Screen()->IsLeaving()) << way;
    const int expected = way == kCancelButton ? 80 : 85;
    EXPECT_EQ(h.host.Config().m_BgmVolume, expected) << way;
    EXPECT_EQ(h.host.Game().GetSoundChannels()->GetMasterVolume(0), expected) << way;
    h.host.Step(20);
    EXPECT_EQ(h.host.CurrentScene(), ToSceneId(OuterSceneType::kLoad)) << "back to the screen below";
    h.Leave();
  }
}

TEST(OptionsScreen, DefaultsResetTheOptionsAndTheLastSlotButKeepTheNoticeAndUnlocks) {
  OptionsFolder dir;
  OptionsHost h;
  CConfigData& config = h.host.Config();
  config.m_LastSlot = 7;
  config.m_NoticeSeen = 1;
  config.m_CgSeen[5] = 1;
  config.m_BgmHeard[2] = 1;
  config.m_BgmVolume = 10;
  config.m_TextSpeed = 95;
  config.m_VoiceOn[3] = 0;
  config.m_RightClick = 4;
  h.Enter();
  h.OpenPage(3);
  ASSERT_NE(h.PageOf<CVoiceConfigPage>(3), nullptr);
  EXPECT_TRUE(h.PageOf<CVoiceConfigPage>(3)->GetButton(7).IsOn()) << "character 3's voice off";
  h.Click(568 + 20, 40 + 10, 2);
  EXPECT_EQ(config.m_LastSlot, 0);
  EXPECT_EQ(config.m_NoticeSeen, 1);
  EXPECT_EQ(config.m_CgSeen[5], 1);
  EXPECT_EQ(config.m_BgmHeard[2], 1);
  EXPECT_EQ(config.m_BgmVolume, 80);
  EXPECT_EQ(config.m_SeVolume, 100);
  EXPECT_EQ(config.m_VoiceVolume, 80);
  EXPECT_EQ(config.m_TextSpeed, 50);
  EXPECT_EQ(config.m_VoiceOn[3], 1);
  EXPECT_EQ(config.m_RightClick, 0);
  EXPECT_EQ(h.host.Game().GetSoundChannels()->GetMasterVolume(0), 80) << "applied";
  EXPECT_TRUE(h.PageOf<CVoiceConfigPage>(3)->GetButton(6).IsOn()) << "the page shows them at once";
  EXPECT_FALSE(h.PageOf<CVoiceConfigPage>(3)->GetButton(7).IsOn());
  EXPECT_FALSE(h.Screen()->IsLeaving());
  h.host.Step(6);
  EXPECT_FALSE(h.Screen()->GetOptionButton(CConfigScene::kDefaultsButton).IsOn()) << "it springs back";
  h.Leave();
}

TEST(OptionsScreen, LeavingWritesTheSettingsFromTheStart) {
  OptionsFolder dir;
  OptionsHost h;
  h.host.Config().m_TextSpeed = 30;
  h.Enter();
  h.host.Config().m_TextSpeed = 70;  // a change made on the screen
  h.Click(712 + 20, 40 + 10, 20);
  EXPECT_EQ(h.host.CurrentScene(), ToSceneId(OuterSceneType::kLoad));
  CConfigData::FinishBackgroundSaves();
  CConfigData stored;
  stored.SetAutoSave(false);
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.m_TextSpeed, 30) << "the copy from the start";
  EXPECT_EQ(h.host.Config().m_TextSpeed, 70) << "the live settings reach the file at exit";
  h.Leave();
}

// Reading the old file back, packing and writing take longer than a frame: the frames that
// leave only hand the copy to the settings' writer.
TEST(OptionsScreen, TheFrameThatLeavesHandsTheWriteToTheSettingsWriter) {
  OptionsFolder dir;
  OptionsHost h;
  h.host.Config().m_TextSpeed = 30;
  h.Enter();
  h.host.Config().m_TextSpeed = 70;
  CConfigData::HoldBackgroundSaves(true);
  h.Click(712 + 20, 40 + 10, 20);
  EXPECT_EQ(h.host.CurrentScene(), ToSceneId(OuterSceneType::kLoad));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/save/cfg.sav")) << "written in the frame";
  CConfigData::FinishBackgroundSaves();
  CConfigData stored;
  stored.SetAutoSave(false);
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.m_TextSpeed, 30);
  h.Leave();
}

// A full disc must not trap the player: every way out leaves, and the log says the file was not
// written; the live settings are still written when the game ends.
TEST(OptionsScreen, AFailedWriteIsLoggedAndEveryWayOutStillLeaves) {
  struct Case {
    const char* way;
    POINT click;  // {-1, -1}: the cancel input
    OuterSceneType after;
  } cases[] = {
      {"OK", {712 + 20, 40 + 10}, OuterSceneType::kLoad},
      {"cancel", {640 + 20, 40 + 10}, OuterSceneType::kLoad},
      {"cancel input", {-1, -1}, OuterSceneType::kLoad},
      {"load tab", {56 + 20, 48 + 10}, OuterSceneType::kLoad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    OptionsFolder dir;
    auto h = std::make_unique<OptionsHost>();
    h->host.Config().m_TextSpeed = 30;
    h->Enter();
    h->host.Config().m_TextSpeed = 70;
    std::filesystem::create_directories(dir.Path() + "/save/cfg.sav");  // a folder where the file goes
    LogCapture log;
    if (c.click.x < 0) {
      h->host.Press(kVkEscape);
      h->host.Step(21);
    } else {
      h->Click(c.click.x, c.click.y, 20);
    }
    CConfigData::FinishBackgroundSaves();
    EXPECT_TRUE(Logged(log, "CConfigScene::Update() 設定ファイルを書き込めません。<save\\cfg.sav>"));
    EXPECT_EQ(h->host.CurrentScene(), ToSceneId(c.after));
    std::filesystem::remove(dir.Path() + "/save/cfg.sav");
    const int live = h->host.Config().m_TextSpeed;
    h.reset();  // the game ends
    CConfigData stored;
    stored.SetAutoSave(false);
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.m_TextSpeed, live);
  }
}

// The frame (after the one that showed it) in which each glyph of the second sample line began to
// appear, and how many frames glyph 2's fade ran (the frame it began in included).
std::vector<int> RevealFrames(int textSpeed, int frames, int* fadeFrames) {
  OptionsFolder dir;
  OptionsHost h;
  h.host.Config().m_TextSpeed = textSpeed;
  h.host.Config().m_AutoWait = 100;  // the next line as soon as one is whole
  h.Enter();
  h.OpenPage(1);
  CTextConfigPage* page = h.PageOf<CTextConfigPage>(1);
  std::vector<int> started;
  *fadeFrames = 0;
  if (page == nullptr) return started;
  CTextSprite& sample = page->GetSample();
  for (int i = 0; i < 1000 && page->GetNextLine() != 2; ++i) h.host.Step();
  for (int f = 0; f < frames && page->GetNextLine() == 2; ++f) {
    for (size_t g = started.size(); g < sample.GetGlyphCount(); ++g) {
      const int state = sample.GetGlyph(g)->m_RevealState;
      if (state != CGlyphSprite::kAppearing && state != CGlyphSprite::kShown) break;
      started.push_back(f);
    }
    if (sample.GetGlyphCount() > 2 && sample.GetGlyph(2)->m_AppearSprite->IsAnimating()) ++*fadeFrames;
    h.host.Step();
  }
  if (started.size() > 2) ++*fadeFrames;  // the frame it began in, whose update ran its first step
  h.Leave();
  return started;
}

// The mode buttons light the settings' mode: in a window the window button alone, since the two
// depths are the full screen's; in full screen that button and the depth in use. A value the
// page does not know leaves them as they were.
TEST(ScreenOptionPage, AWindowLightsNoDepthAndAFullScreenItsOwn) {
  struct Case {
    int mode;
    bool on[4];  // window, full screen, 16 bits, 32 bits
  } cases[] = {{0, {true, false, false, false}},
               {16, {false, true, true, false}},
               {32, {false, true, false, true}},
               {24, {false, false, false, false}}};
  for (const Case& c : cases) {
    OptionsFolder dir;
    OptionsHost h;
    h.host.Config().m_ScreenMode = c.mode;
    h.Enter();
    CScreenConfigPage* page = h.PageOf<CScreenConfigPage>(0);
    ASSERT_NE(page, nullptr);
    for (int k = CScreenConfigPage::kWindow; k <= CScreenConfigPage::k32Bit; ++k)
      EXPECT_EQ(page->GetButton(k).IsOn(), c.on[k]) << "mode " << c.mode << ", button " << k;
    h.Leave();
  }
}

TEST(TextOptionPage, TheSampleRevealsAtTheChosenSpeed) {
  int fade = 0;
  std::vector<int> at100 = RevealFrames(100, 1, &fade);
  ASSERT_EQ(at100.size(), 43u) << "the whole line (43 characters) in the frame that shows it";
  EXPECT_EQ(at100.back(), 0);

  std::vector<int> at0 = RevealFrames(0, 60, &fade);
  ASSERT_GE(at0.size(), 5u);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(at0[i] - at0[i - 1], 11) << i;
  EXPECT_EQ(fade, 10) << "each character fades in over 10 frames";

  std::vector<int> at55 = RevealFrames(55, 6, &fade);
  ASSERT_GE(at55.size(), 7u);
  for (size_t i = 1; i + 2 < 7; ++i) EXPECT_EQ(at55[i + 2] - at55[i], 1) << "two characters a frame, from " << i;
  EXPECT_EQ(fade, 3) << "a 5-step fade, two steps a frame";
}

TEST(TextOptionPage, PaceTableAndBars) {
  struct Pace {
    int speed, delay, fade, steps;
  } paces[] = {{100, 0, 0, 1}, {95, 1, 45, 10}, {55, 1, 5, 2}, {50, 1, 10, 1}, {45, 2, 10, 1}, {0, 11, 10, 1}};
  for (const Pace& p : paces) {
    EXPECT_EQ(RevealPaceOf(p.speed).appearDelay, p.delay) << p.speed;
    EXPECT_EQ(RevealPaceOf(p.speed).fadeFrames, p.fade) << p.speed;
    EXPECT_EQ(RevealStepsPerFrame(p.speed), p.steps) << p.speed;
  }
  const int w = sampledata::kOptionsBarFillWidth;
  struct Bar {
    int dx, value;
  } bars[] = {{0, 0}, {2, 0}, {3, 5}, {w / 20 - 1, 5}, {w / 20, 10}, {w / 2, 55}, {w - 1, 100}};
  for (const Bar& b : bars) EXPECT_EQ(BarValueAt(269 + b.dx, 269, w), b.value) << b.dx;
  const char* lines[] = {CTextConfigPage::SampleLine(0), CTextConfigPage::SampleLine(1),
                         CTextConfigPage::SampleLine(2), CTextConfigPage::SampleLine(3)};
  const size_t lengths[] = {44, 87, 107, 97};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(lines[i]).size(), lengths[i]) << "Shift-JIS bytes of line " << i;
}

TEST(TextOptionPage, ArrowsStopAtTheLimits) {
  OptionsFolder dir;
  OptionsHost h;
  h.host.Config().m_TextSpeed = 5;
  h.host.Config().m_WindowOpacity = 95;
  h.Enter();
  h.OpenPage(1);
  CTextConfigPage* page = h.PageOf<CTextConfigPage>(1);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->GetArrow(0).IsDisabled());
  h.Click(230 + 5, 168 + 5, 5);
  EXPECT_EQ(h.host.Config().m_TextSpeed, 0);
  EXPECT_TRUE(page->GetArrow(0).IsDisabled());
  h.Click(230 + 5, 168 + 5, 5);
  EXPECT_EQ(h.host.Config().m_TextSpeed, 0) << "a disabled arrow does nothing";
  h.Click(521 + 5, 360 + 5, 5);
  EXPECT_EQ(h.host.Config().m_WindowOpacity, 100);
  EXPECT_TRUE(page->GetArrow(5).IsDisabled());
  h.Click(521 + 5, 168 + 5, 5);
  EXPECT_EQ(h.host.Config().m_TextSpeed, 5);
  EXPECT_FALSE(page->GetArrow(0).IsDisabled()) << "enabled again";
  h.Click(248 + 10, 254 + 10);  // auto mode on
  EXPECT_EQ(h.host.Config().m_AutoMode, 1);
  EXPECT_TRUE(page->GetSwitch(2).IsOn());
  EXPECT_FALSE(page->GetSwitch(3).IsOn());
  h.Leave();
}

TEST(SoundOptionPage, TestsRunUntilClickedAgainAndArrowsStopAtTheLimits) {
  OptionsFolder dir;
  OptionsHost h;
  h.host.Config().m_BgmVolume = 0;
  h.host.Config().m_SeVolume = 100;
  h.Enter();
  h.OpenPage(2);
  CSoundConfigPage* page = h.PageOf<CSoundConfigPage>(2);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetArrow(0).IsDisabled()) << "music at 0";
  EXPECT_FALSE(page->GetArrow(1).IsDisabled());
  EXPECT_FALSE(page->GetArrow(2).IsDisabled());
  EXPECT_TRUE(page->GetArrow(3).IsDisabled()) << "effects at 100";

  h.Click(536 + 10, 205 + 10, 5);  // the effect test
  EXPECT_TRUE(Called(h.host, "OpenFile 1 28 se\\se_264.ogg"));
  EXPECT_TRUE(Called(h.host, "Play 1 28 0 0 0")) << "repeated endlessly";
  h.Click(536 + 10, 157 + 10, 5);  // the music test beside it
  EXPECT_TRUE(Called(h.host, "OpenFile 0 28 bgm\\BGM_002.ogg"));
  h.Click(536 + 10, 205 + 10, 5);
  EXPECT_TRUE(Called(h.host, "Stop 1 28 0"));
  EXPECT_TRUE(Called(h.host, "Close 1 28"));
  EXPECT_FALSE(page->GetTestButton(CSoundConfigPage::kEffectTest).IsOn());
  EXPECT_TRUE(page->GetTestButton(CSoundConfigPage::kMusicTest).IsOn());

  h.Click(207 + 5, 217 + 5, 5);  // effects down
  EXPECT_EQ(h.host.Config().m_SeVolume, 95);
  EXPECT_FALSE(page->GetArrow(3).IsDisabled());
  h.host.Sounds().ClearCalls();
  h.OpenPage(0);  // leaving the page ends the music test with its slide
  EXPECT_TRUE(Called(h.host, "Stop 0 28 0"));
  EXPECT_TRUE(Called(h.host, "Close 0 28"));
  h.Leave();
}

TEST(VoiceOptionPage, OnlyTheLeftOfEachCellTakesTheClickAndEachPairHasOneOn) {
  OptionsFolder dir;
  OptionsHost h;
  h.Enter();
  h.OpenPage(3);
  CVoiceConfigPage* page = h.PageOf<CVoiceConfigPage>(3);
  ASSERT_NE(page, nullptr);
  const int offX = 272, rowY = 157 + 32 * 1;  // character 1's OFF button
  h.Click(offX + sampledata::kOptionsPageButtonWidth - 45 + 2, rowY + 10, 2);
  EXPECT_EQ(h.host.Config().m_VoiceOn[1], 1) << "the name part takes no click";
  h.Click(offX + 4, rowY + 10, 2);
  EXPECT_EQ(h.host.Config().m_VoiceOn[1], 0);
  h.Click(568 + 4, 157 + 32 * 7 + 10, 2);  // character 15's ON: already on
  for (int i = 0; i < CVoiceConfigPage::kCharacters; ++i) {
    EXPECT_NE(page->GetButton(2 * i).IsOn(), page->GetButton(2 * i + 1).IsOn()) << i;
    EXPECT_EQ(page->GetButton(2 * i).IsOn(), h.host.Config().m_VoiceOn[i] != 0) << i;
  }
  h.Leave();
}

TEST(ChoiceOptionPage, EachButtonChoosesItsActionAndOneIsOn) {
  OptionsFolder dir;
  OptionsHost h;
  h.Enter();
  h.OpenPage(4);
  CChoiceConfigPage* page = h.PageOf<CChoiceConfigPage>(4);
  ASSERT_NE(page, nullptr);
  for (int k : {3, 1, 4, 0}) {
    h.Click(104 + 120 * k + 10, 240 + 10, 2);
    EXPECT_EQ(h.host.Config().m_RightClick, k);
    for (int other = 0; other < CChoiceConfigPage::kButtons; ++other)
      EXPECT_EQ(page->GetButton(other).IsOn(), other == k) << k << " " << other;
  }
  h.Leave();
}

}  // namespace
