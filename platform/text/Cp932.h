// Shift-JIS (code page 932) <-> UTF-8 at the platform's edges.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Shift-JIS lead bytes: the byte after one belongs to the same character, whatever its value
// (a trail byte may be '\\', '/', ' ' or '\r'), so every walk over Shift-JIS text asks this.
constexpr bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes that do not convert become '?', so a bad name never aborts a caller.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace platform
