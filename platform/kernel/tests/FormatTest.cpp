/*
 * Checks the text wsprintfA produces by comparing it with exact strings. Most cases go through
 * Format, which prints into a local buffer, compares the returned count with the text's length and
 * hands back a string. The length-limit test calls wsprintfA on its own buffer instead, so that it
 * can look at a byte past the terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/Debug.h"

namespace {

template <class... Args>
std::string Format(const char* format, Args... args) {
  char buffer[2048];
  int n = wsprintfA(buffer, format, args...);
  // The count leaves out the terminator: "-42" gives 3.
  EXPECT_EQ(n, static_cast<int>(std::string(buffer).size()));
  return buffer;
}

TEST(Wsprintf, IntegersWithFlagsWidthAndPrecision) {
  // The h cases keep the low 16 bits of the argument: 0x12345 becomes 0x2345, which is 9029. In
  // the last case '-' overrides '0', so 7 is padded with blanks on the right.
  struct Case {
    std::string got, want;
  } cases[] = {
      {Format("%d", -42), "-42"},
      {Format("%i|%u", 7, 4294967295u), "7|4294967295"},
      {Format("%u", -1), "4294967295"},
      {Format("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042"},
      {Format("%.4d|%8.3d", 5, -5), "0005|    -005"},
      {Format("%x|%X|%#x|%#X|%#x", 255, 255, 255, 255, 0), "ff|FF|0xff|0XFF|0"},
      {Format("%08X", 0xBEEFu), "0000BEEF"},
      {Format("%#06x", 10), "0x000a"},
      {Format("%hd|%hu|%hx", 0x12345, 0x1FFFF, 0xABCDEF), "9029|65535|cdef"},
      {Format("%ld|%lx", -3L, 0xFFFFFFFFL), "-3|ffffffff"},
      {Format("%I64d|%lld", -5000000000LL, 5000000000LL), "-5000000000|5000000000"},
      {Format("%-03d|", 7), "7  |"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, CharactersAndStrings) {
  EXPECT_EQ(Format("[%c%c]", 'a', 'b'), "[ab]");
  EXPECT_EQ(Format("[%5s|%-5s|%.2s]", "ab", "ab", "abcdef"), "[   ab|ab   |ab]");
  EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(Format("%s", "ファイル"), "ファイル") << "Shift-JIS bytes pass unchanged";
  const char16_t wide[] = u"A\u30d5";  // "Aフ"
  EXPECT_EQ(Format("%S", wide), "Aフ");
  EXPECT_EQ(Format("%ls", wide), "Aフ");
  EXPECT_EQ(Format("%C", static_cast<int>(u'\u30d5')), "フ");
  EXPECT_EQ(Format("%hs", "narrow"), "narrow");
}

TEST(Wsprintf, NoFloatingPointAndUnknownTypesStandAsWritten) {
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%f|%d", 3), "f|3") << "a float conversion takes no argument";
  EXPECT_EQ(Format("%y"), "y");
  EXPECT_EQ(Format("end%"), "end");
}

TEST(Wsprintf, PointersAreFullWidthUpperHex) {
  // With 8-byte pointers this gives 16 - 3 = 13 zeros, and "ABC" fills the other three digits.
  std::string expected(sizeof(void*) * 2 - 3, '0');
  expected += "ABC";
  EXPECT_EQ(Format("%p", reinterpret_cast<void*>(0xABCul)), expected);
}

TEST(Wsprintf, OutputStopsAt1024Characters) {
  std::string longText(3000, 'x');
  char buffer[2048];
  // Index 1024 takes the terminator, so 1025 is the first byte the call must leave alone.
  buffer[1025] = '#';
  EXPECT_EQ(wsprintfA(buffer, "%s", longText.c_str()), 1024);
  EXPECT_EQ(std::string(buffer), std::string(1024, 'x'));
  EXPECT_EQ(buffer[1025], '#');
  // Without the limit this would give 2002 characters; the two letters count towards the 1024.
  EXPECT_EQ(wsprintfA(buffer, "ab%2000d", 1), 1024);
  EXPECT_EQ(std::string(buffer).size(), 1024u);
}

}  // namespace
