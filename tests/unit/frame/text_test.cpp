// Shared text helpers: case mapping in the root locale (held to the table of
// answers and to ICU's own functions), the ASCII test, the shortest text of
// a double, hexadecimal text, and a user's text as messages show it.
#include <gtest/gtest.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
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

// ICU's own case mapping of UTF-8 text by the root locale's rules, through
// its UTF-8 functions and with its data at hand: a route of its own (no
// stretches of UTF-16, no ASCII path) to hold to_lower and to_upper to.
class IcuCaseMap {
 public:
  IcuCaseMap() {
    UErrorCode status = U_ZERO_ERROR;
    map_.reset(ucasemap_open("", 0, &status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  }
  std::string lower(std::string_view in) const { return mapped(ucasemap_utf8ToLower, in); }
  std::string upper(std::string_view in) const { return mapped(ucasemap_utf8ToUpper, in); }

 private:
  using Mapper = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);
  std::string mapped(Mapper mapper, std::string_view in) const {
    std::string out(in.size() * 3 + 1, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = mapper(map_.get(), out.data(), static_cast<int32_t>(out.size()), in.data(),
                             static_cast<int32_t>(in.size()), &status);
    if (U_FAILURE(status)) return "<" + std::string(u_errorName(status)) + ">";
    out.resize(static_cast<size_t>(n));
    return out;
  }
  struct Closer {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
  };
  std::unique_ptr<UCaseMap, Closer> map_;
};

// The texts (at most ten shown) that to_lower or to_upper maps otherwise
// than ICU's functions, for each text that `text_of` makes of a code point.
// For the contexts of a sigma (`sigma_context`), the lower-case mapping
// only, and no unassigned or private-use code point: like many characters
// that are tried, those are neither cased nor case-ignorable.
template <class TextOf>
std::string differences_from_icu(TextOf text_of, bool sigma_context = false) {
  const IcuCaseMap icu;
  std::string shown;
  int count = 0;
  for (char32_t c = 0; c <= test::UNICODE_LAST; ++c) {
    if (sigma_context) {
      const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
      if (type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR) continue;
    }
    const std::string in = text_of(c);
    const std::string lower = to_lower(in), upper = sigma_context ? "" : to_upper(in);
    if (lower == icu.lower(in) && (sigma_context || upper == icu.upper(in))) continue;
    if (++count <= 10)
      shown += "U+" + test::hex_of(c) + ": \"" + in + "\" -> \"" + lower + "\", \"" + upper +
               "\", ICU: \"" + icu.lower(in) + "\", \"" + icu.upper(in) + "\"\n";
  }
  return count == 0 ? "" : std::to_string(count) + " differ, among them:\n" + shown;
}

// Every code point alone (a surrogate as its three ill-formed bytes) maps
// as ICU maps it: a check of the table's answers that does not come from
// to_lower and to_upper themselves.
TEST(CaseMapping, EveryCodePointAsIcuMapsIt) {
  EXPECT_EQ(differences_from_icu(test::utf8_bytes_of), "");
}

// The context of a mapping, with every code point in it: a capital sigma
// after a cased letter and before none lower-cases to a final sigma,
// case-ignorable characters skipped on either side; ill-formed bytes end
// the context. (The root locale's upper-case mappings have no context.)
TEST(CaseMapping, EveryCodePointAsTheContextOfASigma) {
  using test::utf8_bytes_of;
  struct Context {
    const char* what;
    std::string (*text_of)(char32_t);
  } contexts[] = {
      {"before", [](char32_t c) { return utf8_bytes_of(c) + "Σ"; }},
      {"between", [](char32_t c) { return "Α" + utf8_bytes_of(c) + "Σ"; }},
      {"after", [](char32_t c) { return "ΑΣ" + utf8_bytes_of(c); }},
      {"after, then a letter", [](char32_t c) { return "ΑΣ" + utf8_bytes_of(c) + "Α"; }},
  };
  for (const Context& context : contexts)
    EXPECT_EQ(differences_from_icu(context.text_of, true), "") << context.what;
}

// The cases by hand above, ASCII and ill-formed bytes among them, map as
// ICU maps them.
TEST(CaseMapping, CasesByHandAsIcuMapsThem) {
  const IcuCaseMap icu;
  const std::string cases[] = {"",
                               "LDA",
                               "MiXeD_9%",
                               "ÉQUB",
                               "straße",
                               "İ",
                               "ǅ",
                               "a\uFB03b",
                               "\u1F88",
                               "Iıi",
                               "ΣΑΣ ΣΑΣ",
                               "ΣΣ",
                               "ΑΣ.",
                               "Α'Σ",
                               "ΑΣ\u0301Α",
                               "ΑΣ\xFF",
                               "Α\xFFΣ",
                               "ΑΣ\xED\xA0\x80",
                               "\x80",
                               "A\xC3(ΣΑΣ",
                               std::string("A\0Σ", 4),
                               std::string("ß\0ß", 5)};
  for (const std::string& in : cases) {
    EXPECT_EQ(to_lower(in), icu.lower(in)) << in;
    EXPECT_EQ(to_upper(in), icu.upper(in)) << in;
  }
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

// A byte above 0x7F anywhere in texts of every length around the eight
// bytes read at a time, the last eight overlapping the ones before.
TEST(IsAsciiText, FindsAHighByteAnywhere) {
  EXPECT_TRUE(is_ascii_text(""));
  EXPECT_TRUE(is_ascii_text(std::string(1000, '\x7F')));
  for (size_t length = 1; length <= 25; ++length) {
    const std::string ascii(length, 'a');
    EXPECT_TRUE(is_ascii_text(ascii)) << length;
    for (size_t at = 0; at < length; ++at) {
      for (const char high : {'\x80', '\xFF'}) {
        std::string text = ascii;
        text[at] = high;
        EXPECT_FALSE(is_ascii_text(text)) << length << " " << at;
        // A view of part of a longer text reads none of the rest.
        EXPECT_TRUE(is_ascii_text(std::string_view(text).substr(0, at))) << length << " " << at;
      }
    }
  }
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
