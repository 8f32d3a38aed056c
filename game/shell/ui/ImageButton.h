// The game's clickable pictures. A button shows one of five state pictures, takes the pointer
// and the decide flag once per frame, keeps an on/off state with one-frame event flags, can
// turn itself off after a few ticks (momentary), can restrict hits to visible pixels, and draws
// with a colour and an optional transform. The flash forms add a squash-and-stretch when the
// pointer comes onto the button.
//
// Per frame the owner calls Update (pointer, decide), then Tick, then reads the event flags and
// draws.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/Matrix.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"

// State pictures, in the order the five cells are given.
enum ButtonState : int {
  kButtonNormal = 0,
  kButtonHover = 1,
  kButtonOn = 2,
  kButtonOnHover = 3,
  kButtonDisabled = 4,
  kButtonStateCount = 5,
};

struct ButtonCell {
  int column = 0;
  int row = 0;
};

// What a button is created from; kept so that Restore can create it again.
struct ButtonSource {
  IImage* image = nullptr;  // not owned
  int columns = 1;
  int rows = 1;
  ButtonCell cells[kButtonStateCount];
};

class CButtonBase {
 public:
  CButtonBase() = default;
  CButtonBase(const CButtonBase&) = delete;
  CButtonBase& operator=(const CButtonBase&) = delete;

  virtual void Release();
  virtual bool IsCreated() = 0;
  virtual void SetCanTurnOn(bool flag) { m_CanTurnOn = flag; }
  virtual void SetCanTurnOff(bool flag) { m_CanTurnOff = flag; }
  virtual bool CanTurnOn() { return m_CanTurnOn != 0; }
  virtual bool CanTurnOff() { return m_CanTurnOff != 0; }
  virtual void SetMomentary(bool flag) { m_Momentary = flag; }
  virtual void SetHoldFrames(int frames) { m_HoldFrames = frames; }
  virtual bool IsMomentary() { return m_Momentary != 0; }
  virtual int GetHoldFrames() { return m_HoldFrames; }
  virtual void SetAlphaHitTest(bool flag) { m_AlphaHitTest = flag; }
  virtual void SetPosition(int x, int y);
  virtual std::pair<int, int> GetPosition() { return {m_X, m_Y}; }
  virtual std::pair<int, int> GetSize() = 0;
  virtual void SetHitRect(int left, int top, int right, int bottom);
  virtual RECT GetHitRect() { return m_HitRect; }
  virtual void Update(int x, int y, bool decide);
  virtual void Tick();
  virtual void DrawTransformed(D3DCOLOR color, const Matrix4& matrix);
  virtual void Draw(D3DCOLOR color);
  virtual void Restore();
  virtual bool IsPointerOver(int x, int y);
  virtual bool IsHover();
  virtual bool IsEntered();
  virtual bool IsOn();
  virtual bool IsTurnedOn();
  virtual bool IsTurnedOff();
  virtual bool IsDisabled();
  virtual void TurnOn();
  virtual void TurnOff();
  virtual void Disable();
  virtual ~CButtonBase();

  // Slots the concrete kinds add after the destructor.
  virtual bool HitTest(int x, int y) = 0;
  virtual bool AlphaHitTest(int x, int y) = 0;

  // The state picture Draw shows now.
  int GetStateIndex();

 protected:
  // Whether a click or the pointer can change anything now.
  bool _CanReact();
  bool _InHitRect(int x, int y) const;
  // The state picture plainly at the position, or through the matrix in button-local pixels.
  virtual bool _DrawStatePlain(int state, int x, int y, D3DCOLOR color) = 0;
  virtual bool _DrawStateWithMatrix(int state, const Matrix4& matrix, D3DCOLOR color) = 0;
  // Create again from what the last Create was given.
  virtual void _Recreate() = 0;

  ButtonSource m_Source;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  RECT m_HitRect{0, 0, 0, 0};
  uint8_t m_CanTurnOn = 1;
  uint8_t m_CanTurnOff = 0;
  uint8_t m_Momentary = 0;
  int32_t m_HoldFrames = 4;
  uint8_t m_AlphaHitTest = 0;
  uint8_t m_Hover = 0;
  uint8_t m_Entered = 0;
  uint8_t m_On = 0;
  uint8_t m_TurnedOn = 0;
  uint8_t m_TurnedOff = 0;
  uint8_t m_Disabled = 0;
  int32_t m_HoldCounter = 0;
};

// State pictures as cells of one shared image.
class CImageButton : public CButtonBase {
 public:
  CImageButton() = default;
  ~CImageButton() override;

  void Release() override;
  bool IsCreated() override;
  std::pair<int, int> GetSize() override;

  // Cells (c0, r0) .. (c4, r4): normal, hover, on, on and hover, disabled. False for a null image.
  virtual bool Create(IImage* image, int columns, int rows, int c0, int r0, int c1, int r1, int c2, int r2, int c3,
                      int r3, int c4, int r4);
  bool HitTest(int x, int y) override;
  bool AlphaHitTest(int x, int y) override;

  const CCellImage& GetCellImage() const { return m_Cells; }

 protected:
  bool _DrawStatePlain(int state, int x, int y, D3DCOLOR color) override;
  bool _DrawStateWithMatrix(int state, const Matrix4& matrix, D3DCOLOR color) override;
  void _Recreate() override;

 private:
  CCellImage m_Cells;
};

// Five state pictures of its own, cut from one source image when created; a cell with a
// negative column or row leaves that state picture empty (transparent).
class CMultiImageButton : public CButtonBase {
 public:
  CMultiImageButton() = default;
  ~CMultiImageButton() override;

  void Release() override;
  bool IsCreated() override;
  std::pair<int, int> GetSize() override;

  virtual bool Create(const ButtonSource& source);
  bool HitTest(int x, int y) override;
  bool AlphaHitTest(int x, int y) override;

  CImage& GetStateImage(int state) { return m_Images[state]; }

 protected:
  bool _DrawStatePlain(int state, int x, int y, D3DCOLOR color) override;
  bool _DrawStateWithMatrix(int state, const Matrix4& matrix, D3DCOLOR color) override;
  void _Recreate() override;

 private:
  CImage m_Images[kButtonStateCount];
};

// The squash-and-stretch both flash forms share: started when the pointer enters, stepped
// while it stays.
class CButtonFlash {
 public:
  void Tick(CButtonBase& button);
  // Whether the flash draw applies now.
  bool IsActive(CButtonBase& button) { return m_Flashing != 0 && button.IsHover(); }
  // The flash matrix about the button's centre for the current step.
  Matrix4 GetMatrix(CButtonBase& button) const;
  bool IsFlashing() const { return m_Flashing != 0; }
  int GetValue() const { return m_Interpolator.GetValue(); }

 private:
  uint8_t m_Flashing = 0;
  CLinearInterpolator m_Interpolator;
};

class CFlashImageButton : public CImageButton {
 public:
  void Tick() override;
  void DrawTransformed(D3DCOLOR color, const Matrix4& matrix) override;
  const CButtonFlash& GetFlash() const { return m_Flash; }

 private:
  CButtonFlash m_Flash;
};

class CFlashMultiImageButton : public CMultiImageButton {
 public:
  void Tick() override;
  void DrawTransformed(D3DCOLOR color, const Matrix4& matrix) override;
  const CButtonFlash& GetFlash() const { return m_Flash; }

 private:
  CButtonFlash m_Flash;
};
