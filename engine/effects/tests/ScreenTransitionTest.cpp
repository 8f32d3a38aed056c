/*
 * Checks that the transition factory turns a table id into the right object, and that the object
 * accepts the right draw call. Ids are made through Made, which owns factory and transition
 * together and maps the object's runtime class name back to an id through the name table. The
 * factory's answer also depends on device state: video memory and hardware T&L decide whether some
 * ids get their own class or the fade, id 1. The gate tests therefore restart or finalize the
 * device before making anything. Drawing tests clear the target first and then read pixels back,
 * so an untouched frame can be told from a painted one.
 */
#include "engine/effects/ScreenTransition.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/effects/ScreenTransitionFactory.h"
#include "engine/effects/tests/TransitionFixture.h"
#include "engine/graphics/D3DTiledImage.h"

namespace {

using transitiontest::TransitionTest;

// The factory is declared before the pointer because members are initialised in declaration order
// and Create is called in the initialiser. The destructor gives the transition back to the same
// factory, so a temporary such as Made(5).Id() cleans up at the end of its expression.
struct Made {
  CScreenTransitionFactory factory;
  CScreenTransition* transition;
  explicit Made(int32_t id) : transition(factory.Create(id)) {}
  ~Made() { factory.Destroy(transition); }
  // The id of the class made: every class is named after its id's row of the table.
  int32_t Id() const {
    // typeid on a dereferenced null pointer throws std::bad_typeid, so null is answered first.
    // INT_MIN lies outside the table and can't be mistaken for a real id.
    if (transition == nullptr) return INT_MIN;
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. The dereference
    // makes typeid report the derived class and not CScreenTransition.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*transition).name(), nullptr, nullptr, &status), std::free);
    if (status != 0) return INT_MIN;
    std::string name = demangled.get();
    for (int32_t id = kFirstTransitionId; id <= kLastTransitionId; ++id)
      if (name == GetScreenTransitionName(id)) return id;
    return INT_MIN;
  }
};

TEST(ScreenTransitionTable, NamesOfTheDeveloperSample) {
  EXPECT_STREQ(GetScreenTransitionName(0), "Trans_None");
  EXPECT_STREQ(GetScreenTransitionName(12), "Trans_Wave1");
  EXPECT_STREQ(GetScreenTransitionName(27), "Trans_RotateZoomFade3");
  EXPECT_STREQ(GetScreenTransitionName(53), "Trans_Zoom3");
  EXPECT_STREQ(GetScreenTransitionName(-1), "Trans_Fill");
  EXPECT_STREQ(GetScreenTransitionName(55), "Trans_Streak2");
  // The first ids past either end, 56 and -2, give an empty string and not null, so callers can
  // compare the result directly.
  EXPECT_STREQ(GetScreenTransitionName(56), "");
  EXPECT_STREQ(GetScreenTransitionName(-2), "");
}

TEST_F(TransitionTest, IdsOutsideTheTableMakeTransNoneThatLeavesTheFrameAlone) {
  for (int32_t id : {56, 1000, -2, INT_MAX, INT_MIN}) {
    Made made(id);
    ASSERT_NE(dynamic_cast<Trans_None*>(made.transition), nullptr) << id;
    EXPECT_EQ(made.transition->GetKind(), kTransitionNone);
    // A known colour goes in first: if DrawPlain painted anything at the two opposite corners,
    // they would no longer read 0x123456. Target leaves out the alpha byte.
    ASSERT_TRUE(device_->ClearTarget(0xFF123456u));
    EXPECT_TRUE(made.transition->DrawPlain(device_, 512));
    EXPECT_EQ(Target(0, 0), 0x123456u);
    EXPECT_EQ(Target(799, 599), 0x123456u);
  }
}

// With every gate open, each id makes its own class with the table's kind, and only the draw
// operation of that kind answers. At 1022 every draw has all of its parts on the screen (the
// staggered blinds answer false while a band has not started opening).
TEST_F(TransitionTest, EveryIdAnswersItsKindAndOnlyItsOwnDraw) {
  // Both pictures match the 800 x 600 target. Each draw call gets valid arguments, so a false
  // answer comes from the transition's kind and not from a missing picture.
  CD3DTiledImage oldImage, newImage;
  ASSERT_TRUE(oldImage.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  ASSERT_TRUE(newImage.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  for (int32_t id = kFirstTransitionId; id <= kLastTransitionId; ++id) {
    Made made(id);
    ASSERT_NE(made.transition, nullptr);
    EXPECT_EQ(made.Id(), id);
    int32_t kind = FindScreenTransition(id)->kind;
    CScreenTransition* t = made.transition;
    EXPECT_EQ(t->GetKind(), kind) << id;
    EXPECT_EQ(t->DrawPlain(device_, 1022), kind == kTransitionNone) << id;
    EXPECT_EQ(t->DrawOut(device_, &oldImage, 1022), kind == kTransitionOut) << id;
    EXPECT_EQ(t->DrawIn(device_, &newImage, 1022), kind == kTransitionIn) << id;
    EXPECT_EQ(t->DrawCross(device_, &oldImage, &newImage, 1022), kind == kTransitionCross) << id;
  }
}

// One device set-up and the answer expected of the two gates. The second gate opens when either
// condition holds, so videoOrTnLOpen is true wherever videoGateOpen is.
struct TransitionGateCase {
  DWORD videoMemory;
  bool hardwareTnL;
  bool videoGateOpen;     // ids 2, 54, 55
  bool videoOrTnLOpen;    // ids 6 to 11, 38 to 40
};

class TransitionGates : public TransitionTest, public ::testing::WithParamInterface<TransitionGateCase> {};

TEST_P(TransitionGates, RefusedIdsPlayAsTheFade) {
  // The restart must come before the first Made, because the gates are judged against the device
  // that exists when Create runs.
  Restart(GetParam().videoMemory, GetParam().hardwareTnL);
  const int32_t video[] = {2, 54, 55};
  const int32_t videoOrTnL[] = {6, 7, 8, 9, 10, 11, 38, 39, 40};
  for (int32_t id : video) {
    Made made(id);
    EXPECT_EQ(made.Id(), GetParam().videoGateOpen ? id : 1) << id;
    EXPECT_EQ(made.transition->GetKind(), GetParam().videoGateOpen ? FindScreenTransition(id)->kind : kTransitionOut);
  }
  for (int32_t id : videoOrTnL) {
    Made made(id);
    EXPECT_EQ(made.Id(), GetParam().videoOrTnLOpen ? id : 1) << id;
    EXPECT_EQ(made.transition->GetKind(), GetParam().videoOrTnLOpen ? kTransitionCross : kTransitionOut);
  }
  // Ungated ids are untouched.
  for (int32_t id : {1, 3, 12, 53}) EXPECT_EQ(Made(id).Id(), id);
}

// The video gate needs strictly more than 41943040 bytes: exactly that amount leaves it shut, and
// one byte more opens it. Hardware T&L alone opens only the second gate, even at 32 << 20 bytes.
INSTANTIATE_TEST_SUITE_P(VideoMemoryAndTnL, TransitionGates,
                         ::testing::Values(TransitionGateCase{41943040u, false, false, false},
                                           TransitionGateCase{41943040u, true, false, true},
                                           TransitionGateCase{32u << 20, true, false, true},
                                           TransitionGateCase{41943041u, false, true, true},
                                           TransitionGateCase{256u << 20, true, true, true}));

TEST_F(TransitionTest, WithoutADeviceGatedIdsPlayAsTheFade) {
  // With the device gone neither gate can open, so ids 2 and 6 fall back to 1, while the ungated 5
  // is still made.
  CDirect3D8Manager::Finalize(hwnd_);
  EXPECT_EQ(Made(2).Id(), 1);
  EXPECT_EQ(Made(6).Id(), 1);
  EXPECT_EQ(Made(5).Id(), 5);
}

TEST_F(TransitionTest, FillClearsToTheColourSetBeforehand) {
  Made made(-1);
  ASSERT_NE(dynamic_cast<Trans_Fill*>(made.transition), nullptr);
  EXPECT_EQ(made.transition->GetKind(), kTransitionNone);
  // The fill colour is a global shared by all tests in the process. This assertion holds only
  // while every test that changes it puts opaque white back.
  ASSERT_EQ(TransitionFillColor, 0xFFFFFFFFu) << "opaque white until the game sets a colour";
  ASSERT_TRUE(device_->ClearTarget(0xFF000000u));
  EXPECT_TRUE(made.transition->DrawPlain(device_, 1));
  EXPECT_EQ(Target(0, 0), 0xFFFFFFu);
  EXPECT_EQ(Target(799, 599), 0xFFFFFFu);

  TransitionFillColor = 0xFF000000u | 0x20u << 16 | 0x40u << 8 | 0x60u;
  EXPECT_TRUE(made.transition->DrawPlain(device_, 1023));
  // The global is restored straight after the draw and before the checks, so a failing check can't
  // leave the colour changed for later tests.
  TransitionFillColor = 0xFFFFFFFFu;
  EXPECT_EQ(Target(400, 300), 0x204060u) << "read at every frame";
  EXPECT_FALSE(made.transition->DrawPlain(nullptr, 512));
}

TEST(ScreenTransitionFactory, DestroyOfNullDoesNothing) {
  CScreenTransitionFactory factory;
  factory.Destroy(nullptr);
}

}  // namespace
