#include "game/screens/options/ConfigScene.h"

#include <memory>

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/DebugLog.h"
#include "game/screens/options/ChoiceConfigPage.h"
#include "game/screens/options/LinkConfigPage.h"
#include "game/screens/options/ScreenConfigPage.h"
#include "game/screens/options/SoundConfigPage.h"
#include "game/screens/options/TextConfigPage.h"
#include "game/screens/options/VoiceConfigPage.h"
#include "game/shell/GameMain.h"

namespace {

const POINT kOptionPositions[CConfigScene::kOptionButtons] = {
    {424, 12}, {496, 12}, {568, 12}, {640, 12}, {712, 12}, {424, 40}, {568, 40}, {712, 40}, {640, 40},
};

template <class Page>
CConfigPage* MakePage() {
  return new (std::nothrow) Page;
}

// The pages by number.
CConfigPage* (*const kPageMakers[CConfigPage::kPageCount])() = {
    MakePage<CScreenConfigPage>, MakePage<CTextConfigPage>,   MakePage<CSoundConfigPage>,
    MakePage<CVoiceConfigPage>,  MakePage<CChoiceConfigPage>, MakePage<CLinkConfigPage>,
};

}  // namespace

CSceneObject* CConfigPageFactory::Create(int type) {
  if (type < 0 || type >= CConfigPage::kPageCount) return nullptr;
  CConfigPage* page = kPageMakers[type]();
  if (page != nullptr) page->SetOwner(m_Owner, type);
  return page;
}

void CConfigPageFactory::Destroy(CSceneObject* object) { delete object; }

CConfigScene::CConfigScene() {
  // Written once, on the way out.
  m_Backup.SetAutoSave(false);
}

CConfigScene::~CConfigScene() {
  m_Pages.Clear();
  if (m_BackdropTaken) m_Game->ReleaseMenuBackdrop();
}

CConfigPage* CConfigScene::GetPage(int number) { return dynamic_cast<CConfigPage*>(m_Pages.Get(number)); }

void CConfigScene::Start() {
  m_Backup.CopyFrom(*m_Game->GetConfig());
  m_Factory.SetOwner(this);
  m_Pages.SetHook(&m_Factory);
  m_Game->AcquireMenuBackdrop(false, true);
  m_BackdropTaken = true;
  m_Dim.Create(kHalfBlack);
  m_Heading.LoadFile("obj\\c000_026.bmp", false, false);
  m_HeaderStrip.LoadFile("obj\\c000_003.bmp", false, false);
  m_TabBar.Setup(m_Game, CSystemTabBar::kOptionsTab, false);

  m_OptionSheet.LoadFile("obj\\c000_027.bmp", false, false);
  for (int j = 0; j < kOptionButtons; ++j) {
    CFlashImageButton& button = m_OptionButtons[static_cast<size_t>(j)];
    button.Create(&m_OptionSheet, 9, 5, j, 0, j, 1, j, 2, j, 3, j, 4);
    button.SetCanTurnOff(false);
    button.SetPosition(kOptionPositions[j].x, kOptionPositions[j].y);
  }
  m_OptionButtons[kDefaultsButton].SetMomentary(true);
  m_PageSheet.LoadFile("obj\\c000_034.bmp", false, false);

  // The first page stands in place without sliding.
  m_Pages.Add(0, 0);
  m_OptionButtons[0].TurnOn();
  if (CConfigPage* first = GetPage(0)) first->SetShown();
}

void CConfigScene::OpenPage(int page) {
  for (int k = 0; k < CConfigPage::kPageCount; ++k)
    if (k != page)
      if (CConfigPage* other = GetPage(k)) other->SlideOut();
  m_Pages.Add(page, page);
  for (int k = 0; k < CConfigPage::kPageCount; ++k) {
    if (k == page)
      m_OptionButtons[static_cast<size_t>(k)].TurnOn();
    else
      m_OptionButtons[static_cast<size_t>(k)].TurnOff();
  }
}

void CConfigScene::_ApplyDefaults() {
  m_Game->GetConfig()->SetDefaults();
  m_Game->ApplyConfig();
  // The link page shows no setting.
  for (int k = 0; k < CConfigPage::kPageCount - 1; ++k)
    if (CConfigPage* page = GetPage(k)) page->OnDefaults();
}

// A failed write (a full disc) must not trap the player here: it is logged and the screen
// leaves; the live settings are written again when the game ends. The write itself (reading the
// old file back, packing, writing) takes longer than a frame: the settings' writer does it.
void CConfigScene::_StoreBackup() {
  m_Backup.SaveInBackground([](bool written) {
    if (!written) DebugPrintf("CConfigScene::Update() 設定ファイルを書き込めません。<%s>", kConfigPath);
  });
}

void CConfigScene::_Leave() {
  m_Leaving = true;
  m_Game->PopScene(kFade15);
}

void CConfigScene::Update() {
  // The pointer where the frame's click was made: a page's click can switch the window's mode,
  // which moves the window under the pointer, and that click must not land again on whatever
  // lies under the pointer's new place.
  int x = -1, y = -1;
  m_Game->GetPointer(&x, &y);
  m_Game->UpdateMenuBackdrop();
  m_Pages.Update();
  if (m_Leaving) return;
  const bool decide = m_Game->IsDecidePressed();
  const bool busy = m_Game->IsSceneBusy();
  m_TabBar.Update(busy ? -1 : x, busy ? -1 : y, !busy && decide);
  for (CFlashImageButton& button : m_OptionButtons) {
    button.Update(x, y, decide);
    button.Tick();
  }
  if (busy) return;

  for (int i = 0; i < CSystemTabBar::kTabCount; ++i)
    if (m_TabBar.GetTab(i).IsTurnedOn()) _StoreBackup();
  if (m_TabBar.Act()) {
    m_Leaving = true;
    return;
  }

  for (int j = 0; j < kOptionButtons; ++j) {
    CFlashImageButton& button = m_OptionButtons[static_cast<size_t>(j)];
    if (button.IsEntered()) m_Game->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    m_Game->PlayDecideSe();
    if (j < CConfigPage::kPageCount) {
      OpenPage(j);
    } else if (j == kDefaultsButton) {
      _ApplyDefaults();
    } else if (j == kOkButton) {
      _StoreBackup();
      _Leave();
      return;
    } else if (j == kCancelButton) {
      m_Game->GetConfig()->CopyFrom(m_Backup);
      m_Game->ApplyConfig();
      m_Game->PlayCancelSe();
      _StoreBackup();
      _Leave();
      return;
    }
  }

  // The cancel input leaves every change in force, as OK does.
  if (m_Game->IsCancelPressed()) {
    m_Game->PlayCancelSe();
    _StoreBackup();
    _Leave();
  }
}

void CConfigScene::Draw() {
  m_Game->DrawMenuBackdrop();
  m_Dim.Draw(kOpaqueWhite);
  if (m_Heading.IsCreated()) m_Heading.Draw(0, 0, kOpaqueWhite);
  if (m_HeaderStrip.IsCreated()) m_HeaderStrip.Draw(280, 0, kOpaqueWhite);
  m_TabBar.Draw();
  for (CFlashImageButton& button : m_OptionButtons) button.Draw(kOpaqueWhite);
  m_Pages.Draw();
}

void CConfigScene::Restore() {
  m_TabBar.Restore();
  for (CFlashImageButton& button : m_OptionButtons) button.Restore();
  m_Dim.Create(kHalfBlack);
  m_Pages.Restore();
}
