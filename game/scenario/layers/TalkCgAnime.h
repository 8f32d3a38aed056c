// The frame-strip animation layer (kind 1): a strip picture cut into equal frames, each an image
// layer of its own, shown in turn at a frame wait (1 or less: a new frame every |wait| updates,
// optionally cross-fading; 2 or more: that many frames further every update). Placement, effects
// and key texts apply to every frame alike; getters answer frame 0's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Interpolator.h"
#include "game/scenario/layers/TalkCgImage.h"

class CTalkCgAnime : public CTalkCgEffectLayer {
 public:
  CTalkCgAnime() = default;
  ~CTalkCgAnime() override = default;
  CTalkCgAnime(const CTalkCgAnime&) = delete;
  CTalkCgAnime& operator=(const CTalkCgAnime&) = delete;

  void Update() override;
  void Draw() override;
  // Copies the frames from the strip file again: their textures lost their pixels.
  void Restore() override;

  void SetPosition(int x, int y) override;
  void SetScale(float scaleX, float scaleY, int centreX, int centreY) override;
  void SetRotation(int angle, int centreX, int centreY) override;
  void SetAlpha(int alpha) override;
  POINT GetPosition() override;
  void GetScale(float* scaleX, float* scaleY, POINT* centre) override;
  void GetRotation(int* angle, POINT* centre) override;
  int GetAlpha() override;
  SIZE GetSize() override;
  bool DrawSmall() override;

  void Release() override;
  bool IsLoaded() override { return !m_Frames.empty(); }
  void SetShowEffect(int effect, int frames) override;
  void SetHideEffect(int effect, int frames) override;
  void Show() override;
  void ShowNow() override;
  void Hide() override;
  void HideNow() override;
  void ClearKeys() override;
  void ParseKeyText(const std::string& text, POINT* position, int* alpha, float* scaleX, float* scaleY,
                    POINT* scaleCentre, int* angle, POINT* rotationCentre) override;
  void SetKeyText(const std::string& text) override;
  void StartKeys(bool loop) override;
  void StopKeys() override;
  bool IsKeyPlaying() override;

  // Frame width is the strip's width over the count (0 counts as 1); pure green is transparent.
  // A count below 1 or above the strip's width makes no frames, with one log line.
  bool LoadStrip(const std::string& file, int frameCount, bool crossFade);
  // 0 is taken as 1.
  void SetFrameWait(int wait) { m_FrameWait = wait == 0 ? 1 : wait; }

  int GetFrameCount() const { return m_FrameCount; }
  int GetFrameWait() const { return m_FrameWait; }
  int GetFrameIndex() const { return m_Index; }
  const IInterpolator& GetFrameTimer() const { return m_Timer; }
  CTalkCgImage* GetFrame(int index) const { return m_Frames[static_cast<size_t>(index)].get(); }

 private:
  // Fills each frame from its area of the loaded strip.
  bool _CopyFrames(CImage& strip);
  template <class Call>
  void _Each(Call call) {
    for (auto& frame : m_Frames) call(*frame);
  }
  // Draws the frame with its alpha scaled by weight / 255 for this draw only.
  static void _DrawWeighted(CTalkCgImage& frame, int weight);

  int32_t m_FrameCount = 0;
  int32_t m_FrameWait = 0;
  bool m_CrossFade = false;
  std::vector<std::unique_ptr<CTalkCgImage>> m_Frames;
  std::string m_FileName;
  int32_t m_Index = 0;
  CLinearInterpolator m_Timer;
};
