// The title menu's buttons by the data on disk, its quit with and without the question, and the
// end screen's deaf first frames and its finish.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/screens/title/EndScene.h"
#include "game/screens/title/TitleMenuScene.h"
#include "game/screens/title/TitleScene.h"
#include "game/screens/title/TitleScreens.h"
#include "game/screens/title/tests/TitleGame.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/GameHarness.h"
#include "platform/kernel/Thread.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/sample-data/lib/SampleScreens.h"
#include "tools/sample-data/lib/SampleSounds.h"

namespace {

using gametest::Click;
using gametest::Frame;
using gametest::FramesUntil;
using gametest::Tap;

constexpr int kEscape = 0x1B;

// Writes a save that differs from a fresh one only in the two flags. Slot 0 means the suspended
// game, any other number the path GetSlotPath gives. The folder is relative to the working
// directory. An ASSERT in here leaves only this function: the test is marked failed, but the
// caller goes on.
void WriteSave(int slot, bool clearData, bool hasGame) {
  // The result is ignored because the folder may already exist, as on the second of two calls in
  // one test.
  mkdir("save", 0700);
  CSaveData save;
  save.m_ClearData = clearData ? 1 : 0;
  save.m_HasGame = hasGame ? 1 : 0;
  std::string path = kSuspendSavePath;
  if (slot != 0) {
    ASSERT_TRUE(CSaveData::GetSlotPath(slot, &path));
  }
  ASSERT_TRUE(save.Save(path.c_str()));
}

// A game folder holding the screens' pictures, drawn once and copied for each test.
class ScreenFolder : public testsupport::TempDir {
 public:
  // The static folder is filled on the first construction only; later ones just copy it. A failed
  // write stays remembered in the static flag, so each later test that builds a folder reports it
  // too.
  ScreenFolder() {
    static testsupport::TempDir pictures(false);
    static bool written = [] {
      sampledata::SampleDataWriter writer(pictures.Path());
      sampledata::AddScreenPictures(writer);
      return writer.Write();
    }();
    EXPECT_TRUE(written);
    std::filesystem::copy(pictures.Path(), Path(), std::filesystem::copy_options::recursive);
  }
};

// Enters the title menu and runs frames until its buttons take input.
CTitleMenuScene* EnterTitleMenu(CGameMain& game) {
  game.ChangeScene(OuterSceneType::kTitleMenu, kNoTransition);
  // The limit turns a menu that never gets ready into a null result, which the callers check,
  // instead of an endless loop.
  for (int i = 0; i < 100; ++i) {
    Frame(game);
    CTitleMenuScene* menu = gametest::CurrentScene<CTitleMenuScene>(game);
    if (menu != nullptr && menu->IsReady() && !game.IsSceneBusy()) return menu;
  }
  return nullptr;
}

// Which of the ten buttons exist.
std::vector<bool> ButtonsShown(const std::function<void()>& prepare) {
  ScreenFolder dir;
  // The saves must be on disk before the game is built, since CGameMain's constructor already
  // loads the suspended game.
  prepare();
  std::vector<bool> shown;
  RunWithTitleScreens([&](CGameMain& game) {
    CTitleMenuScene* menu = EnterTitleMenu(game);
    // This leaves only the lambda. The list stays empty, which differs from any ten-entry
    // expectation, so the comparison fails.
    if (menu == nullptr) return;
    for (int i = 0; i < CTitleMenuScene::kButtonCount; ++i) shown.push_back(menu->GetButton(i).IsCreated());
  });
  return shown;
}

TEST(TitleMenu, ButtonsFollowTheSavesOnDisk) {
  const std::vector<bool> all(10, true);
  std::vector<bool> noClearNoGame = all, noClear = all;
  noClearNoGame[CTitleMenuScene::kClearDataLoad] = noClearNoGame[CTitleMenuScene::kContinue] = false;
  noClear[CTitleMenuScene::kClearDataLoad] = false;

  EXPECT_EQ(ButtonsShown([] {}), noClearNoGame) << "no save file at all";
  // The file exists but its m_HasGame is 0, so the flag decides about the continue button and not
  // the file's presence.
  EXPECT_EQ(ButtonsShown([] { WriteSave(0, false, false); }), noClearNoGame) << "an empty suspended game";
  EXPECT_EQ(ButtonsShown([] { WriteSave(0, false, true); }), noClear) << "a suspended game to continue";
  for (int slot : {1, 17, 36}) {
    // Continue stays off in this expectation: the saves written below have a game in them, but
    // none is the suspended one.
    std::vector<bool> withClear = noClearNoGame;
    withClear[CTitleMenuScene::kClearDataLoad] = true;
    EXPECT_EQ(ButtonsShown([slot] {
                // For slot 17 the neighbour is 16. For slot 1 it would be 0, the suspended game,
                // which would bring up the continue button and break the expectation, so slot 2 is
                // taken.
                WriteSave(slot - 1 > 0 ? slot - 1 : 2, false, true);  // a normal save beside it
                WriteSave(slot, true, true);
              }),
              withClear)
        << "clear data in slot " << slot;
  }
}

TEST(TitleMenu, WithoutConfirmationQuitLeavesAtOnce) {
  ScreenFolder dir;
  int after = 0;
  RunWithTitleScreens([&](CGameMain& game) {
    game.GetConfig()->m_Confirm = 0;
    ASSERT_NE(EnterTitleMenu(game), nullptr);
    // The point lies 10 pixels right of and below (616, 560), inside the quit button.
    Click(game, 616 + 10, 560 + 10);
    // Read straight after the click with no further frames, so a quit that came later would fail
    // the test.
    after = game.GetSceneManager()->GetCurrentSceneId();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(after, ToSceneId(OuterSceneType::kQuit));
}

TEST(TitleMenu, WithConfirmationQuitAsksAndCancelKeepsTheMenuUsable) {
  ScreenFolder dir;
  bool openedAfterClick = false, closedAfterCancel = false, reopened = false;
  int sceneAfterYes = 0;
  RunWithTitleScreens([&](CGameMain& game) {
    game.GetConfig()->m_Confirm = 1;
    CTitleMenuScene* menu = EnterTitleMenu(game);
    ASSERT_NE(menu, nullptr);
    Click(game, 616 + 10, 560 + 10);
    // Both halves count: the question is up, and the click has not already left the menu.
    openedAfterClick = menu->GetDialog().IsOpen() && game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(OuterSceneType::kTitleMenu);
    for (int i = 0; i < 12; ++i) Frame(game);  // the dialog slides in
    // Escape is one of the inputs IsCancelPressed accepts, so it answers the question without the
    // mouse.
    Tap(game, kEscape);
    for (int i = 0; i < 12; ++i) Frame(game);
    closedAfterCancel = !menu->GetDialog().IsOpen() && game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(OuterSceneType::kTitleMenu);
    Click(game, 616 + 10, 560 + 10);  // quit released itself, so it works again
    reopened = menu->GetDialog().IsOpen();
    for (int i = 0; i < 12; ++i) Frame(game);
    Click(game, 272 + 10, 288 + 10);  // yes
    Frame(game);
    sceneAfterYes = game.GetSceneManager()->GetCurrentSceneId();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_TRUE(openedAfterClick);
  EXPECT_TRUE(closedAfterCancel);
  EXPECT_TRUE(reopened);
  EXPECT_EQ(sceneAfterYes, ToSceneId(OuterSceneType::kQuit));
}

TEST(TitleMenu, NewGameResetsThePersistentScreenAndContinueRestoresTheSuspendedGame) {
  ScreenFolder dir;
  mkdir("save", 0700);
  {
    // Three different values tell the outcomes apart: 9 is the suspended game, 4 the leftover set
    // below, and 0 a fresh start. This file has to be written before the game is built, because
    // the constructor reads it.
    CSaveData suspended;
    suspended.m_HasGame = 1;
    suspended.GetPlayData()->innerScene = 9;
    ASSERT_TRUE(suspended.Save(kSuspendSavePath));
  }
  bool reachedNew = false, reachedResumed = false;
  int innerAfterNew = -1, innerAfterContinue = -1, users = -1;
  RunWithTitleScreens([&](CGameMain& game) {
    game.GetMainGameScreen()->GetPlayData()->innerScene = 4;  // left over from an earlier game
    ASSERT_NE(EnterTitleMenu(game), nullptr);
    Click(game, 8 + 10, 400 + 10);  // new game
    reachedNew = FramesUntil(game, OuterSceneType::kMainGame);
    // Still 4 here would mean the old play data leaked into the new game, and 9 that the suspended
    // game was loaded by mistake.
    innerAfterNew = game.GetMainGameScreen()->GetPlayData()->innerScene;
    users = game.GetMainScreenUsers();
    // The same game object goes on, so the second half also shows that starting a new game left
    // the suspended state available to continue.
    game.GetSceneManager()->Reset();
    ASSERT_NE(EnterTitleMenu(game), nullptr);
    Click(game, 8 + 10, 520 + 10);  // continue
    reachedResumed = FramesUntil(game, OuterSceneType::kMainGame);
    innerAfterContinue = game.GetMainGameScreen()->GetPlayData()->innerScene;
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_TRUE(reachedNew);
  EXPECT_EQ(innerAfterNew, 0) << "a new play-through";
  EXPECT_EQ(users, 1);
  EXPECT_TRUE(reachedResumed);
  EXPECT_EQ(innerAfterContinue, 9) << "the suspended game's state";
}

// A button whose screen has no row (help is not built): the menu stays, its button goes off again, the title
// sounds come back, and the next button works.
TEST(TitleMenu, AButtonWhoseScreenCannotBeMadeLeavesTheMenuRunning) {
  ScreenFolder dir;
  std::filesystem::create_directories("se");
  for (const char* ambience : {"se/se_263.ogg", "se/se_476.ogg"})
    testsupport::WriteFileBytes(ambience, sampledata::OggBytes(sampledata::MakeTone(22050, 1, 4.0, 220.0, 0.2)));
  bool stayed = false, buttonOff = false, soundsBack = false, fadesOver = false, soundsStay = false;
  int sceneAfterQuit = 0;
  ASSERT_FALSE(COuterSceneTable::Find(OuterSceneType::kHelp)) << "help has a screen now: pick a type without one";
  RunWithTitleScreens([&](CGameMain& game) {
    game.GetConfig()->m_Confirm = 0;
    CTitleMenuScene* menu = EnterTitleMenu(game);
    ASSERT_NE(menu, nullptr);
    Click(game, 616 + 10, 400 + 10);  // help
    // Comparing the pointer as well as the scene type shows that the menu from before the click is
    // still running, not a second one made in its place.
    stayed = FramesUntil(game, OuterSceneType::kTitleMenu) && gametest::CurrentScene<CTitleMenuScene>(game) == menu;
    buttonOff = !menu->GetButton(CTitleMenuScene::kHelp).IsOn();
    soundsBack = game.m_TitleSound1.IsPlaying() && game.m_TitleSound2.IsPlaying();
    // Until no fade runs on either sound: the half-second fade-out the click began would have
    // stopped them at its end, and the fade-in that brought them back has run its course.
    fadesOver = testsupport::WaitUntil([&game] {
      // Fades tick on the timer thread and not per frame, so this waits for their end rather than
      // for a number of frames.
      Frame(game);
      return !game.m_TitleSound1.GetFader().IsVolumeFadeRunning() && !game.m_TitleSound2.GetFader().IsVolumeFadeRunning();
    });
    soundsStay = game.m_TitleSound1.IsPlaying() && game.m_TitleSound2.IsPlaying();
    // With the question turned off, a working quit button changes the scene at once, which proves
    // the menu takes input again.
    Click(game, 616 + 10, 560 + 10);  // quit
    sceneAfterQuit = game.GetSceneManager()->GetCurrentSceneId();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(buttonOff);
  EXPECT_TRUE(soundsBack);
  EXPECT_TRUE(fadesOver);
  EXPECT_TRUE(soundsStay) << "the fade-out of the click does not end them later";
  EXPECT_EQ(sceneAfterQuit, ToSceneId(OuterSceneType::kQuit));
}

TEST(TitleMenu, ClicksDuringTheSlideInAreIgnored) {
  ScreenFolder dir;
  int scene = 0;
  RunWithTitleScreens([&](CGameMain& game) {
    // With the question on, an accepted click would only open the dialog and leave the scene id
    // unchanged, so the test could not notice it.
    game.GetConfig()->m_Confirm = 0;
    game.ChangeScene(OuterSceneType::kTitleMenu, kNoTransition);
    // This frame and the 24 of the clicks make 25, still short of the slide's 30.
    Frame(game);
    for (int i = 0; i < 8; ++i) Click(game, 616 + 10, 560 + 10);  // 24 frames, inside the 30-frame slide
    scene = game.GetSceneManager()->GetCurrentSceneId();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(scene, ToSceneId(OuterSceneType::kTitleMenu));
}

TEST(TitleScene, InputBeforeThePicturesAreShownIsIgnoredAndTheSpinEndsOnAFullTurn) {
  ScreenFolder dir;
  int stepAfterEarlyInput = -1, lastAngle = 0, leftTo = 0, spinFrames = 0;
  RunWithTitleScreens([&](CGameMain& game) {
    game.ChangeScene(OuterSceneType::kTitle, kNoTransition);
    Frame(game);
    CTitleScene* title = gametest::CurrentScene<CTitleScene>(game);
    ASSERT_NE(title, nullptr);
    for (int i = 0; i < 40; ++i) Tap(game, 0x20);  // 80 frames: the top picture still fades in
    stepAfterEarlyInput = title->GetStep();
    // Step 4 is where the title waits for input; the limit only guards against never reaching it.
    for (int i = 0; i < 200 && title->GetStep() < 4; ++i) Frame(game);
    ASSERT_EQ(title->GetStep(), 4);
    // The key is held down rather than tapped, because Tap runs frames of its own that the loop
    // below would not count.
    gametest::InjectKey(game, 0x20, true);
    while (game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(OuterSceneType::kTitle) && spinFrames < 100) {
      // Taken before the frame, since the frame that ends the spin also leaves the title, and the
      // scene should not be asked after that. The last value kept is therefore the angle just
      // before leaving.
      lastAngle = title->GetSwingAngle();
      Frame(game);
      ++spinFrames;
    }
    gametest::InjectKey(game, 0x20, false);
    leftTo = game.GetSceneManager()->GetCurrentSceneId();
    EXPECT_FALSE(game.IsSceneBusy()) << "the menu follows without a transition";
  });
  EXPECT_LT(stepAfterEarlyInput, 4);
  EXPECT_EQ(lastAngle, 512);
  EXPECT_EQ(leftTo, ToSceneId(OuterSceneType::kTitleMenu));
  // The upper end is covered too: a spin stopped by the 100-frame limit would leave leftTo at the
  // title and fail above.
  EXPECT_GE(spinFrames, 30);
}

TEST(EndScene, IgnoresInputForItsFirst100FramesThenFinishesOnCancel) {
  ScreenFolder dir;
  int stateAfterEarlyInput = -1, stateAfterFadeIn = -1, sceneAtEnd = 0;
  // Starts at 1 so that a run that ends early cannot pass for a wiped game.
  uint8_t hasGameAtEnd = 1;
  RunWithTitleScreens([&](CGameMain& game) {
    game.GetSaveData()->m_HasGame = 1;
    game.ChangeScene(OuterSceneType::kEnd, kNoTransition);
    Frame(game);
    CEndScene* end = gametest::CurrentScene<CEndScene>(game);
    ASSERT_NE(end, nullptr);
    for (int i = 0; i < 48; ++i) {  // 96 frames of cancel and clicks on the finish button
      Tap(game, kEscape);
      if (i % 8 == 0) Click(game, 272 + 10, 368 + 10);
    }
    stateAfterEarlyInput = end->GetState();
    // State 2 is the first one that takes input, so the next cancel is sent only once it is
    // reached.
    for (int i = 0; i < 60 && end->GetState() < 2; ++i) Frame(game);
    stateAfterFadeIn = end->GetState();
    Tap(game, kEscape);
    for (int i = 0; i < 120 && game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(OuterSceneType::kEnd); ++i) Frame(game);
    sceneAtEnd = game.GetSceneManager()->GetCurrentSceneId();
    hasGameAtEnd = game.GetSaveData()->m_HasGame;
  });
  EXPECT_LE(stateAfterEarlyInput, 1) << "still black or fading in";
  EXPECT_EQ(stateAfterFadeIn, 2);
  EXPECT_EQ(sceneAtEnd, ToSceneId(OuterSceneType::kPause));
  EXPECT_EQ(hasGameAtEnd, 0) << "the suspended game was wiped";
}

TEST(EndScene, CancelAndTheFinishButtonEachPassEveryStateInOrder) {
  // Each pass gets its own folder and its own game, so the second way out starts from the same
  // point as the first.
  for (const bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "the finish button" : "cancel");
    ScreenFolder dir;
    std::vector<int> states;
    RunWithTitleScreens([&](CGameMain& game) {
      game.ChangeScene(OuterSceneType::kEnd, kNoTransition);
      Frame(game);
      CEndScene* end = gametest::CurrentScene<CEndScene>(game);
      ASSERT_NE(end, nullptr);
      // The starting state goes in first, so states.back() below has an entry to compare with.
      states.push_back(end->GetState());
      // Runs one frame and notes the state only when it changed: 0, 0, 1, 1, 2 becomes 0, 1, 2. A
      // state entered and left within a single frame would not be seen.
      auto frame = [&] {
        Frame(game);
        if (end->GetState() != states.back()) states.push_back(end->GetState());
      };
      for (int i = 0; i < 400 && end->GetState() < 2; ++i) frame();
      // The input is injected piece by piece because Click and Tap run frames themselves, and
      // state changes in those would go unrecorded.
      if (byButton) {
        gametest::MoveMouse(game, 272 + 10, 368 + 10);
        frame();
        platform::testing::InjectMouseButton(game.GetHWnd(), platform::testing::kLeft, true, 282, 378);
        frame();
        platform::testing::InjectMouseButton(game.GetHWnd(), platform::testing::kLeft, false, 282, 378);
      } else {
        gametest::InjectKey(game, kEscape, true);
        // Input is read once per frame, so a frame must pass between press and release for the
        // press to be seen.
        frame();
        gametest::InjectKey(game, kEscape, false);
      }
      // The end screen stays current while the pause scene's transition begins.
      for (int i = 0; i < 200 && end->GetState() < 6; ++i) frame();
    });
    // The exact list catches a skipped state, a step back and a wrong order; stopping before 6
    // leaves it too short.
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  }
}

}  // namespace
