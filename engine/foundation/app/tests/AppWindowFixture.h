// An application whose window lives on the test's own thread, registered as that thread's
// application, so input devices and listeners can be driven by pumping here.
#pragma once

#include <gtest/gtest.h>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "platform/window/testing/TestSeam.h"

class AppWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetInputState();
    app_.CreateWindowObject();
    CAppManager::SetApp(&app_, 0);
    CAppManager::AddWindowListener(&app_, 0);
    CWindowCreateParams params;
    ASSERT_TRUE(app_.GetWindow()->Create(params));
    hwnd_ = app_.GetHWnd();
  }
  void TearDown() override {
    CAppManager::RemoveWindowListener(&app_, 0);
    app_.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app_);
  }
  void Pump() { app_.PumpMessages(); }

  CFullScreenApp app_;
  HWND hwnd_ = nullptr;
};
