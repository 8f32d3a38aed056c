// The band at the bottom of the screen where a speaker's line is read: the frame picture with
// its slide in and out, its dimming while a balloon talks and its opacity from the settings,
// and the bar of 17 picture buttons that rises while the pointer stays near the bottom edge.
// The talk window's requests move it; the talk scene reads its buttons.
#pragma once

#include <array>
#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/SceneObject.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/ImageButton.h"

class CTalkWindow;
class ITalkHost;

class CMessageWindow : public CSceneObject {
 public:
  enum ShownState : int32_t { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };
  enum DimState : int32_t { kDimmed = 0, kBrightening = 1, kBright = 2, kDimming = 3 };
  static constexpr int kButtonCount = 17;
  static constexpr int kFrameY = 416;
  static constexpr int kHiddenOffset = 184;
  // The bar rises while the pointer is at or below this line.
  static constexpr int kBarBandY = 540;
  static constexpr int kBarUp = 256;
  static constexpr int kBarMax = 1024;

  // Without a host the hint switch counts as on.
  CMessageWindow(ITalkHost* host, bool replay);
  // A window built again in place of the previous one takes over its pictures (the same files)
  // instead of reading them again; the previous one is left without them.
  CMessageWindow(ITalkHost* host, bool replay, CMessageWindow* previous);
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;
  ~CMessageWindow() override;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;

  // False, with nothing else loaded, when the frame picture is missing.
  bool Layout(CMessageWindow* previous = nullptr);
  void DrawButtons();
  void UpdateButtons(int x, int y, bool clicked);

  void SlideIn();
  void SlideOut();
  void ShowNow();
  void HideNow();
  void Brighten();
  void Dim();
  void SetOpacity(int opacity);
  void SetMenuMode(bool on);

  CFlashImageButton& GetButton(int index) { return m_Buttons[static_cast<size_t>(index)]; }
  void SetTalkWindow(CTalkWindow* window) { m_TalkWindow = window; }
  CImage& GetFramePicture() { return m_Frame; }

  int GetShownState() const { return m_ShownState; }
  int GetDimState() const { return m_DimState; }
  int GetSlide() const { return m_Slide; }
  int GetDim() const { return m_Dim; }
  int GetOffset() const { return m_Offset; }
  int GetOpacity() const { return m_Opacity; }
  int GetBarValue() const { return m_BarValue; }
  int GetBarOffset() const { return m_BarCurve.GetValue(); }
  bool IsMenuMode() const { return m_MenuMode != 0; }
  // The frame's alpha as drawn now.
  int GetFrameAlpha() const;

 private:
  bool _IsHintSwitchOn();
  bool _AnyBalloonVisible();
  void _ReleaseImages();

  ITalkHost* m_Host;
  CImage m_Frame;
  int32_t m_Opacity = 255;
  int32_t m_Slide = 0;
  int32_t m_Dim = 100;
  int32_t m_Offset = kHiddenOffset;
  CLinearInterpolator m_SlideCurve;
  CLinearInterpolator m_DimCurve;
  CAccelInterpolator m_OffsetCurve;
  int32_t m_BarValue = 0;
  CAccelInterpolator m_BarCurve;
  std::array<CFlashImageButton, kButtonCount> m_Buttons;
  std::array<CImage, 3> m_ButtonSheets;
  uint8_t m_Replay;
  int32_t m_ShownState = kHidden;
  int32_t m_DimState = kDimmed;
  uint8_t m_MenuMode = 0;
  CTalkWindow* m_TalkWindow = nullptr;
};
