// Plays a numbered effect the way a holder does (update, then draw, once per frame) over a
// recording picture.
#pragma once

#include <memory>
#include <vector>

#include "engine/effects/EffectSprite.h"
#include "engine/effects/tests/RecordingImage.h"

namespace effectstest {

struct SpriteDeleter {
  void operator()(CEffectSprite* sprite) const { CEffectSpriteFactory().Destroy(sprite); }
};
using SpritePtr = std::unique_ptr<CEffectSprite, SpriteDeleter>;

inline SpritePtr MakeEffect(int number) { return SpritePtr(CEffectSpriteFactory().Create(number)); }

// A sprite of `number` over `image` with the given rectangle (as SetRect), position and duration.
inline SpritePtr MakeEffect(int number, RecordingImage* image, RECT rect, int x, int y, int duration) {
  SpritePtr sprite = MakeEffect(number);
  sprite->SetImage(image);
  sprite->SetRect(rect.left, rect.top, rect.right, rect.bottom);
  sprite->SetPosition(x, y);
  sprite->SetDuration(duration);
  return sprite;
}

// Updates and draws until the effect is over; the draws made while it ran, one per frame.
inline std::vector<DrawCall> PlayEffect(CEffectSprite& sprite, RecordingImage& image, bool appear) {
  image.draws.clear();
  if (appear)
    sprite.Appear();
  else
    sprite.Disappear();
  for (int frame = 0; frame < 10000 && sprite.IsAnimating(); ++frame) {
    sprite.Update();
    if (sprite.IsAnimating()) sprite.Draw();
  }
  std::vector<DrawCall> draws;
  draws.swap(image.draws);
  return draws;
}

}  // namespace effectstest
