/*
 * Converts between CP932 and UTF-8 so that names survive the trip from UTF-8 and back. Both
 * directions read tables that are built through iconv on first need and then shared. Pure ASCII
 * skips the tables and so works without a converter. When encoding, a character absent from the
 * encode table, or a byte that is not UTF-8, is written as two user-defined characters; decoding
 * looks for such a pair before it tries a single code. The public functions at the end choose
 * between exact and lenient conversion.
 */
#include "platform/text/Cp932.h"

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Lies above 0x10FFFF, so it cannot be mistaken for a decoded character.
constexpr char32_t kNone = 0xFFFFFFFFu;

// An escape is two user-defined characters (10 lead bytes x 188 trail bytes each) carrying one
// value: a code point, or kRawByte + a byte that is no UTF-8.
constexpr unsigned kTrails = 188;
// 1880 characters, so a pair can carry 3,534,400 values, more than the 1,114,368 that code points
// and raw bytes need.
constexpr unsigned kGaiji = 10 * kTrails;
constexpr uint32_t kRawByte = 0x110000;
static_assert(kGaiji * kGaiji >= kRawByte + 256);

// Trail bytes skip 0x7F: 0x40-0x7E give 0-62 and 0x80-0xFC give 63-187.
int TrailIndex(unsigned char t) {
  if (t >= 0x40 && t <= 0x7E) return t - 0x40;
  if (t >= 0x80 && t <= 0xFC) return t - 0x80 + 63;
  return -1;
}

// The inverse of TrailIndex; index must be below kTrails.
char TrailByte(unsigned index) { return static_cast<char>(index < 63 ? 0x40 + index : 0x80 + index - 63); }

bool IsGaijiLead(unsigned char c) { return c >= 0xF0 && c <= 0xF9; }

// Writes the value as two digits in base kGaiji, high digit first. U+00E9 is 233, giving digits 0
// and 233; 233 is 1 * 188 + 45, so the bytes are F0 40 F1 6D.
void AppendEscape(std::string& out, uint32_t value) {
  for (unsigned index : {value / kGaiji, value % kGaiji}) {
    out += static_cast<char>(0xF0 + index / kTrails);
    out += TrailByte(index % kTrails);
  }
}

// The user-defined character at s[i] as 0..kGaiji-1, or -1.
int GaijiAt(std::string_view s, size_t i) {
  if (i + 1 >= s.size() || !IsGaijiLead(static_cast<unsigned char>(s[i]))) return -1;
  int trail = TrailIndex(static_cast<unsigned char>(s[i + 1]));
  return trail < 0 ? -1 : (static_cast<unsigned char>(s[i]) - 0xF0) * static_cast<int>(kTrails) + trail;
}

// The code point of the well-formed UTF-8 sequence at s[i] and its length; 0 when the bytes
// there are no such sequence (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* c) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  // A continuation byte (0x80-0xBF) or a byte from 0xF8 up matches no pattern and gets length 0.
  size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || i + length > s.size()) return 0;
  // Strips the length marker from the first byte: the mask is 0x1F, 0x0F or 0x07 for two, three or
  // four bytes.
  char32_t value = length == 1 ? b : b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // The least value that needs each length. C0 80 would give 0 in two bytes, below 0x80, and is
  // refused as overlong.
  static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *c = value;
  return length;
}

// Both directions as tables built once from the system's converter. A code point is encoded
// only where decoding gives it back, so every conversion here is reversible.
struct Tables {
  // Slots that are not filled stay kNone, which is how a lead byte alone or a bad trail byte is
  // recognised.
  std::vector<char32_t> decode = std::vector<char32_t>(65536, kNone);  // single byte b, or lead << 8 | trail
  std::unordered_map<char32_t, uint16_t> encode;
};

char32_t DecodeWithIconv(iconv_t cd, const char* bytes, size_t length) {
  char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
  char out[8];
  char* inPointer = in;
  char* outPointer = out;
  size_t inLeft = length;
  size_t outLeft = sizeof out;
  // Puts the converter back in its initial state, so a failed earlier call cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return kNone;
  std::string_view utf8(out, sizeof out - outLeft);
  char32_t c = kNone;
  // The output must be exactly one character; a code that yields several has no place in the
  // table.
  if (utf8.empty() || DecodeUtf8(utf8, 0, &c) != utf8.size()) return kNone;
  return c;
}

uint16_t EncodeWithIconv(iconv_t cd, char32_t c, bool* ok) {
  std::string utf8;
  AppendUtf8(utf8, c);
  char out[4];
  char* inPointer = utf8.data();
  char* outPointer = out;
  size_t inLeft = utf8.size();
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  *ok = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  size_t length = sizeof out - outLeft;
  // Only one or two bytes fit the table's code form, lead << 8 | trail.
  if (!*ok || length == 0 || length > 2) {
    *ok = false;
    return 0;
  }
  return length == 1 ? static_cast<unsigned char>(out[0])
                     : static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
}

const Tables* BuildTables() {
  iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
  iconv_t toCp932 = iconv_open("CP932", "UTF-8");
  if (toUtf8 == reinterpret_cast<iconv_t>(-1) || toCp932 == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "velmora: no CP932 converter on this system; names that are not ASCII cannot be used\n");
    if (toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8);
    if (toCp932 != reinterpret_cast<iconv_t>(-1)) iconv_close(toCp932);
    return nullptr;
  }
  auto* tables = new Tables;
  for (unsigned b = 0; b < 0x80; ++b) tables->decode[b] = b;  // ASCII is itself, '\' included
  // The half-width katakana range. 0x80, 0xA0 and 0xFD-0xFF are not filled and so name no
  // character.
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    char byte = static_cast<char>(b);
    tables->decode[b] = DecodeWithIconv(toUtf8, &byte, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (TrailIndex(static_cast<unsigned char>(trail)) < 0) continue;
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      tables->decode[lead << 8 | trail] = DecodeWithIconv(toUtf8, pair, 2);
    }
  }
  // Candidates come from the decode table alone, so a code point that no code decodes to never
  // gets an entry and is escaped later.
  for (unsigned code = 0x80; code < 65536; ++code) {
    char32_t c = tables->decode[code];
    if (c == kNone || c < 0x80 || tables->encode.count(c) != 0) continue;
    // The user-defined characters carry the escapes, so they never stand for themselves.
    if (code >= 0xF000 && code < 0xFA00) continue;
    bool ok = false;
    // Several codes may decode to the same character; the converter's own choice is taken,
    // whichever code led here.
    uint16_t preferred = EncodeWithIconv(toCp932, c, &ok);
    // Requiring 0x80 or more keeps a character outside ASCII from turning into an ASCII byte such
    // as '\'.
    if (ok && preferred >= 0x80 && tables->decode[preferred] == c) tables->encode[c] = preferred;
  }
  iconv_close(toUtf8);
  iconv_close(toCp932);
  return tables;
}

const Tables* GetTables() {
  // A null result is kept too, so a missing converter is looked for and reported only once.
  static const Tables* tables = BuildTables();  // kept for the life of the process
  return tables;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// lenient: bytes that name no character become '?' instead of failing.
bool ToUtf8(std::string_view cp932, std::string* utf8, bool lenient) {
  // The output is emptied before the input is read, so the view must not point into the same
  // string.
  utf8->clear();
  if (IsAscii(cp932)) {
    utf8->assign(cp932);
    return true;
  }
  const Tables* tables = GetTables();
  utf8->reserve(cp932.size() * 3 / 2);
  for (size_t i = 0; i < cp932.size();) {
    unsigned char c = static_cast<unsigned char>(cp932[i]);
    if (c < 0x80) {
      *utf8 += static_cast<char>(c);
      ++i;
      continue;
    }
    if (tables != nullptr) {
      int high = GaijiAt(cp932, i);
      // Both halves must be present; a lone user-defined character goes on to the single-code
      // lookup below.
      int low = high < 0 ? -1 : GaijiAt(cp932, i + 2);
      if (low >= 0) {
        // Undoes AppendEscape: F0 40 F1 6D gives 0 * 1880 + 233, which is U+00E9.
        uint32_t value = static_cast<uint32_t>(high) * kGaiji + static_cast<uint32_t>(low);
        // Only what the other direction escapes is read as an escape.
        bool character = value >= 0x80 && value < kRawByte && !(value >= 0xD800 && value <= 0xDFFF) &&
                         tables->encode.count(value) == 0;
        // Other pairs are not escapes, and their first character is then decoded by itself.
        if (character || (value >= kRawByte && value < kRawByte + 256)) {
          if (character)
            AppendUtf8(*utf8, value);
          else
            *utf8 += static_cast<char>(value - kRawByte);
          i += 4;
          continue;
        }
      }
      unsigned code = c;
      size_t length = 1;
      // A lead byte at the very end keeps its one-byte code, whose slot is kNone, so it counts as
      // no character.
      if (IsShiftJisLeadByte(c) && i + 1 < cp932.size()) {
        code = c << 8 | static_cast<unsigned char>(cp932[i + 1]);
        length = 2;
      }
      char32_t decoded = tables->decode[code];
      if (decoded != kNone) {
        AppendUtf8(*utf8, decoded);
        i += length;
        continue;
      }
    }
    if (!lenient) {
      // Without tables BuildTables has already reported the reason.
      if (tables != nullptr) std::fprintf(stderr, "velmora: a Shift-JIS name holds bytes that are no character\n");
      utf8->clear();
      return false;
    }
    *utf8 += '?';
    // Skips one byte only, so an ASCII byte after a stray lead byte is kept: 81 20 becomes '?' and
    // a space.
    ++i;
  }
  return true;
}

bool ToCp932(std::string_view utf8, std::string* cp932, bool lenient) {
  cp932->clear();
  if (IsAscii(utf8)) {
    cp932->assign(utf8);
    return true;
  }
  const Tables* tables = GetTables();
  // With tables the conversion cannot fail, since whatever lacks a code is escaped.
  if (tables == nullptr && !lenient) {
    std::fprintf(stderr, "velmora: a name that is not ASCII cannot be converted without CP932\n");
    return false;
  }
  // Only a first estimate: an escape takes four bytes even for one input byte, and the string
  // grows as needed.
  cp932->reserve(utf8.size() + 8);
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      *cp932 += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t c = 0;
    size_t length = DecodeUtf8(utf8, i, &c);
    if (tables == nullptr) {
      *cp932 += '?';
      i += length == 0 ? 1 : length;
      continue;
    }
    if (length == 0) {
      // Escapes just this byte and tries again at the next, so a sequence cut short after E3 81
      // becomes two escapes.
      AppendEscape(*cp932, kRawByte + b);
      ++i;
      continue;
    }
    auto it = tables->encode.find(c);
    // The user-defined characters were left out of this table, so they are escaped here as well.
    if (it == tables->encode.end()) {
      AppendEscape(*cp932, c);
    } else if (it->second < 0x100) {
      *cp932 += static_cast<char>(it->second);
    } else {
      *cp932 += static_cast<char>(it->second >> 8);
      *cp932 += static_cast<char>(it->second & 0xFF);
    }
    i += length;
  }
  return true;
}

}  // namespace

// Does not check the value, so callers pass valid code points. U+00E9 takes the two-byte branch
// and gives C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Cp932ToUtf8(std::string_view cp932, std::string* utf8) { return ToUtf8(cp932, utf8, false); }

bool Utf8ToCp932(std::string_view utf8, std::string* cp932) { return ToCp932(utf8, cp932, false); }

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string utf8;
  // The result can be ignored because lenient conversion does not fail.
  ToUtf8(cp932, &utf8, true);
  return utf8;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string cp932;
  ToCp932(utf8, &cp932, true);
  return cp932;
}

// Looks at one code only, so half of an escape is not resolved to the character it helps to carry.
// Code 0 also answers 0, the same as a code without a character.
char32_t DecodeCp932Character(unsigned code) {
  if (code < 0x80) return code;
  const Tables* tables = GetTables();
  if (tables == nullptr || code >= tables->decode.size()) return 0;
  char32_t c = tables->decode[code];
  return c == kNone ? 0 : c;
}

}  // namespace platform
