#include "platform/d3d8/PixelShader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::d3d8 {
namespace {

constexpr DWORD kEndToken = 0x0000FFFFu;
constexpr DWORD kOpMov = 1, kOpAdd = 2, kOpSub = 3, kOpMad = 4, kOpMul = 5, kOpLrp = 18, kOpTex = 66, kOpDef = 81;

int SourceCount(PsOp op) {
  switch (op) {
    case PsOp::Mov: return 1;
    case PsOp::Add:
    case PsOp::Sub:
    case PsOp::Mul: return 2;
    case PsOp::Mad:
    case PsOp::Lrp: return 3;
    case PsOp::Tex:
    case PsOp::Def: return 0;
  }
  return 0;
}

bool OpFromName(const std::string& name, PsOp& op, DWORD& code) {
  static const struct {
    const char* name;
    PsOp op;
    DWORD code;
  } kOps[] = {{"mov", PsOp::Mov, kOpMov}, {"add", PsOp::Add, kOpAdd}, {"sub", PsOp::Sub, kOpSub},
              {"mad", PsOp::Mad, kOpMad}, {"mul", PsOp::Mul, kOpMul}, {"lrp", PsOp::Lrp, kOpLrp},
              {"tex", PsOp::Tex, kOpTex}, {"def", PsOp::Def, kOpDef}};
  for (const auto& entry : kOps) {
    if (name == entry.name) {
      op = entry.op;
      code = entry.code;
      return true;
    }
  }
  return false;
}

bool OpFromCode(DWORD code, PsOp& op) {
  switch (code) {
    case kOpMov: op = PsOp::Mov; return true;
    case kOpAdd: op = PsOp::Add; return true;
    case kOpSub: op = PsOp::Sub; return true;
    case kOpMad: op = PsOp::Mad; return true;
    case kOpMul: op = PsOp::Mul; return true;
    case kOpLrp: op = PsOp::Lrp; return true;
    case kOpTex: op = PsOp::Tex; return true;
    case kOpDef: op = PsOp::Def; return true;
    default: return false;
  }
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
    if (value > 255) return false;
  }
  if (value >= RegisterLimit(type)) return false;
  index = static_cast<uint8_t>(value);
  return true;
}

bool ParseMask(const std::string& text, uint8_t& mask) {
  if (text.empty()) {
    mask = kMaskAll;
    return true;
  }
  mask = 0;
  for (char c : text) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'r':
      case 'x': mask |= kMaskR; break;
      case 'g':
      case 'y': mask |= kMaskG; break;
      case 'b':
      case 'z': mask |= kMaskB; break;
      case 'a':
      case 'w': mask |= kMaskA; break;
      default: return false;
    }
  }
  return mask != 0;
}

DWORD RegisterToken(PsRegType type, uint8_t index) {
  return 0x80000000u | (static_cast<DWORD>(type) << 28) | index;
}

std::vector<std::string> SplitOperands(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
      if (c == ',') parts.push_back(",");
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  // Operands are separated by commas; drop the separators once grouped.
  std::vector<std::string> operands;
  std::string operand;
  for (const auto& part : parts) {
    if (part == ",") {
      operands.push_back(operand);
      operand.clear();
    } else {
      operand += part;
    }
  }
  if (!operand.empty() || !operands.empty()) operands.push_back(operand);
  return operands;
}

bool ParseFloatByte(const std::string& text, DWORD& bits) {
  char* end = nullptr;
  float value = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  std::memcpy(&bits, &value, 4);
  return true;
}

}  // namespace

bool AssemblePixelShader(const char* text, size_t length, std::vector<DWORD>& tokens, std::string& error) {
  tokens.clear();
  error.clear();
  if (text == nullptr) {
    error = "no source";
    return false;
  }
  std::string source(text, strnlen(text, length));
  size_t pos = 0;
  int lineNumber = 0;
  bool haveVersion = false;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    tokens.clear();
    return false;
  };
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
    if (first == std::string::npos) {
      if (end == source.size()) break;
      continue;
    }
    line.erase(0, first);
    if (line[0] == '+') line.erase(0, 1);  // co-issue prefix
    size_t nameEnd = 0;
    while (nameEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[nameEnd]))) ++nameEnd;
    std::string name = line.substr(0, nameEnd);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string rest = line.substr(nameEnd);

    if (!haveVersion) {
      if (name == "ps.1.0" || name == "ps.1.1") {
        if (rest.find_first_not_of(" \t\r") != std::string::npos) return fail("text after the version");
        tokens.push_back(name == "ps.1.0" ? 0xFFFF0100u : 0xFFFF0101u);
        haveVersion = true;
        continue;
      }
      return fail("the version (ps.1.0 or ps.1.1) must come first");
    }

    // Instruction modifiers: mov_x2, mul_sat, ...
    uint8_t scale = 0;
    size_t underscore = name.find('_');
    if (underscore != std::string::npos) {
      std::string modifiers = name.substr(underscore);
      name.erase(underscore);
      while (!modifiers.empty()) {
        size_t next = modifiers.find('_', 1);
        std::string modifier = modifiers.substr(0, next);
        modifiers = next == std::string::npos ? "" : modifiers.substr(next);
        if (modifier == "_x2") scale = 1;
        else if (modifier == "_x4") scale = 2;
        else if (modifier == "_d2") scale = 3;
        else if (modifier != "_sat") return fail("unknown instruction modifier " + modifier);
      }
    }
    PsOp op;
    DWORD code;
    if (!OpFromName(name, op, code)) return fail("unknown instruction " + name);
    std::vector<std::string> operands = SplitOperands(rest);
    int expected = op == PsOp::Def ? 5 : 1 + SourceCount(op);
    if (static_cast<int>(operands.size()) != expected) return fail("wrong number of operands for " + name);

    // Destination.
    std::string dst = operands[0];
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
    if (!ParseMask(dstMask, mask)) return fail("bad write mask " + operands[0]);
    tokens.push_back(code | (static_cast<DWORD>(scale) << 16));
    tokens.push_back(RegisterToken(dstType, dstIndex) | (static_cast<DWORD>(mask) << 16));
    if (op == PsOp::Def) {
      for (int i = 1; i < 5; ++i) {
        DWORD bits;
        if (!ParseFloatByte(operands[i], bits)) return fail("bad constant " + operands[i]);
        tokens.push_back(bits);
      }
      continue;
    }
    for (int i = 1; i < expected; ++i) {
      std::string src = operands[i];
      bool complement = false;
      if (src.rfind("1-", 0) == 0) {
        complement = true;
        src.erase(0, 2);
      }
      bool replicate = false;
      dot = src.find('.');
      if (dot != std::string::npos) {
        std::string swizzle = src.substr(dot + 1);
        src.erase(dot);
        for (auto& c : swizzle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (swizzle == "a" || swizzle == "w") replicate = true;
        else if (swizzle != "rgba" && swizzle != "xyzw") return fail("unsupported swizzle ." + swizzle);
      }
      PsRegType type;
      uint8_t index;
      if (!ParseRegister(src, type, index)) return fail("bad source " + operands[i]);
      tokens.push_back(RegisterToken(type, index) | (complement ? 0x01000000u : 0u) |
                       (replicate ? 0x02000000u : 0u));
    }
  }
  if (!haveVersion) return fail("no version");
  tokens.push_back(kEndToken);
  return true;
}

bool DecodePixelShader(const DWORD* tokens, DWORD maxVersion, PsProgram& program) {
  program = PsProgram();
  if (tokens == nullptr) return false;
  DWORD version = tokens[0];
  if (version != 0xFFFF0100u && version != 0xFFFF0101u) return false;
  if ((maxVersion & 0xFFFF0000u) != 0xFFFF0000u || (maxVersion & 0xFFFFu) < (version & 0xFFFFu)) return false;
  program.version = version;
  bool textureWritten[kPsTextureCount] = {};
  size_t i = 1;
  constexpr size_t kLimit = 4096;
  while (i < kLimit) {
    DWORD token = tokens[i++];
    if (token == kEndToken) return true;
    PsOp op;
    if (!OpFromCode(token & 0xFFFFu, op)) return false;
    PsInstruction in;
    in.op = op;
    in.scale = static_cast<uint8_t>((token >> 16) & 3u);
    DWORD dst = tokens[i++];
    if ((dst & 0x80000000u) == 0) return false;
    in.dstType = static_cast<PsRegType>((dst >> 28) & 7u);
    in.dstIndex = static_cast<uint8_t>(dst & 0xFFu);
    in.mask = static_cast<uint8_t>((dst >> 16) & 15u);
    if (in.mask == 0 || static_cast<int>(in.dstType) > 3 || in.dstIndex >= RegisterLimit(in.dstType)) return false;
    if (op == PsOp::Def) {
      if (in.dstType != PsRegType::Const) return false;
      uint32_t argb = 0;
      const int shifts[4] = {16, 8, 0, 24};  // r, g, b, a
      for (int c = 0; c < 4; ++c) {
        float value;
        std::memcpy(&value, &tokens[i++], 4);
        if (!(value >= 0.0f)) value = 0.0f;
        if (value > 1.0f) value = 1.0f;
        argb |= static_cast<uint32_t>(std::lround(value * 255.0f)) << shifts[c];
      }
      program.constants[in.dstIndex] = argb;
      program.defined[in.dstIndex] = true;
      continue;
    }
    if (op == PsOp::Tex) {
      if (in.dstType != PsRegType::Texture) return false;
      textureWritten[in.dstIndex] = true;
      program.usesTexture[in.dstIndex] = true;
      program.code.push_back(in);
      continue;
    }
    if (in.dstType != PsRegType::Temp && in.dstType != PsRegType::Texture) return false;
    in.sourceCount = static_cast<uint8_t>(SourceCount(op));
    for (int s = 0; s < in.sourceCount; ++s) {
      DWORD src = tokens[i++];
      if ((src & 0x80000000u) == 0) return false;
      PsSource& source = in.src[s];
      source.type = static_cast<PsRegType>((src >> 28) & 7u);
      source.index = static_cast<uint8_t>(src & 0xFFu);
      source.complement = (src & 0x01000000u) != 0;
      source.alphaReplicate = (src & 0x02000000u) != 0;
      if (static_cast<int>(source.type) > 3 || source.index >= RegisterLimit(source.type)) return false;
      if (source.type == PsRegType::Texture && !textureWritten[source.index]) return false;
    }
    if (in.dstType == PsRegType::Texture) textureWritten[in.dstIndex] = true;
    program.code.push_back(in);
  }
  return false;
}

}  // namespace platform::d3d8
