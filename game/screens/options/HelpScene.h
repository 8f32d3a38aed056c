// The help screen: illustrated help pages in five topics chosen by tabs, an overview until a tab
// is chosen, arrows that page through a topic with a counter of the page and the page count,
// and a back button. It always pops back to whatever opened it.
#pragma once

#include <array>

#include "engine/graphics/Image.h"
#include "game/shell/Scene.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ImageButton.h"

class CHelpScene : public CScene {
 public:
  static constexpr int kTabs = 5;
  static constexpr int kTopics = 6;

  ~CHelpScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  // Topic t (0 the overview) at page p; a topic outside 0..5 keeps the pages it had.
  void SelectTopic(int topic, int page);

  int GetTopic() const { return m_Topic; }
  int GetPage() const { return m_Page; }
  int GetPageCount() const { return m_PageCount; }
  CButtonBase& GetTab(int i) { return m_Tabs[static_cast<size_t>(i)]; }
  CButtonBase& GetBackButton() { return m_Back; }
  CButtonBase& GetPreviousArrow() { return m_Previous; }
  CButtonBase& GetNextArrow() { return m_Next; }
  // Whether Draw shows the counter and each arrow now.
  bool IsCounterShown() const { return m_PageCount > 1; }
  bool IsPreviousShown() const { return m_PageCount > 1 && m_Page != 0; }
  bool IsNextShown() const { return m_PageCount > 1 && m_Page < m_PageCount - 1; }

 private:
  void _Leave();

  CImage m_Background;
  CImage m_TabSheet;
  CImage m_ButtonSheet;
  std::array<CImageButton, kTabs> m_Tabs;
  CFlashImageButton m_Back;
  CImage m_ArrowSheet;
  CFlashImageButton m_Previous;
  CFlashImageButton m_Next;
  CImage m_NumberSheet;
  CCellImage m_PageNumber, m_Separator, m_Count;
  CImage m_Strip;
  CCellImage m_StripCells;
  int m_Topic = -1;
  int m_Page = 0;
  int m_PageCount = 0;
  bool m_Leaving = false;
};
