// The common base of the options screen's six pages, and what they share: the slide in from the
// right and out to the left, the draw rule (plainly while shown, through the slide while
// sliding), the buttons cut from the screen's page-button sheet and the arrow sheet, and the
// slider bars of the text and sound pages.
#pragma once

#include <span>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/SceneObject.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ImageButton.h"

class CConfigData;
class CConfigScene;
class CGameMain;

// A button whose state cell may be missing (a negative row): that state draws nothing.
class CConfigButton : public CImageButton {
 protected:
  bool _DrawStatePlain(int state, int x, int y, D3DCOLOR color) override;
  bool _DrawStateWithMatrix(int state, const Matrix4& matrix, D3DCOLOR color) override;
};

// Draws by the page rule: through the matrix when one is given, else plainly.
class CPagePainter {
 public:
  explicit CPagePainter(const Matrix4* matrix) : m_Matrix(matrix) {}
  void Image(CImage& image, int x, int y, D3DCOLOR color = 0xFFFFFFFFu) const;
  void Button(CButtonBase& button) const;
  void Cell(const CCellImage& cells, int column, int row, int x, int y) const;
  // A bar's fill for a value 0..100: 20 steps, the left (w + 1) x steps / 20 pixels below the
  // last one.
  void Fill(CImage& fill, int x, int y, int value) const;

 private:
  const Matrix4* m_Matrix;
};

// The value a pointer at x gives a bar whose fill starts at left and is width wide: 0 in the
// first 3 pixels, else 5..100 in steps of 5.
int BarValueAt(int x, int left, int width);
// Whether the pointer lies on the fill picture placed at (left, top).
bool IsOnBar(CImage& fill, int left, int top, int x, int y);

// A button of the page-button sheet (14 x 3): cells (c, 0), (c, 1), (c, 2), (c, 2) and the
// disabled row given; placed, and inert while on.
void SetUpPageButton(CImageButton& button, IImage* sheet, int column, int disabledRow, int x, int y);
// An arrow of the arrow sheet (2 x 3), momentary and inert while on; disabled draws nothing.
void SetUpArrow(CImageButton& button, IImage* sheet, int column, int x, int y);

class CConfigPage : public CSceneObject, public CDeletable {
 public:
  enum State { kGone = 0, kSlidingIn = 1, kShown = 2, kSlidingOut = 3 };
  static constexpr int kPageCount = 6;

  CConfigPage();
  ~CConfigPage() override;

  void SetOwner(CConfigScene* owner, int number);
  virtual void SlideIn();
  virtual void SetShown();
  virtual void SlideOut();
  // Gone; the owner's page runner deletes the page at the end of its update.
  virtual void Remove();
  // The buttons from the live settings, then the settings applied.
  virtual void Refresh() {}
  // What the options screen's defaults button asks of an existing page.
  virtual void OnDefaults() { Refresh(); }

  int GetState() const { return m_State; }
  int GetSlide() const { return m_Slide.GetValue(); }

 protected:
  CGameMain* _Game() const;
  CConfigData& _Config() const;
  IImage* _PageSheet() const;
  void _GetInput(int* x, int* y, bool* decide) const;
  bool _IsLeftHeld() const;
  // One step of a slide; its end shows the page or removes it.
  void _StepSlide();
  // The buttons stepped with the pointer, then the slide.
  void _StepButtons(std::span<CConfigButton> buttons);
  // While the page is shown: the select sound on entering a button, and for each button clicked
  // the decide sound and act(its index).
  template <class Act>
  void _ForClicks(std::span<CConfigButton> buttons, Act act) {
    if (m_State != kShown) return;
    for (size_t k = 0; k < buttons.size(); ++k) {
      if (buttons[k].IsEntered()) _PlaySelect();
      if (!buttons[k].IsTurnedOn()) continue;
      _PlayDecide();
      act(static_cast<int>(k));
    }
  }
  void _PlaySelect() const;
  void _PlayDecide() const;
  // An on/off pair: the button standing for the value on, the other off.
  static void _ShowSwitch(CButtonBase& on, CButtonBase& off, bool value);
  // The page's panel and its buttons, through the slide.
  void _DrawPanel(CImage& panel, std::span<CConfigButton> buttons) const;
  // Plain while shown, through the slide while sliding.
  CPagePainter _Painter() const { return CPagePainter(m_State == kShown ? nullptr : &m_Matrix); }

  CConfigScene* m_Owner = nullptr;
  int m_Number = 0;
  int m_State = kGone;
  Matrix4 m_Matrix;
  CAccelInterpolator m_Slide;
};
