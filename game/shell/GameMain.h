// The game object: lives on the application thread for the whole run, owns the game's
// services and runs the frame loop. So far it holds the input devices, the frame timer, the
// sound device and the graphics handle, and each frame presents what the scenes drew.
#pragma once

#include <memory>

#include "engine/foundation/app/FrameTimer.h"
#include "engine/foundation/app/GameHost.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/foundation/app/Mouse.h"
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

 private:
  bool _IsWindowActive();
  void _DrawFrame(CScreenRenderer* renderer);

  CSoundDevice m_SoundDevice;
  CKeyboard m_Keyboard;
  CMouse m_Mouse;
  CFrameSkipTimer m_FrameTimer;
  std::unique_ptr<CGraphicsHandle> m_Graphics;
};
