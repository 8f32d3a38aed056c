#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ToCp932(const std::string& utf8) {
  std::string cp932;
  EXPECT_TRUE(platform::Utf8ToCp932(utf8, &cp932)) << utf8;
  return cp932;
}

std::string ToUtf8(const std::string& cp932) {
  std::string utf8;
  EXPECT_TRUE(platform::Cp932ToUtf8(cp932, &utf8));
  return utf8;
}

// The characters of Shift-JIS text that are one byte long.
std::string SingleByteCharacters(const std::string& cp932) {
  std::string singles;
  for (size_t i = 0; i < cp932.size(); ++i) {
    if (platform::IsShiftJisLeadByte(static_cast<unsigned char>(cp932[i])))
      ++i;
    else
      singles += cp932[i];
  }
  return singles;
}

TEST(Cp932, JapaneseTextConvertsToItsOwnCharacters) {
  // Test sources are Shift-JIS: the plain literal is the CP932 spelling of the u8 one.
  EXPECT_EQ(ToCp932(u8"セーブ\\表.sav"), "セーブ\\表.sav");
  EXPECT_EQ(ToUtf8("セーブ\\表.sav"), u8"セーブ\\表.sav");
  EXPECT_EQ(ToCp932(u8"ｶﾀｶﾅ"), "ｶﾀｶﾅ");  // half-width: one byte each
  EXPECT_EQ(ToCp932(u8"ｶﾀｶﾅ").size(), 4u);
}

TEST(Cp932, NamesCp932CannotHoldComeBackUnchanged) {
  const std::string names[] = {
      u8"rené",
      u8"jeu-é-😀",
      "raw-\xFF\xFE-bytes",    // no UTF-8 at all
      "cut-\xE3\x81",          // a sequence cut short
      u8"\u00A5",              // CP932 would give it back as '\'
      u8"\uE000\uE757",        // the user-defined area carries the escapes
      u8"\U0010FFFF",
  };
  for (const std::string& name : names) {
    std::string cp932 = ToCp932(name);
    EXPECT_EQ(SingleByteCharacters(cp932).find_first_of("?\\/"), std::string::npos) << name;
    EXPECT_EQ(ToUtf8(cp932), name);
  }
  // Each escaped character is two user-defined characters, so a Shift-JIS walk stays in step.
  std::string e = ToCp932(u8"é");
  ASSERT_EQ(e.size(), 4u);
  EXPECT_TRUE(platform::IsShiftJisLeadByte(static_cast<unsigned char>(e[0])));
  EXPECT_TRUE(platform::IsShiftJisLeadByte(static_cast<unsigned char>(e[2])));
}

TEST(Cp932, SingleCodesDecodeToTheirCharacters) {
  struct Case {
    unsigned code;
    char32_t expected;
  };
  const Case cases[] = {
      {'A', U'A'},
      {'\\', U'\\'},        // ASCII is itself, whatever CP932's table says of 0x5C
      {0xB6, U'\uFF76'},    // half-width katakana: one byte
      {0x82A0, U'\u3042'},  // hiragana a
      {0x8C8E, U'\u6708'},  // a kanji
      {0x815B, U'\u30FC'},  // the long vowel mark, its trail byte in ASCII's range
      {0x82, 0},            // a lead byte alone
      {0x8120, 0},          // a trail byte no character takes
      {0x80, 0},
      {0xFD, 0},
      {0x4142, 0},          // two single bytes are no code
      {0x10000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DecodeCp932Character(c.code), c.expected) << std::hex << c.code;
}

TEST(Cp932, BytesThatAreNoShiftJisFailExactConversionsOnly) {
  std::string utf8 = "kept";
  EXPECT_FALSE(platform::Cp932ToUtf8("name\x81", &utf8));  // a lead byte with nothing after it
  EXPECT_EQ(utf8, "");
  EXPECT_FALSE(platform::Cp932ToUtf8("\xFD", &utf8));
  EXPECT_EQ(platform::Cp932ToUtf8("a\x81"), "a?");  // shown text only marks them
}

}  // namespace
