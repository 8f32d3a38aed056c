// The game object: lives on the application thread for the whole run, owns the game's
// services and runs the frame loop. So far it holds the input devices, the frame timer, the
// sound device, the graphics handle and the scene manager, and each frame updates the scenes,
// draws them and presents.
#pragma once

#include <memory>

#include "engine/foundation/app/FrameTimer.h"
#include "engine/foundation/app/GameHost.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/foundation/app/Mouse.h"
#include "engine/foundation/scene/SceneManager.h"
#include "engine/sound/SoundDevice.h"

class CGraphicsHandle;
class CScreenRenderer;

class CGameMain : public CGameHost {
 public:
  CGameMain();
  ~CGameMain() override;

  void Main() override;

  CGraphicsHandle* GetGraphics() { return m_Graphics.get(); }
  CScreenRenderer* GetRenderer();
  CSceneManager* GetSceneManager() { return m_SceneManager.get(); }

 private:
  bool _IsWindowActive();
  void _DrawFrame(CScreenRenderer* renderer);

  CSoundDevice m_SoundDevice;
  CKeyboard m_Keyboard;
  CMouse m_Mouse;
  CFrameSkipTimer m_FrameTimer;
  std::unique_ptr<CGraphicsHandle> m_Graphics;
  // Made after the graphics handle: its transition player chooses by the handle's request.
  std::unique_ptr<CSceneManager> m_SceneManager;
};
