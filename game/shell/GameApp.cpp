#include "game/shell/GameApp.h"

#include "engine/foundation/app/FrameTimer.h"
#include "engine/foundation/app/GameHost.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/foundation/app/Mouse.h"
#include "engine/foundation/Startup.h"
#include "engine/sound/SoundDevice.h"

namespace {

// Stands in for the game object until it exists: the services it makes first and the frame
// loop with nothing to update or draw.
class CEngineLoop : public CGameHost {
 public:
  void Main() override {
    do {
      m_Keyboard.Update();
      m_Mouse.Update();
      m_FrameTimer.StartUpdate();
      m_FrameTimer.CheckUpdateTime();
      m_FrameTimer.Wait();
    } while (IsRunning());
  }

 private:
  CSoundDevice m_SoundDevice;
  CKeyboard m_Keyboard;
  CMouse m_Mouse;
  CFrameSkipTimer m_FrameTimer;
};

}  // namespace

CGameApp::~CGameApp() {
  RequestStop();
  Stop();
}

void CGameApp::SetupWindow(CWindowCreateParams& params) {
  params.SetTitle("Velmora");
  params.clientWidth = 800;
  params.clientHeight = 600;
  params.style |= WS_MAXIMIZEBOX;
  params.wc.hIcon = LoadIconA(CStartup::GetInstanceHandle(), "ID_ICON");
  params.wc.hIconSm = LoadIconA(CStartup::GetInstanceHandle(), "ID_ICON");
}

void CGameApp::Main() {
  CEngineLoop game;
  game.Run();
}
