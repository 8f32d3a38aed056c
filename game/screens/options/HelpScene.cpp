/*
 * Shows one cell of a picture strip at a time and lets tabs and arrows choose which. SelectTopic
 * loads the strip and sets the topic, page and page count; Start and the clicks handled in Update
 * go through it, and Draw works from the state it left. The page count also decides whether the
 * counter and arrows are drawn and whether the arrows get input. Once _Leave has asked for the
 * pop, Update does no more than tick the buttons.
 */
#include "game/screens/options/HelpScene.h"

#include "engine/effects/TransitionColors.h"
#include "game/shell/GameMain.h"

namespace {

// The last of the 14 cells the number sheet is cut into.
constexpr int kSeparatorCell = 13;

struct TopicRow {
  const char* strip;
  int pages;
};
// Indexed by topic number. The page count is also the number of cells the strip is cut into, so it
// has to match the picture.
const TopicRow kTopicRows[CHelpScene::kTopics] = {
    {"obj\\u001_000.bmp", 1}, {"obj\\u001_001.bmp", 4}, {"obj\\u001_002.bmp", 5},
    {"obj\\u001_003.bmp", 4}, {"obj\\u001_004.bmp", 2}, {"obj\\u001_005.bmp", 4},
};

const int kTabTops[CHelpScene::kTabs] = {80, 176, 264, 352, 440};

}  // namespace

CHelpScene::~CHelpScene() = default;

// The strip is loaded only when the topic changes, so paging within a topic costs no file access.
// The page is stored unchecked: callers must pass one below the topic's page count.
void CHelpScene::SelectTopic(int topic, int page) {
  if (topic != m_Topic && topic >= 0 && topic < kTopics) {
    const TopicRow& row = kTopicRows[topic];
    m_Strip.LoadFile(row.strip, true, false);
    m_StripCells.Init(&m_Strip, row.pages, 1);
    m_PageCount = row.pages;
  }
  m_Topic = topic;
  m_Page = page;
}

void CHelpScene::Start() {
  m_Background.LoadFile("obj\\u000_000.bmp", false, false);
  m_ButtonSheet.LoadFile("obj\\k000_008.bmp", false, false);
  m_Back.Create(&m_ButtonSheet, 5, 5, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4);
  m_Back.SetPosition(592, 536);
  m_Back.SetMomentary(true);

  m_TabSheet.LoadFile("obj\\u000_001.bmp", true, false);
  for (int i = 0; i < kTabs; ++i) {
    CImageButton& tab = m_Tabs[static_cast<size_t>(i)];
    tab.Create(&m_TabSheet, 5, 3, i, 0, i, 1, i, 2, i, 2, i, 2);
    // A click on the tab already on leaves it on; it goes off when Update turns on another.
    tab.SetCanTurnOff(false);
    tab.SetPosition(32, kTabTops[i]);
    // Takes 10 pixels off the top and the bottom of the clickable area; the sides stay.
    const RECT hit = tab.GetHitRect();
    tab.SetHitRect(hit.left, hit.top + 10, hit.right, hit.bottom - 10);
  }
  m_NumberSheet.LoadFile("obj\\p001_000.bmp", false, false);
  for (CCellImage* cells : {&m_PageNumber, &m_Separator, &m_Count}) cells->Init(&m_NumberSheet, 14, 1);

  m_ArrowSheet.LoadFile("obj\\c000_037.bmp", false, false);
  m_Previous.Create(&m_ArrowSheet, 2, 3, 0, 0, 0, 1, 0, 2, 0, 2, 0, 2);
  m_Previous.SetPosition(560, 472);
  m_Next.Create(&m_ArrowSheet, 2, 3, 1, 0, 1, 1, 1, 2, 1, 2, 1, 2);
  m_Next.SetPosition(680, 474);
  for (CFlashImageButton* arrow : {&m_Previous, &m_Next}) arrow->SetMomentary(true);
  // m_Topic starts at -1, so this first call does load the overview strip.
  SelectTopic(0, 0);
}

void CHelpScene::_Leave() {
  m_Leaving = true;
  m_Game->PopScene(kFade15);
}

void CHelpScene::Update() {
  auto tickAll = [this] {
    m_Back.Tick();
    for (CImageButton& tab : m_Tabs) tab.Tick();
    m_Previous.Tick();
    m_Next.Tick();
  };
  // The ticks go on so that button animations keep running, but no input is read, which keeps a
  // second click from popping another scene.
  if (m_Leaving || m_Game->IsSceneBusy()) {
    tickAll();
    return;
  }
  if (m_Game->IsCancelPressed()) {
    m_Game->PlayCancelSe();
    _Leave();
    return;
  }
  int x = -1, y = -1;
  m_Game->GetPointer(&x, &y);
  const bool decide = m_Game->IsDecidePressed();
  m_Back.Update(x, y, decide);
  for (CImageButton& tab : m_Tabs) tab.Update(x, y, decide);
  const bool previous = IsPreviousShown(), next = IsNextShown();
  // A hidden arrow is fed a pointer at -1, -1 and no click, so it can be neither entered nor
  // pressed. This is what keeps the page number in range.
  m_Previous.Update(previous ? x : -1, previous ? y : -1, previous && decide);
  m_Next.Update(next ? x : -1, next ? y : -1, next && decide);

  if (m_Back.IsEntered()) m_Game->PlaySelectSe();
  if (m_Back.IsTurnedOn()) {
    m_Game->PlayDecideSe();
    _Leave();
    return;
  }
  for (int i = 0; i < kTabs; ++i) {
    CImageButton& tab = m_Tabs[static_cast<size_t>(i)];
    if (tab.IsEntered()) m_Game->PlaySelectSe();
    if (!tab.IsTurnedOn()) continue;
    m_Game->PlayDecideSe();
    // Topic 0 has no tab, so tab i opens topic i + 1: the first tab opens topic 1, with four
    // pages.
    SelectTopic(i + 1, 0);
    for (int other = 0; other < kTabs; ++other)
      if (other != i) m_Tabs[static_cast<size_t>(other)].TurnOff();
  }
  for (CFlashImageButton* arrow : {&m_Previous, &m_Next}) {
    if (arrow->IsEntered()) m_Game->PlaySelectSe();
    if (!arrow->IsTurnedOn()) continue;
    m_Game->PlayDecideSe();
    SelectTopic(m_Topic, m_Page + (arrow == &m_Previous ? -1 : 1));
  }
  tickAll();
}

void CHelpScene::Draw() {
  if (m_Background.IsCreated()) m_Background.Draw(0, 0, kOpaqueWhite);
  m_StripCells.DrawCell(m_Page, 0, 232, 112, kOpaqueWhite);
  m_Back.Draw(kOpaqueWhite);
  for (CImageButton& tab : m_Tabs) tab.Draw(kOpaqueWhite);
  if (IsCounterShown()) {
    // The cell number is the number shown, hence the + 1: the first page of topic 2 draws cells 1,
    // 13 and 5.
    m_PageNumber.DrawCell(m_Page + 1, 0, 592, 460, kOpaqueWhite);
    m_Separator.DrawCell(kSeparatorCell, 0, 616, 472, kOpaqueWhite);
    m_Count.DrawCell(m_PageCount, 0, 640, 476, kOpaqueWhite);
  }
  if (IsPreviousShown()) m_Previous.Draw(kOpaqueWhite);
  if (IsNextShown()) m_Next.Draw(kOpaqueWhite);
}

void CHelpScene::Restore() {
  m_Back.Restore();
  for (CImageButton& tab : m_Tabs) tab.Restore();
  m_Previous.Restore();
  m_Next.Restore();
}
