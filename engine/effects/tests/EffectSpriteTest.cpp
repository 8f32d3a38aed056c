/*
 * Drives effect sprites through their four states and compares hooks, state and draw calls with
 * the expected ones, without a screen. A transition call or an Update decides which protected
 * hooks run and which state follows; HookRecorder logs those hooks, and StateOf reads the state
 * back from the public queries. Drawing goes to a RecordingImage, whose recorded call holds the
 * rectangles, the colour and the matrix. The last test checks that the factory picks the class by
 * number and falls back to a plain sprite.
 */
#include "engine/effects/EffectSprite.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/effects/FadeZoomEffects.h"
#include "engine/effects/HopSlideEffects.h"
#include "engine/effects/SpinZoomEffects.h"
#include "engine/effects/tests/RecordingImage.h"

namespace {

using effectstest::DrawCall;
using effectstest::RecordingImage;
using Log = std::vector<std::string>;

// Writes every hook it runs into a log that outlives it.
class HookRecorder : public CEffectSprite {
 public:
  explicit HookRecorder(Log* log) : log_(log) {}
  // What both step hooks return: true ends the effect within that Update, false keeps it running.
  bool stepResult = true;

 protected:
  void BeginAppear() override { log_->push_back("BeginAppear"); }
  void EndAppear() override { log_->push_back("EndAppear"); }
  void BeginDisappear() override { log_->push_back("BeginDisappear"); }
  void EndDisappear() override { log_->push_back("EndDisappear"); }
  void OnShown() override { log_->push_back("OnShown"); }
  void OnHidden() override { log_->push_back("OnHidden"); }
  bool StepAppear() override {
    log_->push_back("StepAppear");
    return stepResult;
  }
  void DrawAppearing(Matrix4) override { log_->push_back("DrawAppearing"); }
  bool StepDisappear() override {
    log_->push_back("StepDisappear");
    return stepResult;
  }
  void DrawDisappearing(Matrix4) override { log_->push_back("DrawDisappearing"); }
  void UpdateShown() override { log_->push_back("UpdateShown"); }
  void DrawShown(Matrix4) override { log_->push_back("DrawShown"); }
  void UpdateHidden() override { log_->push_back("UpdateHidden"); }
  void DrawHidden(Matrix4) override { log_->push_back("DrawHidden"); }

 private:
  Log* log_;
};

// The order gives the numbers seen in failure traces: 0 hidden, 1 appearing, 2 shown, 3
// disappearing.
enum class S { hidden, appearing, shown, disappearing };

// A sprite also counts as visible while it appears or disappears, so shown is what remains when it
// is visible and neither animation runs.
S StateOf(CEffectSprite& sprite) {
  if (!sprite.IsVisible()) return S::hidden;
  if (sprite.IsAppearing()) return S::appearing;
  if (sprite.IsDisappearing()) return S::disappearing;
  return S::shown;
}

// Expects a new, hidden sprite. The calls run hooks themselves, so callers clear the log before
// the event under test. Disappear needs no ShowNow first, since it passes through shown by itself.
void Reach(CEffectSprite& sprite, S state) {
  switch (state) {
    case S::hidden: break;
    case S::appearing: sprite.Appear(); break;
    case S::shown: sprite.ShowNow(); break;
    case S::disappearing: sprite.Disappear(); break;
  }
}

TEST(EffectSprite, ANewSpriteIsHiddenAtTheOriginWithFullOpacityAndNothingElse) {
  CEffectSprite sprite;
  EXPECT_EQ(sprite.GetImage(), nullptr);
  EXPECT_EQ(StateOf(sprite), S::hidden);
  EXPECT_FALSE(sprite.IsAnimating());
  POINT p = sprite.GetPosition();
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(sprite.GetAlpha(), 255);
  RECT r = sprite.GetRect();
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  EXPECT_EQ(sprite.GetDuration(), 0);
}

TEST(EffectSprite, HooksRunInTheOrderOfEachTransition) {
  struct Case {
    S before;
    const char* event;
    Log hooks;
    S after;
  };
  // A transition first ends the running animation, then passes through the resting state it starts
  // from: hidden for Appear, shown for Disappear. So Appear on an appearing sprite runs EndAppear,
  // OnHidden, BeginAppear, while a sprite already at that rest skips the OnHidden or OnShown.
  // ShowNow on a shown sprite and HideNow on a hidden one run nothing. An Update that finishes an
  // effect does not also run UpdateShown or UpdateHidden.
  const Case cases[] = {
      {S::hidden, "Appear", {"BeginAppear"}, S::appearing},
      {S::appearing, "Appear", {"EndAppear", "OnHidden", "BeginAppear"}, S::appearing},
      {S::shown, "Appear", {"OnHidden", "BeginAppear"}, S::appearing},
      {S::disappearing, "Appear", {"EndDisappear", "OnHidden", "BeginAppear"}, S::appearing},
      {S::hidden, "Disappear", {"OnShown", "BeginDisappear"}, S::disappearing},
      {S::appearing, "Disappear", {"EndAppear", "OnShown", "BeginDisappear"}, S::disappearing},
      {S::shown, "Disappear", {"BeginDisappear"}, S::disappearing},
      {S::disappearing, "Disappear", {"EndDisappear", "OnShown", "BeginDisappear"}, S::disappearing},
      {S::hidden, "ShowNow", {"OnShown"}, S::shown},
      {S::appearing, "ShowNow", {"EndAppear", "OnShown"}, S::shown},
      {S::disappearing, "ShowNow", {"EndDisappear", "OnShown"}, S::shown},
      {S::shown, "ShowNow", {}, S::shown},
      {S::hidden, "HideNow", {}, S::hidden},
      {S::appearing, "HideNow", {"EndAppear", "OnHidden"}, S::hidden},
      {S::disappearing, "HideNow", {"EndDisappear", "OnHidden"}, S::hidden},
      {S::shown, "HideNow", {"OnHidden"}, S::hidden},
      {S::appearing, "Update", {"StepAppear", "EndAppear", "OnShown"}, S::shown},
      {S::disappearing, "Update", {"StepDisappear", "EndDisappear", "OnHidden"}, S::hidden},
      {S::appearing, "Update unfinished", {"StepAppear"}, S::appearing},
      {S::disappearing, "Update unfinished", {"StepDisappear"}, S::disappearing},
      {S::hidden, "Update", {"UpdateHidden"}, S::hidden},
      {S::shown, "Update", {"UpdateShown"}, S::shown},
      {S::hidden, "Draw", {"DrawHidden"}, S::hidden},
      {S::appearing, "Draw", {"DrawAppearing"}, S::appearing},
      {S::shown, "Draw", {"DrawShown"}, S::shown},
      {S::disappearing, "Draw", {"DrawDisappearing"}, S::disappearing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.before) << ", " << c.event);
    Log log;
    HookRecorder sprite(&log);
    Reach(sprite, c.before);
    ASSERT_EQ(StateOf(sprite), c.before);
    log.clear();
    const std::string event = c.event;
    if (event == "Appear") sprite.Appear();
    if (event == "Disappear") sprite.Disappear();
    if (event == "ShowNow") sprite.ShowNow();
    if (event == "HideNow") sprite.HideNow();
    if (event == "Update") sprite.Update();
    if (event == "Update unfinished") {
      // The step reports more to do, so neither an end hook nor a change of state may follow.
      sprite.stepResult = false;
      sprite.Update();
    }
    if (event == "Draw") sprite.Draw();
    EXPECT_EQ(log, c.hooks);
    EXPECT_EQ(StateOf(sprite), c.after);
  }
}

// Hooks are virtual, and once the base destructor runs the derived part is gone, so its overrides
// can no longer be reached. An effect that relies on its end hook or OnHidden has to be hidden
// with HideNow before it is destroyed.
TEST(EffectSprite, DestroyingAVisibleSpriteRunsNoHookOfTheDerivedClass) {
  for (S state : {S::appearing, S::shown, S::disappearing}) {
    Log log;
    auto sprite = std::make_unique<HookRecorder>(&log);
    Reach(*sprite, state);
    log.clear();
    sprite.reset();
    EXPECT_TRUE(log.empty()) << static_cast<int>(state);
  }
}

TEST(EffectSprite, AlphaIsClampedAndTheRestIsStoredUnchanged) {
  CEffectSprite sprite;
  // Values outside 0 to 255 go to the nearer end instead of wrapping; cut to a byte, 300 would
  // become 44.
  for (auto [given, stored] : {std::pair{300, 255}, {-5, 0}, {0, 0}, {255, 255}, {128, 128}, {INT_MIN, 0}}) {
    sprite.SetAlpha(given);
    EXPECT_EQ(sprite.GetAlpha(), stored) << given;
  }
  sprite.SetRect(50, 40, 10, 5);  // inverted on purpose: no check
  RECT r = sprite.GetRect();
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 5);
  // A negative duration comes back as given, so code that uses the duration cannot count on a
  // positive one.
  sprite.SetDuration(-7);
  EXPECT_EQ(sprite.GetDuration(), -7);
  sprite.SetPosition(-3, 9);
  EXPECT_EQ(sprite.GetPosition().x, -3);
  EXPECT_EQ(sprite.GetPosition().y, 9);
}

TEST(EffectSprite, AnImageMakesItsWholeAreaTheRectangleAndNullLeavesTheRectangle) {
  RecordingImage image(640, 480);
  CEffectSprite sprite;
  sprite.SetRect(10, 10, 20, 20);
  // Replaces the rectangle set just before with the full 640 x 480, so a part of the picture has
  // to be chosen after the image is set.
  sprite.SetImage(&image);
  EXPECT_EQ(sprite.GetImage(), &image);
  RECT r = sprite.GetRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);

  sprite.SetRect(1, 2, 3, 4);
  sprite.SetImage(nullptr);
  EXPECT_EQ(sprite.GetImage(), nullptr);
  r = sprite.GetRect();
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
}

TEST(EffectSprite, AShownSpriteDrawsItsRectangleThroughTheCallersMatrixThenItsPosition) {
  RecordingImage image(640, 480);
  CEffectSprite sprite;
  sprite.SetImage(&image);
  sprite.SetRect(10, 20, 110, 70);
  sprite.SetPosition(100, 50);
  sprite.SetAlpha(128);

  sprite.Draw();
  EXPECT_TRUE(image.draws.empty()) << "hidden";

  sprite.ShowNow();
  sprite.Draw();
  DrawCall call = image.Take();
  // The destination is the rectangle moved to the origin, 110 - 10 = 100 wide and 70 - 20 = 50
  // high. The place on the screen comes from the matrix alone.
  EXPECT_EQ(call.destination.left, 0);
  EXPECT_EQ(call.destination.top, 0);
  EXPECT_EQ(call.destination.right, 100);
  EXPECT_EQ(call.destination.bottom, 50);
  EXPECT_EQ(call.source.left, 10);
  EXPECT_EQ(call.source.top, 20);
  EXPECT_EQ(call.source.right, 110);
  EXPECT_EQ(call.source.bottom, 70);
  // Opacity 128 becomes 0x80 in the top byte; the colour bytes stay white.
  EXPECT_EQ(call.color, 0x80FFFFFFu);
  Matrix4 expected;
  EXPECT_TRUE(IsSameMatrix(call.matrix, MatrixTranslation(expected, 100, 50, 0)));

  // The caller's matrix acts in the sprite's own frame, before the position.
  Matrix4 twice;
  sprite.DrawWithMatrix(MatrixScaling(twice, 2, 2, 1));
  call = image.Take();
  Vector2 corner = call.Map(100, 50);
  // (100, 50) is doubled to (200, 100), then moved by (100, 50) to (300, 150). With the position
  // applied first it would land on (400, 200).
  EXPECT_FLOAT_EQ(corner.x, 300);
  EXPECT_FLOAT_EQ(corner.y, 150);

  // No image: nothing in any state.
  sprite.SetImage(nullptr);
  sprite.Draw();
  EXPECT_TRUE(image.draws.empty());
}

TEST(PlainEffectSprite, ShowsAtTheFirstUpdateAndDrawsAsShownWhileAppearing) {
  RecordingImage image(64, 32);
  CPlainEffectSprite sprite;
  sprite.SetImage(&image);
  sprite.SetDuration(30);  // a plain sprite has no effect to time

  sprite.Appear();
  sprite.Draw();
  EXPECT_EQ(image.Take().color, 0xFFFFFFFFu) << "already drawn before the update";
  // One Update completes the appearance in spite of the duration of 30.
  sprite.Update();
  EXPECT_EQ(StateOf(sprite), S::shown);
  sprite.Draw();
  // Takes this draw out of the record, so that the emptiness check below sees just the
  // disappearing sprite.
  image.Take();

  sprite.Disappear();
  sprite.Draw();
  EXPECT_TRUE(image.draws.empty()) << "nothing while disappearing";
  sprite.Update();
  EXPECT_EQ(StateOf(sprite), S::hidden);
}

TEST(EffectSpriteFactory, EveryNumberFrom1To37HasItsOwnClassAndTheRestArePlain) {
  const std::vector<std::type_index> numbered = {
      typeid(CEffectSprite1),  typeid(CEffectSprite2),  typeid(CEffectSprite3),  typeid(CEffectSprite4),
      typeid(CEffectSprite5),  typeid(CEffectSprite6),  typeid(CEffectSprite7),  typeid(CEffectSprite8),
      typeid(CEffectSprite9),  typeid(CEffectSprite10), typeid(CEffectSprite11), typeid(CEffectSprite12),
      typeid(CEffectSprite13), typeid(CEffectSprite14), typeid(CEffectSprite15), typeid(CEffectSprite16),
      typeid(CEffectSprite17), typeid(CEffectSprite18), typeid(CEffectSprite19), typeid(CEffectSprite20),
      typeid(CEffectSprite21), typeid(CEffectSprite22), typeid(CEffectSprite23), typeid(CEffectSprite24),
      typeid(CEffectSprite25), typeid(CEffectSprite26), typeid(CEffectSprite27), typeid(CEffectSprite28),
      typeid(CEffectSprite29), typeid(CEffectSprite30), typeid(CEffectSprite31), typeid(CEffectSprite32),
      typeid(CEffectSprite33), typeid(CEffectSprite34), typeid(CEffectSprite35), typeid(CEffectSprite36),
      typeid(CEffectSprite37)};
  CEffectSpriteFactory factory;
  IEffectSpriteFactory& asInterface = factory;
  // typeid of the dereferenced pointer gives the class really created. The null check has to leave
  // the lambda first, because typeid of a dereferenced null pointer throws.
  auto check = [&](int number, std::type_index expected) {
    CEffectSprite* sprite = asInterface.Create(number);
    ASSERT_NE(sprite, nullptr) << number;
    EXPECT_EQ(std::type_index(typeid(*sprite)), expected) << number;
    EXPECT_FALSE(sprite->IsVisible()) << number;
    asInterface.Destroy(sprite);
  };
  for (int number = 1; number <= 37; ++number) check(number, numbered[number - 1]);
  // Numbers beyond both ends, even the extreme ints, must yield a plain sprite rather than null or
  // a read outside a table.
  for (int number : {0, 38, -1, 1000, INT_MIN, INT_MAX}) check(number, typeid(CPlainEffectSprite));
  asInterface.Destroy(nullptr);
}

}  // namespace
