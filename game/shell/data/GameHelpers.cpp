/*
 * Builds normalised data-file paths, maps voice file names to character numbers, compares strings
 * and hands out the shared singleton lock. Paths are searched by Shift-JIS character rather than
 * by byte, because the second byte of a double-byte character can equal the backslash.
 */
#include "game/shell/data/GameHelpers.h"

#include <cstring>

#include "engine/foundation/PathUtil.h"
#include "engine/foundation/SystemUtil.h"

namespace {

// Whether s holds a single-byte c anywhere, never taking a trail byte for one.
bool HasSingleByte(const std::string& s, char c) {
  for (size_t i = 0, n = 0; i < s.size(); i += n) {
    n = SjisCharLength(s, i);
    if (n == 1 && s[i] == c) return true;
  }
  return false;
}

// Whether the last character of s is a single-byte '\' (not the trail of a double-byte one).
bool EndsInSeparator(const std::string& s) {
  bool last = false;
  for (size_t i = 0, n = 0; i < s.size(); i += n) {
    n = SjisCharLength(s, i);
    last = n == 1 && s[i] == '\\';
  }
  return last;
}

}  // namespace

std::string MakePath(const std::string& name, const std::string& folder, const std::string& extension) {
  if (name.empty()) return name;
  std::string n = ToLowerSjis(ToBackslashes(name));
  std::string f = ToLowerSjis(ToBackslashes(folder));
  std::string e = ToLowerSjis(extension);
  std::string path;
  if (f.empty()) {
    path = n;
  } else {
    // Without the closing separator, bgm_003 would pass as already lying in bgm; with it the
    // prefix test fails and the result is bgm\bgm_003.
    if (!EndsInSeparator(f)) f += '\\';
    if (n.size() >= f.size() && n.compare(0, f.size(), f) == 0)
      path = n;
    else
      path = CollapseBackslashes(f + "\\" + n);
  }
  if (!e.empty() && !HasSingleByte(path, '.')) path += "." + e;
  return path;
}

int VoiceNameToCharacter(const std::string& path) {
  // The length test covers indexes 6 and 7 below. Matching is on lower case, as MakePath yields:
  // voice\me01.ogg gives 1.
  if (path.size() < 8 || path.compare(0, 6, "voice\\") != 0) return kNoVoiceCharacter;
  static const char* const kCodes[kNoVoiceCharacter] = {"lu", "me", "cu", "pa", "ma", "pk", "sa", "py",
                                                        "ta", "ro", "fa", "wa", "mu", "na", "ig"};
  for (int i = 0; i < kNoVoiceCharacter; ++i)
    if (path[6] == kCodes[i][0] && path[7] == kCodes[i][1]) return i;
  return kNoVoiceCharacter;
}

bool StringEquals(const std::string& s, const char* text) {
  if (text == nullptr) return false;
  size_t length = std::strlen(text);
  return s.size() == length && std::memcmp(s.data(), text, length) == 0;
}

CCriticalSection& GetSingletonLock() {
  // Built on first call, so it is ready even during static initialisation.
  static CCriticalSection s_lock;
  return s_lock;
}
