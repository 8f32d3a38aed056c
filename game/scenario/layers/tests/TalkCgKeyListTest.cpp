// Key-frame texts as plain objects: the grammar, the running values a parse returns, playback
// step by step, loops, stopping, and the lines that are refused.
#include "game/scenario/layers/TalkCgKeyList.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/foundation/tests/LogCapture.h"

namespace {

// A layer that only stores, as the image layer does, with a size for "center".
class StoreLayer : public CTalkCgLayer {
 public:
  void SetPosition(int x, int y) override { position = POINT{x, y}; }
  void SetScale(float sx, float sy, int cx, int cy) override {
    scaleX = sx;
    scaleY = sy;
    scaleCentre = POINT{cx, cy};
  }
  void SetRotation(int a, int cx, int cy) override {
    angle = a;
    rotationCentre = POINT{cx, cy};
  }
  // Clamps as a real layer does, because a brightness key can pass values outside 0 to 255 while
  // it runs.
  void SetAlpha(int a) override { alpha = a < 0 ? 0 : a > 255 ? 255 : a; }
  POINT GetPosition() override { return position; }
  void GetScale(float* sx, float* sy, POINT* c) override {
    *sx = scaleX;
    *sy = scaleY;
    *c = scaleCentre;
  }
  void GetRotation(int* a, POINT* c) override {
    *a = angle;
    *c = rotationCentre;
  }
  int GetAlpha() override { return alpha; }
  SIZE GetSize() override { return size; }
  bool DrawSmall() override { return true; }

  // Floats are compared exactly: two ways of reaching the same end have to give identical factors,
  // not close ones. The size is left out, as playback does not change it.
  bool operator==(const StoreLayer& o) const {
    return position.x == o.position.x && position.y == o.position.y && alpha == o.alpha && scaleX == o.scaleX &&
           scaleY == o.scaleY && scaleCentre.x == o.scaleCentre.x && scaleCentre.y == o.scaleCentre.y &&
           angle == o.angle && rotationCentre.x == o.rotationCentre.x && rotationCentre.y == o.rotationCentre.y;
  }

  POINT position{0, 0};
  int alpha = 255;
  float scaleX = 1.0f, scaleY = 1.0f;
  POINT scaleCentre{0, 0};
  int angle = 0;
  POINT rotationCentre{0, 0};
  // Makes the word "center" resolve to (100, 50), with the two halves different so that swapped
  // axes show up.
  SIZE size{200, 100};
};

// One layer and one key list for each test. The list is handed the layer on every call, so a test
// can change the layer by hand between parsing, starting and stepping.
class KeyListTest : public ::testing::Test {
 protected:
  // Running values start from what the layer holds now, so a test sets the layer up before it
  // calls this. The name given last is the prefix of the log lines about refused input.
  TalkCgKeyResult Parse(const std::string& text) { return keys.Parse(layer, text, "CTalkCgImage"); }

  // x after each of n steps.
  std::vector<int> StepX(int n) {
    std::vector<int> xs;
    // The first step after a start plays frame 0, so on a fresh start xs[i] is the position at
    // frame i.
    for (int i = 0; i < n; ++i) {
      keys.Step(layer);
      xs.push_back(layer.position.x);
    }
    return xs;
  }

  LogCapture log;
  StoreLayer layer;
  CTalkCgKeyList keys;
};

TEST_F(KeyListTest, TwoPositionKeysGoOutAndBackAndTheParseReturnsTheEnd) {
  TalkCgKeyResult end = Parse("pos_x 400 0 60\npos_x 0 60 60\n");
  EXPECT_EQ(end.position.x, 0);
  EXPECT_EQ(layer.position.x, 0) << "parsing does not move the layer";
  ASSERT_EQ(keys.GetKeys().size(), 2u);
  EXPECT_FALSE(keys.IsPlaying());

  keys.Start(layer, false);
  // 121 steps play frames 0 to 120. The moved distance is cut toward zero before it is added:
  // frame 59 gives 400 * 59 / 60 = 393, and frame 61 gives 400 - 6 = 394, not 393.
  std::vector<int> xs = StepX(121);
  EXPECT_EQ(xs[0], 0);
  EXPECT_EQ(xs[30], 200);
  EXPECT_EQ(xs[59], 393);
  EXPECT_EQ(xs[60], 400) << "frame 60: the first key's end, then the second's start, both 400";
  EXPECT_EQ(xs[61], 394);
  EXPECT_EQ(xs[90], 200);
  EXPECT_EQ(xs[120], 0);
  EXPECT_TRUE(keys.IsPlaying()) << "still playing after frame 120";
  // Frame 120 still belongs to the second key (60 + 60), so it takes a 122nd step to find nothing
  // left to play.
  keys.Step(layer);
  EXPECT_FALSE(keys.IsPlaying()) << "the first step after the last key's last frame ends it";
}

TEST_F(KeyListTest, QuadraticRelativeKeySpeedsUpFromItsStart) {
  layer.position.y = 300;
  // The target is relative to the layer's y at parse time: 300 - 50 = 250. The key then covers
  // frames 10 to 30.
  EXPECT_EQ(Parse("relative_pos_y -50 10 20 quadratic").position.y, 250);
  keys.Start(layer, false);
  std::vector<int> ys;
  for (int i = 0; i <= 31; ++i) {
    keys.Step(layer);
    ys.push_back(layer.position.y);
  }
  EXPECT_EQ(ys[9], 300) << "waits for frame 10";
  EXPECT_EQ(ys[10], 300);
  // Half the time squared is a quarter: 300 - 50 * 0.25 = 287.5, stored as 287.
  EXPECT_EQ(ys[20], 287) << "a quarter of the way after half the time";
  EXPECT_EQ(ys[30], 250);
  EXPECT_LT(ys[11] - ys[12], ys[28] - ys[29]) << "speeding up";
}

TEST_F(KeyListTest, FieldRulesOfTheTableReader) {
  // The expected numbers follow the field order: target, start frame, duration. In the
  // comma-and-space row the empty second field reads as target 0, 400 lands in the start field,
  // and the next empty field is a duration of 0, which becomes 1. A missing duration also becomes
  // 1, and a negative one loses its sign.
  struct Case {
    const char* text;
    size_t keys;
    int target, start, steps;
  } cases[] = {
      {"pos_x 400 0 60", 1, 400, 0, 60},
      {"pos_x,400,0,60", 1, 400, 0, 60},
      // A comma and a space leave an empty field after each comma.
      {"pos_x, 400, 0, 60", 1, 0, 400, 1},
      {" pos_x 400 0 60", 1, 400, 0, 60},
      {"\tpos_x 400 0 60", 0, 0, 0, 0},
      {"pos_x  \t 400 0 60 // a comment", 1, 400, 0, 60},
      {"Pos_x 400 0 60", 0, 0, 0, 0},
      {"pos_x 400 0 0", 1, 400, 0, 1},
      {"pos_x 400 0 -30", 1, 400, 0, 30},
      {"pos_x 400", 1, 400, 0, 1},
      {"pos_x 400 0 60 linear extra extra extra extra", 1, 400, 0, 60},
      {"// nothing\r\n\r\n", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The same list serves every row, so this also relies on a parse replacing the earlier keys
    // instead of adding to them.
    Parse(c.text);
    ASSERT_EQ(keys.GetKeys().size(), c.keys) << c.text;
    // Rows that expect no key have nothing to index below.
    if (c.keys == 0) continue;
    const auto& key = keys.GetKeys()[0];
    EXPECT_EQ(key.interpolator->GetTo(), c.target) << c.text;
    EXPECT_EQ(key.start, c.start) << c.text;
    EXPECT_EQ(key.interpolator->GetSteps(), c.steps) << c.text;
  }
}

TEST_F(KeyListTest, EveryKeyNameSetsItsPropertyAndItsCentres) {
  layer.position = POINT{10, 20};
  layer.alpha = 200;
  layer.angle = 5;
  // Each relative line builds on the value the lines before it left, not on the layer: x is 100 +
  // 7 = 107, y is 50 - 3 = 47, the angle is 128 + 2 = 130 and the brightness is 100 - 40 = 60.
  TalkCgKeyResult r = Parse(
      "pos_x 100 0 1\npos_y 50 0 1\nrelative_pos_x 7 0 1\nrelative_pos_y -3 0 1\n"
      "rotate 128 center 9 0 1\nrelative_rotate 2 1 2 0 1\nbright 100 0 1\nrelative_bright -40 0 1\n");
  EXPECT_EQ(r.position.x, 107);
  EXPECT_EQ(r.position.y, 47);
  EXPECT_EQ(r.angle, 130);
  EXPECT_EQ(r.rotationCentre.x, 1);
  EXPECT_EQ(r.rotationCentre.y, 2);
  EXPECT_EQ(r.alpha, 60);
  const auto& rotate = keys.GetKeys()[4];
  EXPECT_EQ(rotate.type, CTalkCgKeyList::kRotation);
  EXPECT_EQ(rotate.centreX, 100) << "center: half the width";
  EXPECT_EQ(rotate.centreY, 9);
  // The first absolute rotation starts from the layer's own angle, since no earlier line has
  // changed it.
  EXPECT_EQ(rotate.interpolator->GetFrom(), 5);

  keys.Start(layer, false);
  // Stopped before any step, the list still has to bring the layer to the end values that the
  // parse returned.
  keys.Stop(layer);
  EXPECT_EQ(layer.position.x, 107);
  EXPECT_EQ(layer.position.y, 47);
  EXPECT_EQ(layer.angle, 130);
  EXPECT_EQ(layer.alpha, 60);
}

TEST_F(KeyListTest, ScaleKeysCarryFactorsAsSixteenBitFixedPointAndTheirOwnCentres) {
  TalkCgKeyResult r = Parse("scale 2.0 center center 0 30\n");
  EXPECT_FLOAT_EQ(r.scaleX, 2.0f);
  EXPECT_FLOAT_EQ(r.scaleY, 2.0f);
  EXPECT_EQ(r.scaleCentre.x, 100);
  EXPECT_EQ(r.scaleCentre.y, 50);
  // A factor of 1.0 is held as 65535, not 65536, so 2.0 is 131070.
  EXPECT_EQ(keys.GetKeys()[0].interpolator->GetFrom(), 65535);
  EXPECT_EQ(keys.GetKeys()[0].interpolator->GetTo(), 131070);

  // The parse before did not touch the layer, so the factors start from 1.0 again. The x factor
  // goes to 0.5 and then 0.5 + 0.5 = 1.0; the y factor reaches 1.25 before the last line
  // overwrites it with the x result.
  r = Parse("scale_x 0.5 7 0 10\nrelative_scale_y 0.25 9 0 10\nrelative_scale 0.5 1 2 0 10\n");
  EXPECT_FLOAT_EQ(r.scaleX, 1.0f);
  EXPECT_FLOAT_EQ(r.scaleY, 1.0f) << "relative_scale sets both from the x factor";
  EXPECT_EQ(r.scaleCentre.x, 1);
  EXPECT_EQ(r.scaleCentre.y, 2);
  EXPECT_EQ(keys.GetKeys()[0].interpolator->GetTo(), 32767) << "truncated toward zero";
  // The third key begins at the x factor the first one ended on: 0.5 * 65535 = 32767.5, cut to
  // 32767.
  EXPECT_EQ(keys.GetKeys()[2].interpolator->GetFrom(), 32767);

  // scale_x keeps the current y factor and scaling centre y; scale_y the x ones.
  layer.scaleY = 3.0f;
  layer.scaleCentre = POINT{40, 60};
  Parse("scale_x 2.0 7 0 0\n");
  keys.Start(layer, false);
  keys.Step(layer);
  // The duration 0 is kept as one step, so frame 0 still shows the old factor 1.0 and only frame 1
  // shows 2.0.
  keys.Step(layer);
  EXPECT_FLOAT_EQ(layer.scaleX, 2.0f);
  EXPECT_FLOAT_EQ(layer.scaleY, 3.0f);
  EXPECT_EQ(layer.scaleCentre.x, 7);
  EXPECT_EQ(layer.scaleCentre.y, 60);
}

TEST_F(KeyListTest, DurationZeroAppliesOnTwoStepsAndBrightnessIsClampedOnTheWay) {
  layer.position.x = 10;
  // The brightness key runs from 255 to 300 in 4 steps, so frame 1 asks for 255 + 11 = 266, which
  // the layer holds as 255.
  Parse("pos_x 400 0 0\nbright 300 0 4\n");
  keys.Start(layer, false);
  keys.Step(layer);
  EXPECT_EQ(layer.position.x, 10) << "the start value first";
  keys.Step(layer);
  EXPECT_EQ(layer.position.x, 400);
  EXPECT_EQ(layer.alpha, 255) << "255 + 45/4 steps clamps";
  // These three steps play frames 2 to 4. Frame 4 is the brightness key's last, so the list counts
  // as playing until the step after it.
  keys.Step(layer);
  keys.Step(layer);
  keys.Step(layer);
  EXPECT_TRUE(keys.IsPlaying());
  keys.Step(layer);
  EXPECT_FALSE(keys.IsPlaying());
}

TEST_F(KeyListTest, EmptyTextsEndOrRestartOnTheirFirstStep) {
  Parse("");
  keys.Start(layer, false);
  keys.Step(layer);
  EXPECT_FALSE(keys.IsPlaying());
  keys.Start(layer, true);
  // An empty loop is over as soon as it starts. The step may restart it only once: restarting
  // until some key plays would never return.
  keys.Step(layer);
  EXPECT_TRUE(keys.IsPlaying());
  EXPECT_EQ(keys.GetFrame(), 0) << "restarted without a second step";
}

TEST_F(KeyListTest, ALoopingTurnStartsAgainInTheStepThatEndsTheCycle) {
  // Frames 0 to 60 make a cycle of 61 steps, so the 62nd step is already frame 0 of the next turn
  // and the 63rd is frame 1: 512 / 60 = 8.
  Parse("rotate 512 center center 0 60");
  keys.Start(layer, true);
  std::vector<int> angles;
  for (int i = 0; i < 63; ++i) {
    keys.Step(layer);
    angles.push_back(layer.angle);
  }
  EXPECT_EQ(angles[0], 0);
  EXPECT_EQ(angles[60], 512);
  EXPECT_EQ(angles[61], 0) << "frame 0 again, in the step that found the cycle over";
  EXPECT_EQ(angles[62], 8);
  EXPECT_EQ(layer.rotationCentre.x, 100);
  keys.Stop(layer);
  EXPECT_FALSE(keys.IsPlaying());
  EXPECT_EQ(layer.angle, 8) << "a looping list stops where it is";
}

TEST_F(KeyListTest, StopRunsAOneShotListToItsEnd) {
  Parse("pos_x 400 0 60\nbright 0 10 60\n");
  keys.Start(layer, false);
  for (int i = 0; i < 10; ++i) keys.Step(layer);
  // The keys end at different frames, 60 and 10 + 60 = 70, and the stop has to finish both,
  // including the brightness key that has hardly begun.
  keys.Stop(layer);
  EXPECT_FALSE(keys.IsPlaying());
  EXPECT_EQ(layer.position.x, 400);
  EXPECT_EQ(layer.alpha, 0);
}

// Stopping jumps to the end instead of stepping there; both must leave every property alike.
TEST_F(KeyListTest, StopLeavesTheSameValuesAsSteppingToTheEnd) {
  // The mix covers properties set by more than one key name, where the order of the keys decides
  // which value stays.
  static const char* const kNames[] = {"pos_x", "pos_y", "rotate", "bright", "scale", "scale_x", "scale_y",
                                       "relative_pos_x", "relative_scale_y", "relative_rotate"};
  // A fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < lines; ++i) {
      const char* name = kNames[random() % std::size(kNames)];
      // Scale names take a factor from 0.0 to 2.9; the others take a whole number from 0 to 299.
      const bool real = std::string(name).find("scale") != std::string::npos;
      const auto field = [&text](const std::string& value) { text.append(" ").append(value); };
      text += name;
      field(real ? std::to_string(static_cast<int>(random() % 30) / 10.0) : std::to_string(random() % 300));
      // Rotations and plain "scale" carry two centre fields, the one-axis scales carry one, and
      // positions and brightness none. A wrong count would shift the start and duration fields.
      if (std::string(name).find("rotate") != std::string::npos || std::string(name) == "scale") {
        field(std::to_string(random() % 50));
        field(std::to_string(random() % 50));
      } else if (real) {
        field(std::to_string(random() % 50));
      }
      field(std::to_string(random() % 20));
      field(std::to_string(random() % 20));
      text += random() % 2 ? " quadratic\n" : "\n";
    }
    // Starts and durations are at most 19, so the last frame is 38 at the latest. A stop after 0
    // to 24 steps can therefore fall before, within or after the playback.
    const int stopAt = static_cast<int>(random() % 25);

    StoreLayer stepped, stopped;
    CTalkCgKeyList a, b;
    a.Parse(stepped, text, "test");
    b.Parse(stopped, text, "test");
    a.Start(stepped, false);
    b.Start(stopped, false);
    for (int i = 0; i < stopAt; ++i) {
      a.Step(stepped);
      b.Step(stopped);
    }
    // A hand-set value in between, as the manager's setters do before they stop.
    stepped.position.x = stopped.position.x = -99;
    while (a.IsPlaying()) a.Step(stepped);
    // When the list has already ended, or no key still sets x, the hand-set -99 has to survive the
    // stop just as it survives the stepping.
    b.Stop(stopped);
    ASSERT_TRUE(stepped == stopped) << "seed round " << round << ":\n" << text;
  }
}

TEST_F(KeyListTest, LinesThatCannotBeReadAreSkippedWithOneLogLineEach) {
  log.lines.clear();
  // The comment counts toward the length limit, so this line is refused although its fields alone
  // are short.
  const std::string longLine = std::string("pos_x 1 0 1 // ").append(CTalkCgKeyList::kMaxLineLength, 'x');
  TalkCgKeyResult r = Parse(std::string("pos_x 10 0 1\n")
                                .append(longLine)
                                .append("\npos_y 99999999999 0 1\nscale 1e30 0 0 0 1\n"
                                        "scale nan 0 0 0 1\nrelative_pos_x 2147483647 0 1\nwobble 3 0 1\n\tpos_y 5 0 1\n"
                                        "pos_y 7 0 1\n"));
  ASSERT_EQ(keys.GetKeys().size(), 2u) << "the two good lines";
  EXPECT_EQ(r.position.x, 10);
  EXPECT_EQ(r.position.y, 7);
  EXPECT_FLOAT_EQ(r.scaleX, 1.0f);
  // The line that begins with a tab is dropped too, but silently, so the count is six and not
  // seven.
  EXPECT_EQ(log.CountFrom("CTalkCgImage"), 6u) << "long, three out of range, an overflowing sum, an unknown key";
  EXPECT_TRUE(log.Has("CTalkCgImage::ParseKeyText() 2行目が長すぎるので読み飛ばした"));
  EXPECT_TRUE(log.Has("CTalkCgImage::ParseKeyText() 3行目の数値が範囲外なので読み飛ばした"));
  EXPECT_TRUE(log.Has("CTalkCgImage::ParseKeyText() 7行目のキー[wobble]は不明なので読み飛ばした"));
}

TEST_F(KeyListTest, BezierKeysRunOnACurveOfTheirOwn) {
  Parse("pos_x 100 0 10 bezier");
  ASSERT_EQ(keys.GetKeys().size(), 1u);
  ASSERT_NE(keys.GetKeys()[0].interpolator, nullptr);
  keys.Start(layer, false);
  // Eleven steps play frames 0 to 10; the curve between the two ends is left open here.
  std::vector<int> xs = StepX(11);
  EXPECT_EQ(xs[0], 0);
  EXPECT_EQ(xs[10], 100);
}

TEST_F(KeyListTest, FarStartFramesNeitherHangAStopNorOverflowTheCounter) {
  // For the first key, start plus duration is beyond an int. The second key ends at frame
  // -2147483644, before playback begins.
  Parse("pos_x 5 2147483647 2147483647\npos_y 9 -2147483647 3\n");
  keys.Start(layer, false);
  keys.Step(layer);
  EXPECT_EQ(layer.position.x, 0);
  // Has to jump to the end value: stepping there would take billions of frames.
  keys.Stop(layer);
  EXPECT_EQ(layer.position.x, 5);
  EXPECT_EQ(layer.position.y, 0) << "a key that ended before frame 0 never plays";
}

TEST_F(KeyListTest, AShiftJisLeadByteTakesTheLineFeedAfterIt) {
  // "\x81\n" is one character to the table reader: the next line joins this one's comment.
  EXPECT_EQ(Parse("pos_x 5 0 1 // \x81\npos_x 9 0 1\npos_y 3 0 1").position.x, 5);
  // The two keys are pos_x 5 and pos_y 3; pos_x 9 was swallowed by the comment.
  EXPECT_EQ(keys.GetKeys().size(), 2u);
}

// The key reader splits lines itself; the table reader is the rule. Random lines of key words,
// numbers and every kind of separator, comment, '\r' and Shift-JIS pair must give the keys that
// the same fields give written plainly, one comma between each.
TEST_F(KeyListTest, LinesSplitAsTheTableReaderSplitsThem) {
  const char* const words[] = {"pos_x", "relative_pos_y", "scale", "scale_y", "rotate", "bright", "center",
                               "quadratic", "bezier", "12", "-7", "0.5", "+3", "2.25", "x", "\x81\x40", "\x81"};
  const char* const gaps[] = {" ", "  ", "\t", ",", " ,", ", ", "\r", "//", "/", "\x81", " \t "};
  std::mt19937 random(29);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int lines = 1 + static_cast<int>(random() % 6);
    for (int line = 0; line < lines; ++line) {
      if (random() % 4 == 0) text += random() % 2 ? " " : "\t";
      const int parts = static_cast<int>(random() % 9);
      for (int i = 0; i < parts; ++i) {
        text += words[random() % std::size(words)];
        // Two gaps in three are a plain blank, so that enough lines still form valid keys among
        // the odd separators.
        text += random() % 3 ? " " : gaps[random() % std::size(gaps)];
      }
      text += random() % 3 ? "\n" : "\r\n";
    }
    CCsvReader reader;
    ASSERT_TRUE(reader.LoadMemory(text.data(), static_cast<uint32_t>(text.size())));
    std::string plain;
    std::string fields[8];
    while (reader.ReadFields(8, fields)) {
      // Empty fields are written out as well, as neighbouring commas; dropping them would move the
      // later fields into the wrong columns.
      for (int i = 0; i < 8; ++i) plain += (i > 0 ? "," : "") + fields[i];
      plain += "\n";
    }

    StoreLayer a, b;
    CTalkCgKeyList first, second;
    const TalkCgKeyResult ra = first.Parse(a, text, nullptr);
    const TalkCgKeyResult rb = second.Parse(b, plain, nullptr);
    // Fatal on a mismatch, because the loop below indexes both lists by the first one's size.
    ASSERT_EQ(first.GetKeys().size(), second.GetKeys().size()) << text << "\n--\n" << plain;
    for (size_t i = 0; i < first.GetKeys().size(); ++i) {
      const CTalkCgKeyList::Key& x = first.GetKeys()[i];
      const CTalkCgKeyList::Key& y = second.GetKeys()[i];
      // Each list has interpolators of its own, so they are compared by their values and by
      // whether they are the accelerating kind, not by pointer.
      EXPECT_TRUE(x.type == y.type && x.start == y.start && x.centreX == y.centreX && x.centreY == y.centreY &&
                  x.interpolator->GetFrom() == y.interpolator->GetFrom() &&
                  x.interpolator->GetTo() == y.interpolator->GetTo() &&
                  x.interpolator->GetSteps() == y.interpolator->GetSteps() &&
                  (dynamic_cast<CAccelInterpolator*>(x.interpolator) != nullptr) ==
                      (dynamic_cast<CAccelInterpolator*>(y.interpolator) != nullptr))
          << "key " << i << " of\n" << text;
    }
    EXPECT_TRUE(ra.position.x == rb.position.x && ra.position.y == rb.position.y && ra.alpha == rb.alpha &&
                ra.scaleX == rb.scaleX && ra.scaleY == rb.scaleY && ra.angle == rb.angle)
        << text;
  }
}

// Factors read as the general number reader reads them, to the last bit.
TEST_F(KeyListTest, ScaleFactorsReadAsTheNumberReaderReadsThem) {
  const char* const factors[] = {"1",      "0.1",     "0.3333333", "-0.25", "12345.67", "1.",   ".5",
                                 "+2",     "0.0000001", "7.12345678", "1e0", "2.5e-1", "0x1p1", "-0",
                                 "1.2.3",  "-",       ".",         "3.14159265358979", "9999.9999999"};
  for (const char* factor : factors) {
    const float expected = StringToFloat(factor);
    Parse(std::string("scale_x ") + factor + " 0 0 10\n");
    // Malformed factors such as "1.2.3", "-" and "." must still make a key, with whatever value
    // the number reader gives them.
    ASSERT_EQ(keys.GetKeys().size(), 1u) << factor;
    // The fixed-point value shows a difference in the factor that a tolerant comparison would
    // hide. For example, 0.1 becomes 6553.5 and is cut to 6553.
    EXPECT_EQ(keys.GetKeys()[0].interpolator->GetTo(), static_cast<int>(expected * 65535.0f)) << factor;
  }
}

}  // namespace
