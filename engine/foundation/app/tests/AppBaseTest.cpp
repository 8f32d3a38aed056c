#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/ThreadList.h"
#include "platform/kernel/Thread.h"
#include "tests/support/WaitUntil.h"

namespace {

// An application whose Main counts its pumps and whose CanClose answers as told.
class TestApp : public CFullScreenApp {
 public:
  void Main() override {
    while (PumpAndIsRunning()) {
      ++pumps;
      Wait(2);
    }
  }
  bool CanClose() override {
    ++asked;
    return allowClose;
  }
  void SetupWindow(CWindowCreateParams& params) override { params.SetTitle("Test"); }
  // Waits (really) until Main has pumped n more times.
  bool PumpsPass(int n) {
    const int target = pumps + n;
    return testsupport::WaitUntil([this, target] { return pumps >= target; });
  }

  std::atomic<int> pumps{0};
  std::atomic<int> asked{0};
  std::atomic<bool> allowClose{true};
};

TEST(AppBase, CloseAsksCanCloseAndQuitDoesNot) {
  TestApp app;
  EXPECT_EQ(app.GetHWnd(), nullptr);
  app.allowClose = false;
  ASSERT_TRUE(app.Run());
  HWND window = app.GetHWnd();
  ASSERT_NE(window, nullptr);
  app.Close();
  ASSERT_TRUE(app.PumpsPass(3));
  EXPECT_EQ(app.asked, 1);
  EXPECT_TRUE(app.IsRunning());
  EXPECT_TRUE(IsWindow(window)) << "WM_CLOSE never reaches the default procedure";
  app.Quit();
  GetThreadList().WaitAll();
  EXPECT_EQ(app.asked, 1) << "after Quit the close is not asked";
  EXPECT_FALSE(app.IsRunning());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(app.GetHWnd(), nullptr);
  EXPECT_EQ(GetThreadList().GetCount(), 0u) << "the timer thread went with the application";
}

TEST(AppBase, PostedQuitDoesNotEndMain) {
  TestApp app;
  ASSERT_TRUE(app.Run());
  PostThreadMessageA(app.GetId(), WM_QUIT, 0, 0);
  ASSERT_TRUE(app.PumpsPass(3));
  EXPECT_TRUE(app.IsRunning());
  app.Close();  // CanClose answers true
  GetThreadList().WaitAll();
  EXPECT_EQ(app.asked, 1);
  EXPECT_FALSE(app.IsRunning());
}

TEST(AppBase, RegistersItselfForItsThreadOnly) {
  TestApp app;
  ASSERT_TRUE(app.Run());
  EXPECT_EQ(CAppManager::GetApp(0), nullptr) << "the first thread has no application";
  EXPECT_EQ(CAppManager::GetHWndOfThread(app.GetId()), app.GetHWnd());
  EXPECT_EQ(CAppManager::GetApp(reinterpret_cast<CAppManager::Key>(app.GetHWnd())), &app);
  app.Quit();
  GetThreadList().WaitAll();
  EXPECT_EQ(CAppManager::GetRecordCount(), 0u);
}

TEST(AppBase, WindowThatCannotBeMadeFailsRun) {
  class BadApp : public TestApp {
    void SetupWindow(CWindowCreateParams& params) override { params.SetClassName(""); }
  } app;
  EXPECT_FALSE(app.Run());
  // Joined as an owner joins it, before the test's own class goes: the process-wide stop answers
  // only its first caller, and a program's earlier test may have been that.
  app.Stop();
  EXPECT_EQ(app.GetWindow(), nullptr);
}

TEST(AppManager, RecordsLiveWhileAPointerIsSet) {
  auto* graphics = reinterpret_cast<CGraphicsHandle*>(0x1000);
  auto* device = reinterpret_cast<CSoundDevice*>(0x2000);
  EXPECT_EQ(CAppManager::GetApp(0), nullptr);
  EXPECT_EQ(CAppManager::GetHWnd(), nullptr);
  CAppManager::SetGraphics(graphics, 0);
  EXPECT_EQ(CAppManager::GetGraphics(0), graphics);
  CAppManager::UnsetApp(reinterpret_cast<CAppBase*>(0x3000));  // not registered: nothing changes
  EXPECT_EQ(CAppManager::GetRecordCount(), 1u);
  // A window key no application owns adds a record, and key 0 keeps finding the first one.
  CAppManager::SetSoundDevice(device, 0x4444);
  EXPECT_EQ(CAppManager::GetRecordCount(), 2u);
  EXPECT_EQ(CAppManager::GetSoundDevice(0), nullptr);
  CAppManager::UnsetSoundDevice(device);
  CAppManager::UnsetGraphics(graphics);
  EXPECT_EQ(CAppManager::GetRecordCount(), 0u);
  EXPECT_FALSE(CAppManager::HasRecordForThread(GetCurrentThreadId()));
}

// The Direct3D layer above answers the look-ups through the table it registers; without one
// there is nothing to find, and a null window means the calling thread's.
TEST(AppManager, Direct3DLookUpsGoThroughTheRegisteredTable) {
  EXPECT_EQ(CAppManager::GetDirect3D(nullptr), nullptr);
  static HWND asked = reinterpret_cast<HWND>(1);
  static const CAppManager::Direct3DLookups kFake = {
      [](HWND window) {
        asked = window;
        return reinterpret_cast<CDirect3D8*>(0x1000);
      },
      [](CDirect3D8* direct3D) { return reinterpret_cast<CD3DDevice*>(reinterpret_cast<uintptr_t>(direct3D) + 1); },
      [](CDirect3D8* direct3D) { return reinterpret_cast<CD3DDeviceCaps*>(reinterpret_cast<uintptr_t>(direct3D) + 2); },
  };
  CAppManager::SetDirect3DLookups(&kFake);
  EXPECT_EQ(CAppManager::GetDirect3D(nullptr), reinterpret_cast<CDirect3D8*>(0x1000));
  EXPECT_EQ(asked, nullptr) << "this thread has no application, so no window";
  EXPECT_EQ(CAppManager::GetD3DDevice(reinterpret_cast<HWND>(7)), reinterpret_cast<CD3DDevice*>(0x1001));
  EXPECT_EQ(asked, reinterpret_cast<HWND>(7));
  EXPECT_EQ(CAppManager::GetD3DDeviceCaps(nullptr), reinterpret_cast<CD3DDeviceCaps*>(0x1002));
  CAppManager::SetDirect3DLookups(nullptr);
  EXPECT_EQ(CAppManager::GetD3DDevice(nullptr), nullptr);
}

}  // namespace
