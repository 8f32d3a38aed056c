// The game's application: the engine's full-screen-capable application with the game's window
// settings and the game's work on the application thread.
#pragma once

#include "engine/foundation/app/AppBase.h"

class CGameApp : public CFullScreenApp {
 public:
  CGameApp() = default;
  ~CGameApp() override;

  void SetupWindow(CWindowCreateParams& params) override;
  void Main() override;
};
