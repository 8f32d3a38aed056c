// Inner scene 14: the credits after an ending. The last picture of the ending shrinks into a
// framed corner, the credits music plays, 18 credit lines scroll up the right half one after
// another and nine credit pages cross-fade in the left half (three page orders, one drawn at
// random). After the last line it fades to the blank scene; the cancel input skips it.
#pragma once

#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/RandomMT.h"
#include "engine/foundation/SceneObject.h"
#include "engine/graphics/Image.h"
#include "game/week/scene/InnerSceneOwner.h"

class CPlayData;

class CStaffRoll : public CSceneObject, public CDeletable {
 public:
  static constexpr int kLines = 18;
  static constexpr int kPageOrders[3][8] = {{1, 2, 4, 7, 10, 12, 20, 21},
                                            {6, 9, 11, 13, 15, 17, 19, 23},
                                            {3, 5, 8, 10, 14, 16, 18, 22}};
  static constexpr int kLastPage = 24;

  explicit CStaffRoll(IInnerSceneOwner* owner);
  ~CStaffRoll() override = default;
  CStaffRoll(const CStaffRoll&) = delete;
  CStaffRoll& operator=(const CStaffRoll&) = delete;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void SaveState(CPlayData*) {}
  // A game resumed during the credits ends them at once.
  void LoadState(CPlayData*) { m_LineState = 154; }
  void Refresh() {}

  void ShowPage(int page);
  void StartLine(int line);
  bool IsLineIn(int line);

  // What a frame shows, for the tests.
  int GetLineState() const { return m_LineState; }
  int GetIntroStep() const { return m_IntroStep; }
  int GetIntroX() const { return m_IntroX.GetValue(); }
  int GetIntroY() const { return m_IntroY.GetValue(); }
  int GetIntroScale() const { return m_IntroScale.GetValue(); }
  int GetPageIndex() const { return m_PageIndex; }
  int GetPageState(int slot) const { return m_PageState[slot]; }
  int GetCurrentPageSlot() const { return m_CurrentPage; }
  int GetPageTable(int index) const { return m_PageTable[index]; }
  int GetFrameState() const { return m_FrameState; }
  bool IsLineActive(int line) const { return m_LineActive[line] != 0; }
  float GetLineY(int line) const { return m_LineY[line]; }

 private:
  IInnerSceneOwner* m_Owner;
  int32_t m_LineState = 0;
  int32_t m_LineWait = 0;
  CImage m_Intro;
  int32_t m_IntroStep = 0;
  CAccelInterpolator m_IntroX;
  CAccelInterpolator m_IntroY;
  CAccelInterpolator m_IntroScale;
  CImage m_Pages[2];
  int32_t m_PageState[2] = {0, 0};
  CLinearInterpolator m_PageFade[2];
  int32_t m_CurrentPage = 0;
  int32_t m_PageTimer = 0;
  int32_t m_PageIndex = 0;
  int32_t m_PageTable[10] = {};
  CImage m_Frame;
  int32_t m_FrameState = 0;
  CLinearInterpolator m_FrameFade;
  CImage m_LineImages[kLines];
  uint8_t m_LineActive[kLines] = {};
  float m_LineY[kLines] = {};
};
