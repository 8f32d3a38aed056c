// A pixel shader made, once per draw, into span-wide steps: each instruction runs over a whole
// span at once (every channel of every pixel as one run of byte lanes), its source modifiers,
// scale and write mask settled when compiled. A move of a whole register is a pointer taken, not
// a copy. The pixels are the interpreter's (RasterCombine) bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/RasterSpan.h"

namespace platform::d3d8 {

class PsSpanProgram {
 public:
  // Registers as slots: t0-t3, r0-r1, v0-v1, c0-c7.
  static constexpr int kTextureSlot = 0, kTempSlot = kTextureSlot + kPsTextureCount,
                       kInputSlot = kTempSlot + kPsTempCount, kConstSlot = kInputSlot + kPsInputCount,
                       kSlotCount = kConstSlot + kPsConstCount;
  // Slots that instructions write, and so own buffers.
  static constexpr int kWrittenSlots = kInputSlot;

  using ArithFn = void (*)(const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out, int n);
  using ModifyFn = void (*)(const uint32_t* in, uint32_t* out, int n);
  using MergeFn = void (*)(const uint32_t* old, const uint32_t* value, uint32_t keep, uint32_t* out, int n);

  // The steps of program; wide picks the AVX2 loops.
  void Compile(const PsProgram& program, bool wide);

  // Runs the steps over n pixels (n <= kMaxSpan). diffuse is v0; samples[t] is what "tex tN"
  // loads; consts the spans of c0-c7; zero a span of zeros (v1, and registers never written).
  // Answers r0's pixels, valid until the next run.
  const uint32_t* Run(const uint32_t* diffuse, const uint32_t* const* samples, const uint32_t* const* consts,
                      const uint32_t* zero, int n);

 private:
  enum class Kind : uint8_t { Sample, Alias, Write };
  struct Step {
    Kind kind = Kind::Write;
    uint8_t slot = 0;     // destination
    uint8_t buffer = 0;   // which of the destination's two buffers a write fills
    uint8_t sourceCount = 0;
    uint8_t source[3] = {};
    ModifyFn modify[3] = {};  // null: the source as it is
    ArithFn arith = nullptr;  // null: a move, no arithmetic
    uint32_t keep = 0;        // the channels the write leaves as they were
  };

  std::vector<Step> m_steps;
  MergeFn m_merge = nullptr;

  // Two buffers a written slot fills in turn, so that no loop writes where it reads.
  alignas(64) uint32_t m_own[kWrittenSlots][2][kMaxSpan];
  alignas(64) uint32_t m_scratch[4][kMaxSpan];
};

}  // namespace platform::d3d8
