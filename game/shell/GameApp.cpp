/*
 * Titles and sizes the game's window, and keeps a CGameMain on Main's stack, so its exit saves are
 * written before Main returns.
 */
#include "game/shell/GameApp.h"

#include "engine/foundation/Startup.h"
#include "game/shell/GameMain.h"

// Stopping here happens while the Main override still exists.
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
  CGameMain game;
  game.Run();
}
