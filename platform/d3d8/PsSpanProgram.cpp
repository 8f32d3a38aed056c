#include "platform/d3d8/PsSpanProgram.h"

#include <cstring>

namespace platform::d3d8 {
namespace {

// The loops work on a span as a run of bytes: every channel takes the same arithmetic, so a
// pixel's four channels are four lanes like any other. Results live in 16 bits before they
// saturate (at most 2040, at least -1020), which lets the vector code keep 16-bit lanes.
template <PsOp Op, int Scale>
VELMORA_SPAN_BODY void ArithBody(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                 const uint8_t* __restrict c, uint8_t* __restrict out, int bytes) {
  for (int k = 0; k < bytes; ++k) {
    int16_t x = a[k], y = b[k], z = c[k];
    int16_t v = 0;
    if constexpr (Op == PsOp::Mov) v = x;
    if constexpr (Op == PsOp::Add) v = static_cast<int16_t>(x + y);
    if constexpr (Op == PsOp::Sub) v = static_cast<int16_t>(x - y);
    if constexpr (Op == PsOp::Mul || Op == PsOp::Mad) {
      uint16_t t = static_cast<uint16_t>(x * y + 128);
      v = static_cast<int16_t>(static_cast<uint16_t>(t + (t >> 8)) >> 8);
      if constexpr (Op == PsOp::Mad) v = static_cast<int16_t>(v + z);
    }
    if constexpr (Op == PsOp::Lrp) {
      // Lerp255(y, z, x); y x + z (255 - x) + 128 is at most 65153.
      uint16_t t = static_cast<uint16_t>(y * x + z * (255 - x) + 128);
      v = static_cast<int16_t>(static_cast<uint16_t>(t + (t >> 8)) >> 8);
    }
    if constexpr (Scale == 1) v = static_cast<int16_t>(v * 2);
    if constexpr (Scale == 2) v = static_cast<int16_t>(v * 4);
    // Halving truncates towards zero; below zero it saturates to 0 either way.
    if constexpr (Scale == 3) v = static_cast<int16_t>(v >> 1);
    v = v < 0 ? 0 : v;
    v = v > 255 ? 255 : v;
    out[k] = static_cast<uint8_t>(v);
  }
}

template <PsOp Op, int Scale>
void Arith(const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out, int n) {
  ArithBody<Op, Scale>(reinterpret_cast<const uint8_t*>(a), reinterpret_cast<const uint8_t*>(b),
                       reinterpret_cast<const uint8_t*>(c), reinterpret_cast<uint8_t*>(out), n * 4);
}
template <PsOp Op, int Scale>
VELMORA_AVX2 void ArithAvx2(const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out, int n) {
  WideExit wideExit;
  ArithBody<Op, Scale>(reinterpret_cast<const uint8_t*>(a), reinterpret_cast<const uint8_t*>(b),
                       reinterpret_cast<const uint8_t*>(c), reinterpret_cast<uint8_t*>(out), n * 4);
}

// Source modifiers: alpha replicated (x.a), complemented (1-x), or both (1-x.a).
template <bool Replicate, bool Complement>
VELMORA_SPAN_BODY void ModifyBody(const uint32_t* __restrict in, uint32_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t v = in[i];
    if constexpr (Replicate) v = (v >> 24) * 0x01010101u;
    if constexpr (Complement) v = ~v;
    out[i] = v;
  }
}
template <bool Replicate, bool Complement>
void Modify(const uint32_t* in, uint32_t* out, int n) {
  ModifyBody<Replicate, Complement>(in, out, n);
}
template <bool Replicate, bool Complement>
VELMORA_AVX2 void ModifyAvx2(const uint32_t* in, uint32_t* out, int n) {
  WideExit wideExit;
  ModifyBody<Replicate, Complement>(in, out, n);
}

VELMORA_SPAN_BODY void MergeBody(const uint32_t* __restrict old, const uint32_t* __restrict value, uint32_t keep,
                                 uint32_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) out[i] = (old[i] & keep) | (value[i] & ~keep);
}
void Merge(const uint32_t* old, const uint32_t* value, uint32_t keep, uint32_t* out, int n) {
  MergeBody(old, value, keep, out, n);
}
VELMORA_AVX2 void MergeAvx2(const uint32_t* old, const uint32_t* value, uint32_t keep, uint32_t* out, int n) {
  WideExit wideExit;
  MergeBody(old, value, keep, out, n);
}

template <PsOp Op>
PsSpanProgram::ArithFn PickScale(int scale, bool wide) {
  switch (scale) {
    case 1: return wide ? &ArithAvx2<Op, 1> : &Arith<Op, 1>;
    case 2: return wide ? &ArithAvx2<Op, 2> : &Arith<Op, 2>;
    case 3: return wide ? &ArithAvx2<Op, 3> : &Arith<Op, 3>;
    default: return wide ? &ArithAvx2<Op, 0> : &Arith<Op, 0>;
  }
}

PsSpanProgram::ArithFn PickArith(PsOp op, int scale, bool wide) {
  switch (op) {
    case PsOp::Mov: return PickScale<PsOp::Mov>(scale, wide);
    case PsOp::Add: return PickScale<PsOp::Add>(scale, wide);
    case PsOp::Sub: return PickScale<PsOp::Sub>(scale, wide);
    case PsOp::Mul: return PickScale<PsOp::Mul>(scale, wide);
    case PsOp::Mad: return PickScale<PsOp::Mad>(scale, wide);
    case PsOp::Lrp: return PickScale<PsOp::Lrp>(scale, wide);
    default: return nullptr;
  }
}

PsSpanProgram::ModifyFn PickModify(const PsSource& src, bool wide) {
  if (src.alphaReplicate && src.complement) return wide ? &ModifyAvx2<true, true> : &Modify<true, true>;
  if (src.alphaReplicate) return wide ? &ModifyAvx2<true, false> : &Modify<true, false>;
  if (src.complement) return wide ? &ModifyAvx2<false, true> : &Modify<false, true>;
  return nullptr;
}

int SlotOf(PsRegType type, int index) {
  switch (type) {
    case PsRegType::Texture: return PsSpanProgram::kTextureSlot + index;
    case PsRegType::Temp: return PsSpanProgram::kTempSlot + index;
    case PsRegType::Input: return PsSpanProgram::kInputSlot + index;
    case PsRegType::Const: return PsSpanProgram::kConstSlot + index;
  }
  return PsSpanProgram::kInputSlot + 1;
}

}  // namespace

void PsSpanProgram::Compile(const PsProgram& program, bool wide) {
  m_steps.clear();
  m_merge = wide ? &MergeAvx2 : &Merge;
  // Which slots point into their own buffers, and which of the two.
  bool owned[kSlotCount] = {};
  uint8_t current[kSlotCount] = {};
  for (const PsInstruction& in : program.code) {
    Step step;
    step.slot = static_cast<uint8_t>(SlotOf(in.dstType, in.dstIndex));
    if (in.op == PsOp::Tex) {
      step.kind = Kind::Sample;
      owned[step.slot] = false;
      m_steps.push_back(step);
      continue;
    }
    step.sourceCount = in.sourceCount;
    bool modified = false;
    for (int s = 0; s < in.sourceCount; ++s) {
      step.source[s] = static_cast<uint8_t>(SlotOf(in.src[s].type, in.src[s].index));
      step.modify[s] = PickModify(in.src[s], wide);
      modified = modified || step.modify[s] != nullptr;
    }
    step.keep = 0;
    if (!(in.mask & kMaskB)) step.keep |= 0x000000FFu;
    if (!(in.mask & kMaskG)) step.keep |= 0x0000FF00u;
    if (!(in.mask & kMaskR)) step.keep |= 0x00FF0000u;
    if (!(in.mask & kMaskA)) step.keep |= 0xFF000000u;
    // A move without scale changes no byte (saturation included).
    bool move = in.op == PsOp::Mov && in.scale == 0;
    step.arith = move ? nullptr : PickArith(in.op, in.scale, wide);
    if (move && step.keep == 0 && !modified && !owned[step.source[0]]) {
      // The register takes the span it copies: one that no step writes, so it stays as it is.
      step.kind = Kind::Alias;
      owned[step.slot] = false;
      m_steps.push_back(step);
      continue;
    }
    step.kind = Kind::Write;
    step.buffer = owned[step.slot] ? static_cast<uint8_t>(current[step.slot] ^ 1u) : 0u;
    owned[step.slot] = true;
    current[step.slot] = step.buffer;
    m_steps.push_back(step);
  }
}

const uint32_t* PsSpanProgram::Run(const uint32_t* diffuse, const uint32_t* const* samples,
                                   const uint32_t* const* consts, const uint32_t* zero, int n) {
  const uint32_t* slots[kSlotCount];
  for (int s = 0; s < kWrittenSlots; ++s) slots[s] = zero;
  slots[kInputSlot] = diffuse;
  slots[kInputSlot + 1] = zero;
  for (int c = 0; c < kPsConstCount; ++c) slots[kConstSlot + c] = consts[c];

  for (const Step& step : m_steps) {
    if (step.kind == Kind::Sample) {
      slots[step.slot] = samples[step.slot - kTextureSlot];
      continue;
    }
    const uint32_t* src[3];
    for (int s = 0; s < step.sourceCount; ++s) {
      src[s] = slots[step.source[s]];
      if (step.modify[s] != nullptr) {
        step.modify[s](src[s], m_scratch[s], n);
        src[s] = m_scratch[s];
      }
    }
    if (step.kind == Kind::Alias) {
      slots[step.slot] = src[0];
      continue;
    }
    uint32_t* out = m_own[step.slot][step.buffer];
    const uint32_t* value = src[0];
    if (step.arith != nullptr) {
      const uint32_t* b = step.sourceCount > 1 ? src[1] : src[0];
      const uint32_t* c = step.sourceCount > 2 ? src[2] : src[0];
      uint32_t* result = step.keep == 0 ? out : m_scratch[3];
      step.arith(src[0], b, c, result, n);
      value = result;
    }
    if (step.keep != 0) m_merge(slots[step.slot], value, step.keep, out, n);
    else if (value != out) std::memcpy(out, value, sizeof(uint32_t) * static_cast<size_t>(n));
    slots[step.slot] = out;
  }
  return slots[kTempSlot];
}

}  // namespace platform::d3d8
