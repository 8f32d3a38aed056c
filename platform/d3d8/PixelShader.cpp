/*
 * Turns version 1.0 and 1.1 pixel shaders, given as text or tokens, into a PsProgram and runs them
 * one pixel at a time on integer lanes. AssemblePixelShader translates the text line by line and
 * then passes its tokens through Decode, so both kinds of input obey one set of rules.
 * DecodePixelShader exposes the same Decode and leaves an empty program on failure.
 * RunPixelShaderReference checks nothing itself: it relies on the order Decode enforced, above all
 * for matrix rows and co-issued pairs. The bump, luminance and reflection functions hold the
 * coordinate arithmetic it needs.
 */
#include "platform/d3d8/PixelShader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {
namespace {

// Direct3D 8's token form (the constants of d3d8.h). Instruction: opcode in bits 0-15, co-issue
// bit 30. Parameter: bit 31 set, register type in 28-30, number in 0-10; a destination's write
// mask in 16-19 (red first), saturate in 20-23 and shift in 24-27; a source's swizzle in 16-23
// and modifier in 24-27. A def's destination is followed by its four floats (r, g, b, a).
constexpr DWORD kEndToken = D3DPS_END();
constexpr DWORD kVersion10 = D3DPS_VERSION(1, 0), kVersion11 = D3DPS_VERSION(1, 1);
constexpr DWORD kParamBit = 0x80000000u;
// These masks list the bits each kind of token may carry; Decode refuses a token with a bit
// outside them instead of ignoring it.
constexpr DWORD kInstructionBits = D3DSI_OPCODE_MASK | D3DSI_COISSUE;
constexpr DWORD kRegisterBits = kParamBit | D3DSP_REGTYPE_MASK | D3DSP_REGNUM_MASK;
constexpr DWORD kDstBits = kRegisterBits | D3DSP_WRITEMASK_ALL | D3DSP_DSTMOD_MASK | D3DSP_DSTSHIFT_MASK;
constexpr DWORD kSrcBits = kRegisterBits | D3DSP_SWIZZLE_MASK | D3DSP_SRCMOD_MASK;
// Result shifts by scale (none, _x2, _x4, _d2): a signed 4-bit power of two.
constexpr DWORD kShifts[4] = {0, 1, 2, 15};
// The bound used when the caller gives no token count. Decode stops earlier at the end token or at
// the first error.
constexpr size_t kTokenLimit = 4096;

// Selects the rules Decode applies. Arithmetic instructions may carry result modifiers and be
// co-issued, the other two kinds may not, and a def is followed by raw floats instead of source
// tokens.
enum class Kind : uint8_t { Arith, Texture, Def };

// sources counts source parameters alone. The destination is implied for everything but nop, and
// the four floats of a def are not counted.
struct OpInfo {
  const char* name;
  PsOp op;
  DWORD code;
  Kind kind;
  int sources;
};

// Serves both directions: the assembler searches by name and the decoder by code, so the two
// accept the same instructions with the same number of sources.
const OpInfo kOps[] = {
    {"nop", PsOp::Nop, D3DSIO_NOP, Kind::Arith, 0},
    {"mov", PsOp::Mov, D3DSIO_MOV, Kind::Arith, 1},
    {"add", PsOp::Add, D3DSIO_ADD, Kind::Arith, 2},
    {"sub", PsOp::Sub, D3DSIO_SUB, Kind::Arith, 2},
    {"mad", PsOp::Mad, D3DSIO_MAD, Kind::Arith, 3},
    {"mul", PsOp::Mul, D3DSIO_MUL, Kind::Arith, 2},
    {"dp3", PsOp::Dp3, D3DSIO_DP3, Kind::Arith, 2},
    {"lrp", PsOp::Lrp, D3DSIO_LRP, Kind::Arith, 3},
    {"cnd", PsOp::Cnd, D3DSIO_CND, Kind::Arith, 3},
    {"texcoord", PsOp::TexCoord, D3DSIO_TEXCOORD, Kind::Texture, 0},
    {"texkill", PsOp::TexKill, D3DSIO_TEXKILL, Kind::Texture, 0},
    {"tex", PsOp::Tex, D3DSIO_TEX, Kind::Texture, 0},
    {"texbem", PsOp::TexBem, D3DSIO_TEXBEM, Kind::Texture, 1},
    {"texbeml", PsOp::TexBemL, D3DSIO_TEXBEML, Kind::Texture, 1},
    {"texreg2ar", PsOp::TexReg2Ar, D3DSIO_TEXREG2AR, Kind::Texture, 1},
    {"texreg2gb", PsOp::TexReg2Gb, D3DSIO_TEXREG2GB, Kind::Texture, 1},
    {"texm3x2pad", PsOp::TexM3x2Pad, D3DSIO_TEXM3x2PAD, Kind::Texture, 1},
    {"texm3x2tex", PsOp::TexM3x2Tex, D3DSIO_TEXM3x2TEX, Kind::Texture, 1},
    {"texm3x3pad", PsOp::TexM3x3Pad, D3DSIO_TEXM3x3PAD, Kind::Texture, 1},
    {"texm3x3tex", PsOp::TexM3x3Tex, D3DSIO_TEXM3x3TEX, Kind::Texture, 1},
    {"texm3x3spec", PsOp::TexM3x3Spec, D3DSIO_TEXM3x3SPEC, Kind::Texture, 2},
    {"texm3x3vspec", PsOp::TexM3x3VSpec, D3DSIO_TEXM3x3VSPEC, Kind::Texture, 1},
    {"def", PsOp::Def, D3DSIO_DEF, Kind::Def, 0},
};

// Instructions of later versions, named when refused.
const char* const kLaterOps[] = {"dp4", "cmp", "texdp3", "texdp3tex", "texm3x3", "texreg2rgb", "texm3x2depth",
                                 "texld", "texcrd", "bem", "phase"};

// The comparison is exact, so the caller passes the name in lower case and with its modifiers cut
// off.
const OpInfo* FindOp(const std::string& name) {
  for (const OpInfo& info : kOps)
    if (name == info.name) return &info;
  return nullptr;
}
const OpInfo* FindOp(DWORD code) {
  for (const OpInfo& info : kOps)
    if (code == info.code) return &info;
  return nullptr;
}

int RegisterLimit(PsRegType type) {
  switch (type) {
    case PsRegType::Temp: return kPsTempCount;
    case PsRegType::Texture: return kPsTextureCount;
    case PsRegType::Input: return kPsInputCount;
    case PsRegType::Const: return kPsConstCount;
  }
  return 0;
}

// "r0", "t1", "v0", "c7".
bool ParseRegister(const std::string& text, PsRegType& type, uint8_t& index) {
  if (text.size() < 2) return false;
  switch (std::tolower(static_cast<unsigned char>(text[0]))) {
    case 'r': type = PsRegType::Temp; break;
    case 't': type = PsRegType::Texture; break;
    case 'v': type = PsRegType::Input; break;
    case 'c': type = PsRegType::Const; break;
    default: return false;
  }
  int value = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
    // Stops before a long run of digits can overflow value, and keeps the number within the
    // uint8_t index. Leading zeros pass, so r01 is r1.
    if (value > 255) return false;
  }
  if (value >= RegisterLimit(type)) return false;
  index = static_cast<uint8_t>(value);
  return true;
}

// No letters means all four channels. Order is free and the two alphabets may mix, but naming a
// channel twice is refused: "ag" passes, while "rr" and "rx" do not.
bool ParseMask(const std::string& text, uint8_t& mask) {
  if (text.empty()) {
    mask = kMaskAll;
    return true;
  }
  mask = 0;
  for (char c : text) {
    uint8_t bit = 0;
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'r':
      case 'x': bit = kMaskR; break;
      case 'g':
      case 'y': bit = kMaskG; break;
      case 'b':
      case 'z': bit = kMaskB; break;
      case 'a':
      case 'w': bit = kMaskA; break;
      default: return false;
    }
    if (mask & bit) return false;
    mask |= bit;
  }
  return true;
}

DWORD RegisterToken(PsRegType type, uint8_t index) {
  return kParamBit | (static_cast<DWORD>(type) << D3DSP_REGTYPE_SHIFT) | index;
}

// Our masks are in ARGB word order (blue lowest), the tokens' red first: red and blue swap.
uint8_t SwapRedBlue(uint8_t mask) {
  // The swap is its own inverse, so it serves both writing and reading tokens. Red moves between
  // bit 2 here and bit 0 in the token, while green and alpha stay in place.
  return static_cast<uint8_t>((mask & (kMaskG | kMaskA)) | ((mask & kMaskB) << 2) | ((mask & kMaskR) >> 2));
}

// scale is an index into kShifts, not the shift itself: 3 stands for _d2 and is stored as 15,
// which is -1 in four bits.
DWORD DestinationToken(PsRegType type, uint8_t index, uint8_t mask, uint8_t scale, bool saturate) {
  return RegisterToken(type, index) | (static_cast<DWORD>(SwapRedBlue(mask)) << 16) |
         (saturate ? D3DSPDM_SATURATE : D3DSPDM_NONE) | (kShifts[scale & 3] << D3DSP_DSTSHIFT_SHIFT);
}

DWORD SourceToken(const PsSource& source) {
  DWORD swizzle = source.selector == PsSelector::Alpha  ? D3DSP_REPLICATEALPHA
                  : source.selector == PsSelector::Blue ? D3DSP_REPLICATEBLUE
                                                        : D3DSP_NOSWIZZLE;
  // The register type and the modifier go into the token as their enumerator values, and the
  // readers below cast them back. Renumbering either enum would therefore change the token form.
  return RegisterToken(source.type, source.index) | swizzle |
         (static_cast<DWORD>(source.modifier) << D3DSP_SRCMOD_SHIFT);
}

// The register of a parameter token; false for a register version 1.1 does not have.
bool ReadRegister(DWORD token, PsRegType& type, uint8_t& index) {
  DWORD number = token & D3DSP_REGNUM_MASK;
  type = static_cast<PsRegType>((token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT);
  // The cast can produce a value that names no PsRegType, so the range is tested before the value
  // is used to pick a limit. This takes Texture as the highest enumerator.
  if (static_cast<int>(type) > static_cast<int>(PsRegType::Texture)) return false;
  if (number >= static_cast<DWORD>(RegisterLimit(type))) return false;
  index = static_cast<uint8_t>(number);
  return true;
}

// A destination's mask, scale and saturate; false for a shift or modifier 1.1 does not have.
bool ReadDestinationModifiers(DWORD token, PsInstruction& in) {
  in.mask = SwapRedBlue(static_cast<uint8_t>((token & D3DSP_WRITEMASK_ALL) >> 16));
  DWORD modifier = token & D3DSP_DSTMOD_MASK;
  if (modifier != D3DSPDM_NONE && modifier != D3DSPDM_SATURATE) return false;
  in.saturate = modifier == D3DSPDM_SATURATE;
  DWORD shift = (token & D3DSP_DSTSHIFT_MASK) >> D3DSP_DSTSHIFT_SHIFT;
  // Searches for the stored shift and keeps its index, so 15 comes back as scale 3. Other shifts,
  // such as 3 for a factor of eight, are not in kShifts and fail.
  for (uint8_t scale = 0; scale < 4; ++scale)
    if (kShifts[scale] == shift) {
      in.scale = scale;
      return true;
    }
  return false;
}

// A source's selector and modifier; false for a swizzle or modifier 1.1 does not have.
bool ReadSourceModifiers(DWORD token, PsSource& source) {
  switch (token & D3DSP_SWIZZLE_MASK) {
    case D3DSP_NOSWIZZLE: source.selector = PsSelector::None; break;
    case D3DSP_REPLICATEALPHA: source.selector = PsSelector::Alpha; break;
    case D3DSP_REPLICATEBLUE: source.selector = PsSelector::Blue; break;
    default: return false;
  }
  DWORD modifier = (token & D3DSP_SRCMOD_MASK) >> D3DSP_SRCMOD_SHIFT;
  // Takes Complement as the highest enumerator; a larger number would be cast to a modifier that
  // does not exist.
  if (modifier > static_cast<DWORD>(PsModifier::Complement)) return false;
  source.modifier = static_cast<PsModifier>(modifier);
  return true;
}

std::string Lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Operands are separated by commas; blanks inside one ("1 - t0") are dropped.
std::vector<std::string> SplitOperands(const std::string& text) {
  std::vector<std::string> operands;
  std::string operand;
  bool any = false;
  for (char c : text) {
    if (c == ',') {
      operands.push_back(operand);
      operand.clear();
      any = true;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      operand += c;
    }
  }
  // After a comma the last operand counts even when it is empty: "r0," gives "r0" and an empty
  // string, which the operand parsers refuse. Blank text gives no operands, as nop needs.
  if (!operand.empty() || any) operands.push_back(operand);
  return operands;
}

bool ParseFloat(const std::string& text, DWORD& bits) {
  if (text.empty()) return false;
  char* end = nullptr;
  float value = std::strtof(text.c_str(), &end);
  // The whole operand has to be consumed and the value finite, so "1.0x", "inf" and "1e99" are all
  // refused. What goes into the token is the float's bit pattern.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  std::memcpy(&bits, &value, 4);
  return true;
}

// "-t0_bx2", "1-r0.a", "t1_bias.b", "-c2": the register token of a source, or false.
bool ParseSource(std::string text, DWORD& token, std::string& what) {
  // Peels the text from the outside in. For "-t0_bx2" the minus sets negate, there is no selector,
  // "_bx2" is cut off as the suffix and "t0" is left for ParseRegister; negate and the suffix then
  // join into SignedNegate.
  text = Lower(text);
  bool negate = false, complement = false;
  // SplitOperands has already dropped blanks, so "1 - t0" arrives here as "1-t0".
  if (text.rfind("1-", 0) == 0) {
    complement = true;
    text.erase(0, 2);
  } else if (!text.empty() && text[0] == '-') {
    negate = true;
    text.erase(0, 1);
  }
  PsSelector selector = PsSelector::None;
  std::string suffix;
  size_t dot = text.find('.');
  if (dot != std::string::npos) {
    std::string swizzle = text.substr(dot + 1);
    text.erase(dot);
    // The modifier may also follow the selector: "r0.a_bias".
    size_t under = swizzle.find('_');
    if (under != std::string::npos) {
      suffix = swizzle.substr(under);
      swizzle.erase(under);
    }
    if (swizzle == "a" || swizzle == "w") selector = PsSelector::Alpha;
    else if (swizzle == "b" || swizzle == "z") selector = PsSelector::Blue;
    else if (swizzle != "rgba" && swizzle != "xyzw") {
      what = "unsupported selector ." + swizzle;
      return false;
    }
  }
  // Only the text before the dot is left here, so this finds a modifier placed ahead of the
  // selector. One on each side, as in "r0_bias.a_bx2", is refused.
  size_t under = text.find('_');
  if (under != std::string::npos) {
    if (!suffix.empty()) {
      what = "two source modifiers";
      return false;
    }
    suffix = text.substr(under);
    text.erase(under);
  }
  PsModifier modifier = PsModifier::None;
  // A source token has a single modifier field, so a minus together with _bias or _bx2 has to
  // become one combined enumerator.
  if (suffix == "_bias") modifier = negate ? PsModifier::BiasNegate : PsModifier::Bias;
  else if (suffix == "_bx2") modifier = negate ? PsModifier::SignedNegate : PsModifier::Signed;
  else if (!suffix.empty()) {
    what = "unknown source modifier " + suffix;
    return false;
  } else if (negate) modifier = PsModifier::Negate;
  if (complement) {
    if (modifier != PsModifier::None) {
      what = "1- takes no other modifier";
      return false;
    }
    modifier = PsModifier::Complement;
  }
  PsRegType type;
  uint8_t index;
  if (!ParseRegister(text, type, index)) {
    what = "bad source";
    return false;
  }
  PsSource source;
  source.type = type;
  source.index = index;
  source.modifier = modifier;
  source.selector = selector;
  token = SourceToken(source);
  return true;
}

// A pad row only contributes a coordinate to its matrix. It samples nothing and leaves its t
// register unwritten, so Decode does not count that register as loaded.
bool IsPad(PsOp op) { return op == PsOp::TexM3x2Pad || op == PsOp::TexM3x3Pad; }

// Decodes tokens; on failure says why and at which instruction (counted from 0, the version
// not included).
bool Decode(const DWORD* tokens, size_t count, DWORD maxVersion, PsProgram& program, std::string& why,
            size_t& failedAt) {
  program = PsProgram();
  failedAt = 0;
  auto fail = [&](const char* what) {
    why = what;
    return false;
  };
  if (tokens == nullptr || count == 0) return fail("no tokens");
  DWORD version = tokens[0];
  if (version != kVersion10 && version != kVersion11) return fail("not a version 1.0 or 1.1 shader");
  // The high half of a pixel shader version is 0xFFFF, and the low half holds major and minor. A
  // limit of 0xFFFF0101 thus admits 0xFFFF0100, while a limit with another high half admits
  // nothing.
  if ((maxVersion & 0xFFFF0000u) != 0xFFFF0000u || (maxVersion & 0xFFFFu) < (version & 0xFFFFu))
    return fail("a later version than the device's");
  program.version = version;
  // The t registers written so far. An instruction whose source is a t register not marked here is
  // refused.
  bool loaded[kPsTextureCount] = {};
  // A matrix in progress: the pads seen, the register the next row writes and its source.
  struct {
    PsOp kind = PsOp::Nop;
    int pads = 0;
    int next = 0;
    int source = 0;
  } matrix;
  // What the co-issue test needs to know about the instruction before: whether it was arithmetic,
  // whether it was already the second of a pair, and which channels it wrote.
  bool lastArith = false, lastPaired = false;
  uint8_t lastMask = 0;
  size_t i = 1;
  // Each continue advances failedAt, so nop and def are counted as well. The assembler's
  // instructionLines is filled in the same step, and the two have to agree.
  for (;; ++failedAt) {
    if (i >= count) return fail("no end token");
    DWORD token = tokens[i++];
    // Comments are skipped whole; they change nothing between the instructions around them.
    while ((token & D3DSI_OPCODE_MASK) == D3DSIO_COMMENT) {
      if ((token & kParamBit) != 0) return fail("bad comment token");
      size_t length = (token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT;
      // Comparing by subtraction keeps a large length from overflowing i. The <= leaves at least
      // one token for the read after the comment: with 5 tokens left, a length of 4 is the most
      // that passes.
      if (count - i <= length) return fail("a comment past the end");
      i += length;
      token = tokens[i++];
    }
    if (token == kEndToken) {
      if (matrix.pads != 0) return fail("a matrix without its last row");
      return true;
    }
    if ((token & ~kInstructionBits) != 0) return fail("unknown instruction bits");
    const OpInfo* info = FindOp(token & D3DSI_OPCODE_MASK);
    if (info == nullptr) return fail("unknown instruction");
    PsInstruction in;
    in.op = info->op;
    in.coissue = (token & D3DSI_COISSUE) != 0;
    if (info->kind != Kind::Arith && in.coissue) return fail("a texture instruction or def co-issued");
    // Stands before the nop branch, so not even a nop or def can come between matrix rows.
    // RunPixelShaderReference depends on the rows being adjacent.
    if (matrix.pads != 0 && info->kind != Kind::Texture) return fail("a matrix without its last row");
    if (in.op == PsOp::Nop) {
      if (in.coissue) return fail("nop co-issued");
      lastArith = false;
      continue;
    }
    if (i >= count) return fail("no destination");
    DWORD dst = tokens[i++];
    if ((dst & ~kDstBits) != 0 || (dst & kParamBit) == 0) return fail("bad destination token");
    if (!ReadRegister(dst, in.dstType, in.dstIndex)) return fail("bad destination");
    if (!ReadDestinationModifiers(dst, in)) return fail("a result shift or modifier version 1.1 does not have");
    if (info->kind != Kind::Arith && (in.scale != 0 || in.saturate))
      return fail("a modifier on a texture instruction or def");

    if (info->kind == Kind::Def) {
      if (in.dstType != PsRegType::Const || in.mask != kMaskAll) return fail("def writes a whole constant");
      if (count - i < 4) return fail("def without its values");
      // The floats come red first, while the lanes follow the ARGB word with blue lowest.
      const int lanes[4] = {kLaneR, kLaneG, kLaneB, kLaneA};
      for (int c = 0; c < 4; ++c) {
        float value;
        std::memcpy(&value, &tokens[i++], 4);
        // NaN is the one value unequal to itself. It would pass both comparisons of the clamp and
        // reach lround, so it becomes 0 first.
        if (!(value == value)) value = 0.0f;
        value = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
        // Lanes count 1.0 as 255: 0.5 gives lround(127.5) = 128, and -2 is clamped and gives -255.
        program.constants[in.dstIndex][lanes[c]] = static_cast<int16_t>(std::lround(value * 255.0f));
      }
      program.defined[in.dstIndex] = true;
      // A def adds nothing to program.code, so lastArith is left as it was: the arithmetic
      // instructions on either side of it are still neighbours when the program runs.
      continue;
    }

    in.sourceCount = static_cast<uint8_t>(info->sources);
    for (int s = 0; s < in.sourceCount; ++s) {
      if (i >= count) return fail("missing source");
      DWORD src = tokens[i++];
      if ((src & ~kSrcBits) != 0 || (src & kParamBit) == 0) return fail("bad source token");
      PsSource& source = in.src[s];
      if (!ReadRegister(src, source.type, source.index)) return fail("bad source");
      if (!ReadSourceModifiers(src, source)) return fail("a swizzle or source modifier version 1.1 does not have");
      // Tested before this instruction marks its own destination, so "add t0, t0, r0" cannot vouch
      // for its own source.
      if (source.type == PsRegType::Texture && !loaded[source.index])
        return fail("reads a texture register nothing wrote");
    }

    if (info->kind == Kind::Texture) {
      if (in.dstType != PsRegType::Texture || in.mask != kMaskAll) return fail("texture instructions write a whole t register");
      for (int s = 0; s < in.sourceCount; ++s) {
        const PsSource& source = in.src[s];
        if (source.modifier != PsModifier::None || source.selector != PsSelector::None)
          return fail("texture instructions take plain registers");
        // The first source must be a lower-numbered t register, so t2 may read t0 or t1 but not t2
        // or t3. Only texm3x3spec has a second source, and that has to be a constant.
        bool wanted = s == 0 ? source.type == PsRegType::Texture && source.index < in.dstIndex
                             : source.type == PsRegType::Const;
        if (!wanted) return fail("a texture instruction reads an earlier t register");
      }
      int t = in.dstIndex;
      // Follows a matrix row by row. With t0 as source, "texm3x3pad t1" sets pads to 1 and next to
      // 2, "texm3x3pad t2" sets them to 2 and 3, and "texm3x3tex t3" then matches kind, count,
      // register and source and closes the matrix.
      switch (in.op) {
        case PsOp::TexM3x2Pad:
          if (matrix.pads != 0) return fail("a matrix inside a matrix");
          matrix = {PsOp::TexM3x2Pad, 1, t + 1, in.src[0].index};
          break;
        case PsOp::TexM3x3Pad:
          if (matrix.pads == 0) {
            matrix = {PsOp::TexM3x3Pad, 1, t + 1, in.src[0].index};
          } else if (matrix.kind == PsOp::TexM3x3Pad && matrix.pads == 1 && matrix.next == t &&
                     matrix.source == in.src[0].index) {
            matrix.pads = 2;
            matrix.next = t + 1;
          } else {
            return fail("texm3x3pad out of its matrix");
          }
          break;
        case PsOp::TexM3x2Tex:
          if (matrix.kind != PsOp::TexM3x2Pad || matrix.pads != 1 || matrix.next != t ||
              matrix.source != in.src[0].index)
            return fail("texm3x2tex without its texm3x2pad");
          // Clearing pads is enough to end the matrix, because each test of the other fields also
          // asks for a nonzero count.
          matrix.pads = 0;
          break;
        case PsOp::TexM3x3Tex:
        case PsOp::TexM3x3Spec:
        case PsOp::TexM3x3VSpec:
          if (matrix.kind != PsOp::TexM3x3Pad || matrix.pads != 2 || matrix.next != t ||
              matrix.source != in.src[0].index)
            return fail("a texm3x3 row without its two texm3x3pad");
          matrix.pads = 0;
          break;
        default:
          if (matrix.pads != 0) return fail("a matrix without its last row");
          break;
      }
      bool samples = in.op != PsOp::TexCoord && in.op != PsOp::TexKill && !IsPad(in.op);
      // The flags tell the caller what to supply. usesTexture marks the stages that sample at all,
      // loadsTexture those whose texels are expected ready in the samples input, and usesCoords
      // those whose coordinates the shader itself computes with.
      if (samples) program.usesTexture[t] = true;
      if (in.op == PsOp::Tex) program.loadsTexture[t] = true;
      if (in.op != PsOp::Tex && in.op != PsOp::TexReg2Ar && in.op != PsOp::TexReg2Gb) program.usesCoords[t] = true;
      if (in.op == PsOp::TexKill) program.kills = true;
      // texkill and the pads leave their register unwritten, so a later read of it still needs
      // another instruction to fill it.
      if (in.op != PsOp::TexKill && !IsPad(in.op)) loaded[t] = true;
      program.code.push_back(in);
      lastArith = false;
      continue;
    }

    // Arithmetic.
    if (in.dstType != PsRegType::Temp && in.dstType != PsRegType::Texture) return fail("writes a read-only register");
    if (in.mask == 0) return fail("an empty write mask");
    if (in.op == PsOp::Cnd && program.version == kVersion11 &&
        !(in.src[0].type == PsRegType::Temp && in.src[0].index == 0 && in.src[0].selector == PsSelector::Alpha &&
          in.src[0].modifier == PsModifier::None))
      return fail("cnd's condition is r0.a");
    if (in.coissue) {
      // lastPaired keeps a group to two: a third instruction marked for co-issue is refused,
      // because the executor runs an instruction with the next one only.
      if (!lastArith || lastPaired) return fail("a co-issued instruction needs an arithmetic one before it");
      // Both results are stored after both are computed, so overlapping masks would let the second
      // write hide part of the first.
      if ((in.mask & lastMask) != 0) return fail("co-issued instructions write apart (.rgb and .a)");
      lastPaired = true;
    } else {
      lastPaired = false;
    }
    lastArith = true;
    lastMask = in.mask;
    if (in.dstType == PsRegType::Texture) loaded[in.dstIndex] = true;
    program.code.push_back(in);
  }
}

// Lane 0 is the lowest byte, blue: 0x80FF4020 gives 32, 64, 255 and 128.
void Lanes(uint32_t word, int* out) {
  for (int c = 0; c < 4; ++c) out[c] = static_cast<int>((word >> (8 * c)) & 255u);
}

}  // namespace

// On failure tokens is left empty and error gives the reason, with its line number unless there
// was no text at all. On success tokens starts with the version and ends with the end token.
bool AssemblePixelShader(const char* text, size_t length, std::vector<DWORD>& tokens, std::string& error) {
  tokens.clear();
  error.clear();
  if (text == nullptr) {
    error = "no source";
    return false;
  }
  // Reading stops at length or at a terminating zero, whichever comes first.
  std::string source(text, strnlen(text, length));
  size_t pos = 0;
  int lineNumber = 0;
  bool haveVersion = false;
  DWORD version = 0;
  std::vector<int> instructionLines;  // the line of each instruction the decoder counts
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    tokens.clear();
    return false;
  };
  // After the last line pos is one past the size, which ends the loop. A text ending in a newline
  // gets one more, blank pass first.
  while (pos <= source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    for (const char* marker : {"//", ";"}) {
      size_t comment = line.find(marker);
      if (comment != std::string::npos) line.erase(comment);
    }
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line.erase(0, first);
    bool coissue = false;
    if (line[0] == '+') {
      coissue = true;
      // The plus may stand apart from its instruction. With nothing behind it the whole line is
      // erased, and the empty name is refused further down.
      line.erase(0, line.find_first_not_of(" \t", 1) == std::string::npos ? line.size()
                                                                             : line.find_first_not_of(" \t", 1));
    }
    size_t nameEnd = 0;
    while (nameEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[nameEnd]))) ++nameEnd;
    std::string name = Lower(line.substr(0, nameEnd));
    std::string rest = line.substr(nameEnd);

    if (!haveVersion) {
      if (!coissue && (name == "ps.1.0" || name == "ps.1.1")) {
        if (rest.find_first_not_of(" \t\r") != std::string::npos) return fail("text after the version");
        version = name == "ps.1.0" ? kVersion10 : kVersion11;
        tokens.push_back(version);
        haveVersion = true;
        continue;
      }
      return fail("the version (ps.1.0 or ps.1.1) must come first");
    }

    // Instruction modifiers: mov_x2, mul_sat, ...
    uint8_t scale = 0;
    bool saturate = false;
    size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
      std::string modifiers = name.substr(underscore);
      name.erase(underscore);
      while (!modifiers.empty()) {
        // The search starts at 1 to skip the modifier's own underscore. For "mul_x2_sat" the first
        // pass takes "_x2" and leaves "_sat"; the second finds no further underscore and takes the
        // rest. A repeated _sat ends in the error branch, a second scale in its own test.
        size_t next = modifiers.find('_', 1);
        std::string modifier = modifiers.substr(0, next);
        modifiers = next == std::string::npos ? "" : modifiers.substr(next);
        uint8_t value = 0;
        if (modifier == "_x2") value = 1;
        else if (modifier == "_x4") value = 2;
        else if (modifier == "_d2") value = 3;
        else if (modifier == "_sat" && !saturate) saturate = true;
        else return fail("bad instruction modifier " + modifier);
        if (value != 0) {
          if (scale != 0) return fail("two scales");
          scale = value;
        }
      }
    }
    const OpInfo* info = FindOp(name);
    if (info == nullptr) {
      for (const char* later : kLaterOps)
        if (name == later) return fail(name + " needs a later pixel shader version than 1.1");
      return fail("unknown instruction " + name);
    }
    if (info->kind != Kind::Arith && (scale != 0 || saturate)) return fail(name + " takes no modifier");
    if (info->kind != Kind::Arith && coissue) return fail(name + " cannot be co-issued");
    std::vector<std::string> operands = SplitOperands(rest);
    // A def takes its constant and four values, nop takes nothing, and the others take a
    // destination plus their sources, so mad expects 4.
    size_t expected = info->kind == Kind::Def ? 5u : (info->op == PsOp::Nop ? 0u : 1u + info->sources);
    if (operands.size() != expected) return fail("wrong number of operands for " + name);
    // Recorded only for lines that emit an instruction, so the version line has no entry and the
    // index equals Decode's failedAt.
    instructionLines.push_back(lineNumber);
    tokens.push_back(info->code | (coissue ? D3DSI_COISSUE : 0u));
    if (expected == 0) continue;

    // Destination.
    std::string dst = Lower(operands[0]);
    std::string dstMask;
    size_t dot = dst.find('.');
    if (dot != std::string::npos) {
      dstMask = dst.substr(dot + 1);
      dst.erase(dot);
    }
    PsRegType dstType;
    uint8_t dstIndex;
    uint8_t mask;
    if (!ParseRegister(dst, dstType, dstIndex)) return fail("bad destination " + operands[0]);
    if (!ParseMask(dstMask, mask) || mask == 0) return fail("bad write mask " + operands[0]);
    tokens.push_back(DestinationToken(dstType, dstIndex, mask, scale, saturate));
    if (info->kind == Kind::Def) {
      for (size_t k = 1; k < 5; ++k) {
        DWORD bits;
        if (!ParseFloat(operands[k], bits)) return fail("bad constant " + operands[k]);
        tokens.push_back(bits);
      }
      continue;
    }
    for (size_t k = 1; k < expected; ++k) {
      DWORD token;
      std::string what;
      if (!ParseSource(operands[k], token, what)) return fail(what + " " + operands[k]);
      tokens.push_back(token);
    }
  }
  if (!haveVersion) return fail("no version");
  tokens.push_back(kEndToken);
  // The rules between instructions: registers read before written, matrices, co-issue pairs.
  PsProgram program;
  std::string why;
  size_t failedAt = 0;
  // The program's own version is passed as the limit, so the version test cannot fail here; a
  // device's limit is applied when the tokens are decoded for it.
  if (!Decode(tokens.data(), tokens.size(), version, program, why, failedAt)) {
    lineNumber = failedAt < instructionLines.size() ? instructionLines[failedAt] : lineNumber;
    return fail(why);
  }
  return true;
}

bool DecodePixelShader(const DWORD* tokens, size_t tokenCount, DWORD maxVersion, PsProgram& program) {
  std::string why;
  size_t failedAt = 0;
  if (Decode(tokens, tokenCount, maxVersion, program, why, failedAt)) return true;
  // Decode fills program as it goes, so the part decoded before the error has to be cleared.
  program = PsProgram();
  return false;
}

bool DecodePixelShader(const DWORD* tokens, DWORD maxVersion, PsProgram& program) {
  // Without a count the instructions are read up to their end token (a def's value may have its
  // bits), and no further than any valid program reaches.
  return DecodePixelShader(tokens, kTokenLimit, maxVersion, program);
}

// Moves a coordinate pair by a 2x2 matrix applied to (du, dv), where 255 counts as 1.0. With m00 =
// 0.5, the other entries 0 and du = 255, u moves by half of kPsCoordOne and v stays.
void PsBumpCoords(const PsBumpEnv& env, int32_t u, int32_t v, int du, int dv, int32_t& outU, int32_t& outV) {
  double x = du / 255.0, y = dv / 255.0;
  auto moved = [](int32_t c, double offset) {
    double value = static_cast<double>(c) + offset * kPsCoordOne;
    // A NaN offset leaves the coordinate where it was. Clamping before the conversion stops huge
    // and infinite offsets at kPsCoordLimit.
    if (!(value == value)) return c;
    double limit = static_cast<double>(kPsCoordLimit);
    value = value < -limit ? -limit : (value > limit ? limit : value);
    return static_cast<int32_t>(std::lround(value));
  };
  outU = moved(u, env.m00 * x + env.m10 * y);
  outV = moved(v, env.m01 * x + env.m11 * y);
}

// Scales and offsets a blue lane into a luminance of 0 to 255: b = 51 with lscale 2 and loffset
// 0.2 gives 0.2 * 2 + 0.2 = 0.6, so 153.
int PsBumpLuminance(const PsBumpEnv& env, int b) {
  double l = b / 255.0 * env.lscale + env.loffset;
  // Written as a negated test so that NaN gives 0 too.
  if (!(l > 0)) return 0;
  if (l >= 1) return 255;
  return static_cast<int>(std::lround(l * 255.0));
}

void PsReflect(const int32_t n[3], const double e[3], int32_t& outU, int32_t& outV) {
  double nn = 0, ne = 0, nv[3];
  for (int k = 0; k < 3; ++k) {
    nv[k] = static_cast<double>(n[k]) / kPsCoordOne;
    nn += nv[k] * nv[k];
    ne += nv[k] * e[k];
  }
  // A zero normal would divide by zero; with a factor of 0 the result is simply -e.
  double f = nn > 0 ? 2.0 * ne / nn : 0.0;
  auto fixed = [](double value) {
    double limit = static_cast<double>(kPsCoordLimit);
    value *= kPsCoordOne;
    if (!(value == value)) return int32_t(0);
    value = value < -limit ? -limit : (value > limit ? limit : value);
    return static_cast<int32_t>(std::lround(value));
  };
  outU = fixed(f * nv[0] - e[0]);
  outV = fixed(f * nv[1] - e[1]);
}

// Runs the pixels one after another, each with fresh registers, and packs r0 into out. keep may be
// null; otherwise it gets 0 for pixels texkill rejected, whose colour is still written. Absent
// inputs have defaults: 0 for diffuse, coordinates and constants, and 0xFFFFFFFF for texels.
void RunPixelShaderReference(const PsProgram& program, const PsSpanInputs& in, int n, uint32_t* out, uint8_t* keep) {
  // Registers as slots: t0-t3, r0-r1, v0-v1, c0-c7.
  constexpr int kT = 0, kR = kT + kPsTextureCount, kV = kR + kPsTempCount, kC = kV + kPsInputCount,
                kSlots = kC + kPsConstCount;
  auto slotOf = [&](PsRegType type, int index) {
    switch (type) {
      case PsRegType::Texture: return kT + index;
      case PsRegType::Temp: return kR + index;
      case PsRegType::Input: return kV + index;
      case PsRegType::Const: return kC + index;
    }
    return kV + 1;
  };
  for (int i = 0; i < n; ++i) {
    // The zeroes matter: Decode checks earlier writes for t registers only, so a program may read
    // r0 or r1 before writing it. v1 has no input here and stays 0.
    int reg[kSlots][4] = {};
    Lanes(in.diffuse != nullptr ? in.diffuse[i] : 0u, reg[kV]);
    // A constant set by a def in the program wins over the caller's value of the same number.
    for (int c = 0; c < kPsConstCount; ++c)
      for (int k = 0; k < 4; ++k)
        reg[kC + c][k] = program.defined[c] ? program.constants[c][k] : (in.constants != nullptr ? in.constants[c][k] : 0);
    bool stays = true;
    // Carries the first matrix rows' coordinates from the pad instructions to the row that ends
    // the matrix.
    int32_t pad[2] = {};
    auto coordU = [&](int t) { return in.coordU[t] != nullptr ? in.coordU[t][i] : 0; };
    auto coordV = [&](int t) { return in.coordV[t] != nullptr ? in.coordV[t][i] : 0; };
    auto sample = [&](int t, int32_t u, int32_t v, int* lanes) {
      uint32_t word = 0xFFFFFFFFu;
      if (in.sample != nullptr) in.sample(in.sampleContext, t, &u, &v, 1, &word);
      Lanes(word, lanes);
    };
    // Reads registers but stores into result alone, so both halves of a co-issued pair can be
    // evaluated before either is written.
    auto evaluate = [&](const PsInstruction& op, int* result) {
      int v[3][4] = {};
      for (int s = 0; s < op.sourceCount; ++s) {
        const int* r = reg[slotOf(op.src[s].type, op.src[s].index)];
        for (int k = 0; k < 4; ++k) {
          int x = op.src[s].selector == PsSelector::Alpha ? r[kLaneA]
                  : op.src[s].selector == PsSelector::Blue ? r[kLaneB]
                                                           : r[k];
          v[s][k] = PsModify(x, op.src[s].modifier);
        }
      }
      // Taken once before the lane loop because dp3 gives the same sum in every lane. Selectors
      // and modifiers are already applied to v.
      int dot = PsDot3(v[0][kLaneR], v[0][kLaneG], v[0][kLaneB], v[1][kLaneR], v[1][kLaneG], v[1][kLaneB]);
      for (int k = 0; k < 4; ++k) {
        int x = v[0][k], y = v[1][k], z = v[2][k], r = 0;
        switch (op.op) {
          case PsOp::Mov: r = x; break;
          case PsOp::Add: r = x + y; break;
          case PsOp::Sub: r = x - y; break;
          case PsOp::Mul: r = PsMul(x, y); break;
          case PsOp::Mad: r = PsMul(x, y) + z; break;
          case PsOp::Lrp: r = PsLrp(x, y, z); break;
          case PsOp::Dp3: r = dot; break;
          case PsOp::Cnd: r = PsCnd(x, y, z); break;
          default: break;
        }
        // Scaling comes before clamping, so _x2 with _sat doubles the unclamped result and cuts it
        // afterwards.
        result[k] = PsClamp(PsScale(r, op.scale), op.saturate);
      }
    };
    auto write = [&](const PsInstruction& op, const int* result) {
      int* d = reg[slotOf(op.dstType, op.dstIndex)];
      for (int k = 0; k < 4; ++k)
        if (op.mask & (1 << k)) d[k] = result[k];
    };
    for (size_t k = 0; k < program.code.size(); ++k) {
      const PsInstruction& op = program.code[k];
      int t = op.dstIndex;
      int* d = reg[kT + t];
      // Null for tex, texcoord and texkill, which have no sources and do not use s.
      const int* s = op.sourceCount > 0 ? reg[slotOf(op.src[0].type, op.src[0].index)] : nullptr;
      switch (op.op) {
        // tex reads texels the caller has sampled beforehand; the other sampling instructions work
        // out their coordinates here and call sample.
        case PsOp::Tex: Lanes(in.samples[t] != nullptr ? in.samples[t][i] : 0xFFFFFFFFu, d); continue;
        case PsOp::TexCoord:
          d[kLaneR] = PsCoordToLane(coordU(t));
          d[kLaneG] = PsCoordToLane(coordV(t));
          d[kLaneB] = 0;
          // The input has two coordinates, so blue is filled with 0 and alpha with 255.
          d[kLaneA] = 255;
          continue;
        case PsOp::TexKill:
          // The pixel still runs to the end of the program; only its keep flag records the
          // rejection.
          if (coordU(t) < 0 || coordV(t) < 0) stays = false;
          continue;
        case PsOp::TexBem:
        case PsOp::TexBemL: {
          int32_t u, v;
          PsBumpCoords(in.bump[t], coordU(t), coordV(t), s[kLaneR], s[kLaneG], u, v);
          // Decode requires a lower-numbered source register, so s and d differ and s keeps its
          // blue lane for the luminance below.
          sample(t, u, v, d);
          if (op.op == PsOp::TexBemL) {
            int l = PsBumpLuminance(in.bump[t], s[kLaneB]);
            // Alpha stays as sampled; only the colour is dimmed.
            for (int c : {kLaneR, kLaneG, kLaneB}) d[c] = PsMul(d[c], l);
          }
          continue;
        }
        case PsOp::TexReg2Ar: sample(t, PsLaneToCoord(s[kLaneA]), PsLaneToCoord(s[kLaneR]), d); continue;
        case PsOp::TexReg2Gb: sample(t, PsLaneToCoord(s[kLaneG]), PsLaneToCoord(s[kLaneB]), d); continue;
        case PsOp::TexM3x2Pad:
        case PsOp::TexM3x3Pad: {
          // Decode lets the two pads of a 3x3 matrix come only directly one after the other, so a
          // pad right behind a pad is the second row.
          bool second = op.op == PsOp::TexM3x3Pad && k > 0 && program.code[k - 1].op == PsOp::TexM3x3Pad;
          pad[second ? 1 : 0] = PsCoordDot(coordU(t), coordV(t), s[kLaneR], s[kLaneG]);
          continue;
        }
        case PsOp::TexM3x2Tex: sample(t, pad[0], PsCoordDot(coordU(t), coordV(t), s[kLaneR], s[kLaneG]), d); continue;
        // Sampling takes two coordinates, so the third row's product is not computed here. The
        // spec forms below need it as the normal's third component.
        case PsOp::TexM3x3Tex: sample(t, pad[0], pad[1], d); continue;
        case PsOp::TexM3x3Spec:
        case PsOp::TexM3x3VSpec: {
          int32_t normal[3] = {pad[0], pad[1], PsCoordDot(coordU(t), coordV(t), s[kLaneR], s[kLaneG])};
          // The eye vector: a constant's colour, or (vspec) the rows' fourth coordinates, which
          // vertices of two-component coordinates do not have.
          double eye[3] = {};
          if (op.op == PsOp::TexM3x3Spec) {
            const int* e = reg[slotOf(op.src[1].type, op.src[1].index)];
            eye[0] = e[kLaneR] / 255.0;
            eye[1] = e[kLaneG] / 255.0;
            eye[2] = e[kLaneB] / 255.0;
          }
          int32_t u, v;
          PsReflect(normal, eye, u, v);
          sample(t, u, v, d);
          continue;
        }
        case PsOp::Nop:
        case PsOp::Def: continue;
        default: break;
      }
      if (op.coissue) continue;  // ran with the one before
      int result[4];
      evaluate(op, result);
      // With "add r0.rgb, r0, t0" and "+mov r0.a, r0.b", alpha receives the blue r0 had before the
      // add, although the add is stored first.
      if (k + 1 < program.code.size() && program.code[k + 1].coissue) {
        // Both read the registers as they were before the pair.
        int second[4];
        evaluate(program.code[k + 1], second);
        write(op, result);
        write(program.code[k + 1], second);
      } else {
        write(op, result);
      }
    }
    uint32_t word = 0;
    // Saturating before packing keeps a negative or too bright lane from spilling into the bits of
    // its neighbours.
    for (int c = 0; c < 4; ++c) word |= static_cast<uint32_t>(PsClamp(reg[kR][c], true)) << (8 * c);
    out[i] = word;
    if (keep != nullptr) keep[i] = stays ? 1 : 0;
  }
}

}  // namespace platform::d3d8
