// The game program's entry.
#include <unistd.h>

#include <cstdio>

#include "engine/foundation/CallbackRegistry.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/NamedMutex.h"
#include "engine/foundation/SingleInstance.h"
#include "engine/foundation/Startup.h"
#include "engine/foundation/ThreadList.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/software/BlendTables.h"
#include "engine/software/VideoMemory.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "game/screens/OuterScreens.h"
#include "game/screens/developer/ScriptPickerDialog.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameMain.h"
#include "game/week/events/EventTable.h"
#include "game/week/main/WeekMainScreen.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/PictureHeap.h"
#include "platform/window/CloseSignals.h"
#include "platform/window/server/DisplayLoss.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace {

// On the application thread, as its pump turns the signal into the window's close.
void LogCloseSignal(const char* signalName) { DebugPrintf("WinMain() %sを受けたため終了します。", signalName); }

// The same, when the display went away under the program.
void LogDisplayLoss(platform::DisplayLoss what) {
  DebugPrintf("WinMain() %sため終了します。", what == platform::DisplayLoss::kConnection
                                                 ? "画面(Xサーバ)との接続が切れた"
                                                 : "ウィンドウが外から破棄された");
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand) {
  // The system report's clock measurement sleeps on a thread of its own from the first start-up
  // hook on, while the tables, the window, the sound and the device are made, rather than after
  // them; the report takes its figure. The thread touches none of the tables.
  AddStartupCallback(MakeFunctionCallback(StartSystemInfoClock));
  // The CPU renderer's tables are built with the other start-up hooks, after those registered
  // during static initialisation.
  AddStartupCallback(MakeFunctionCallback(InitBlendTables));
  // The system report and the transitions ask DirectDraw for the video memory.
  InstallDirectDrawVideoMemory();
  InstallDirectDrawDisplayModes();
  RegisterOuterScreens();
  RegisterScriptPickerDialog();
  InstallScriptServices();
  RegisterAdvCommands();
  InstallEventTable();
  InstallTalkSceneHooks();
  InstallMainGameScreen();
  CStartup startup(instance, prevInstance, commandLine, showCommand);
  bool windowMade = true;
  {
    CSingleInstance single;
    if (!single.IsFirstInstance()) {
      GetThreadList().StopAllAndWait();
      return 0;
    }
    CNamedMutex mutex;
    if (mutex.Create("velmora_mutex") == 1) {
      // Only a copy that may run tells the script tool it does: a refused one would clear the
      // running game's presence when it ends.
      GetScriptToolLink().CheckCommandLine();
      if (platform::GetDesktopBitsPerPixel() == 24) {
        MessageBoxA(nullptr,
                    "画面解像度24bitカラーで起動することができません。\n"
                    "16bitカラーか、32bitカラーに変更して、再度変更してください。",
                    "警告", MB_ICONERROR);
      } else {
        EnableDebugLog();
        // A logout, a shutdown or Ctrl+C closes the window, so the exit saves are written.
        platform::CatchCloseSignals(LogCloseSignal);
        // So does the X server ending under it (a logout often ends it before any signal comes).
        platform::SetDisplayLossHook(LogDisplayLoss);
        CGameApp app;
        // No window (no display to show it on, or the display gone while it was made): the
        // program never ran, and the caller hears so.
        windowMade = app.Run();
        if (app.StartGivenUp()) {
          // The window's thread may be held in a call into the display that never comes back, and
          // nothing waits for it: there is nothing to save yet.
          std::fprintf(stderr, "velmora: no window within %u ms of the start; the start is given up\n",
                       static_cast<unsigned>(CGameApp::WindowBound()));
          std::fflush(nullptr);
          _exit(1);
        }
        GetThreadList().WaitAll();
      }
    }
  }
  // A save that could not be written at the end was shown to the player; the caller hears it too.
  return !windowMade || CGameMain::ExitSavesFailed() ? 1 : 0;
}

int main(int argc, char** argv) {
  platform::PreparePictureHeap();
  platform::SetCommandLineFromArgs(argc, argv);
  const int status = WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
  // The saves and the log are written. After the display's loss a call into it may have been left
  // with Xlib's display locked, and the GL library's exit code waits on that lock for good: the
  // program ends here, without the libraries' exit code.
  if (platform::DisplayWasLost()) {
    std::fflush(nullptr);
    _exit(status);
  }
  return status;
}
