/*
 * Checks CTransiter3D with both of its engines, one capturing scenes in render-target textures and
 * one copying the back buffer. The texture limit given to Restart decides which engine a transiter
 * gets. Each phase of a frame clears the target to its own colour, so a colour read later tells
 * whose drawing it is. ProbeFactory hands out transitions that write what their draw received into
 * one shared record, and keeps track of those given back. A frame runs in a fixed order: old
 * capture, new capture, then the draw.
 */
#include "engine/effects/Transiter3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/effects/ScreenTransition.h"
#include "engine/effects/ScreenTransitionFactory.h"
#include "engine/effects/Transiter3DInner1.h"
#include "engine/effects/Transiter3DInner2.h"
#include "engine/effects/tests/TransitionFixture.h"
#include "engine/graphics/D3DImage.h"

namespace {

using transitiontest::TransitionTest;
namespace seam = platform::d3d8::testing;

constexpr uint32_t kBefore = 0x00FF00u;   // the back buffer before the frame's scenes
constexpr uint32_t kLeavingDraws = 0xFF0000u;  // what the leaving scenes draw
constexpr uint32_t kEnteringDraws = 0x0000FFu; // what the entering scenes draw
// Pixels are masked to 24 bits before they are recorded, so this value can never equal one that
// was read.
constexpr uint32_t kNone = 0xDEADBEEFu;   // no image handed over

// What one draw operation saw.
struct Seen {
  int draws = 0;
  int32_t kind = -1;
  int32_t progress = -1;
  uint32_t target = kNone, oldPixel = kNone, newPixel = kNone;
  int oldWidth = 0, newWidth = 0;
};

// A transition of any kind that records the target and the images its draw receives.
class ProbeTransition : public CScreenTransition {
 public:
  ProbeTransition(int32_t kind, Seen* seen) : m_Kind(kind), m_Seen(seen) {}
  int32_t GetKind() override { return m_Kind; }
  // Each draw operation passes its own kind on, so Record can tell whether the engine called the
  // one that belongs to this transition.
  bool DrawPlain(CD3DDevice* device, int32_t progress) override {
    return Record(kTransitionNone, device, nullptr, nullptr, progress);
  }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override {
    return Record(kTransitionOut, device, oldImage, nullptr, progress);
  }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override {
    return Record(kTransitionIn, device, nullptr, newImage, progress);
  }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override {
    return Record(kTransitionCross, device, oldImage, newImage, progress);
  }

 private:
  bool Record(int32_t kind, CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) {
    // A call of the wrong kind answers false and is not counted: DrawIn on a cross probe leaves
    // draws as it was.
    if (kind != m_Kind || device == nullptr) return false;
    ++m_Seen->draws;
    m_Seen->kind = kind;
    m_Seen->progress = progress;
    CD3DSurface target;
    // The whole target is cleared to one colour in these tests, so a single pixel is enough to
    // know it.
    m_Seen->target = target.Attach(device->GetRenderTargetSurface()) ? target.GetPixel(5, 5) & 0xFFFFFFu : kNone;
    // A null image leaves its fields alone. They show kNone and width 0 only if the record was
    // fresh before the draw.
    if (oldImage != nullptr) {
      m_Seen->oldPixel = oldImage->GetPixel(5, 5) & 0xFFFFFFu;
      m_Seen->oldWidth = oldImage->GetSize().first;
    }
    if (newImage != nullptr) {
      m_Seen->newPixel = newImage->GetPixel(5, 5) & 0xFFFFFFu;
      m_Seen->newWidth = newImage->GetSize().first;
    }
    return true;
  }

  int32_t m_Kind;
  // Not owned: it points into the factory, which must therefore outlive the probe's draws.
  Seen* m_Seen;
};

// Makes probes of one kind for every id and keeps count of what it made and got back.
class ProbeFactory : public IScreenTransitionFactory {
 public:
  explicit ProbeFactory(int32_t kind) : kind(kind) {}
  CScreenTransition* Create(int32_t id) override {
    ids.push_back(id);
    // Every probe writes to the same record, so what was seen outlives the probe and adds up over
    // several transitions.
    auto* made = new ProbeTransition(kind, &seen);
    live.push_back(made);
    return made;
  }
  void Destroy(CScreenTransition* transition) override {
    auto at = std::find(live.begin(), live.end(), transition);
    // The assertion returns from this function, so a pointer the factory did not make is neither
    // counted nor deleted.
    ASSERT_NE(at, live.end()) << "a transition this factory made";
    live.erase(at);
    ++destroyed;
    delete transition;
  }
  int32_t kind;
  Seen seen;
  std::vector<int32_t> ids;
  std::vector<CScreenTransition*> live;
  int destroyed = 0;
};

class TransiterTest : public TransitionTest {
 protected:
  // One frame as a scene node draws it during a transition.
  void Frame(ITransiter3D& transiter, int32_t progress, bool* drawn = nullptr) {
    // A failed assertion leaves only this helper; the calling test runs on, with its drawn flag
    // unchanged.
    ASSERT_TRUE(device_->ClearTarget(0xFF000000u | kBefore));
    transiter.BeginCaptureOld();
    // Where this lands depends on engine and kind. In a cross transition the texture engine has
    // moved the target to its old texture and the screen keeps kBefore, while the copying engine
    // lets the scene draw on the screen and copies it from there.
    ASSERT_TRUE(device_->ClearTarget(0xFF000000u | kLeavingDraws));
    transiter.EndCaptureOld();
    transiter.BeginCaptureNew();
    ASSERT_TRUE(device_->ClearTarget(0xFF000000u | kEnteringDraws));
    transiter.EndCaptureNew();
    bool result = transiter.Draw(progress);
    if (drawn != nullptr) *drawn = result;
  }
  bool ViewportIsBackBuffer() {
    CD3DViewport viewport = device_->GetViewport();
    // 800 x 600 is the size of the back buffer, so a viewport left at a capture texture's size
    // fails here.
    return viewport.GetX() == 0 && viewport.GetY() == 0 && viewport.GetWidth() == 800 && viewport.GetHeight() == 600;
  }
  // Every capture image or texture of the engine, created or not.
  static std::vector<bool> Captures(ITransiter3D* engine) {
    if (auto* inner1 = dynamic_cast<CTransiter3DInner1*>(engine))
      return {inner1->GetOldImage().IsCreated(), inner1->GetNewImage().IsCreated()};
    // Whatever is not the first engine is taken for the second, so a third engine would need its
    // own branch before this line.
    auto* inner2 = dynamic_cast<CTransiter3DInner2*>(engine);
    return {inner2->GetOldTexture().IsCreated(), inner2->GetNewTexture().IsCreated()};
  }
};

TEST_F(TransiterTest, TheTextureLimitChoosesTheEngine) {
  {
    CTransiter3D transiter;
    EXPECT_NE(dynamic_cast<CTransiter3DInner2*>(transiter.GetEngine()), nullptr) << "2048 x 2048 textures";
  }
  // Each transiter is built after a restart, so that it meets the new limit, and its block ends it
  // before the next one. The 800 x 600 screen fits a 1024 texture but not a 512 one.
  Restart(256u << 20, false, 1024);
  {
    CTransiter3D transiter;
    EXPECT_NE(dynamic_cast<CTransiter3DInner2*>(transiter.GetEngine()), nullptr) << "1024 x 1024 textures";
  }
  Restart(256u << 20, false, 512);
  {
    CTransiter3D transiter;
    EXPECT_NE(dynamic_cast<CTransiter3DInner1*>(transiter.GetEngine()), nullptr) << "512 x 512 textures";
  }
  CDirect3D8Manager::Finalize(hwnd_);
  CTransiter3D transiter;
  EXPECT_NE(dynamic_cast<CTransiter3DInner1*>(transiter.GetEngine()), nullptr) << "no device";
  CScreenTransitionFactory factory;
  transiter.SetFactory(&factory);
  // False does not mean that nothing is held: without a back buffer the transition is kept, and
  // Release is still needed to let it go.
  EXPECT_FALSE(transiter.Create(0)) << "no back buffer";
  EXPECT_TRUE(transiter.IsActive()) << "the transition stays held without captures";
  transiter.Release();
  EXPECT_FALSE(transiter.IsActive());
}

struct FrameCase {
  UINT textureSide;
  int32_t kind;
  bool oldCaptured, newCaptured;
  uint32_t target;  // what the target holds when the draw runs
  // kNone stands where the draw is handed no such image, even if the engine captured one: an in
  // transition on the copying engine captures both screens but passes on only the new one.
  uint32_t oldPixel, newPixel;
};

class TransiterFrames : public TransiterTest, public ::testing::WithParamInterface<FrameCase> {};

// The captures each kind takes with each engine, and what the target holds when the
// transition draws.
TEST_P(TransiterFrames, CapturesAndTargetOfEachKind) {
  const FrameCase& c = GetParam();
  Restart(256u << 20, false, c.textureSide);
  ProbeFactory factory(c.kind);
  CTransiter3D transiter;
  transiter.SetFactory(&factory);
  // The id does not matter here, since the probe factory makes its one kind for every id.
  ASSERT_TRUE(transiter.Create(7));
  // The captures must exist right after Create, before any frame has run.
  EXPECT_EQ(Captures(transiter.GetEngine()), (std::vector<bool>{c.oldCaptured, c.newCaptured}));
  bool drawn = false;
  Frame(transiter, 512, &drawn);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(factory.seen.draws, 1);
  EXPECT_EQ(factory.seen.kind, c.kind);
  EXPECT_EQ(factory.seen.progress, 512);
  EXPECT_EQ(factory.seen.target, c.target);
  EXPECT_EQ(factory.seen.oldPixel, c.oldPixel);
  EXPECT_EQ(factory.seen.newPixel, c.newPixel);
  // The image handed over reports the screen's width, not the 2048 side the textures may have.
  EXPECT_EQ(factory.seen.oldWidth, c.oldPixel != kNone ? 800 : 0);
  EXPECT_EQ(factory.seen.newWidth, c.newPixel != kNone ? 800 : 0);
  EXPECT_TRUE(TargetIsBackBuffer()) << "the scenes after the transition draw on the screen";
  EXPECT_TRUE(ViewportIsBackBuffer());
  transiter.Release();
  EXPECT_EQ(Captures(transiter.GetEngine()), (std::vector<bool>{false, false}));
  EXPECT_EQ(factory.destroyed, 1);
}

// The target follows from where the scenes were drawn. With textures, an out transition captures
// only the leaving scene, so the entering one is on the screen; a cross captures both, and the
// screen still shows kBefore. With copies, both scenes of a cross are drawn on the screen, and the
// entering one, drawn last, remains.
INSTANTIATE_TEST_SUITE_P(
    EnginesAndKinds, TransiterFrames,
    ::testing::Values(
        // Render-target textures.
        FrameCase{2048, kTransitionNone, false, false, kEnteringDraws, kNone, kNone},
        FrameCase{2048, kTransitionOut, true, false, kEnteringDraws, kLeavingDraws, kNone},
        FrameCase{2048, kTransitionIn, false, true, kLeavingDraws, kNone, kEnteringDraws},
        FrameCase{2048, kTransitionCross, true, true, kBefore, kLeavingDraws, kEnteringDraws},
        // Back-buffer copies: an in transition puts the leaving screen back first.
        FrameCase{512, kTransitionNone, false, false, kEnteringDraws, kNone, kNone},
        FrameCase{512, kTransitionOut, true, false, kEnteringDraws, kLeavingDraws, kNone},
        FrameCase{512, kTransitionIn, true, true, kLeavingDraws, kNone, kEnteringDraws},
        FrameCase{512, kTransitionCross, true, true, kEnteringDraws, kLeavingDraws, kEnteringDraws}));

class TransiterEngines : public TransiterTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(TransiterEngines, KindZeroTakesNoCaptureAndItsBracketsAnswerTrue) {
  // Not even a device refusing every capture texture stops a transition that captures nothing.
  seam::SetPoolRefused(D3DPOOL_DEFAULT, true);
  Restart(256u << 20, false, GetParam());
  // The real factory serves here instead of the probes; its id 0 gives the transition that
  // captures nothing.
  CScreenTransitionFactory factory;
  CTransiter3D transiter;
  transiter.SetFactory(&factory);
  // Counted after the transiter is built, so a difference below could come only from Create.
  size_t objects = seam::LiveObjectCount();
  ASSERT_TRUE(transiter.Create(0));
  EXPECT_EQ(seam::LiveObjectCount(), objects);
  EXPECT_TRUE(transiter.BeginCaptureOld());
  EXPECT_TRUE(transiter.EndCaptureOld());
  EXPECT_TRUE(transiter.BeginCaptureNew());
  EXPECT_TRUE(transiter.EndCaptureNew());
  EXPECT_TRUE(transiter.Draw(512));
  EXPECT_EQ(Captures(transiter.GetEngine()), (std::vector<bool>{false, false}));
}

TEST_P(TransiterEngines, InactiveOrWithoutFactoryEverythingAnswersFalse) {
  Restart(256u << 20, false, GetParam());
  CTransiter3D transiter;
  EXPECT_FALSE(transiter.Create(1)) << "no factory";
  EXPECT_FALSE(transiter.IsActive());
  // Declared after the transiter and so destroyed before it; each round must end with Release,
  // leaving no transition to give back to a factory that is gone.
  ProbeFactory factory(kTransitionCross);
  transiter.SetFactory(&factory);
  // The first round runs before any Create and the second after a Release; both states must refuse
  // alike and leave the target on the screen.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(transiter.BeginCaptureOld());
    EXPECT_FALSE(transiter.EndCaptureOld());
    EXPECT_FALSE(transiter.BeginCaptureNew());
    EXPECT_FALSE(transiter.EndCaptureNew());
    EXPECT_FALSE(transiter.Draw(512));
    EXPECT_TRUE(TargetIsBackBuffer());
    ASSERT_TRUE(transiter.Create(3));
    EXPECT_TRUE(transiter.IsActive());
    transiter.Release();
  }
  EXPECT_EQ(factory.seen.draws, 0);
}

TEST_P(TransiterEngines, CreateGivesTheHeldTransitionBackFirst) {
  Restart(256u << 20, false, GetParam());
  ProbeFactory factory(kTransitionIn);
  {
    CTransiter3D transiter;
    transiter.SetFactory(&factory);
    ASSERT_TRUE(transiter.Create(13));
    ASSERT_TRUE(transiter.Create(14));
    // Only the transition for id 13 has gone back, and the one for id 14 is the single one still
    // live.
    EXPECT_EQ(factory.destroyed, 1);
    ASSERT_EQ(factory.live.size(), 1u);
    EXPECT_EQ(factory.ids, (std::vector<int32_t>{13, 14})) << "a new transition for the new id";
    auto* engine = dynamic_cast<CTransiter3DEngine*>(transiter.GetEngine());
    EXPECT_EQ(engine->GetId(), 14);
  }
  // The inner block has ended the transiter while the factory still lives, so the return can be
  // checked here.
  EXPECT_TRUE(factory.live.empty()) << "destroying the transiter gives the transition back";
}

TEST_P(TransiterEngines, CaptureImagesThatCannotBeMadeRefuseTheTransition) {
  // Tiles refused in video memory would move to the managed pool.
  seam::SetPoolRefused(D3DPOOL_DEFAULT, true);
  seam::SetPoolRefused(D3DPOOL_MANAGED, true);
  // The refusals are set before the restart, so they are already in force for the device the
  // transiter will use.
  Restart(256u << 20, false, GetParam());
  ProbeFactory factory(kTransitionCross);
  CTransiter3D transiter;
  transiter.SetFactory(&factory);
  EXPECT_FALSE(transiter.Create(6));
  // Unlike the case without a back buffer, a failed capture gives the transition back, so nothing
  // is held after the false answer.
  EXPECT_FALSE(transiter.IsActive());
  EXPECT_EQ(factory.destroyed, 1);
  EXPECT_EQ(Captures(transiter.GetEngine()), (std::vector<bool>{false, false}));
  // The log line must name the engine that failed. The 1024 here repeats the limit from which the
  // texture engine is chosen and has to change together with it.
  std::string expected = GetParam() >= 1024 ? "CTransiter3DInner2::Create() レンダリングテクスチャ作成失敗"
                                            : "CTransiter3DInner1::Create() レンダリングテクスチャ作成失敗";
  EXPECT_NE(std::find(log_.lines.begin(), log_.lines.end(), expected), log_.lines.end());
}

// After a reset the same id is made again with new captures, and the next frame plays on.
TEST_P(TransiterEngines, DeviceResetMakesTheTransitionAgain) {
  Restart(256u << 20, false, GetParam());
  ProbeFactory factory(kTransitionCross);
  CTransiter3D transiter;
  transiter.SetFactory(&factory);
  ASSERT_TRUE(transiter.Create(9));
  // One full frame runs before the loss, so the captures have been used when the device goes away.
  Frame(transiter, 100);
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  EXPECT_TRUE(transiter.IsActive());
  // The id is asked for twice: once by Create and once by the reset, which gives the first
  // transition back and makes a new one.
  EXPECT_EQ(factory.ids, (std::vector<int32_t>{9, 9}));
  EXPECT_EQ(factory.destroyed, 1);
  EXPECT_EQ(Captures(transiter.GetEngine()), (std::vector<bool>{true, true}));
  // Without a fresh record, the frame before the loss would count too, and draws would read 2
  // instead of 1.
  factory.seen = Seen{};
  Frame(transiter, 134);
  EXPECT_EQ(factory.seen.draws, 1);
  EXPECT_EQ(factory.seen.oldPixel, kLeavingDraws);
  EXPECT_EQ(factory.seen.newPixel, kEnteringDraws);
  transiter.Release();
  // A second loss follows the Release, to show that the reset does not bring back the remembered
  // id 9.
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  EXPECT_FALSE(transiter.IsActive()) << "a released transiter stays released";
}

// 2048 brings in the texture engine and 512 the copying one, so every claim above is checked on
// both.
INSTANTIATE_TEST_SUITE_P(TexturesAndCopies, TransiterEngines, ::testing::Values(2048u, 512u));

// A transition ended in the middle of a frame's captures gives the screen back as target.
TEST_F(TransiterTest, ReleaseDuringACaptureRestoresTheTarget) {
  ProbeFactory factory(kTransitionCross);
  CTransiter3D transiter;
  transiter.SetFactory(&factory);
  // No restart here: the fixture's 2048 limit gives the texture engine, the one that moves the
  // render target during a capture.
  ASSERT_TRUE(transiter.Create(10));
  ASSERT_TRUE(transiter.BeginCaptureOld());
  EXPECT_FALSE(TargetIsBackBuffer());
  transiter.Release();
  EXPECT_TRUE(TargetIsBackBuffer());
  EXPECT_TRUE(ViewportIsBackBuffer());

  // The second round stops between the two captures instead of inside the first, a point where the
  // target is still away from the screen.
  ASSERT_TRUE(transiter.Create(10));
  ASSERT_TRUE(transiter.BeginCaptureOld());
  ASSERT_TRUE(transiter.EndCaptureOld());
  EXPECT_FALSE(TargetIsBackBuffer()) << "a cross capture keeps the old texture until the new capture";
  transiter.Release();
  EXPECT_TRUE(TargetIsBackBuffer());
  EXPECT_TRUE(ViewportIsBackBuffer());
}

}  // namespace
