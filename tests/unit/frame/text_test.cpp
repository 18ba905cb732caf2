// Shared text helpers: case mapping in the root locale, the shortest text of
// a double, hexadecimal text, and a user's text as messages show it.
#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "frame/frame.h"
#include "unicode_table.h"

namespace vorel {
namespace {

TEST(FormatDouble, LayoutOfShortestDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {2.0, "2.0"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1e-05"},
      {0.000015, "1.5e-05"},
      {2.5e-05, "2.5e-05"},
      {1e15, "1000000000000000.0"},
      {1.5e15, "1500000000000000.0"},
      {1e16, "1e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.2345678901234568e+17, "1.2345678901234568e+17"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.30000000000000004, "0.30000000000000004"},
      {-2.5, "-2.5"},
      {-1e-07, "-1e-07"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_double(c.value), c.text) << c.text;
}

TEST(FormatDouble, ReadsBackExactly) {
  // Every finite text reads back as the same double.
  for (double d : {0.1, 1.0 / 3, 2.0 / 3 * 1e20, 6.02214076e23, 1.0000000000000002, 4.35e-7})
    EXPECT_EQ(std::stod(format_double(d)), d) << format_double(d);
}

TEST(CaseMapping, AsciiAndFullUnicode) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"", "", ""},
      {"LDA", "lda", "LDA"},
      {"Str$~(", "str$~(", "STR$~("},
      {"MiXeD_9%", "mixed_9%", "MIXED_9%"},
      {"ÉQUB", "équb", "ÉQUB"},
      {"straße", "straße", "STRASSE"},  // full mapping: one letter to two
      {"ΑΒΓ", "αβγ", "ΑΒΓ"},
      {"İ", "i\xCC\x87", "İ"},  // dotted capital I: root mapping keeps the dot
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
  }
}

// Mappings to several characters, and the one context rule of the root
// locale: a capital sigma at the end of a word (after a cased letter, with
// case-ignorable characters skipped, and before none) lower-cases to final
// sigma. Ill-formed bytes stay as they are and end a word's context.
TEST(CaseMapping, FullMappingsAndFinalSigma) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"ß", "ß", "SS"},
      {"\uFB00", "\uFB00", "FF"},                  // ligature ff
      {"a\uFB03b", "a\uFB03b", "AFFIB"},           // ligature ffi inside a word
      {"İ", "i\u0307", "İ"},                       // two characters from one
      {"\u0149", "\u0149", "\u02BCN"},             // apostrophe n
      {"\u0390", "\u0390", "\u0399\u0308\u0301"},  // three characters from one
      {"\u1F80", "\u1F80", "\u1F08\u0399"},        // iota subscript becomes a capital iota
      {"\u1F88", "\u1F80", "\u1F08\u0399"},
      {"\u01F0", "\u01F0", "J\u030C"},
      {"\u0345", "\u0345", "\u0399"},
      {"ǅ", "ǆ", "Ǆ"},  // title case
      {"\U00010400\U00010428", "\U00010428\U00010428", "\U00010400\U00010400"},
      {"Iıi", "iıi", "III"},  // no Turkish rules
      {"ΣΑΣ", "σας", "ΣΑΣ"},
      {"ΣΑΣ ΣΑΣ", "σας σας", "ΣΑΣ ΣΑΣ"},
      {"Σ", "σ", "Σ"},  // no cased letter before it
      {"ΣΣ", "σς", "ΣΣ"},
      {"ΑΣΑ", "ασα", "ΑΣΑ"},
      {"ΑΣ.", "ας.", "ΑΣ."},
      {"ΑΣ1", "ας1", "ΑΣ1"},
      {"Α'Σ", "α'ς", "Α'Σ"},  // the apostrophe is case-ignorable
      {"Α\u0301Σ", "α\u0301ς", "Α\u0301Σ"},
      {"ΑΣ\u0301Α", "ασ\u0301α", "ΑΣ\u0301Α"},
      {"ΑΣ\xFF", "ας\xFF", "ΑΣ\xFF"},
      {"Α\xFFΣ", "α\xFFσ", "Α\xFFΣ"},
      {"ΑΣ\xED\xA0\x80", "ας\xED\xA0\x80", "ΑΣ\xED\xA0\x80"},  // a surrogate's bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
  }
  // A NUL inside the text is no end of it, and no cased letter.
  EXPECT_EQ(to_lower(std::string("A\0Σ", 4)), std::string("a\0σ", 4));
  EXPECT_EQ(to_upper(std::string("ß\0ß", 5)), std::string("SS\0SS", 5));
}

// What to_lower and to_upper give for every code point alone, against the
// table made from a build known to be right (unicode_table.h).
TEST(CaseMapping, EveryCodePointAsInTheTable) {
  std::string error;
  const std::vector<test::UnicodeRun> runs = test::read_unicode_table(VOREL_UNICODE_TABLE, error);
  ASSERT_EQ(error, "");
  const auto mapping = [](std::string (*map)(std::string_view)) {
    return [map](char32_t c) {
      const std::string in = test::utf8_bytes_of(c);
      return test::case_field(c, in, map(in));
    };
  };
  EXPECT_EQ(
      test::unicode_table_differences(
          runs, [](const test::UnicodeRun& r, uint32_t) { return r.lower; }, mapping(to_lower)),
      "");
  EXPECT_EQ(
      test::unicode_table_differences(
          runs, [](const test::UnicodeRun& r, uint32_t) { return r.upper; }, mapping(to_upper)),
      "");
}

TEST(CaseMapping, TurkishDefaultLocaleDoesNotMatter) {
  std::string saved_icu = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  std::setlocale(LC_CTYPE, "tr_TR.UTF-8");  // may be missing; ICU's default is what counts
  EXPECT_EQ(to_lower("INX"), "inx");
  EXPECT_EQ(to_lower("INXÉ"), "inxé");  // through ICU, not the ASCII path
  EXPECT_EQ(to_upper("inxé"), "INXÉ");
  EXPECT_EQ(to_lower("İ"), "i\xCC\x87");
  std::setlocale(LC_CTYPE, "C");
  uloc_setDefault(saved_icu.c_str(), &status);
}

TEST(Hex, WidthAndSign) {
  struct Case {
    long long value;
    int width;
    const char* text;
  } cases[] = {
      {0, 4, "0000"},        {255, 4, "00ff"},
      {255, 2, "ff"},        {255, 1, "ff"},
      {0x10000, 4, "10000"}, {0xabcdef, 0, "abcdef"},
      {-1, 4, "-0001"},      {-255, 2, "-ff"},
      {-0x1234, 2, "-1234"}, {std::numeric_limits<long long>::min(), 4, "-8000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(c.value, c.width), c.text) << c.value;
    EXPECT_EQ(hex(mpz_class(static_cast<long>(c.value)), c.width), c.text) << c.value;
  }
  EXPECT_EQ(hex(255), "00ff");  // four digits by default
  mpz_class big("123456789abcdef0123", 16);
  EXPECT_EQ(hex(big), "123456789abcdef0123");
  EXPECT_EQ(hex(-big, 30), "-00000000000123456789abcdef0123");
}

TEST(TextForMessage, ControlCharactersAndInvalidBytesAreEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"plain name_1", "plain name_1"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"\x7f\x01\x1f", "\\x7f\\x01\\x1f"},
      // C1 controls (here CSI, U+009B) as their two UTF-8 bytes.
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b"
       "2J"},
      // Other characters beyond ASCII stay; a backslash stays as it is.
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 a\\n", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 a\\n"},
      // Bytes that are no UTF-8: a lone continuation, a cut sequence, 0xff.
      {"\x80x", "\\x80x"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"a\xff", "a\\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_for_message(c.text), c.shown) << c.text;
}

TEST(TextForMessage, LongTextsAreCutAfter200Characters) {
  const std::string exact(200, 'x');
  EXPECT_EQ(text_for_message(exact), exact);
  EXPECT_EQ(text_for_message(exact + "y"), exact + "...");
  EXPECT_EQ(text_for_message(std::string(1 << 20, 'z')), std::string(200, 'z') + "...");
  // Characters are counted, not bytes, and an escape is one character.
  std::string accents;
  for (int k = 0; k < 201; ++k) accents += "\xc3\xa9";
  EXPECT_EQ(text_for_message(accents), accents.substr(0, 400) + "...");
  EXPECT_EQ(text_for_message(std::string(201, '\n')).size(), 2u * 200 + 3);
  // Without a limit nothing is cut.
  EXPECT_EQ(text_for_message(exact + "y\n", std::string::npos), exact + "y\\n");
}

}  // namespace
}  // namespace vorel
