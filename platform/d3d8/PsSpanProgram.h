// A pixel shader made, once per draw, into span-wide steps: each instruction runs over a whole
// span at once (every channel of every pixel as one run of 16-bit lanes), its source modifiers,
// scale, clamp and write mask settled when compiled. Texture instructions that read at computed
// coordinates gather a span's coordinates and sample them in one call. The pixels are the
// reference's (RunPixelShaderReference) bit for bit.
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

  using ArithFn = void (*)(const int16_t* a, const int16_t* b, const int16_t* c, int16_t* out, int lanes);
  using ModifyFn = void (*)(const int16_t* in, int16_t* out, int n);

  // The steps of program, with the device's constants (lanes) for the registers no def sets;
  // wide picks the AVX2 loops.
  void Compile(const PsProgram& program, const int16_t (*constants)[4], bool wide);

  // Runs the steps over n pixels (n <= kMaxSpan). Answers r0's pixels as ARGB words, valid until
  // the next run; keep, when the program kills, 1 for each pixel that stays (else null).
  const uint32_t* Run(const PsSpanInputs& in, int n, const uint8_t** keep);

 private:
  struct Step {
    PsInstruction in;
    ModifyFn modify[3] = {};  // null: the source as it is
    ArithFn arith = nullptr;  // null: a step of its own kind (texture, dp3)
    bool paired = false;      // the next step is co-issued with this one
    bool secondPad = false;   // the second row of a 3x3 matrix
  };

  void RunTexture(const Step& step, const PsSpanInputs& in, int n);
  const uint32_t* RunMoves(const PsSpanInputs& in, int n);
  const int16_t* Evaluate(const Step& step, int n, int16_t* result);
  void Write(const PsInstruction& in, const int16_t* value, int n);

  std::vector<Step> m_steps;
  bool m_wide = false;
  bool m_kills = false;
  // Only loads and plain moves: no value leaves 0..1, so the words are moved as they are.
  bool m_movesOnly = false;
  uint32_t m_constWords[kPsConstCount] = {};

  alignas(64) int16_t m_reg[kSlotCount][kMaxSpan * 4];
  alignas(64) int16_t m_scratch[5][kMaxSpan * 4];
  alignas(64) int32_t m_u[kMaxSpan];
  alignas(64) int32_t m_v[kMaxSpan];
  alignas(64) int32_t m_pad[2][kMaxSpan];
  alignas(64) uint32_t m_words[kMaxSpan];
  alignas(64) uint32_t m_out[kMaxSpan];
  alignas(64) uint32_t m_moved[kInputSlot][kMaxSpan];  // t0-t3, r0-r1 of a program of moves
  alignas(64) uint32_t m_zero[kMaxSpan];
  alignas(64) uint32_t m_white[kMaxSpan];
  alignas(64) uint32_t m_constSpan[kPsConstCount][kMaxSpan];
  alignas(64) uint8_t m_keep[kMaxSpan];
};

}  // namespace platform::d3d8
