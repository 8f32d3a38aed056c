/*
 * Converts between CP932 and UTF-16 with UTF-8 as the middle step in both directions.
 * MultiByteToWideChar decodes the whole text before it looks at the caller's buffer, so a failed
 * or oversized conversion writes nothing to it. WideToCp932 joins surrogate pairs while it builds
 * the UTF-8 and leaves the last step to Utf8ToCp932.
 */
#include "platform/kernel/WideChar.h"

#include <cstring>
#include <string_view>

#include "platform/text/Cp932.h"

namespace {

// Decodes strict UTF-8; false for anything else (a raw host byte the escapes carried).
bool Utf8ToUtf16(std::string_view in, std::u16string* out) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text fails before its tail is read.
    if (i + static_cast<size_t>(extra) >= in.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(in[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    i += 1 + extra;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // U+1F600 becomes 0xF600 here, whose upper ten bits give 0xD83D and lower ten 0xDE00.
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

}  // namespace

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int length, LPWSTR out, int outLength) {
  if (text == nullptr || outLength < 0) return 0;
  // A counted text gets no terminator added, and a length of 0 answers 0, the same as a failure.
  const bool withZero = length < 0;
  std::string_view in = withZero ? std::string_view(text) : std::string_view(text, static_cast<size_t>(length));
  std::string utf8;
  std::u16string wide;
  if (!platform::Cp932ToUtf8(in, &utf8) || !Utf8ToUtf16(utf8, &wide)) return 0;
  if (withZero) wide.push_back(u'\0');
  const int needed = static_cast<int>(wide.size());
  if (outLength == 0) return needed;
  if (out == nullptr || needed > outLength) return 0;
  std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
  return needed;
}

namespace platform {

bool WideToCp932(LPCWSTR text, std::string* cp932) {
  if (text == nullptr) return false;
  std::string utf8;
  for (size_t i = 0; text[i] != 0; ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // text[i] is not zero, so this reads at most the terminator, which fails the range test
      // below.
      char32_t low = text[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return false;
    }
    AppendUtf8(utf8, cp);
  }
  return Utf8ToCp932(utf8, cp932);
}

}  // namespace platform
