// Full-screen transitions by id: the table of ids with their names, kinds and capability gates,
// the interface every transition object offers, and the factory that makes one for an id.
#pragma once

#include <cstdint>

class CD3DDevice;
class CD3DImage;

// What a transition captures and which draw operation it has.
enum ScreenTransitionKind : int32_t {
  kTransitionNone = 0,   // no capture: DrawPlain
  kTransitionOut = 1,    // the leaving screen: DrawOut
  kTransitionIn = 2,     // the entering screen: DrawIn
  kTransitionCross = 3,  // both screens: DrawCross
};

// Progress value of a complete transition.
constexpr int32_t kTransitionProgressEnd = 1024;

// The colour id -1 fills the screen with (ARGB), read every frame; opaque white until the game
// sets one.
extern uint32_t TransitionFillColor;

class CScreenTransition {
 public:
  virtual int32_t GetKind() = 0;
  // Each transition overrides only the operation of its kind; the others answer false.
  virtual bool DrawPlain(CD3DDevice* device, int32_t progress);
  virtual bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress);
  virtual bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress);
  virtual bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress);
  virtual ~CScreenTransition() = default;
};

// One row of the id table.
enum class TransitionGate {
  kNone,
  kVideoMemory,        // more than 40 MiB of video memory
  kVideoMemoryOrTnL,   // the same, or transform and lighting in hardware
};

struct ScreenTransitionEntry {
  int32_t id;
  const char* name;
  int32_t kind;
  TransitionGate gate;
};

constexpr int32_t kFirstTransitionId = -1;
constexpr int32_t kLastTransitionId = 55;

// The row of an id from -1 to 55, else null.
const ScreenTransitionEntry* FindScreenTransition(int32_t id);
// The name the developer sample shows ("Trans_None" ...); ids without a row answer "".
const char* GetScreenTransitionName(int32_t id);

// Ids 0 and everything outside the table: nothing of its own is drawn.
class Trans_None : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionNone; }
  bool DrawPlain(CD3DDevice* device, int32_t progress) override;
};

// Id -1: the render target cleared to TransitionFillColor.
class Trans_Fill : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionNone; }
  bool DrawPlain(CD3DDevice* device, int32_t progress) override;
};
