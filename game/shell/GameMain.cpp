#include "game/shell/GameMain.h"

#include "engine/foundation/PathUtil.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/ui/MenuBackdrop.h"
#include "game/shell/data/SaveData.h"

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr int kKeySpace = 0x20;
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyEscape = 0x1B;

EventTableHooks& InstalledEventTable() {
  static EventTableHooks hooks;
  return hooks;
}

void NoEventTable(CEventTable*) {}

}  // namespace

void InstallEventTableHooks(const EventTableHooks& hooks) { InstalledEventTable() = hooks; }

CGameMain::CGameMain(GameDevices devices)
    : m_SoundChannels(devices.soundChannels != nullptr ? std::move(devices.soundChannels)
                                                       : std::make_unique<CSoundChannels>()),
      m_EventTable(nullptr, &NoEventTable) {
  // The host base, the sound device, input, the timer, the sounds, the settings (loaded from
  // cfg.sav) and the channels are members, made in that order before this body.
  MakeDirectory("save");
  m_Graphics = std::make_unique<CGraphicsHandle>(devices.direct3D);
  m_SceneFactory = std::make_unique<CSceneFactory>();
  m_SceneManager = std::make_unique<CSceneManager>();
  m_SceneFactory->SetOwner(this);
  m_SceneManager->SetSceneFactory(m_SceneFactory.get());
  m_SaveData = std::make_unique<CSaveData>();
  m_MainGameScreen = std::make_unique<CMainGameScreen>(this, 0);
  m_FrameTimer.SetFps(60);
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
  if (m_MainScreenUsers != 0) {
    if (m_ReplayFlag == 0) m_MainGameScreen->SaveState(m_SaveData.get());
    m_SaveData->m_HasGame = 1;
  }
  StoreSuspendedGame();
  if (m_ListenerAdded) CAppManager::RemoveWindowListener(this, 0);
  m_MenuBackdrop.reset();
  // The scenes go before the factory that gives them back and the graphics handle their
  // pictures were made through.
  m_SceneManager.reset();
  m_SceneFactory.reset();
  m_MainGameScreen.reset();
  m_SaveData.reset();
  m_Graphics.reset();
  m_EventTable.reset();
  // The members follow in reverse: the channels, then the settings, which write cfg.sav.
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
  if (m_MainGameScreen != nullptr && m_ReplayFlag == 0) m_MainGameScreen->SaveState(m_SaveData.get());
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

void CGameMain::RunFrame() {
  CScreenRenderer* renderer = GetRenderer();
  UpdateInput();
  // A failed restore is simply made again on a later frame.
  if (renderer->IsDeviceLost() && _IsWindowActive()) {
    renderer->RestoreDevice();
    m_SceneManager->RestoreDevice();
    m_MenuBackdrop->Restore();
  }
  // The setting follows a mode change the engine made by itself.
  const int bits = GetFullScreenBits();
  if (m_Config.m_ScreenMode != bits) m_Config.m_ScreenMode = bits;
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
  if (!m_FrameTimer.IsSkipFrame() && !renderer->IsDeviceLost() && m_DrawFlag) _DrawFrame(renderer);
  m_FrameTimer.Wait();
}

void CGameMain::Main() {
  GetRenderer()->Clear(kBlack);
  m_DecideSound.Open("sys\\001.ogg");
  m_SelectSound.Open("sys\\004.ogg");
  m_CancelSound.Open("sys\\002.ogg");
  m_ExtraSound.Open("sys\\006.ogg");
  ChangeScene(OuterSceneType::kBoot, kNoTransition);
  ApplyConfig();
  BringWindowToTop(GetHWnd());
  if (!IsRunning()) return;
  do {
    RunFrame();
  } while (IsRunning());
}
