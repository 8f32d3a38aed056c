/*
 * Turns a decoded pixel shader into a list of steps and runs each step over a whole span of
 * pixels. Compile must come first: it picks a ready-made loop for each instruction and source and
 * fills the constant registers. Run then sets up the other registers and walks the steps: texture
 * steps go to RunTexture, the rest through Evaluate into scratch lanes and Write into m_reg, and
 * r0 is narrowed to words at the end. Programs of loads and plain moves take RunMoves, which hands
 * span pointers along instead. The buffers belong to the object, so it serves one run at a time.
 */
#include "platform/d3d8/PsSpanProgram.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d8 {
namespace {

// The loops work on a span as a run of lanes: every channel takes the same arithmetic, so a
// pixel's four channels are four lanes like any other. Sums stay within 32 bits before they clamp.
template <PsOp Op, int Scale, bool Saturate>
VELMORA_SPAN_BODY void ArithBody(const int16_t* __restrict a, const int16_t* __restrict b,
                                 const int16_t* __restrict c, int16_t* __restrict out, int lanes) {
  for (int k = 0; k < lanes; ++k) {
    // All three operands are loaded whatever the op, so b and c must point at readable lanes even
    // for a mov; Evaluate passes src[0] for the missing ones. The inputs may be the same buffer,
    // but out must not overlap them because of __restrict.
    int x = a[k], y = b[k], z = c[k];
    int v = 0;
    if constexpr (Op == PsOp::Mov) v = x;
    if constexpr (Op == PsOp::Add) v = x + y;
    if constexpr (Op == PsOp::Sub) v = x - y;
    if constexpr (Op == PsOp::Mul) v = PsMul(x, y);
    if constexpr (Op == PsOp::Mad) v = PsMul(x, y) + z;
    if constexpr (Op == PsOp::Lrp) v = PsLrp(x, y, z);
    if constexpr (Op == PsOp::Cnd) v = PsCnd(x, y, z);
    // The scale is applied to the full int before the clamp, so the narrowing to 16 bits happens
    // on a value already brought into range.
    out[k] = static_cast<int16_t>(PsClamp(PsScale(v, Scale), Saturate));
  }
}

template <PsOp Op, int Scale, bool Saturate>
void Arith(const int16_t* a, const int16_t* b, const int16_t* c, int16_t* out, int lanes) {
  ArithBody<Op, Scale, Saturate>(a, b, c, out, lanes);
}
// The same body built for AVX2. Call it only where the processor has AVX2; the Pick functions
// choose it by the wide flag given to Compile.
template <PsOp Op, int Scale, bool Saturate>
VELMORA_AVX2 void ArithAvx2(const int16_t* a, const int16_t* b, const int16_t* c, int16_t* out, int lanes) {
  WideExit wideExit;
  ArithBody<Op, Scale, Saturate>(a, b, c, out, lanes);
}

// A source's selector and modifier, pixel by pixel.
template <PsSelector Select, PsModifier Modifier>
VELMORA_SPAN_BODY void ModifyBody(const int16_t* __restrict in, int16_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) {
      int x = in[i * 4 + k];
      // The selector replaces all four lanes of the pixel with its alpha or blue before the
      // modifier is applied. The lane is read again for each k, so in and out must be separate
      // buffers.
      if constexpr (Select == PsSelector::Alpha) x = in[i * 4 + kLaneA];
      if constexpr (Select == PsSelector::Blue) x = in[i * 4 + kLaneB];
      out[i * 4 + k] = static_cast<int16_t>(PsModify(x, Modifier));
    }
  }
}
template <PsSelector Select, PsModifier Modifier>
void Modify(const int16_t* in, int16_t* out, int n) {
  ModifyBody<Select, Modifier>(in, out, n);
}
template <PsSelector Select, PsModifier Modifier>
VELMORA_AVX2 void ModifyAvx2(const int16_t* in, int16_t* out, int n) {
  WideExit wideExit;
  ModifyBody<Select, Modifier>(in, out, n);
}

// Turns the run-time modifier into a pointer to a loop with the modifier fixed at compile time.
// The default also serves an alpha or blue selector with no modifier, which still has to copy its
// lane across the pixel.
template <PsSelector Select>
PsSpanProgram::ModifyFn PickModifier(PsModifier modifier, bool wide) {
  switch (modifier) {
    case PsModifier::Negate: return wide ? &ModifyAvx2<Select, PsModifier::Negate> : &Modify<Select, PsModifier::Negate>;
    case PsModifier::Bias: return wide ? &ModifyAvx2<Select, PsModifier::Bias> : &Modify<Select, PsModifier::Bias>;
    case PsModifier::BiasNegate:
      return wide ? &ModifyAvx2<Select, PsModifier::BiasNegate> : &Modify<Select, PsModifier::BiasNegate>;
    case PsModifier::Signed: return wide ? &ModifyAvx2<Select, PsModifier::Signed> : &Modify<Select, PsModifier::Signed>;
    case PsModifier::SignedNegate:
      return wide ? &ModifyAvx2<Select, PsModifier::SignedNegate> : &Modify<Select, PsModifier::SignedNegate>;
    case PsModifier::Complement:
      return wide ? &ModifyAvx2<Select, PsModifier::Complement> : &Modify<Select, PsModifier::Complement>;
    default: return wide ? &ModifyAvx2<Select, PsModifier::None> : &Modify<Select, PsModifier::None>;
  }
}

PsSpanProgram::ModifyFn PickModify(const PsSource& src, bool wide) {
  switch (src.selector) {
    case PsSelector::Alpha: return PickModifier<PsSelector::Alpha>(src.modifier, wide);
    case PsSelector::Blue: return PickModifier<PsSelector::Blue>(src.modifier, wide);
    // A null answer means the source needs no change, and Evaluate then reads the register in
    // place without a copy into m_scratch.
    default: return src.modifier == PsModifier::None ? nullptr : PickModifier<PsSelector::None>(src.modifier, wide);
  }
}

template <PsOp Op, int Scale>
PsSpanProgram::ArithFn PickSaturate(bool saturate, bool wide) {
  if (saturate) return wide ? &ArithAvx2<Op, Scale, true> : &Arith<Op, Scale, true>;
  return wide ? &ArithAvx2<Op, Scale, false> : &Arith<Op, Scale, false>;
}
template <PsOp Op>
PsSpanProgram::ArithFn PickScale(int scale, bool saturate, bool wide) {
  // Scale and saturation become template arguments here, so the lane loop tests neither. Each
  // value of scale that Compile should tell apart needs its own case; the rest run with Scale 0.
  switch (scale) {
    case 1: return PickSaturate<Op, 1>(saturate, wide);
    case 2: return PickSaturate<Op, 2>(saturate, wide);
    case 3: return PickSaturate<Op, 3>(saturate, wide);
    default: return PickSaturate<Op, 0>(saturate, wide);
  }
}

PsSpanProgram::ArithFn PickArith(const PsInstruction& in, bool wide) {
  switch (in.op) {
    case PsOp::Mov: return PickScale<PsOp::Mov>(in.scale, in.saturate, wide);
    case PsOp::Add: return PickScale<PsOp::Add>(in.scale, in.saturate, wide);
    case PsOp::Sub: return PickScale<PsOp::Sub>(in.scale, in.saturate, wide);
    case PsOp::Mul: return PickScale<PsOp::Mul>(in.scale, in.saturate, wide);
    case PsOp::Mad: return PickScale<PsOp::Mad>(in.scale, in.saturate, wide);
    case PsOp::Lrp: return PickScale<PsOp::Lrp>(in.scale, in.saturate, wide);
    case PsOp::Cnd: return PickScale<PsOp::Cnd>(in.scale, in.saturate, wide);
    // Dp3 lands here because it mixes the channels of a pixel and cannot run lane by lane;
    // Evaluate handles it before it would call arith. Texture steps and Nop have no lane loop
    // either.
    default: return nullptr;
  }
}

// Maps a register to its row in m_reg, or in RunMoves' slots. The index is added unchecked, so it
// must lie within the count of its register type.
int SlotOf(PsRegType type, int index) {
  switch (type) {
    case PsRegType::Texture: return PsSpanProgram::kTextureSlot + index;
    case PsRegType::Temp: return PsSpanProgram::kTempSlot + index;
    case PsRegType::Input: return PsSpanProgram::kInputSlot + index;
    case PsRegType::Const: return PsSpanProgram::kConstSlot + index;
  }
  // A type outside the four cases reads as v1, which both Run and RunMoves hold at zero.
  return PsSpanProgram::kInputSlot + 1;
}

VELMORA_SPAN_BODY void WidenBody(const uint32_t* __restrict in, int16_t* __restrict out, int n) {
  // Byte k of the word becomes lane k, so 0x80FF4020 gives the lanes 32, 64, 255, 128. NarrowBody
  // packs in the same order.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<int16_t>((in[i] >> (8 * k)) & 255u);
}
VELMORA_AVX2 void WidenAvx2(const uint32_t* in, int16_t* out, int n) {
  WideExit wideExit;
  WidenBody(in, out, n);
}
void Widen(const uint32_t* in, int16_t* out, int n, bool wide) {
  if (wide) WidenAvx2(in, out, n);
  else WidenBody(in, out, n);
}

VELMORA_SPAN_BODY void NarrowBody(const int16_t* __restrict in, uint32_t* __restrict out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t word = 0;
    // Saturating before the shift keeps a lane from spilling into its neighbours: -1 cast as it
    // stands would be 0xFFFFFFFF and set the bits of every channel above it.
    for (int k = 0; k < 4; ++k) word |= static_cast<uint32_t>(PsClamp(in[i * 4 + k], true)) << (8 * k);
    out[i] = word;
  }
}
VELMORA_AVX2 void NarrowAvx2(const int16_t* in, uint32_t* out, int n) {
  WideExit wideExit;
  NarrowBody(in, out, n);
}

}  // namespace

// Rebuilds all state that depends on the program, so one object can be compiled again for the next
// draw. Compile must run before Run, and again when the constants change, since their lanes are
// copied here.
void PsSpanProgram::Compile(const PsProgram& program, const int16_t (*constants)[4], bool wide) {
  m_steps.clear();
  m_wide = wide;
  m_kills = program.kills;
  for (size_t k = 0; k < program.code.size(); ++k) {
    Step step;
    step.in = program.code[k];
    // Step has room for three modifiers, so sourceCount must not exceed 3. Entries past the count
    // stay null.
    for (int s = 0; s < step.in.sourceCount; ++s) step.modify[s] = PickModify(step.in.src[s], wide);
    step.arith = PickArith(step.in, wide);
    // The mark sits on the first instruction of a pair, found by looking one ahead. Run then
    // evaluates both and steps over the second, and the last instruction is never marked.
    step.paired = k + 1 < program.code.size() && program.code[k + 1].coissue;
    // The second pad of a 3x3 matrix follows the first directly.
    step.secondPad = step.in.op == PsOp::TexM3x3Pad && k > 0 && program.code[k - 1].op == PsOp::TexM3x3Pad;
    m_steps.push_back(step);
  }
  // Stays true for an empty program, which then answers the zero span for r0. A texkill clears it,
  // as does any arithmetic beyond an unscaled mov. Saturate is not tested, because a byte moved as
  // it is already lies in 0..255.
  m_movesOnly = true;
  for (const PsInstruction& in : program.code) {
    bool plain = true;
    for (int s = 0; s < in.sourceCount; ++s)
      plain = plain && in.src[s].modifier == PsModifier::None && in.src[s].selector == PsSelector::None;
    // A co-issued pair of plain moves writes apart and reads each channel where it writes it, so
    // it may run as two moves in turn.
    if (!(in.op == PsOp::Tex || in.op == PsOp::Nop || (in.op == PsOp::Mov && in.scale == 0 && plain)))
      m_movesOnly = false;
  }
  for (int c = 0; c < kPsConstCount; ++c) {
    // A constant defined by the program wins over the device's. Without either, the register holds
    // zeros.
    const int16_t* lanes = program.defined[c] ? program.constants[c] : (constants != nullptr ? constants[c] : nullptr);
    int16_t* reg = m_reg[kConstSlot + c];
    // The lanes are filled for kMaxSpan pixels once, so each Run can use them at any n. Run clears
    // the t, r and v registers but leaves these rows alone.
    for (int i = 0; i < kMaxSpan; ++i)
      for (int k = 0; k < 4; ++k) reg[i * 4 + k] = lanes != nullptr ? lanes[k] : 0;
    uint32_t word = 0;
    // Clamping the constant this early changes no pixel of a moves-only program: moves only copy
    // channels, and the result would be saturated on its way to words in any case.
    for (int k = 0; k < 4; ++k) word |= static_cast<uint32_t>(PsClamp(lanes != nullptr ? lanes[k] : 0, true)) << (8 * k);
    m_constWords[c] = word;
    // This needs m_movesOnly settled above. The word spans are read by RunMoves alone, so other
    // programs skip the fill.
    if (m_movesOnly) std::fill(m_constSpan[c], m_constSpan[c] + kMaxSpan, word);
  }
  if (m_movesOnly) {
    std::fill(m_zero, m_zero + kMaxSpan, 0u);
    std::fill(m_white, m_white + kMaxSpan, 0xFFFFFFFFu);
  }
}

// A full move costs only a pointer copy here, whatever the span's length. The answer may therefore
// point into the caller's own diffuse or sample buffers, which must stay unchanged as long as the
// result is used.
const uint32_t* PsSpanProgram::RunMoves(const PsSpanInputs& in, int n) {
  // What each register holds: a span of the inputs, or its own buffer once a masked move wrote it.
  const uint32_t* slots[kSlotCount];
  for (int s = 0; s < kInputSlot; ++s) slots[s] = m_zero;
  slots[kInputSlot] = in.diffuse != nullptr ? in.diffuse : m_zero;
  slots[kInputSlot + 1] = m_zero;
  for (int c = 0; c < kPsConstCount; ++c) slots[kConstSlot + c] = m_constSpan[c];
  for (const Step& step : m_steps) {
    const PsInstruction& op = step.in;
    if (op.op == PsOp::Nop) continue;
    int dst = SlotOf(op.dstType, op.dstIndex);
    if (op.op == PsOp::Tex) {
      // Loading a texture only points the register at the span already sampled for that stage; a
      // stage without samples reads as opaque white.
      slots[dst] = in.samples[op.dstIndex] != nullptr ? in.samples[op.dstIndex] : m_white;
      continue;
    }
    const uint32_t* src = slots[SlotOf(op.src[0].type, op.src[0].index)];
    bool made = false;  // src is a register's own buffer, which a later masked move may change
    // Suppose r1 was written under a mask, then moved whole to r0, then written under a mask
    // again. Had r0 merely taken r1's pointer, the last write would change r0 too, so such a
    // source is copied instead.
    for (int s = 0; s < kInputSlot; ++s) made = made || src == m_moved[s];
    if (op.mask == kMaskAll && !made) {
      slots[dst] = src;  // an input's span, never written
      continue;
    }
    // Builds the bits of the destination that survive. A mask of 8 writes lane 3 alone, so keep is
    // 0x00FFFFFF; a full mask leaves keep at 0 and the loop below is a plain copy.
    uint32_t keep = 0;
    for (int k = 0; k < 4; ++k)
      if (!(op.mask & (1 << k))) keep |= 0xFFu << (8 * k);
    // m_moved has rows for the texture and temp registers only, so dst must be below kInputSlot.
    uint32_t* out = m_moved[dst];
    const uint32_t* old = slots[dst];
    // old or src may be the out buffer itself; each pixel is read before it is written, so that is
    // harmless.
    for (int i = 0; i < n; ++i) out[i] = (old[i] & keep) | (src[i] & ~keep);
    slots[dst] = out;
  }
  return slots[kTempSlot];
}

// Runs one texture instruction for stage t, which names the destination register, the coordinates,
// the sampler and the bump settings at once. Cases that read s need an instruction with a source,
// as s is null otherwise.
void PsSpanProgram::RunTexture(const Step& step, const PsSpanInputs& in, int n) {
  const PsInstruction& op = step.in;
  int t = op.dstIndex;
  int16_t* d = m_reg[kTextureSlot + t];
  const int16_t* s = op.sourceCount > 0 ? m_reg[SlotOf(op.src[0].type, op.src[0].index)] : nullptr;
  const int32_t* cu = in.coordU[t];
  const int32_t* cv = in.coordV[t];
  auto coordU = [&](int i) { return cu != nullptr ? cu[i] : 0; };
  auto coordV = [&](int i) { return cv != nullptr ? cv[i] : 0; };
  // Samples stage t at m_u and m_v, so a case must fill both for all n pixels first. The result
  // replaces the whole of t's register, opaque white when there is no sampler.
  auto sample = [&]() {
    if (in.sample != nullptr) in.sample(in.sampleContext, t, m_u, m_v, n, m_words);
    else std::fill(m_words, m_words + n, 0xFFFFFFFFu);
    Widen(m_words, d, n, m_wide);
  };
  switch (op.op) {
    case PsOp::Tex:
      if (in.samples[t] != nullptr) {
        Widen(in.samples[t], d, n, m_wide);
      } else {
        std::fill(d, d + 4 * n, static_cast<int16_t>(255));
      }
      return;
    case PsOp::TexCoord:
      for (int i = 0; i < n; ++i) {
        d[i * 4 + kLaneR] = static_cast<int16_t>(PsCoordToLane(coordU(i)));
        d[i * 4 + kLaneG] = static_cast<int16_t>(PsCoordToLane(coordV(i)));
        d[i * 4 + kLaneB] = 0;
        d[i * 4 + kLaneA] = 255;
      }
      return;
    case PsOp::TexKill:
      // Only marks the pixel: later steps still compute it, and the caller drops it by the keep
      // array. A coordinate of exactly 0 stays. Run presets m_keep to 1 only when the program is
      // flagged as killing.
      for (int i = 0; i < n; ++i)
        if (coordU(i) < 0 || coordV(i) < 0) m_keep[i] = 0;
      return;
    case PsOp::TexBem:
    case PsOp::TexBemL:
      for (int i = 0; i < n; ++i)
        PsBumpCoords(in.bump[t], coordU(i), coordV(i), s[i * 4 + kLaneR], s[i * 4 + kLaneG], m_u[i], m_v[i]);
      sample();
      if (op.op == PsOp::TexBemL) {
        // The luminance comes from the source's blue lane and scales red, green and blue, leaving
        // the sampled alpha. s is read after sample() has overwritten d, so the source must be
        // another register.
        for (int i = 0; i < n; ++i) {
          int l = PsBumpLuminance(in.bump[t], s[i * 4 + kLaneB]);
          for (int c : {kLaneR, kLaneG, kLaneB}) d[i * 4 + c] = static_cast<int16_t>(PsMul(d[i * 4 + c], l));
        }
      }
      return;
    case PsOp::TexReg2Ar:
    case PsOp::TexReg2Gb: {
      // The Ar form takes u from alpha and v from red, the Gb form u from green and v from blue.
      int lu = op.op == PsOp::TexReg2Ar ? kLaneA : kLaneG, lv = op.op == PsOp::TexReg2Ar ? kLaneR : kLaneB;
      for (int i = 0; i < n; ++i) {
        m_u[i] = PsLaneToCoord(s[i * 4 + lu]);
        m_v[i] = PsLaneToCoord(s[i * 4 + lv]);
      }
      sample();
      return;
    }
    case PsOp::TexM3x2Pad:
    case PsOp::TexM3x3Pad: {
      // A pad stores its matrix row for the step that ends the matrix and writes no register. The
      // first row goes to m_pad[0], the second of a 3x3 to m_pad[1], so the rows must run in
      // program order.
      int32_t* pad = m_pad[step.secondPad ? 1 : 0];
      for (int i = 0; i < n; ++i) pad[i] = PsCoordDot(coordU(i), coordV(i), s[i * 4 + kLaneR], s[i * 4 + kLaneG]);
      return;
    }
    case PsOp::TexM3x2Tex:
      for (int i = 0; i < n; ++i) {
        m_u[i] = m_pad[0][i];
        m_v[i] = PsCoordDot(coordU(i), coordV(i), s[i * 4 + kLaneR], s[i * 4 + kLaneG]);
      }
      sample();
      return;
    case PsOp::TexM3x3Tex:
      // The lookup takes two coordinates, and both come from the pads; this instruction's own row
      // is not computed.
      std::copy(m_pad[0], m_pad[0] + n, m_u);
      std::copy(m_pad[1], m_pad[1] + n, m_v);
      sample();
      return;
    case PsOp::TexM3x3Spec:
    case PsOp::TexM3x3VSpec: {
      const int16_t* e = op.op == PsOp::TexM3x3Spec ? m_reg[SlotOf(op.src[1].type, op.src[1].index)] : nullptr;
      for (int i = 0; i < n; ++i) {
        // The pads give the first two components of the normal and this stage's own row gives the
        // third.
        int32_t normal[3] = {m_pad[0][i], m_pad[1][i], PsCoordDot(coordU(i), coordV(i), s[i * 4 + kLaneR], s[i * 4 + kLaneG])};
        double eye[3] = {};
        if (e != nullptr) {
          // Lanes become fractions of one, so 51 gives 0.2.
          eye[0] = e[i * 4 + kLaneR] / 255.0;
          eye[1] = e[i * 4 + kLaneG] / 255.0;
          eye[2] = e[i * 4 + kLaneB] / 255.0;
        }
        PsReflect(normal, eye, m_u[i], m_v[i]);
      }
      sample();
      return;
    }
    default: return;
  }
}

// Computes a step into result without touching any register, which lets Run evaluate both halves
// of a pair before it writes either. Modified sources use m_scratch[0] to [2], so result must be a
// different buffer.
const int16_t* PsSpanProgram::Evaluate(const Step& step, int n, int16_t* result) {
  const PsInstruction& op = step.in;
  const int16_t* src[3];
  for (int s = 0; s < op.sourceCount; ++s) {
    src[s] = m_reg[SlotOf(op.src[s].type, op.src[s].index)];
    if (step.modify[s] != nullptr) {
      step.modify[s](src[s], m_scratch[s], n);
      src[s] = m_scratch[s];
    }
  }
  if (op.op == PsOp::Dp3) {
    for (int i = 0; i < n; ++i) {
      const int16_t* a = src[0] + i * 4;
      const int16_t* b = src[1] + i * 4;
      int v = PsClamp(PsScale(PsDot3(a[kLaneR], a[kLaneG], a[kLaneB], b[kLaneR], b[kLaneG], b[kLaneB]), op.scale),
                      op.saturate);
      // The dot product goes to all four lanes; the write mask picks the ones that reach the
      // register.
      for (int k = 0; k < 4; ++k) result[i * 4 + k] = static_cast<int16_t>(v);
    }
    return result;
  }
  // The lane loop reads three operands for every op, so missing ones borrow src[0] rather than an
  // unset pointer.
  const int16_t* b = op.sourceCount > 1 ? src[1] : src[0];
  const int16_t* c = op.sourceCount > 2 ? src[2] : src[0];
  step.arith(src[0], b, c, result, 4 * n);
  return result;
}

void PsSpanProgram::Write(const PsInstruction& op, const int16_t* value, int n) {
  int16_t* d = m_reg[SlotOf(op.dstType, op.dstIndex)];
  if (op.mask == kMaskAll) {
    std::memcpy(d, value, sizeof(int16_t) * 4 * static_cast<size_t>(n));
    return;
  }
  for (int k = 0; k < 4; ++k) {
    // Bit k of the mask stands for lane k. Testing it outside the pixel loop keeps the inner loop
    // free of branches.
    if (!(op.mask & (1 << k))) continue;
    for (int i = 0; i < n; ++i) d[i * 4 + k] = value[i * 4 + k];
  }
}

const uint32_t* PsSpanProgram::Run(const PsSpanInputs& in, int n, const uint8_t** keep) {
  if (m_movesOnly) {
    *keep = nullptr;
    return RunMoves(in, n);
  }
  // Registers a program reads before writing hold 0; v0 is the diffuse colour.
  for (int s = kTextureSlot; s < kInputSlot; ++s) std::memset(m_reg[s], 0, sizeof(int16_t) * 4 * static_cast<size_t>(n));
  std::memset(m_reg[kInputSlot + 1], 0, sizeof(int16_t) * 4 * static_cast<size_t>(n));
  if (in.diffuse != nullptr) Widen(in.diffuse, m_reg[kInputSlot], n, m_wide);
  else std::memset(m_reg[kInputSlot], 0, sizeof(int16_t) * 4 * static_cast<size_t>(n));
  if (m_kills) std::memset(m_keep, 1, static_cast<size_t>(n));

  for (size_t k = 0; k < m_steps.size(); ++k) {
    const Step& step = m_steps[k];
    const PsInstruction& op = step.in;
    if (op.op == PsOp::Nop) continue;
    // Relies on the order of PsOp: the texture ops must stay contiguous from Tex to TexM3x3VSpec.
    // Any other op but Nop goes to Evaluate, which needs an arith loop for it unless it is Dp3.
    if (op.op >= PsOp::Tex && op.op <= PsOp::TexM3x3VSpec) {
      RunTexture(step, in, n);
      continue;
    }
    const int16_t* value = Evaluate(step, n, m_scratch[3]);
    if (step.paired) {
      // Both read the registers as they were before the pair.
      const int16_t* second = Evaluate(m_steps[k + 1], n, m_scratch[4]);
      // With r1 copied to r0's colour and r0's alpha to r1's, the second must see the old r0. Both
      // values are ready in their own scratch rows by now, so the order of the two writes cannot
      // alter what was read.
      Write(op, value, n);
      Write(m_steps[k + 1].in, second, n);
      ++k;
      continue;
    }
    Write(op, value, n);
  }
  // Only r0 leaves the program, and this is where its lanes are saturated to bytes.
  if (m_wide) NarrowAvx2(m_reg[kTempSlot], m_out, n);
  else NarrowBody(m_reg[kTempSlot], m_out, n);
  *keep = m_kills ? m_keep : nullptr;
  return m_out;
}

}  // namespace platform::d3d8
