// The choice panel of the week cycle's hub screens: a picture panel that zooms open from one of
// its corners, up to ten item buttons, an optional extra button (index -1) and up to two small
// numbers drawn with digit cells. Each of 22 layouts fixes the pictures, places and numbers.
// Which items a layout hides or greys out for the simulation's numbers is the owner's to say
// (the hub's and the home's rules): the popup asks its rules as a layout is set.
//
// The popup reads those numbers from the parameter block its owner hands it (the one inside the
// running game's play data); without one the rules are not asked.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/SceneObject.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/PictureShelf.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ImageButton.h"

class CParamBlock;

class CItemPopup : public CSceneObject {
 public:
  enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  static constexpr int kItemCount = 10;
  static constexpr int kExtraButton = -1;
  static constexpr int kLayoutCount = 22;

  struct Number {
    int32_t value = 0;
    uint8_t shown = 0;
    uint8_t twoDigit = 0;
    int32_t firstX = 0, firstY = 0;  // the only digit, or the tens
    int32_t unitsX = 0, unitsY = 0;
  };

  // One digit cell placed by Draw.
  struct DigitPlacement {
    int digit;
    int x, y;
    bool operator==(const DigitPlacement&) const = default;
  };

  // What the owner's rules make of a layout's items: removed (neither drawn nor reacting) or
  // greyed out (drawn grey, deaf to the pointer); removed wins.
  struct ItemRuling {
    std::array<bool, kItemCount> removed{};
    std::array<bool, kItemCount> greyed{};
    void Remove(int item) { removed[static_cast<size_t>(item)] = true; }
    void Grey(int item) { greyed[static_cast<size_t>(item)] = true; }
  };
  using Rules = ItemRuling (*)(int layout, const CParamBlock& params);

  explicit CItemPopup(const CParamBlock* params = nullptr, Rules rules = nullptr);
  ~CItemPopup() override;
  CItemPopup(const CItemPopup&) = delete;
  CItemPopup& operator=(const CItemPopup&) = delete;

  void SetParamBlock(const CParamBlock* params) { m_Params = params; }
  void SetRules(Rules rules) { m_Rules = rules; }
  bool SetLayout(int id);
  // Reads the layout's pictures now, so that setting it later reads no file: the popup keeps
  // every picture it has read, and a layout set again takes them back. PrepareOne reads one
  // picture of it not read yet (one a frame spreads the reading); false when none is left.
  void Prepare(int id);
  bool PrepareOne(int id);
  // Only the layout's item sheets, the large pictures: read as the owner starts, in the frame
  // that makes it, since one of them alone fills a frame.
  void PrepareSheets(int id);
  // Closes the popup and hands every picture it has read to `shelf`; TakeKept takes them back,
  // so that a popup made again for the same screen reads none of them a second time.
  void ShelveKept(CPictureShelf& shelf);
  void TakeKept(CPictureShelf& shelf) { shelf.MoveInto(m_Kept); }
  int GetLayout() const { return m_Layout; }
  void Reset();
  void Open();
  void Close();
  void SetOpen();
  bool IsAnimating() const { return m_State == kOpening || m_State == kClosing; }
  int GetState() const { return m_State; }
  void UpdateInput(int x, int y, bool decide);
  bool IsButtonEntered(int index);
  bool IsButtonClicked(int index);

  void Update() override;
  void Draw() override;
  void Restore() override;

  // Item 0..9, or the extra button for -1; null for any other index.
  CButtonBase* GetButton(int index);
  int GetAnchor() const { return m_Anchor; }
  Number& GetNumber(int which) { return m_Numbers[which]; }
  // The digits of the shown numbers, in drawing order.
  std::vector<DigitPlacement> GetDigitPlacements() const;
  CImage& GetPanel() { return m_Panel; }
  const IInterpolator& GetFade() const { return m_Fade; }
  const IInterpolator& GetZoomX() const { return m_ZoomX; }
  const IInterpolator& GetZoomY() const { return m_ZoomY; }

 private:
  // The matrix that puts a thing at (x, y) while the panel scales about its anchor corner.
  Matrix4 _AnimationMatrix(int x, int y);
  void _FinishAnimation();
  // A picture of the layout's from the kept ones, else read; and back onto them.
  bool _TakePicture(CImage& picture, std::string& heldPath, const char* path, bool systemMemory);
  void _KeepPicture(CImage& picture, std::string& heldPath, bool systemMemory);
  bool _IsHeld(const char* path) const;
  bool _PrepareOne(int id, bool sheetsOnly);

  const CParamBlock* m_Params = nullptr;
  Rules m_Rules = nullptr;
  int32_t m_Layout = 0;
  int32_t m_Anchor = 0;
  CImage m_Panel;
  CFlashMultiImageButton m_Items[kItemCount];
  CImage m_ItemSheets[2];
  CFlashImageButton m_Extra;
  CImage m_ExtraSheet;
  int32_t m_PanelX = 0, m_PanelY = 0;
  int32_t m_ItemX[kItemCount] = {}, m_ItemY[kItemCount] = {};
  int32_t m_ExtraX = 0, m_ExtraY = 0;
  Number m_Numbers[2];
  CImage m_DigitSheet;
  CCellImage m_Digits;
  // The files of the pictures in use (empty for none), and the ones read and not in use.
  std::string m_PanelPath, m_ItemSheetPaths[2], m_ExtraSheetPath, m_DigitSheetPath;
  CPictureShelf m_Kept;
  std::set<std::string> m_Tried;  // files read ahead once, kept or not
  int32_t m_State = kClosed;
  CLinearInterpolator m_Fade;
  CAccelInterpolator m_ZoomX;
  CAccelInterpolator m_ZoomY;
};
