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

// The reading of the bytes at the start of `bytes` by the rules of UTF-8
// themselves: a lead byte, as many continuation bytes as it announces, and
// the shortest form of a scalar value (no surrogate, none above U+10FFFF);
// anything else is the first byte's Latin-1 character alone.
Utf8Char utf8_by_the_rules(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length == 1 || length == 0 || lead >= 0xF8 || bytes.size() < length) return {lead, 1};
  char32_t c = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    if ((b & 0xC0) != 0x80) return {lead, 1};
    c = c << 6 | (b & 0x3F);
  }
  constexpr char32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < SHORTEST[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {lead, 1};
  return {c, static_cast<uint32_t>(length)};
}

// Every lead byte with every second byte, then continuation bytes or not,
// cut short at every length, read after a byte of text before it: the
// decoder reads each as the rules do.
TEST(Utf8, EverySequenceReadAsTheRulesSay) {
  const unsigned char later[] = {0x41, 0x80, 0xBF, 0xC0};
  int wrong = 0;
  for (int b0 = 0x80; b0 <= 0xFF; ++b0)
    for (int b1 = 0; b1 <= 0xFF; ++b1)
      for (const unsigned char b2 : later)
        for (const unsigned char b3 : later) {
          const char text[] = {'x', static_cast<char>(b0), static_cast<char>(b1),
                               static_cast<char>(b2), static_cast<char>(b3)};
          for (size_t length = 1; length <= 4; ++length) {
            const std::string_view bytes(text, 1 + length);
            const Utf8Char got = decode_utf8_char(bytes, 1);
            const Utf8Char want = utf8_by_the_rules(bytes.substr(1));
            if ((got.c != want.c || got.len != want.len) && ++wrong <= 10)
              ADD_FAILURE() << std::hex << b0 << " " << b1 << " " << int{b2} << " " << int{b3}
                            << " cut at " << length << ": " << uint32_t{got.c} << "/" << got.len
                            << ", not " << uint32_t{want.c} << "/" << want.len;
          }
        }
  EXPECT_EQ(wrong, 0);
}

// Every scalar value, spelt in UTF-8 and followed by more text, reads back
// as itself and its length.
TEST(Utf8, EveryScalarValueReadsBack) {
  int wrong = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    append_utf8(text, c);
    const auto length = static_cast<uint32_t>(text.size());
    text +=
        "\x80"
        "a";
    const Utf8Char got = decode_utf8_char(text, 0);
    if ((got.c != c || got.len != length) && ++wrong <= 10)
      ADD_FAILURE() << std::hex << "U+" << uint32_t{c} << ": " << uint32_t{got.c} << "/" << got.len;
  }
  EXPECT_EQ(wrong, 0);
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
