/*
 * Runs a row of flash-image tabs whose index is also their sheet column and their place in the
 * scene table. Setup comes first because it stores the game that Act and the rules use; then each
 * frame Update feeds the pointer to the tabs, and Act reads the events this left behind and asks
 * for the scene change.
 */
#include "game/screens/system/SystemTabBar.h"

#include "game/shell/GameMain.h"

namespace {

// In the order of the Tab enum, which indexes it.
constexpr OuterSceneType kTabScenes[CSystemTabBar::kTabCount] = {
    OuterSceneType::kSave,          OuterSceneType::kLoad,      OuterSceneType::kCgGallery,
    OuterSceneType::kReplayGallery, OuterSceneType::kMusicRoom, OuterSceneType::kConfig,
};

}  // namespace

OuterSceneType CSystemTabBar::TabScene(int tab) { return kTabScenes[tab]; }

void CSystemTabBar::Setup(CGameMain* game, int ownTab, bool clearDataMode) {
  m_Game = game;
  m_Sheet.LoadFile("obj\\c000_002.bmp", false, false);
  for (int i = 0; i < kTabCount; ++i) {
    CFlashImageButton& tab = m_Tabs[static_cast<size_t>(i)];
    tab.Create(&m_Sheet, 6, 5, i, 0, i, 1, i, 2, i, 3, i, 4);
    // The tabs are 48 pixels apart: tab 0 at x 8, tab 5 at x 248.
    tab.SetPosition(8 + 48 * i, 48);
    tab.SetCanTurnOff(false);
  }
  m_Tabs[static_cast<size_t>(ownTab)].TurnOn();
  _ApplyGameRules();
  if (clearDataMode)
    for (int i = 0; i < kTabCount; ++i)
      if (i != ownTab) m_Tabs[static_cast<size_t>(i)].Disable();
}

void CSystemTabBar::_ApplyGameRules() {
  if (!m_Game->IsGameInProgress()) m_Tabs[kSaveTab].Disable();
  if (m_Game->IsReplaying())
    for (int i = kSaveTab; i <= kMusicTab; ++i) m_Tabs[static_cast<size_t>(i)].Disable();
}

void CSystemTabBar::Update(int x, int y, bool decide) {
  for (CFlashImageButton& tab : m_Tabs) {
    tab.Update(x, y, decide);
    tab.Tick();
  }
}

bool CSystemTabBar::Act() {
  for (int i = 0; i < kTabCount; ++i) {
    CFlashImageButton& tab = m_Tabs[static_cast<size_t>(i)];
    if (tab.IsEntered()) m_Game->PlaySelectSe();
    if (!tab.IsTurnedOn()) continue;
    m_Game->PlayDecideSe();
    m_Game->ChangeScene(kTabScenes[i], kFade15);
    // Leaves the clicked tab as the one turned on.
    for (int other = 0; other < kTabCount; ++other)
      if (other != i) m_Tabs[static_cast<size_t>(other)].TurnOff();
    _ApplyGameRules();
    // One change a call: later tabs are not looked at.
    return true;
  }
  return false;
}

void CSystemTabBar::Draw() {
  for (CFlashImageButton& tab : m_Tabs) tab.Draw(0xFFFFFFFFu);
}

void CSystemTabBar::Restore() {
  for (CFlashImageButton& tab : m_Tabs) tab.Restore();
}
