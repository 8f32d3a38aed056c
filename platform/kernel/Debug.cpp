#include "platform/kernel/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/Cp932.h"

void OutputDebugStringA(LPCSTR text) {
  static const bool enabled = std::getenv("VELMORA_DEBUG_OUTPUT") != nullptr;
  if (!enabled || text == nullptr) return;
  std::string utf8 = platform::Cp932ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  // Interim: the C library's formatter bounded to the 1024-character limit.
  int n = std::vsnprintf(buffer, 1025, format, args);
  if (n < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return n > 1024 ? 1024 : n;
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  return n;
}
