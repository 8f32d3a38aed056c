// Shift-JIS (code page 932) <-> UTF-8 at the platform's edges.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Bytes that do not convert become '?', so a bad name never aborts a caller.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace platform
