#include "game/shell/GameMain.h"

#include <atomic>
#include <cstring>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/Startup.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/MainWindow.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/ui/MenuBackdrop.h"
#include "game/shell/data/SaveData.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/FrameTimes.h"
#include "platform/kernel/TemporaryFile.h"
#include "platform/window/MessageBox.h"

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr int kKeySpace = 0x20;
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyEscape = 0x1B;
constexpr char kReadRangesPath[] = "save\\read.sav";
constexpr int kScriptPickerDialog = 101;

ReadTextRecordMaker g_readTextRecordMaker = nullptr;
bool (*g_toolModeQuery)() = nullptr;
DLGPROC g_pickerProc = nullptr;
char* g_pickerBuffer = nullptr;
size_t g_pickerSize = 0;

EventTableHooks& InstalledEventTable() {
  static EventTableHooks hooks;
  return hooks;
}

void NoEventTable(CEventTable*) {}

}  // namespace

void CGameMain::SetReadTextRecordMaker(ReadTextRecordMaker maker) { g_readTextRecordMaker = maker; }

void CGameMain::SetToolModeQuery(bool (*query)()) { g_toolModeQuery = query; }

void CGameMain::SetScriptPicker(DLGPROC proc, char* buffer, size_t size) {
  g_pickerProc = proc;
  g_pickerBuffer = buffer;
  g_pickerSize = size;
}

bool CGameMain::IsToolMode() { return g_toolModeQuery != nullptr && g_toolModeQuery(); }

void InstallEventTableHooks(const EventTableHooks& hooks) { InstalledEventTable() = hooks; }

CGameMain::CGameMain(GameDevices devices)
    : m_SoundChannels(devices.soundChannels != nullptr ? std::move(devices.soundChannels)
                                                       : std::make_unique<CSoundChannels>()),
      m_EventTable(nullptr, &NoEventTable) {
  // The host base, the sound device, input, the timer, the sounds, the settings (loaded from
  // cfg.sav) and the channels are members, made in that order before this body.
  if (g_readTextRecordMaker != nullptr) m_ReadTextRecord = g_readTextRecordMaker();
  // Music heard anywhere in the game opens its track in the music room.
  m_SoundChannels->SetStartListener(0, [this](const std::string& file) { MarkBgmHeard(file); });
  MakeDirectory("save");
  // One game runs at a time (the second copy is refused before this), so every temporary of a
  // save that a kill left behind is stale.
  platform::RemoveTemporaryFilesIn("save");
  m_Graphics = std::make_unique<CGraphicsHandle>(devices.direct3D);
  m_SceneFactory = std::make_unique<CSceneFactory>();
  m_SceneManager = std::make_unique<CSceneManager>();
  m_SceneFactory->SetOwner(this);
  m_SceneManager->SetSceneFactory(m_SceneFactory.get());
  m_SaveData = std::make_unique<CSaveData>();
  m_MainGameScreen = CMainGameScreen::Make(this, 0);
  m_FrameTimer.SetFps(60);
  if (m_ReadTextRecord != nullptr) m_ReadTextRecord->Load(kReadRangesPath);
  CAppManager::AddWindowListener(this, 0);
  m_ListenerAdded = true;
  m_MenuBackdrop = std::make_unique<CMenuBackdrop>();
  // A missing or unreadable table is an empty one: its load's answer is not looked at.
  const EventTableHooks& events = InstalledEventTable();
  if (events.load != nullptr && events.destroy != nullptr)
    m_EventTable = {events.load("cfg\\event.csv"), events.destroy};
  LoadSuspendedGame();
}

CGameMain::~CGameMain() {
  m_MenuBackdrop->Release();
  if (IsGameInProgress()) {
    if (!IsReplaying()) m_MainGameScreen->SaveState(m_SaveData.get());
    m_SaveData->m_HasGame = 1;
  }
  std::vector<const char*> unwritten;
  if (!StoreSuspendedGame()) unwritten.push_back(kSuspendSavePath);
  if (m_ListenerAdded) CAppManager::RemoveWindowListener(this, 0);
  m_MenuBackdrop.reset();
  if (m_ReadTextRecord != nullptr && !m_ReadTextRecord->Save(kReadRangesPath)) unwritten.push_back(kReadRangesPath);
  // The scenes go before the factory that gives them back and the graphics handle their
  // pictures were made through.
  m_SceneManager.reset();
  m_SceneFactory.reset();
  m_MainGameScreen.reset();
  m_SaveData.reset();
  m_Graphics.reset();
  // The sounds are members made before the sound device, so they would outlive it: closed
  // here, each under its own lock, a fade still ticking on the timer thread finds them empty
  // instead of reaching a sound the device's shutdown has already deleted.
  for (CSoundFade* sound : {&m_DecideSound, &m_SelectSound, &m_CancelSound, &m_ExtraSound, &m_MusicRoomSound,
                            &m_TitleSound1, &m_TitleSound2})
    sound->Close();
  m_VoicePlaylist.Close();
  m_EventTable.reset();
  // The settings go last of the files, after the scenes (an open options screen writes its own
  // copy as it goes), and here rather than from their own destructor, so a failure is known.
  m_Config.SetAutoSave(false);
  if (!m_Config.Save()) unwritten.push_back(kConfigPath);
  if (!unwritten.empty()) _ReportUnwrittenExitSaves(unwritten);
  // The members follow in reverse: the channels, then the settings.
}

namespace {
std::atomic<bool> g_exitSavesFailed{false};
}  // namespace

bool CGameMain::ExitSavesFailed() { return g_exitSavesFailed.load(); }

void CGameMain::_ReportUnwrittenExitSaves(const std::vector<const char*>& paths) {
  g_exitSavesFailed = true;
  std::string text = "終了時に次のファイルを保存できませんでした。\n";
  for (const char* path : paths) {
    DebugPrintf("CGameMain::~CGameMain() 終了時の保存に失敗しました。<%s>", path);
    text += std::string(path) + "\n";
  }
  text += "詳しくは log.txt をご覧ください。";
  MessageBoxA(nullptr, text.c_str(), "保存エラー", MB_OK | MB_ICONERROR);
}

LRESULT CGameMain::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

CScreenRenderer* CGameMain::GetRenderer() { return m_Graphics->GetRenderer(); }

void CGameMain::PlayDecideSe() { m_DecideSound.Play(false, 0); }
void CGameMain::PlaySelectSe() { m_SelectSound.Play(false, 0); }
void CGameMain::PlayCancelSe() { m_CancelSound.Play(false, 0); }
void CGameMain::PlayExtraSe() { m_ExtraSound.Play(false, 0); }

SceneTransition CGameMain::EntryTransition(OuterSceneType type) {
  const OuterSceneRow* row = COuterSceneTable::Find(type);
  return row != nullptr ? row->transition : kNoTransition;
}

void CGameMain::ChangeScene(OuterSceneType type, SceneTransition transition) {
  m_SceneManager->ChangeScene(ToSceneId(type));
  m_SceneManager->StartTransition(transition.id, transition.frames);
}

void CGameMain::CallScene(OuterSceneType type, SceneTransition transition) {
  m_SceneManager->CallScene(ToSceneId(type));
  m_SceneManager->StartTransition(transition.id, transition.frames);
}

void CGameMain::PushScene(OuterSceneType type, SceneTransition transition) {
  m_SceneManager->PushScene(ToSceneId(type));
  m_SceneManager->StartTransition(transition.id, transition.frames);
}

void CGameMain::PopScene(SceneTransition transition) {
  m_SceneManager->PopScene();
  m_SceneManager->StartTransition(transition.id, transition.frames);
}

bool CGameMain::IsSceneBusy() { return m_SceneManager->IsBusy(); }

bool CGameMain::IsDecidePressed() { return m_Mouse.IsLeftPressed() || m_Keyboard.IsPressed(kKeySpace); }

bool CGameMain::IsCancelPressed() {
  return m_Mouse.IsRightPressed() || m_Keyboard.IsPressed(kKeyEnter) || m_Keyboard.IsPressed(kKeyEscape);
}

void CGameMain::GetPointer(int* x, int* y) { m_Mouse.GetCursorPosition(x, y); }

void CGameMain::UpdateInput() {
  m_Keyboard.Update();
  m_Mouse.Update();
}

void CGameMain::ApplyConfig() {
  // The window's thread may change the mode between the frame's start and here (the player's
  // maximise or minimise, the manager's full screen): the setting follows that change rather than
  // undoing it.
  const int bits = _WindowScreenMode();
  if (bits != m_FollowedScreenMode) m_Config.m_ScreenMode = m_FollowedScreenMode = bits;
  if (m_Config.m_ScreenMode != GetFullScreenBits()) SetFullScreen(m_Config.m_ScreenMode);
  // Integer steps in this order: the percentage is truncated before it becomes a level.
  const int se = m_Config.m_SeVolume, bgm = m_Config.m_BgmVolume, voice = m_Config.m_VoiceVolume;
  for (CSoundFade* sound : {&m_DecideSound, &m_SelectSound, &m_CancelSound, &m_ExtraSound})
    sound->SetVolumeLevel(se * 50 / 100 * 10);
  m_MusicRoomSound.SetVolumeLevel(bgm * 10);
  m_TitleSound1.SetVolumeLevel(se * 30 / 100 * 10);
  m_TitleSound2.SetVolumeLevel(se * 20 / 100 * 10);
  m_VoicePlaylist.SetVolumeLevel(voice * 100 / 100 * 10);
  m_SoundChannels->SetMasterVolume(0, bgm);
  m_SoundChannels->SetMasterVolume(1, se);
  m_SoundChannels->SetMasterVolume(2, voice);
}

bool CGameMain::AcquireMenuBackdrop(bool firstSwitch, bool bands) {
  ++m_BackdropUsers;
  if (firstSwitch)
    m_MenuBackdrop->SetFirstSwitch();
  else
    m_MenuBackdrop->ClearFirstSwitch();
  if (bands)
    m_MenuBackdrop->ShowBands();
  else
    m_MenuBackdrop->HideBands();
  return m_MenuBackdrop->IsLoaded() || m_MenuBackdrop->Load();
}

void CGameMain::UpdateMenuBackdrop() { m_MenuBackdrop->Update(); }

void CGameMain::DrawMenuBackdrop() { m_MenuBackdrop->Draw(); }

void CGameMain::StoreMainScreenState() {
  if (m_MainGameScreen == nullptr || IsReplaying()) return;
  platform::TestTrace("loading: game stored");
  m_MainGameScreen->SaveState(m_SaveData.get());
}

ScreenshotResult CGameMain::SaveScreenshot(const std::string& path) {
  return m_MainGameScreen != nullptr ? m_MainGameScreen->SaveScreenshot(path) : ScreenshotResult::kNothingToPicture;
}

bool CGameMain::LoadSuspendedGame() { return m_SaveData->Load(kSuspendSavePath); }

bool CGameMain::StoreSuspendedGame() { return m_SaveData->Save(kSuspendSavePath); }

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
  // Presented also when the scene could not begin, so the window keeps its last picture; a
  // scene may have turned drawing off meanwhile.
  if (m_DrawFlag) renderer->Present();
}

bool CGameMain::SetFullScreen(int depth) {
  const bool switched = CGameHost::SetFullScreen(depth);
  m_FollowedScreenMode = _WindowScreenMode();
  return switched;
}

int CGameMain::_WindowScreenMode() {
  auto* window = GetApp() != nullptr ? dynamic_cast<CMainWindow*>(GetApp()->GetWindow()) : nullptr;
  return window != nullptr ? window->GetChosenFullScreenBits() : GetFullScreenBits();
}

void CGameMain::RunFrame() {
  platform::TestFrameBegin();
  CScreenRenderer* renderer = GetRenderer();
  UpdateInput();
  // A failed restore is simply made again on a later frame.
  if (renderer->IsDeviceLost() && _IsWindowActive()) {
    renderer->RestoreDevice();
    m_SceneManager->RestoreDevice();
    m_MenuBackdrop->Restore();
  }
  // The setting follows a mode change the engine made by itself.
  m_Config.m_ScreenMode = m_FollowedScreenMode = _WindowScreenMode();
  if (m_FrameHook != nullptr) m_FrameHook->OnFrame();
  // An inactive or minimised window gets no update: the scenes and the sound stand still.
  if (_IsWindowActive()) {
    m_FrameTimer.StartUpdate();
    m_SoundChannels->Update();
    m_SceneManager->Update();
    // No screen uses the backdrop and no change could bring one back in: unload it.
    if (m_BackdropUsers == 0 && !m_SceneManager->IsBusy() && m_MenuBackdrop->IsLoaded()) m_MenuBackdrop->Release();
    m_FrameTimer.CheckUpdateTime();
  }
  // Nobody sees a minimised window's frames: none is drawn until it comes back.
  if (!m_FrameTimer.IsSkipFrame() && !renderer->IsDeviceLost() && m_DrawFlag && !IsIconic(GetHWnd()))
    _DrawFrame(renderer);
  // The frame's own work, without the pacer's sleep that follows it.
  platform::TestFrameEnd();
  m_FrameTimer.Wait();
}

bool CGameMain::_PickViewerScripts(const std::string& mode) {
  if (g_pickerBuffer == nullptr || g_pickerSize == 0) {
    DebugPrintf("CGameMain::Main() 再生スクリプト指定ダイアログがありません。");
    return false;
  }
  if (mode == "viewer") {
    const INT_PTR result = DialogBoxParamA(CStartup::GetInstanceHandle(), MAKEINTRESOURCEA(kScriptPickerDialog),
                                           GetHWnd(), g_pickerProc, 0);
    if (result == 0) return false;
    if (result < 0) {
      DebugPrintf("CGameMain::Main() 再生スクリプト指定ダイアログを開けません。");
      return false;
    }
  } else {
    // The list handed as a file fills the dialog's buffer, cut as the dialog cuts its text.
    const std::string listPath = CStartup::GetArgument(2);
    CFile file;
    if (!file.Open(listPath.c_str())) {
      DebugPrintf("CGameMain::Main() 再生リストを開けません。<%s>", listPath.c_str());
      return false;
    }
    const unsigned int got = file.Read(g_pickerBuffer, 1, static_cast<unsigned int>(g_pickerSize - 1));
    g_pickerBuffer[got] = '\0';
  }
  // The reader gets the text without its terminating zero, so the last line brings no zero
  // byte into its path and a list ending in a line break gives no empty path.
  CCsvReader reader;
  reader.LoadMemory(g_pickerBuffer, static_cast<uint32_t>(strnlen(g_pickerBuffer, g_pickerSize)));
  m_ViewerScripts.clear();
  std::string field;
  while (reader.ReadFields(1, &field)) m_ViewerScripts.push_back(field);
  return true;
}

void CGameMain::Main() {
  GetRenderer()->Clear(kBlack);
  m_DecideSound.Open("sys\\001.ogg");
  m_SelectSound.Open("sys\\004.ogg");
  m_CancelSound.Open("sys\\002.ogg");
  m_ExtraSound.Open("sys\\006.ogg");
  const std::string mode = CStartup::GetArgument(1);
  if (mode == "viewer" || mode == "--viewer") {
    if (!_PickViewerScripts(mode)) return;  // cancelled: the program ends, its files written
    EnterViewerMode();
    ChangeScene(OuterSceneType::kMainGame, kNoTransition);
  } else {
    ChangeScene(IsToolMode() ? OuterSceneType::kMainGame : OuterSceneType::kBoot, kNoTransition);
  }
  ApplyConfig();
  BringWindowToTop(GetHWnd());
  if (!IsRunning()) return;
  do {
    RunFrame();
  } while (IsRunning());
}
