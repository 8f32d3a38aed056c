// The game object: lives on the application thread for the whole run, owns every game-side
// service (input, frame timer, system sounds, settings, sound channels, graphics handle, the
// outer scenes with their factory, the current save data and the persistent main game screen)
// and runs the frame loop. Every scene reaches the services through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/app/FrameTimer.h"
#include "engine/foundation/app/GameHost.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/foundation/app/Mouse.h"
#include "engine/foundation/app/WindowMessageHook.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundChannels.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundFade.h"
#include "engine/sound/SoundPlaylistFade.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/ReadTextRecord.h"
#include "game/shell/SceneFactory.h"
#include "platform/gdi/Dialog.h"

class CGraphicsHandle;
class CScreenRenderer;
class CSaveData;
class CMenuBackdrop;
class CEventTable;

// The event table belongs to the week cycle, a room above the shell: that room installs how a
// table is made and loaded from a path, and how it is destroyed, once before any game object is
// made (the program at its start, a test before its host). Without them a game object holds no
// table and no event is ever found.
struct EventTableHooks {
  CEventTable* (*load)(const char* path) = nullptr;
  void (*destroy)(CEventTable* table) = nullptr;
};
void InstallEventTableHooks(const EventTableHooks& hooks);

// Run once per frame before the update while installed (the movie scene installs one).
class IFrameHook {
 public:
  virtual void OnFrame() = 0;
  virtual ~IFrameHook() = default;
};

// What the game object is built over: the program's devices, or a test host's stand-ins.
struct GameDevices {
  // False: the CPU screen renderer, without asking for Direct3D.
  bool direct3D = true;
  // Null: the game's own sound channel table.
  std::unique_ptr<CSoundChannels> soundChannels;
};

class CGameMain : public CGameHost, public IWindowMessageListener {
 public:
  CGameMain() : CGameMain(GameDevices{}) {}
  explicit CGameMain(GameDevices devices);
  ~CGameMain() override;

  void Main() override;
  // The game handles no window message itself.
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  CGraphicsHandle* GetGraphics() { return m_Graphics.get(); }
  CScreenRenderer* GetRenderer();
  CSceneManager* GetSceneManager() { return m_SceneManager.get(); }
  CKeyboard& GetKeyboard() { return m_Keyboard; }
  CMouse& GetMouse() { return m_Mouse; }
  CConfigData* GetConfig() { return &m_Config; }
  CSoundChannels* GetSoundChannels() { return m_SoundChannels.get(); }
  CSaveData* GetSaveData() { return m_SaveData.get(); }
  CMainGameScreen* GetMainGameScreen() { return m_MainGameScreen.get(); }
  // The read ranges of every script, kept in save\read.sav; null when none is registered.
  IReadTextRecord* GetReadTextRecord() { return m_ReadTextRecord.get(); }
  // Started by the script tool: the main game screen plays what the tool names.
  bool IsToolMode();
  // A game object of this process could not write the suspended game, the read ranges or the
  // settings as it ended (the player was told in a message box): the program's exit status.
  static bool ExitSavesFailed();

  // What the layers above lend the game object, registered once before the game thread
  // starts: how the read ranges are made, the script-tool link's mode, and the script-playback
  // dialog's procedure with the buffer it leaves its text in.
  static void SetReadTextRecordMaker(ReadTextRecordMaker maker);
  static void SetToolModeQuery(bool (*query)());
  static void SetScriptPicker(DLGPROC proc, char* buffer, size_t size);
  // Loaded from cfg\event.csv at construction; null when no table maker is installed.
  CEventTable* GetEventTable() { return m_EventTable.get(); }

  void PlayDecideSe();
  void PlaySelectSe();
  void PlayCancelSe();
  void PlayExtraSe();

  // Each queues the scene command, then its transition: the one named, else the one the
  // type's row of the outer scene table gives (none for a type without a row).
  void ChangeScene(OuterSceneType type) { ChangeScene(type, EntryTransition(type)); }
  void ChangeScene(OuterSceneType type, SceneTransition transition);
  void CallScene(OuterSceneType type) { CallScene(type, EntryTransition(type)); }
  void CallScene(OuterSceneType type, SceneTransition transition);
  void PushScene(OuterSceneType type) { PushScene(type, EntryTransition(type)); }
  void PushScene(OuterSceneType type, SceneTransition transition);
  // Back to the scene below on the stack.
  void PopScene(SceneTransition transition);
  static SceneTransition EntryTransition(OuterSceneType type);
  bool IsSceneBusy();

  // The press edges of this frame: decide is the left button or Space, cancel the right
  // button, Enter or Escape.
  bool IsDecidePressed();
  bool IsCancelPressed();
  // The pointer in client coordinates.
  void GetPointer(int* x, int* y);
  // New input snapshots; the frame loop's first step.
  void UpdateInput();
  // One pass of the frame loop: input, device restore, scenes, drawing, pacing.
  void RunFrame();

  // Window mode and sound levels from the settings.
  void ApplyConfig();
  // A switch the game makes itself (the options, the link page on its way to the browser): the
  // mode it leaves is not one the window took by itself.
  bool SetFullScreen(int depth) override;
  void StoreMainScreenState();
  // The main game screen's picture for a save slot.
  ScreenshotResult SaveScreenshot(const std::string& path);
  bool LoadSuspendedGame();
  bool StoreSuspendedGame();
  void MarkBgmHeard(const std::string& name) { m_Config.MarkBgmHeard(name); }
  void MarkCgSeen(const std::string& name) { m_Config.MarkCgSeen(name); }
  void MarkReplaySeen(int eventId) { m_Config.MarkReplaySeen(eventId); }

  // One more screen using the shared backdrop: its first switch and its bands set by the two
  // flags; loads it when needed and answers whether it is loaded.
  bool AcquireMenuBackdrop(bool firstSwitch, bool bands);
  // One user fewer; the frame unloads the pictures once none is left and no change runs.
  void ReleaseMenuBackdrop() { --m_BackdropUsers; }
  void UpdateMenuBackdrop();
  void DrawMenuBackdrop();
  CMenuBackdrop* GetMenuBackdrop() { return m_MenuBackdrop.get(); }
  int GetMenuBackdropUsers() const { return m_BackdropUsers; }

  void SetFrameHook(IFrameHook* hook) { m_FrameHook = hook; }
  IFrameHook* GetFrameHook() const { return m_FrameHook; }
  void SetDrawFlag(bool on) { m_DrawFlag = on; }
  bool GetDrawFlag() const { return m_DrawFlag; }
  // The test by which the frame loop updates: the window is active and not minimised.
  bool IsWindowActive() { return _IsWindowActive(); }

  // The system sounds, in member order; the title screens and the options use some directly.
  CSoundFade m_DecideSound;
  CSoundFade m_SelectSound;
  CSoundFade m_CancelSound;
  CSoundFade m_ExtraSound;
  CSoundFade m_MusicRoomSound;
  CSoundFade m_TitleSound1;
  CSoundFade m_TitleSound2;
  CSoundPlaylistFade m_VoicePlaylist;

  // How many scene slots hold the persistent main game screen; 0 means no game in progress.
  // Screens that leave to the title clear it directly, so it may briefly read -1.
  void AddMainScreenUser() { ++m_MainScreenUsers; }
  void RemoveMainScreenUser() { --m_MainScreenUsers; }
  void ClearMainScreenUsers() { m_MainScreenUsers = 0; }
  int GetMainScreenUsers() const { return m_MainScreenUsers; }
  bool IsGameInProgress() const { return m_MainScreenUsers != 0; }
  // A replayed event (from the gallery or a test screen) is playing: its state is never saved.
  void BeginReplay() { m_ReplayFlag = 1; }
  void EndReplay() { m_ReplayFlag = 0; }
  bool IsReplaying() const { return m_ReplayFlag != 0; }
  // Viewer mode: the scripts picked at start-up play in place of the game.
  void EnterViewerMode() { m_ViewerFlag = 1; }
  bool IsViewerMode() const { return m_ViewerFlag != 0; }

  int32_t m_ReplayEventId = 0;
  std::vector<std::string> m_ViewerScripts;

 private:
  int32_t m_MainScreenUsers = 0;
  uint8_t m_ReplayFlag = 0;
  uint8_t m_ViewerFlag = 0;

  bool _IsWindowActive();
  // The window's mode as the setting stores it: a full-screen window that is only minimised is
  // still the player's full screen.
  int _WindowScreenMode();
  void _ReportUnwrittenExitSaves(const std::vector<const char*>& paths);
  // Viewer mode: the list of scripts from the dialog, or from the file named after "--viewer";
  // false when the dialog was cancelled or the list cannot be read.
  bool _PickViewerScripts(const std::string& mode);
  void _DrawFrame(CScreenRenderer* renderer);

  CSoundDevice m_SoundDevice;
  CKeyboard m_Keyboard;
  CMouse m_Mouse;
  CFrameSkipTimer m_FrameTimer;
  // Made before the settings and destroyed after them.
  std::unique_ptr<IReadTextRecord> m_ReadTextRecord;
  // Declared after the sounds: destroyed before them, after the channels (which go first),
  // so cfg.sav is written once every sound has stopped using the settings.
  CConfigData m_Config;
  std::unique_ptr<CSoundChannels> m_SoundChannels;
  std::unique_ptr<CGraphicsHandle> m_Graphics;
  std::unique_ptr<CSceneFactory> m_SceneFactory;
  // Made after the graphics handle: its transition player chooses by the handle's request.
  std::unique_ptr<CSceneManager> m_SceneManager;
  std::unique_ptr<CSaveData> m_SaveData;
  std::unique_ptr<CMainGameScreen> m_MainGameScreen;
  std::unique_ptr<CMenuBackdrop> m_MenuBackdrop;
  std::unique_ptr<CEventTable, void (*)(CEventTable*)> m_EventTable;
  int32_t m_BackdropUsers = 0;
  // The window's mode when the setting last followed it, or the game last switched it.
  int m_FollowedScreenMode = 0;
  IFrameHook* m_FrameHook = nullptr;
  bool m_DrawFlag = true;
  bool m_ListenerAdded = false;
};
