/*
 * Keeps the talk scene, the choice menu, the inner scene manager and the weekly flow working on
 * one set of play data. A frame goes event runner first, then the flow, then the menu or the inner
 * scene, then the panels; an open hint window holds all of that back. Scene changes go through
 * ChangeScene, which records the type in the play data before asking the manager, so RestoreState
 * can enter the same scene from a save. The event runner calls back here to run scripts and open
 * the menu.
 */
#include "game/week/main/WeekMainScreen.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/GDIScreen.h"
#include "engine/software/MemorySurface.h"
#include "engine/software/NearestStretch.h"
#include "engine/sound/SoundChannels.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/Scene.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/ResultReport.h"
#include "game/week/flow/ChoiceMenu.h"
#include "game/week/home/RatHomeScene.h"
#include "game/week/hub/BellScene.h"
#include "game/week/main/HostedScene.h"
#include "game/week/main/MainSceneFactory.h"
#include "game/week/scene/SceneAdapter.h"

namespace {

// Entered once a script has been opened in the talk scene: by the viewer, tool and replay starts
// alike.
constexpr int kScriptScene = 2;
// Draw leaves the slide-in panels out while this scene is current.
constexpr int kHomeScene = 17;
constexpr int kSoundGroups = 3;

// The story parameters the viewer and the script tool open for the scripts they play; (15, 27)
// is left as the game has it.
constexpr std::array kViewerParams = {25, 24, 26, 28, 29};
constexpr int kViewerParamCategory = 15;

}  // namespace

CWeekMainScreen::CWeekMainScreen(CGameMain* game, int replay)
    : CMainGameScreen(game, replay),
      CGameFlowHost(game),
      m_HubPictures(std::make_shared<CBellPictureKeep>()),
      m_HomePictures(std::make_shared<CRatPictureKeep>()) {
  // A replay's panels show the calendar of the game running underneath.
  CMainGameScreen* persistent = replay != 0 && game != nullptr ? game->GetMainGameScreen() : nullptr;
  // Without a persistent screen underneath, the panels fall back to this screen's own play data.
  m_Panels.SetCalendar(persistent != nullptr ? persistent->CMainGameScreen::GetPlayData() : &m_PlayData);
  m_HintWindow.SetOwner(this);
  CreateTalkScene();
  CreateChoiceMenu();
  CreateSceneManager();
}

// The manager goes before the factory, which takes its scenes back, and both go before the talk
// scene, which inner scenes reach through this screen.
CWeekMainScreen::~CWeekMainScreen() {
  m_Manager.reset();
  m_Factory.reset();
  m_Talk.reset();
  // Points into the adapter freed next, so it is cleared first.
  m_ChoiceMenu = nullptr;
  m_ChoiceScene.reset();
}

// Drops the old talk scene before building the new one, so pointers from an earlier GetTalkScene
// are dead after this call. The callbacks capture this screen, so the talk scene must not outlive
// it.
void CWeekMainScreen::CreateTalkScene() {
  m_Talk.reset();
  m_Talk = std::make_unique<CTalkScene>(m_Game, nullptr, m_Replay != 0);
  m_Talk->SetHintWindowOpener([this] { m_HintWindow.Open(); });
  m_Talk->SetPlayData(&m_PlayData);
  // Looked up at each call, so the talk scene sees the event running at that moment, or nothing
  // between events. Setting the source does not make the runner, whose table may not be loaded
  // yet.
  m_Talk->SetCurrentEventSource([this]() -> std::optional<TalkCurrentEvent> {
    const EventRecord* event = _Runner().GetCurrent();
    return event != nullptr ? std::optional<TalkCurrentEvent>({event->id, event}) : std::nullopt;
  });
}

// The menu is wrapped twice: a hosted scene owns it, and an adapter lets this screen update, draw
// and restore it like an inner scene. m_ChoiceMenu is only a view, valid as long as m_ChoiceScene
// lives.
void CWeekMainScreen::CreateChoiceMenu() {
  m_ChoiceMenu = nullptr;
  m_ChoiceScene.reset();
  auto menu = std::make_unique<CChoiceMenu>();
  menu->SetHost(this);
  // Taken before the move below, which leaves menu null.
  m_ChoiceMenu = menu.get();
  m_ChoiceScene = std::make_unique<CSceneAdapter>(std::make_unique<CHostedScene<CChoiceMenu>>(std::move(menu)),
                                                  CSceneAdapter::Window::kLeave);
  m_ChoiceScene->SetOwner(this);
  m_ChoiceScene->Start();
}

// Torn down manager first and built factory first, because the manager works through a plain
// pointer to the factory.
void CWeekMainScreen::CreateSceneManager() {
  m_Manager.reset();
  m_Factory.reset();
  m_Factory = std::make_unique<CMainSceneFactory>(this);
  m_Manager = std::make_unique<CSceneManager>();
  // A change to a type without a row, 0 included, then ends with no current scene; ReturnToFlow
  // depends on this.
  m_Manager->SetLeaveForUnmadeScene(true);
  m_Manager->SetSceneFactory(m_Factory.get());
}

// Made by the first call and kept from then on, so the event table must be loaded by that call. A
// reset clears the runner but does not replace it.
CEventRunner& CWeekMainScreen::_Runner() {
  if (!m_Runner) m_Runner.emplace(m_Game != nullptr ? m_Game->GetEventTable() : nullptr, &m_PlayData, this);
  return *m_Runner;
}

// ---------------------------------------------------------------------------------------------
// Inner scenes

void CWeekMainScreen::ChangeScene(int type, int transition, int frames) {
  // Recorded at the request, before the manager has been updated, so a save taken in between
  // already names the new scene.
  m_PlayData.SetInt(pd::kInnerScene, type);
  m_Manager->ChangeScene(type);
  m_Manager->StartTransition(transition, frames);
}

// Type 0 has no row in the factory, so the change leaves no inner scene and IsFlowTurn becomes
// true.
void CWeekMainScreen::ReturnToFlow() { ChangeScene(0, 0, 0); }

bool CWeekMainScreen::IsSceneChanging() { return m_Manager->IsBusy(); }

bool CWeekMainScreen::IsFlowTurn() const { return m_Manager->IsIdle() || m_Manager->GetCurrentSceneId() == 0; }

CGameScene* CWeekMainScreen::GetCurrentInnerScene() const {
  // Every scene of this manager comes from the inner factory.
  return static_cast<CGameScene*>(m_Manager->GetCurrentScene());
}

// Hides the others first, so panel n stands alone, and gives it a countdown of 120, which
// ShowPanelKept leaves out.
void CWeekMainScreen::ShowPanel(int n) {
  m_Panels.HideAll();
  m_Panels.Show(n);
  m_Panels.SetCountdown(n, 120);
}

void CWeekMainScreen::ShowPanelKept(int n) {
  m_Panels.HideAll();
  m_Panels.Show(n);
}

// Updates the manager at once, so the new scene is entered within the caller's frame and not at
// the screen's next update.
void CWeekMainScreen::ChangeSceneAndUpdate(int type) {
  ChangeScene(type, 0, 0);
  m_Manager->Update();
}

// Null on the persistent screen itself, so a result means another screen, such as a replay, is
// asking.
CTalkScene* CWeekMainScreen::GetPersistentTalkScene() {
  auto* persistent = m_Game != nullptr ? dynamic_cast<CWeekMainScreen*>(m_Game->GetMainGameScreen()) : nullptr;
  return persistent != nullptr && persistent != this ? persistent->GetTalkScene() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events

bool CWeekMainScreen::IsEventRunning() { return _Runner().GetCurrent() != nullptr || !m_Talk->IsScriptEnded(); }

bool CWeekMainScreen::RunScript(const std::string& path) {
  // The path goes in as an argument, not as the format, so a percent sign in it does no harm.
  DebugPrintf("%s", ("スクリプト再生:" + path).c_str());
  return m_Talk->OpenScript(path);
}

// Open takes no arguments: the count and picture reach the menu through the play data, so they are
// written first. RestoreState can reopen a saved menu the same way.
void CWeekMainScreen::OpenChoiceMenu(int count, const std::string& picture) {
  m_PlayData.SetInt(pd::kChoiceOpen, 1);
  m_PlayData.SetInt(pd::kChoiceCount, count);
  m_PlayData.choicePicture = picture;
  m_ChoiceMenu->Open();
}

void CWeekMainScreen::_UpdateEvent() { _Runner().Update(m_Talk->IsScriptEnded(), m_ChoiceMenu->IsFinished()); }

// ---------------------------------------------------------------------------------------------
// The flow's screens' host

void CWeekMainScreen::SuppressHintPanel(bool suppress) { m_Talk->SuppressHintPanel(suppress); }

void CWeekMainScreen::ResetTalkScene() { m_Talk->Reset(); }

bool CWeekMainScreen::IsTalkSkipping() { return m_Talk->IsSkipping(); }

void CWeekMainScreen::DrawTalkThumbnail() {
  m_Talk->DrawLayersSmall();
  m_Talk->DrawTalkWindow();
}

std::string CWeekMainScreen::GetLayerImagePath(int key) {
  const TalkCgLayerRecord* record = m_Talk->CaptureState().FindLayerRecord(key);
  return record != nullptr ? record->file : std::string();
}

// ---------------------------------------------------------------------------------------------
// The frame

void CWeekMainScreen::_SetViewerParams() {
  for (int index : kViewerParams) m_PlayData.params.Set(kViewerParamCategory, index, 1);
}

// Opens the script first, because the scene is entered before this call returns.
void CWeekMainScreen::_PlayListed(const std::string& path) {
  RunScript(path);
  ChangeScene(kScriptScene, 0, 0);
  m_Manager->Update();
}

// Viewer, script tool and replay are tried in that order. An ordinary game starts nothing here and
// leaves the first step to the flow in Update.
void CWeekMainScreen::Start() {
  if (m_Game == nullptr) return;
  if (m_Game->IsViewerMode()) {
    m_ScriptCounter = 0;
    // An empty list is allowed: the script scene is entered with nothing to play, and the flow
    // then finds the list done.
    if (!m_Game->m_ViewerScripts.empty()) RunScript(m_Game->m_ViewerScripts.front());
    ChangeScene(kScriptScene, 0, 0);
    m_Manager->Update();
    _SetViewerParams();
    return;
  }
  if (m_Game->IsToolMode()) {
    CScriptToolLink& link = GetScriptToolLink();
    m_ScriptCounter = 0;
    // A script given as an argument goes before the one the tool names.
    _PlayListed(link.HasScriptArguments() ? link.GetScriptArgument(0) : link.GetToolScriptPath());
    _SetViewerParams();
    return;
  }
  if (m_Replay != 0) {
    // Must come first: it clears the play data and the running event, and would wipe out the event
    // started below.
    Reset();
    // An id the table lacks starts no event, but the script scene is still entered, and the flow
    // then ends the replay.
    if (const EventRecord* event = FindEventById(m_Game->m_ReplayEventId))
      StartEventInContext(event->id, event->category, event->number);
    m_PlayData.SetInt(pd::kFlowState, 0);
    ChangeScene(kScriptScene, 0, 0);
    m_Manager->Update();
  }
}

void CWeekMainScreen::Update() {
  // While the hint window is shown nothing else advances but the talk scene's hint panel.
  if (m_HintWindow.IsOpen() || m_HintWindow.IsAnimating()) {
    m_HintWindow.Update();
    _UpdateHintPanel();
    return;
  }
  // Runs before the menu is closed below, so the runner learns that the menu has finished while
  // the play data still has it open.
  _UpdateEvent();
  if (_IsChoiceOpen() && m_ChoiceMenu->IsFinished()) {
    m_PlayData.SetInt(pd::kChoiceOpen, 0);
    m_ChoiceMenu->ReleaseImages();
  }
  // Comes before the manager's update, so a scene the flow asks for can be entered in this same
  // frame.
  if (IsFlowTurn() && m_Game != nullptr) m_Flow.Update(*this);
  // While the menu is open the manager gets no update: the scene behind it stands still and a
  // requested change waits.
  if (_IsChoiceOpen())
    m_ChoiceScene->Update();
  else
    m_Manager->Update();
  m_Panels.Tick();
  _UpdateHintPanel();
}

void CWeekMainScreen::_UpdateHintPanel() {
  CHintPanel& hints = m_Talk->GetHintPanel();
  if (m_Game != nullptr && m_Game->GetConfig()->m_Hints == 0 && hints.IsOpen()) hints.CloseNow();
  hints.Update();
}

void CWeekMainScreen::Draw() {
  if (IsFlowTurn()) {
    if (CWeeklyFlow::ShowsTalkScene(m_PlayData.GetInt(pd::kFlowState)))
      m_Talk->Draw();
    else
      ClearScreenBlack();
  } else if (_IsChoiceOpen()) {
    m_ChoiceScene->Draw();
  } else {
    m_Manager->Draw();
  }
  // The slide-in panels and the hint panel show only along with the talk window. The hint window
  // does not depend on it and is drawn last, over everything.
  const bool talkShown = m_Talk->IsTalkWindowVisible();
  if (talkShown && m_Manager->GetCurrentSceneId() != kHomeScene) m_Panels.Draw();
  if (talkShown) m_Talk->GetHintPanel().Draw();
  if (m_HintWindow.IsOpen() || m_HintWindow.IsAnimating()) m_HintWindow.Draw();
}

// The picture keeps are emptied before the scenes are restored, so no scene takes back a texture
// from before the device reset.
void CWeekMainScreen::Restore() {
  m_HubPictures->Clear();
  m_HomePictures->Clear();
  m_Manager->RestoreDevice();
  m_ChoiceScene->Restore();
  m_HintWindow.RestoreDevice();
}

// ---------------------------------------------------------------------------------------------
// New game, save and load

void CWeekMainScreen::_ResetParts() {
  // The inner scene goes first, while the play data and talk scene it can reach still hold the old
  // game.
  m_Manager->Reset();
  m_PlayData.Reset();
  m_Talk->ResetAll();
  m_HintWindow.Reset();
  m_Panels.ResetAll();
  _Runner().Clear();
}

void CWeekMainScreen::Reset() { _ResetParts(); }

void CWeekMainScreen::SaveState(CSaveData* save) {
  if (save == nullptr) return;
  save->GetPlayData()->CopyFrom(m_PlayData);
  save->GetScriptState()->CopyFrom(m_Talk->CaptureState());
  // Last, because the copy above replaces the whole play data and would overwrite what the scene
  // adds.
  if (CGameScene* scene = GetCurrentInnerScene()) scene->SaveState(save->GetPlayData());
}

// The order matters: empty the screen, copy the play data, find the event, enter the scene, then
// restore the talk scene and menu. A null save leaves the screen as it was.
void CWeekMainScreen::RestoreState(CSaveData* save) {
  if (save == nullptr) return;
  _ResetParts();
  m_PlayData.CopyFrom(*save->GetPlayData());
  // The saved event again, and the saved menu only where it fits that event; what the play data
  // ends as is the save with those corrections.
  const bool reopenMenu = _Runner().RestoreCurrent();
  // Kept aside because entering the scene and opening the menu can write to the play data; the
  // last copy below puts these values back.
  auto restored = std::make_unique<CPlayData>();
  restored->CopyFrom(m_PlayData);
  m_Panels.ResetAll();
  m_Manager->Reset();
  const int type = restored->GetInt(pd::kInnerScene);
  m_PlayData.SetInt(pd::kInnerScene, type);
  m_Manager->ChangeScene(type);
  m_Manager->StartTransition(0, 0);
  // Ends the transition before the update, so the scene is entered within this call and the loaded
  // game shows no fade.
  m_Manager->FinishTransition();
  m_Manager->Update();
  if (CGameScene* scene = GetCurrentInnerScene()) scene->LoadState(save->GetPlayData());
  // After the scene's entry, so the saved stage replaces whatever the scene did to the talk scene
  // on entering.
  m_Talk->RestoreState(*save->GetScriptState());
  if (reopenMenu) m_ChoiceMenu->Open();
  m_PlayData.CopyFrom(*restored);
  m_HintWindow.Reset();
}

// The thumbnail: the scene drawn as a thumbnail shows it over the back buffer, which is then
// shrunk into a 200 x 150 picture with point sampling and written out.
void CWeekMainScreen::_DrawForThumbnail() {
  // An open menu stands in for the inner scene. On the flow's turn there is neither, and the
  // picture stays black but for the panels.
  CGameScene* scene = _IsChoiceOpen() ? m_ChoiceScene.get() : GetCurrentInnerScene();
  ClearScreenBlack();
  if (scene != nullptr) scene->Refresh();
  if (m_Talk->IsTalkWindowVisible()) m_Talk->GetHintPanel().Draw();
  if (m_Panels.IsAnyShown()) m_Panels.Draw();
}

ScreenshotResult CWeekMainScreen::SaveScreenshot(const std::string& path) {
  CGraphicsHandle* graphics = m_Game != nullptr ? m_Game->GetGraphics() : nullptr;
  // With the CPU renderer the handle still answers true here; the two ways part only at AsSoftware
  // below.
  if (graphics == nullptr || !graphics->IsDirect3D()) return ScreenshotResult::kNothingToPicture;
  // Without a Direct3D device the screen is drawn on the CPU: the same picture is taken there.
  CScreenRenderer* renderer = graphics->GetRenderer();
  CSoftScreenRenderer* soft = renderer != nullptr ? renderer->AsSoftware() : nullptr;
  const ScreenshotResult result = soft != nullptr ? _SaveSoftScreenshot(soft, path) : _SaveDirect3DScreenshot(path);
  if (result != ScreenshotResult::kWritten)
    DebugPrintf("CMainGameScreen::SaveScreenshot() サムネイルを作成できません。<%s>", path.c_str());
  return result;
}

// A picture that could not be taken is nothing to picture; one taken but not written has failed.
ScreenshotResult CWeekMainScreen::_SaveDirect3DScreenshot(const std::string& path) {
  CD3DDevice* device = CAppManager::GetD3DDevice(nullptr);
  if (device == nullptr) return ScreenshotResult::kNothingToPicture;
  // Begins a device scene only if none is open, and ends only the one begun here, so a caller in
  // mid-frame keeps its own.
  const bool began = !device->IsInScene() && device->BeginScene();
  ScreenshotResult result = ScreenshotResult::kNothingToPicture;
  CD3DSurface back;
  if (back.Attach(device->GetBackBuffer())) {
    auto [width, height] = back.GetSize();
    const D3DFORMAT format = back.GetFormat();
    CD3DTiledImage copy;
    const bool made = copy.Create(width, height, format, D3DPOOL_DEFAULT, false, false);
    _DrawForThumbnail();
    // The screen cannot be stretched onto itself, so it goes through a full-size copy and is drawn
    // back into the top left corner. A screen of 800 x 600 would shrink to a quarter each way.
    if (made && copy.CopyFromSurface(&back, 0, 0, 0, 0, width, height)) {
      device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
      const RECT whole{0, 0, width, height};
      const RECT corner{0, 0, kThumbnailWidth, kThumbnailHeight};
      copy.DrawStretch(corner, whole, 0xFFFFFFFFu, nullptr, nullptr);
      CD3DSurface small;
      // Made in the back buffer's own format, so the corner is copied without conversion.
      if (small.Create(kThumbnailWidth, kThumbnailHeight, format) &&
          small.CopyRect(&back, 0, 0, 0, 0, kThumbnailWidth, kThumbnailHeight))
        result = small.SaveToFile(path) ? ScreenshotResult::kWritten : ScreenshotResult::kFailed;
    }
  }
  if (began) device->EndScene();
  return result;
}

// Needs no device scene and no copy: the surface is stretched straight into a separate small one,
// so the drawn screen stays whole.
ScreenshotResult CWeekMainScreen::_SaveSoftScreenshot(CSoftScreenRenderer* renderer, const std::string& path) {
  CGDIDirectScreen* screen = renderer->GetScreen();
  CSurface* back = screen != nullptr ? screen->GetSurface() : nullptr;
  if (back == nullptr || !back->IsCreated()) return ScreenshotResult::kNothingToPicture;
  int width = 0, height = 0;
  back->GetSize(&width, &height);
  _DrawForThumbnail();
  CMemorySurface small;
  if (!small.Create(kThumbnailWidth, kThumbnailHeight, back->GetBpp(), false)) return ScreenshotResult::kNothingToPicture;
  const RECT whole{0, 0, width, height};
  const RECT corner{0, 0, kThumbnailWidth, kThumbnailHeight};
  SoftStretchBltNearest(&small, back, &corner, &whole, &corner, 255, 0);
  return small.SaveBMP(path) ? ScreenshotResult::kWritten : ScreenshotResult::kFailed;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A failed allocation gives a null screen and does not throw; what the constructor itself throws
// still gets through.
std::unique_ptr<CMainGameScreen> MakeWeekMainScreen(CGameMain* game, int replay) {
  return std::unique_ptr<CMainGameScreen>(new (std::nothrow) CWeekMainScreen(game, replay));
}

}  // namespace

void InstallMainGameScreen() { CMainGameScreen::SetScreenMaker(MakeWeekMainScreen); }

// The cast gives null both for no screen and for a screen of another kind.
CTalkScene* PersistentTalkScene(CGameMain* game) {
  auto* screen = game != nullptr ? dynamic_cast<CWeekMainScreen*>(game->GetMainGameScreen()) : nullptr;
  return screen != nullptr ? screen->GetTalkScene() : nullptr;
}

// The hint panel finds an event's script, and so its read mark, through this; without a game or
// table the path is empty.
std::string EventScriptPath(CGameMain* game, int eventId) {
  CEventTable* table = game != nullptr ? game->GetEventTable() : nullptr;
  return table != nullptr ? table->GetScriptPath(eventId) : std::string();
}

// InstallHooks takes the whole set at once. The last two hooks look up the screen and the table at
// each call, so they stay right when a screen is replaced.
void InstallTalkSceneHooks() {
  TalkSceneHooks hooks;
  hooks.resultReport = CurrentResultReport;
  hooks.mainTalkScene = PersistentTalkScene;
  hooks.eventScriptPath = EventScriptPath;
  CTalkScene::InstallHooks(hooks);
}
