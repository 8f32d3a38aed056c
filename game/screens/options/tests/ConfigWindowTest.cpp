// The options screen in the real program's window: the screen page's modes switch the window,
// cancel keeps a switched mode, the link page leaves full screen before it hands the maker's
// address to the opener, the sound page's music test with the game's music playing, and the
// half black over the backdrop on the GDI screen.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/ScreenRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/software/BlendTables.h"
#include "game/screens/options/ConfigScene.h"
#include "game/screens/options/LinkConfigPage.h"
#include "game/screens/options/OptionsScreens.h"
#include "game/screens/options/ScreenConfigPage.h"
#include "game/screens/options/SoundConfigPage.h"
#include "game/screens/options/tests/OptionsFolder.h"
#include "game/screens/system/SystemScreens.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "platform/d3d8/D3D8Testing.h"
#include "platform/shell/Shell.h"
#include "platform/window/testing/TestSeam.h"
#include "tools/sample-data/lib/SampleScreens.h"

namespace {

using gametest::Click;
using gametest::Frame;
using gametest::FramesUntil;

// The options over the load screen.
CConfigScene* EnterOptions(CGameMain& game) {
  game.ChangeScene(OuterSceneType::kLoad, kNoTransition);
  if (!FramesUntil(game, OuterSceneType::kLoad)) return nullptr;
  game.CallScene(OuterSceneType::kConfig, kNoTransition);
  if (!FramesUntil(game, OuterSceneType::kConfig)) return nullptr;
  return dynamic_cast<CConfigScene*>(game.GetSceneManager()->GetCurrentScene());
}

void RunOptions(const std::function<void(CGameMain&, CConfigScene&)>& body) {
  COuterSceneTable::Add(SystemScreenRows());
  COuterSceneTable::Add(OptionsScreenRows());
  gametest::RunWithGame([&](CGameMain& game) {
    // The real window held at the picture's size, so that clicks land on the same spots in a
    // window and in full screen (whose real size is the desktop's).
    platform::testing::SetRealWindowSize(game.GetHWnd(), 800, 600);
    CConfigScene* screen = EnterOptions(game);
    ASSERT_NE(screen, nullptr);
    body(game, *screen);
    game.SetFullScreen(0);
    game.GetConfig()->SetAutoSave(false);
    platform::testing::SetRealWindowSize(game.GetHWnd(), 0, 0);
  });
}

void Frames(CGameMain& game, int n) {
  for (int i = 0; i < n; ++i) Frame(game);
}

TEST(ScreenOptionPage, ModesSwitchTheWindowAndCancelKeepsTheSwitch) {
  OptionsFolder dir;
  int after16 = -1, stored16 = -1, afterFull = -1, storedFull = -1, afterCancel = -1, storedCancel = -1;
  bool fullButtonOn = false, depthOn = false;
  RunOptions([&](CGameMain& game, CConfigScene& options) {
    Click(game, 248 + 10, 205 + 10);  // 16-bit
    Frames(game, 2);
    after16 = game.GetFullScreenBits();
    stored16 = game.GetConfig()->m_ScreenMode;
    Click(game, 248 + 10, 157 + 10);  // back to a window
    Frames(game, 2);
    Click(game, 384 + 10, 157 + 10);  // full screen
    Frames(game, 2);
    afterFull = game.GetFullScreenBits();
    storedFull = game.GetConfig()->m_ScreenMode;
    if (auto* page = dynamic_cast<CScreenConfigPage*>(options.GetPage(0))) {
      fullButtonOn = page->GetButton(CScreenConfigPage::kFullScreen).IsOn() &&
                     !page->GetButton(CScreenConfigPage::kWindow).IsOn();
      depthOn = page->GetButton(CScreenConfigPage::k32Bit).IsOn() && !page->GetButton(CScreenConfigPage::k16Bit).IsOn();
    }
    Click(game, 640 + 20, 40 + 10);  // cancel
    FramesUntil(game, OuterSceneType::kLoad);
    afterCancel = game.GetFullScreenBits();
    storedCancel = game.GetConfig()->m_ScreenMode;
  });
  EXPECT_EQ(after16, 16);
  EXPECT_EQ(stored16, 16);
  EXPECT_EQ(afterFull, 32) << "the full-screen button always chooses 32 bits";
  EXPECT_EQ(storedFull, 32);
  EXPECT_EQ(afterCancel, 32) << "cancel keeps the window's mode";
  EXPECT_EQ(storedCancel, 32);
  EXPECT_TRUE(fullButtonOn) << "on, and not clickable";
  EXPECT_TRUE(depthOn) << "with its depth";
}

TEST(LinkOptionPage, FromFullScreenTheWindowComesFirstAndTheAddressGoesAsOneArgument) {
  OptionsFolder dir;
  std::vector<std::vector<std::string>> opened;
  platform::testing::SetShellOpenRecorder([&](const std::vector<std::string>& args) { opened.push_back(args); });
  int modeAtOpen = -1, storedAtOpen = -1, afterCancel = -1;
  RunOptions([&](CGameMain& game, CConfigScene&) {
    Click(game, 384 + 10, 157 + 10);  // full screen
    Frames(game, 2);
    Click(game, 424 + 20, 40 + 10);  // the link page
    Frames(game, 22);
    Click(game, 248 + 20, 312 + 20);
    Frames(game, 5);  // it acts when the button springs back
    modeAtOpen = game.GetFullScreenBits();
    storedAtOpen = game.GetConfig()->m_ScreenMode;
    Click(game, 640 + 20, 40 + 10);  // cancel applies the stored mode again
    FramesUntil(game, OuterSceneType::kLoad);
    afterCancel = game.GetFullScreenBits();
  });
  platform::testing::SetShellOpenRecorder(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", CLinkConfigPage::MakerUrl()}));
  EXPECT_EQ(modeAtOpen, 0) << "a window, so the browser can be seen";
  EXPECT_EQ(storedAtOpen, 32) << "the stored mode stays full screen";
  EXPECT_EQ(afterCancel, 32);
}

// Without a Direct3D device the screen draws on the GDI screen: the half black over the menu
// backdrop dims it there too, in a window and in full screen, so below the screen page's panel
// the backdrop shows at half its brightness rather than black.
TEST(OptionsScreenOnTheGdiScreen, TheOverlayDimsTheBackdropByHalf) {
  InitBlendTables();  // as the program's start-up does
  const POINT belowThePanel[] = {{400, 520}, {20, 590}, {780, 460}};
  for (const bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    OptionsFolder dir;
    sampledata::SampleDataWriter backdropPictures(dir.Path());
    sampledata::AddScreenPictures(backdropPictures);
    ASSERT_TRUE(backdropPictures.Write());
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF})
      platform::d3d8::testing::SetDeviceTypeRefused(type, true);
    bool software = false;
    std::vector<uint32_t> dimmed, backdrop;
    RunOptions([&](CGameMain& game, CConfigScene&) {
      software = game.GetRenderer() != nullptr && game.GetRenderer()->AsSoftware() != nullptr;
      if (fullScreen) {
        Click(game, 384 + 10, 157 + 10);
        Frames(game, 2);
      }
      Frame(game);
      for (POINT p : belowThePanel) dimmed.push_back(gametest::FramePixel(game, p.x, p.y));
      game.DrawMenuBackdrop();  // the same frame's backdrop alone over it
      for (POINT p : belowThePanel) backdrop.push_back(gametest::FramePixel(game, p.x, p.y));
    });
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF})
      platform::d3d8::testing::SetDeviceTypeRefused(type, false);
    ASSERT_TRUE(software);
    ASSERT_EQ(dimmed.size(), std::size(belowThePanel));
    for (size_t i = 0; i < dimmed.size(); ++i) {
      EXPECT_NE(backdrop[i], 0u) << i;
      for (int shift : {0, 8, 16}) {
        const int half = static_cast<int>(backdrop[i] >> shift & 0xFF) / 2;
        const int seen = static_cast<int>(dimmed[i] >> shift & 0xFF);
        EXPECT_NEAR(seen, half, 2) << "point " << i << " channel " << shift << std::hex << ": " << dimmed[i] << " over "
                                   << backdrop[i];
      }
    }
  }
}

TEST(SoundOptionPage, WithTheGamesMusicPlayingTheMusicTestIsOnAndInert) {
  OptionsFolder dir;
  bool wasPlaying = false, onBefore = false, onAfter = false, testOpened = false;
  COuterSceneTable::Add(SystemScreenRows());
  COuterSceneTable::Add(OptionsScreenRows());
  gametest::RunWithGame([&](CGameMain& game) {
    CSoundChannels* channels = game.GetSoundChannels();
    ASSERT_TRUE(channels->OpenFile(0, 3, "bgm\\bgm_002.ogg"));
    ASSERT_TRUE(channels->Play(0, 3, 0, 0, 0));
    CConfigScene* screen = EnterOptions(game);
    ASSERT_NE(screen, nullptr);
    Click(game, 568 + 20, 12 + 10);
    Frames(game, 22);
    auto* page = dynamic_cast<CSoundConfigPage*>(screen->GetPage(2));
    ASSERT_NE(page, nullptr);
    wasPlaying = page->MusicWasPlaying();
    onBefore = page->GetTestButton(CSoundConfigPage::kMusicTest).IsOn();
    Click(game, 536 + 10, 157 + 10);
    Frames(game, 5);
    onAfter = page->GetTestButton(CSoundConfigPage::kMusicTest).IsOn();
    testOpened = channels->IsActive(0, CSoundConfigPage::kTestChannel) || channels->IsPlaying(0, 28);
    channels->CloseAll();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_TRUE(wasPlaying);
  EXPECT_TRUE(onBefore);
  EXPECT_TRUE(onAfter);
  EXPECT_FALSE(testOpened) << "the click does nothing";
}

}  // namespace
