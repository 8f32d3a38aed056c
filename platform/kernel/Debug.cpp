/*
 * Sends debug text and test trace lines to their outputs, and formats text by the wsprintf rules.
 * Both text paths take Shift-JIS, give it to the shared hook as it is and convert it to UTF-8 only
 * for the stream. The formatter reads one specification at a time into a Spec, turns the argument
 * into a sign or prefix and a body, and lets Emit pad them into an Output that stops at the size
 * limit.
 */
#include "platform/kernel/Debug.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/FrameTimes.h"
#include "platform/text/Cp932.h"

namespace {
std::atomic<platform::DebugOutputHook> g_hook{nullptr};
}  // namespace

void platform::SetDebugOutputHook(DebugOutputHook hook) { g_hook = hook; }

void platform::TestTrace(const char* format, ...) {
  // Opened on the first call and kept for the whole run; append mode adds to what an earlier run
  // wrote.
  static FILE* const trace = [] {
    const char* path = std::getenv("VELMORA_TEST_TRACE");
    return path != nullptr && *path != '\0' ? std::fopen(path, "ab") : nullptr;
  }();
  // Test frame times need the line even when no trace file is open, so a missing file alone does
  // not end the call here.
  if ((trace == nullptr && !platform::IsTestFrameTimes()) || format == nullptr) return;
  char line[512];
  va_list args;
  va_start(args, format);
  // A line longer than 511 bytes is cut, with the terminator still in place.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  platform::TestFrameScene(line);
  if (trace == nullptr) return;
  if (DebugOutputHook hook = g_hook) hook(line);
  const std::string utf8 = platform::Cp932ToUtf8(line) + "\n";
  // One write per line: lines of two threads never interleave.
  std::fwrite(utf8.data(), 1, utf8.size(), trace);
  // Flushed line by line, so that a program watching the file sees the line at once and a crash
  // does not lose it.
  std::fflush(trace);
}

void OutputDebugStringA(LPCSTR text) {
  static const bool enabled = std::getenv("VELMORA_DEBUG_OUTPUT") != nullptr;
  if (text == nullptr) return;
  if (platform::DebugOutputHook hook = g_hook) hook(text);
  if (!enabled) return;
  std::string utf8 = platform::Cp932ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

namespace {

constexpr int kMaxOutput = 1024;

// Collects the output and stops taking characters at the limit.
class Output {
 public:
  explicit Output(char* buffer) : m_Buffer(buffer) {}
  bool Full() const { return m_Length >= kMaxOutput; }
  void Put(char c) {
    if (!Full()) m_Buffer[m_Length++] = c;
  }
  void Put(const char* text, size_t length) {
    for (size_t i = 0; i < length && !Full(); ++i) m_Buffer[m_Length++] = text[i];
  }
  void Repeat(char c, int count) {
    for (int i = 0; i < count && !Full(); ++i) m_Buffer[m_Length++] = c;
  }
  // The length never passes kMaxOutput, so the terminator lands at index 1024 at the latest; that
  // is why the buffer needs 1025 bytes.
  int Finish() {
    m_Buffer[m_Length] = '\0';
    return m_Length;
  }

 private:
  char* m_Buffer;
  int m_Length = 0;
};

struct Spec {
  bool left = false;
  bool zero = false;
  bool prefix = false;
  int width = 0;
  // -1 means no precision was given, which differs from 0: "%.0s" prints nothing, while "%s"
  // prints the whole text.
  int precision = -1;
};

// Text padded to the width; zeros go between the sign or prefix and the digits.
void Emit(Output& out, const Spec& spec, const std::string& lead, const std::string& body, bool zeroPadAllowed) {
  int length = static_cast<int>(lead.size() + body.size());
  // For "%08d" and -42 the lead is "-", the body "42" and the pad 5, which gives "-0000042".
  int pad = spec.width > length ? spec.width - length : 0;
  // Tested first, so '-' wins over '0': zeros after the digits would change the number.
  if (spec.left) {
    out.Put(lead.data(), lead.size());
    out.Put(body.data(), body.size());
    out.Repeat(' ', pad);
  } else if (spec.zero && zeroPadAllowed) {
    out.Put(lead.data(), lead.size());
    out.Repeat('0', pad);
    out.Put(body.data(), body.size());
  } else {
    out.Repeat(' ', pad);
    out.Put(lead.data(), lead.size());
    out.Put(body.data(), body.size());
  }
}

std::string Digits(unsigned long long value, unsigned base, bool upper, int precision) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  // Runs at least once, so that 0 gives "0". The lowest digit comes first and each later one goes
  // in front: 255 in base 16 gives "f", then "ff", and precision 4 makes it "00ff".
  do {
    digits.insert(digits.begin(), set[value % base]);
    value /= base;
  } while (value != 0);
  if (precision >= 0 && static_cast<int>(digits.size()) < precision) {
    digits.insert(digits.begin(), static_cast<size_t>(precision) - digits.size(), '0');
  }
  return digits;
}

// The limit counts 16-bit units, not characters or output bytes; a negative one means up to the
// terminator.
std::string WideToCp932(const char16_t* text, int limit) {
  std::string utf8;
  for (int i = 0; text[i] != 0 && (limit < 0 || i < limit); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 10000 + F400 + 200 = 1F600 in
      // hex. Looking at the next unit stays inside a terminated text, because the current one is
      // not the terminator.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    platform::AppendUtf8(utf8, c);
  }
  return platform::Utf8ToCp932(utf8);
}

}  // namespace

// The wsprintf rules: %[-][#][0][width][.precision][size]type with the types c C d i u x X s S p;
// size 'h' (16-bit numbers, narrow c/s), 'l' (32-bit numbers, wide c/s), "I64" and "ll" (64-bit).
// A '*' width, floating point and %n do not exist: the type character is written as it stands,
// as is any other character after '%'. A null string prints "(null)". Output stops at 1024
// characters; the buffer must hold 1025.
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  Output out(buffer);
  if (format == nullptr) return out.Finish();
  const char* p = format;
  while (*p != '\0' && !out.Full()) {
    if (*p != '%') {
      out.Put(*p++);
      continue;
    }
    ++p;
    Spec spec;
    // Flags may come in any order and be repeated. A '0' counts as a flag only here, before the
    // width: in "%010d" the first zero is the flag and the second belongs to the width 10.
    for (;; ++p) {
      if (*p == '-') {
        spec.left = true;
      } else if (*p == '#') {
        spec.prefix = true;
      } else if (*p == '0') {
        spec.zero = true;
      } else {
        break;
      }
    }
    while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
    if (*p == '.') {
      ++p;
      spec.precision = 0;
      while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
    }
    // Keeps the padding and leading zeros built below no longer than the output can be.
    if (spec.width > kMaxOutput) spec.width = kMaxOutput;
    if (spec.precision > kMaxOutput) spec.precision = kMaxOutput;

    enum { kDefault, kShort, kLong, kLongLong } size = kDefault;
    if (*p == 'h') {
      size = kShort;
      ++p;
    } else if (*p == 'l') {
      size = kLong;
      ++p;
      if (*p == 'l') {
        size = kLongLong;
        ++p;
      }
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      size = kLongLong;
      p += 3;
    }

    char type = *p;
    // A format that ends inside a specification stops here, and the unfinished part is not
    // printed.
    if (type == '\0') break;
    ++p;
    switch (type) {
      case 'c':
      case 'C': {
        // Capital types are wide unless 'h' is given, small ones narrow unless 'l' is given.
        bool wide = type == 'C' ? size != kShort : size == kLong;
        int value = va_arg(args, int);
        std::string text;
        if (wide) {
          char16_t pair[2] = {static_cast<char16_t>(value), 0};
          text = WideToCp932(pair, 1);
        } else {
          text.assign(1, static_cast<char>(value));
        }
        Emit(out, spec, "", text, false);
        break;
      }
      case 's':
      case 'S': {
        bool wide = type == 'S' ? size != kShort : size == kLong;
        std::string text;
        if (wide) {
          const char16_t* value = va_arg(args, const char16_t*);
          text = value == nullptr ? "(null)" : WideToCp932(value, spec.precision);
        } else {
          const char* value = va_arg(args, const char*);
          if (value == nullptr) value = "(null)";
          size_t length = 0;
          while (value[length] != '\0' && (spec.precision < 0 || static_cast<int>(length) < spec.precision)) ++length;
          text.assign(value, length);
        }
        // Wide text was limited in 16-bit units before; this limit counts Shift-JIS bytes, of
        // which one unit can give two. It also cuts the "(null)" of a wide string.
        if (spec.precision >= 0 && static_cast<int>(text.size()) > spec.precision) text.resize(spec.precision);
        Emit(out, spec, "", text, false);
        break;
      }
      case 'd':
      case 'i': {
        long long value;
        if (size == kLongLong) {
          value = va_arg(args, long long);
        } else if (size == kLong) {
          // The argument must be fetched as the long the caller passed, which can have 64 bits
          // here; the cast keeps the 32 that a Win32 long has.
          value = static_cast<int32_t>(va_arg(args, long));
        } else {
          value = va_arg(args, int);
          if (size == kShort) value = static_cast<short>(value);
        }
        // Negated as unsigned, because the most negative 64-bit number has no positive counterpart
        // in a signed one.
        unsigned long long magnitude =
            value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        Emit(out, spec, value < 0 ? "-" : "", Digits(magnitude, 10, false, spec.precision), true);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long value;
        if (size == kLongLong) {
          value = va_arg(args, unsigned long long);
        } else if (size == kLong) {
          value = static_cast<uint32_t>(va_arg(args, unsigned long));
        } else {
          value = va_arg(args, unsigned);
          if (size == kShort) value = static_cast<unsigned short>(value);
        }
        if (type == 'u') {
          Emit(out, spec, "", Digits(value, 10, false, spec.precision), true);
        } else {
          // Zero gets no prefix. As the lead, the prefix stays in front of zero padding: "%#06x"
          // with 255 gives "0x00ff".
          std::string lead = spec.prefix && value != 0 ? (type == 'X' ? "0X" : "0x") : "";
          Emit(out, spec, lead, Digits(value, 16, type == 'X', spec.precision), true);
        }
        break;
      }
      case 'p': {
        // The address in upper-case hex at full pointer width.
        uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        Emit(out, spec, "", Digits(value, 16, true, static_cast<int>(sizeof(void*) * 2)), false);
        break;
      }
      default:
        out.Put(type);  // "%%" gives "%"; an unknown type is written as it stands
        break;
    }
  }
  return out.Finish();
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  return n;
}
