// The game object: lives on the application thread for the whole run, owns the game's
// services and runs the frame loop. So far it holds the input devices, the frame timer, the
// sound device and the window's Direct3D device, and each frame clears the screen to black.
#pragma once

#include "engine/foundation/app/FrameTimer.h"
#include "engine/foundation/app/GameHost.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/foundation/app/Mouse.h"
#include "engine/sound/SoundDevice.h"

class CD3DDevice;

class CGameMain : public CGameHost {
 public:
  CGameMain();
  ~CGameMain() override;

  void Main() override;

  // The window's Direct3D device object, or null when Direct3D could not be started.
  CD3DDevice* GetDevice();

 private:
  bool _IsWindowActive();
  void _RestoreIfLost(CD3DDevice* device);
  void _DrawFrame(CD3DDevice* device);

  CSoundDevice m_SoundDevice;
  CKeyboard m_Keyboard;
  CMouse m_Mouse;
  CFrameSkipTimer m_FrameTimer;
  bool m_Direct3D = false;
};
