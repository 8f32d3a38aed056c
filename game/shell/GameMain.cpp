#include "game/shell/GameMain.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/Direct3D8.h"

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000u;

}  // namespace

CGameMain::CGameMain() {
  m_FrameTimer.SetFps(60);
  // The Direct3D start-up of the window comes after input, timer and sound, as the graphics
  // handle will make it.
  m_Direct3D = CDirect3D8Manager::Initialize(GetHWnd());
  // Direct3D without a device of any type serves nothing: it goes again at once, as the
  // graphics handle will give it up for the software renderer.
  if (m_Direct3D && (GetDevice() == nullptr || GetDevice()->GetD3DDevice() == nullptr)) {
    CDirect3D8Manager::Finalize(GetHWnd());
    m_Direct3D = false;
  }
}

CGameMain::~CGameMain() {
  if (m_Direct3D) CDirect3D8Manager::Finalize(GetHWnd());
}

CD3DDevice* CGameMain::GetDevice() {
  CDirect3D8* direct3d = m_Direct3D ? CDirect3D8Manager::Get(GetHWnd()) : nullptr;
  return direct3d != nullptr ? direct3d->GetDevice() : nullptr;
}

bool CGameMain::_IsWindowActive() {
  CAppBase* app = GetApp();
  CWindow* window = app != nullptr ? app->GetWindow() : nullptr;
  return window != nullptr && window->IsActive() && !IsIconic(GetHWnd());
}

void CGameMain::_RestoreIfLost(CD3DDevice* device) {
  // A failed attempt is simply made again on a later frame.
  if (device != nullptr && device->IsDeviceLost() && _IsWindowActive()) device->RestoreDevice();
}

void CGameMain::_DrawFrame(CD3DDevice* device) {
  if (device == nullptr || device->IsDeviceLost()) return;
  if (device->BeginScene()) {
    device->ClearTarget(kBlack);
    device->EndScene();
  }
  device->Present();
}

void CGameMain::Main() {
  CD3DDevice* device = GetDevice();
  if (device == nullptr) {
    // Until the software renderer serves, a run without Direct3D shows nothing.
    DebugPrintf("CGameMain::Main() Direct3Dが使用できないため画面を表示しません");
  }
  if (device != nullptr) device->ClearTarget(kBlack);
  if (!IsRunning()) return;
  do {
    m_Keyboard.Update();
    m_Mouse.Update();
    _RestoreIfLost(device);
    if (_IsWindowActive()) {
      m_FrameTimer.StartUpdate();
      m_FrameTimer.CheckUpdateTime();
    }
    if (!m_FrameTimer.IsSkipFrame()) _DrawFrame(device);
    m_FrameTimer.Wait();
  } while (IsRunning());
}
