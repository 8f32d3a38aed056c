#include "game/shell/GameMain.h"

#include "engine/foundation/app/AppBase.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000u;

}  // namespace

CGameMain::CGameMain() {
  m_FrameTimer.SetFps(60);
  // After input, timer and sound; it asks for Direct3D and falls back to the GDI screen when no
  // device can be made.
  m_Graphics = std::make_unique<CGraphicsHandle>(true);
  m_SceneManager = std::make_unique<CSceneManager>();
}

// The scenes go before the graphics handle their pictures were made through.
CGameMain::~CGameMain() { m_SceneManager.reset(); }

CScreenRenderer* CGameMain::GetRenderer() { return m_Graphics->GetRenderer(); }

bool CGameMain::_IsWindowActive() {
  CAppBase* app = GetApp();
  CWindow* window = app != nullptr ? app->GetWindow() : nullptr;
  return window != nullptr && window->IsActive() && !IsIconic(GetHWnd());
}

void CGameMain::_DrawFrame(CScreenRenderer* renderer) {
  if (renderer->BeginScene()) {
    m_SceneManager->Draw();
    renderer->EndScene();
  }
  // Presented also when the scene could not begin, so the window keeps its last picture.
  renderer->Present();
}

void CGameMain::Main() {
  CScreenRenderer* renderer = GetRenderer();
  renderer->Clear(kBlack);
  if (!IsRunning()) return;
  do {
    m_Keyboard.Update();
    m_Mouse.Update();
    // A failed restore is simply made again on a later frame.
    if (renderer->IsDeviceLost() && _IsWindowActive()) {
      renderer->RestoreDevice();
      m_SceneManager->RestoreDevice();
    }
    // An inactive or minimised window gets no update: the scenes stand still.
    if (_IsWindowActive()) {
      m_FrameTimer.StartUpdate();
      m_SceneManager->Update();
      m_FrameTimer.CheckUpdateTime();
    }
    if (!m_FrameTimer.IsSkipFrame() && !renderer->IsDeviceLost()) _DrawFrame(renderer);
    m_FrameTimer.Wait();
  } while (IsRunning());
}
