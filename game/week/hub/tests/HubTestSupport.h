// Shared by the work hub's tests: a game folder with the hub's pictures and texts (drawn once,
// copied into each test's own folder), a headless game with the main game screen's stand-in
// over an event table given inline, and the work hub as the screen's inner scene.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventTable.h"
#include "game/week/hub/BellScene.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleHub.h"

namespace hubtest {

class HubFolder : public testsupport::TempDir {
 public:
  HubFolder() {
    static testsupport::TempDir pictures(false);
    static bool written = [] {
      sampledata::SampleDataWriter writer(pictures.Path());
      sampledata::AddHubPictures(writer);
      return writer.Write();
    }();
    EXPECT_TRUE(written);
    std::filesystem::copy(pictures.Path(), Path(), std::filesystem::copy_options::recursive);
  }
};

// Every pair the hub's actions ask for, except the special ones a test adds.
inline const char kActionEvents[] =
    "w0,600,6,0,0,c,w0\nw1,601,6,1,0,c,w1\nw2,602,6,2,0,c,w2\nw3,603,6,3,0,c,w3\n"
    "t1,701,7,1,0,c,t1\nt2,702,7,2,0,c,t2\nt3,703,7,3,0,c,t3\nt4,704,7,4,0,c,t4\n"
    "t5,705,7,5,0,c,t5\nt6,706,7,6,0,c,t6\nt7,707,7,7,0,c,t7\nt8,708,7,8,0,c,t8\n"
    "v1,1101,11,1,0,c,v1\nv2,1102,11,2,0,c,v2\nv3,1103,11,3,0,c,v3\nv4,1104,11,4,0,c,v4\n"
    "r0,1500,15,0,0,c,r0\nr1,1501,15,1,0,c,r1\nr2,1502,15,2,0,c,r2\nr3,1503,15,3,0,c,r3\n"
    "j0,1700,17,0,0,c,j0\nj1,1701,17,1,0,c,j1\n"
    "m1,1801,18,1,0,c,m1\nm2,1802,18,2,0,c,m2\nm3,1803,18,3,0,c,m3\n"
    "l0,2100,21,0,0,c,l0\n";

class HubTest : public ::testing::Test {
 protected:
  explicit HubTest(const std::string& extraEvents = "") {
    const std::string csv = kActionEvents + extraEvents;
    table_.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
    table_.SeedRandom(1);
    Params().m_Year = 1;
    Params().m_Month = 5;
    Params().m_Week = 2;
  }

  CParamBlock& Params() { return host_.Params(); }
  CPlayData& Data() { return host_.PlayData(); }
  CTalkScene& Talk() { return *screen_.GetTalkScene(); }

  // The hub entered as the main game screen's inner scene (with the keep the screen hands it,
  // else one of its own); a hub entered before ends.
  void EnterHub(std::shared_ptr<CBellPictureKeep> keep = nullptr) {
    bell_ = MakeBellScene(std::move(keep));
    bell_->SetOwner(&screen_);
    bell_->Start();
    Frame();
  }
  CBellScene& Bell() { return static_cast<CBellScene&>(*bell_); }
  int Type() { return Bell().GetManager().GetCurrentSceneId(); }
  template <class T>
  T* Current() {
    return dynamic_cast<T*>(Bell().GetManager().GetCurrentScene());
  }

  // One frame: input, the hub, then the screen's own talk scene and event runner.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      host_.Step();
      bell_->Update();
      screen_.Step();
    }
  }
  // Frames until the hub's current sub-scene is of the type (at most `limit`); false if never.
  bool FramesUntilType(int type, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (Type() == type && !Bell().GetManager().IsBusy()) return true;
      Frame();
    }
    return Type() == type;
  }
  void PointAt(int x, int y) { host_.Game().GetMouse().SetCursorPosition(x, y); }
  // The pointer onto (x, y) for a frame, then a decide press there.
  void ClickAt(int x, int y) {
    PointAt(x, y);
    Frame();
    host_.Press(0x20);
    Frame();
  }
  void PressCancel() {
    host_.Press(0x1B);
    Frame();
  }

  HubFolder dir_;
  CHeadlessGame host_;
  CEventTable table_;
  CTestMainGameScreen screen_{host_, &table_};
  std::unique_ptr<CGameScene> bell_;
};

}  // namespace hubtest
