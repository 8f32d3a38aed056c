// A speech balloon: one frame cut from the balloon strip with a short text inside and a wait
// icon beside it. It comes on in two steps (the frame's show effect, then the text revealed
// character by character) and goes in two (the text's vanish effect, then the frame's hide
// effect). The talk window holds eleven; the balloon sample screen makes one alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/effects/EffectSprite.h"
#include "engine/effects/TextSprite.h"
#include "engine/foundation/SceneObject.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"

class CTalkBalloon : public CSceneObject {
 public:
  enum State : int32_t {
    kHidden = 0,
    kFrameAppearing = 1,
    kTextAppearing = 2,
    kShown = 3,
    kTextDisappearing = 4,
    kFrameDisappearing = 5,
  };
  // The box a text is centred in: 8 full-width characters by 3 lines, this far into the frame.
  static constexpr int kTextBoxX = 96;
  static constexpr int kTextBoxY = 64;
  static constexpr int kIconX = 288;
  static constexpr int kIconY = 112;

  CTalkBalloon();
  CTalkBalloon(const CTalkBalloon&) = delete;
  CTalkBalloon& operator=(const CTalkBalloon&) = delete;
  ~CTalkBalloon() override;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;

  // Not owned; 6 cells in a row.
  virtual void SetIconImage(IImage* image);
  // Not owned: the frames side by side. A count below 1 leaves the balloon without a strip.
  virtual void SetFrameStrip(IImage* strip, int count);
  // -1 clears the frame. Any other index outside the strip is refused with one log line and
  // changes nothing.
  virtual bool SetFrame(int index);
  virtual void ClearFrame();
  // Takes the frame another balloon cut from the same strip, to serve the next SetFrame of that
  // index without cutting it again (the talk window's parts are rebuilt around a load, and the
  // balloons come back with their frames). Any SetFrame, or DropHeldFrame, lets it go.
  void HoldFrameOf(CTalkBalloon& previous);
  void DropHeldFrame();
  // -1 (no frame) or a frame of the strip; without a strip nothing is cut, so any index passes.
  bool IsFrameInRange(int index) const {
    return index == -1 || (index >= 0 && (m_Strip == nullptr || index < m_FrameCount));
  }
  virtual bool HasFrame();
  // A new sprite of the effect number for the frame; the balloon is hidden at once.
  virtual bool SetShowEffect(int effect, int frames);
  virtual bool SetHideEffect(int effect, int frames);
  virtual void SetText(const std::string& text);
  virtual void SetPosition(int x, int y);
  // Clamped to 0..255: the frame and the text.
  virtual void SetAlpha(int alpha);
  virtual POINT GetPosition();
  virtual int GetAlpha();
  virtual void Show();
  virtual void Hide();
  virtual void ShowNow();
  virtual void HideNow();
  virtual bool IsVisible();
  virtual bool IsChanging();
  virtual bool IsAppearing();
  virtual bool IsDisappearing();

  void ShowIcon() { m_IconOn = 1; }
  void HideIcon() { m_IconOn = 0; }
  // One extra step of the reveal (the faster text speeds).
  void UpdateText() { m_Text.Update(); }
  // Frames between two characters; 0 reveals the whole text at once.
  void SetRevealDelay(int frames) { m_Text.SetAppearDelay(frames); }
  void SetRevealEffect(int effect, int frames);
  void SetVanishEffect(int effect, int frames);

  int GetState() const { return m_State; }
  int GetFrameIndex() const { return m_FrameIndex; }
  int GetFrameCount() const { return m_FrameCount; }
  CImage& GetFramePicture() { return m_FramePicture; }
  CTextSprite& GetTextSprite() { return m_Text; }
  CEffectSprite* GetShowSprite() { return m_ShowSprite; }
  CEffectSprite* GetHideSprite() { return m_HideSprite; }
  int GetIconCell() const { return m_IconCell; }
  bool IsIconShown() const { return m_IconOn != 0; }
  // The size of a full box of text, measured once per run.
  static SIZE GetReferenceTextSize();

 private:
  void _CentreText();
  bool _ReplaceSprite(CEffectSprite*& sprite, int effect, int frames);

  IImage* m_Strip = nullptr;
  int32_t m_FrameCount = 0;
  int32_t m_FrameIndex = -1;
  CImage m_FramePicture;
  std::unique_ptr<CImage> m_HeldFrame;  // made only to hold one
  int32_t m_HeldIndex = -1;
  CTextSprite m_Text;
  CEffectSpriteFactory m_Factory;
  CEffectSprite* m_ShowSprite = nullptr;
  CEffectSprite* m_HideSprite = nullptr;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Alpha = 255;
  int32_t m_State = kHidden;
  uint8_t m_IconOn = 0;
  CCellImage m_Icon;
  int32_t m_IconCell = 0;
  int32_t m_IconCounter = 0;
};

// The wait icon picture's cells, side by side in one row.
inline constexpr int kWaitIconColumns = 6;

// The wait icon's animation shared by the balloon and the message text: each of the cells
// shows for 9 frames, then the next, wrapping.
void StepWaitIcon(int columns, int32_t& counter, int32_t& cell);
