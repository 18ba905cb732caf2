// Source text decoding: valid UTF-8, and stray bytes read as Latin-1.
#include <gtest/gtest.h>

#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

TEST(Utf8, DecodesValidSequences) {
  EXPECT_EQ(decode_utf8(""), U"");
  EXPECT_EQ(decode_utf8("lda #1"), U"lda #1");
  EXPECT_EQ(decode_utf8("\xC3\xA9"), U"\u00E9");
  EXPECT_EQ(decode_utf8("\xDF\xBF"), U"\u07FF");
  EXPECT_EQ(decode_utf8("\xE0\xA0\x80"), U"\u0800");
  EXPECT_EQ(decode_utf8("\xEF\xBB\xBFx"), U"\uFEFFx");
  EXPECT_EQ(decode_utf8("\xED\x9F\xBF"), U"\uD7FF");
  EXPECT_EQ(decode_utf8("\xF0\x90\x80\x80"), U"\U00010000");
  EXPECT_EQ(decode_utf8("\xF4\x8F\xBF\xBF"), U"\U0010FFFF");
  EXPECT_EQ(decode_utf8(std::string_view("a\0b", 3)), std::u32string(U"a\0b", 3));
}

TEST(Utf8, InvalidBytesReadAsLatin1) {
  struct Case {
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"\xE9t\xE9", U"\u00E9t\u00E9"},                    // legacy 8-bit text
      {"\x80", U"\u0080"},                                // lone continuation byte
      {"\xC3", U"\u00C3"},                                // truncated at the end
      {"\xC3(", U"\u00C3("},                              // lead byte without continuation
      {"\xC0\xAF", U"\u00C0\u00AF"},                      // overlong "/"
      {"\xE0\x80\xAF", U"\u00E0\u0080\u00AF"},            // overlong three-byte form
      {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"},            // a surrogate
      {"\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080"},  // above U+10FFFF
      {"\xF0\x9F\x98", U"\u00F0\u009F\u0098"},            // truncated four-byte form
      {"\xFF\xFE", U"\u00FF\u00FE"},
      {"\xE2\x82\xAC\xA4", U"\u20AC\u00A4"},  // valid then stray
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.bytes), c.text);
}

TEST(Utf8, EncodeRoundTripsAndReplacesNonCharacters) {
  std::u32string text = U"a\u00E9\u0800\uFFFF\U0001F600\U0010FFFF";
  EXPECT_EQ(decode_utf8(encode_utf8(text)), text);
  EXPECT_EQ(encode_utf8(U"\u20AC"), "\xE2\x82\xAC");
  std::string out = "x";
  append_utf8(out, 0xD800);    // a lone surrogate
  append_utf8(out, 0x110000);  // beyond Unicode
  append_utf8(out, 0x7F);
  EXPECT_EQ(out, "x\xEF\xBF\xBD\xEF\xBF\xBD\x7F");
  std::u32string buf = U"old contents";
  decode_utf8_into("new", buf);
  EXPECT_EQ(buf, U"new");
}

}  // namespace
}  // namespace vorel
