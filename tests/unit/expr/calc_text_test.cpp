// The text functions, the start-time formatter and the symbol test.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "calc_support.h"
#include "expr/calc_internal.h"
#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

using test::calc;
using test::check_cases;
using test::report;

// Exercises the functions that take or give texts, the time$( formatter and the defined( lookup,
// again with postfix expressions and tagged results. The fixtures build on each other: a derived
// SetUp first runs the base one, which resets the shared state, and then adds a fixed start time
// or a small tree of scopes with names in it. Some tests build the token list by hand, which lets
// them pass a text with an embedded NUL, a very long text or a chosen scope.
class CalcText : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(CalcText, MeasuringTexts) {
  check_cases({
      {"\"\" len(", "int:0"},
      {"\"abc\" len(", "int:3"},
      {"\"\u00e4\u00f6\u00fc\" len(", "int:3"},
      {"\"\U0001F600!\" len(", "int:2"},
      {"\"\" asc(", "int:-1"},
      {"\"AB\" asc(", "int:65"},
      {"\"\u00e9\" asc(", "int:233"},
      {"\"\u20ac\" asc(", "int:8364"},
      {"\"\U0001F600\" asc(", "int:128512"},
  });
}

// The number is read from the start of the text after any blanks, and what follows it is ignored.
// The exponent counts in "1.5e3", but "1e5" has no decimal point and reading stops after the 1.
TEST_F(CalcText, ReadingNumbers) {
  check_cases({
      {"\"\" val(", "int:0"},
      {"\"12ab\" val(", "int:12"},
      {"\"1.5e3\" val(", "float:1500.0"},
      {"\"1e5\" val(", "int:1"},
      {"\"  42\" val(", "int:42"},
      {"\"abc\" val(", "int:0"},
  });
}

// A double stays recognisable as one: "4 2 /" is written 2.0, not 2. In hexadecimal a negative
// number is a minus sign and its magnitude, so -255 gives -FF and not a two's complement pattern.
TEST_F(CalcText, WritingNumbers) {
  check_cases({
      {"2 str$(", "text:2"},
      {"4 2 / str$(", "text:2.0"},
      {"0.1 str$(", "text:0.1"},
      {"1 3 / str$(", "text:0.3333333333333333"},
      {"1e16 str$(", "text:1e+16"},
      {"1e15 str$(", "text:1000000000000000.0"},
      {"0.000025 str$(", "text:2.5e-05"},
      {"-7 str$(", "text:-7"},
      {"-0.0 str$(", "text:-0.0"},
      {"-inf str$(", "text:-inf"},
      {"nan str$(", "text:nan"},
      {"123456789012345678901234567890 str$(", "text:123456789012345678901234567890"},
      {"255 str$~(", "text:FF"},
      {"4096 str$~(", "text:1000"},
      {"-1 str$~(", "text:-1"},
      {"-255 str$~(", "text:-FF"},
      {"255.9 str$~(", "text:FF"},
      {"0 str$~(", "text:0"},
      {"18446744073709551616 str$~(", "text:10000000000000000"},
      {"48879 str$~(", "text:BEEF"},
  });
}

// The code is truncated before the test for 32 to 126, so 65.9 gives A while -0.5 becomes 0 and is
// refused. 2^64 + 65 must not wrap to 65, which would pass as A.
TEST_F(CalcText, CharacterOfACode) {
  check_cases({
      {"65 chr$(", "text:A"},
      {"32 chr$(", "text: "},
      {"126 chr$(", "text:~"},
      {"65.9 chr$(", "text:A"},
      {"31 chr$(", "!value for chr$() out of range"},
      {"127 chr$(", "!value for chr$() out of range"},
      {"-0.5 chr$(", "!value for chr$() out of range"},
      {"18446744073709551681 chr$(", "!value for chr$() out of range"},  // 2^64 + 65
  });
}

// Upper case can lengthen a text: the sharp s becomes SS, so 6 characters turn into 7.
TEST_F(CalcText, CaseMappings) {
  check_cases({
      {"\"MiXeD 12\" lower$(", "text:mixed 12"},
      {"\"MiXeD 12\" upper$(", "text:MIXED 12"},
      {"\"\" lower$(", "text:"},
      {"\"\" upper$(", "text:"},
      {"\"stra\u00dfe\" upper$(", "text:STRASSE"},
      {"\"\u00c4\u00d6\u00dc\" lower$(", "text:\u00e4\u00f6\u00fc"},
  });
}

// A run started on Saturday 24 May 2025 at 14:03:07 local time.
class CalcTime : public CalcText {
 protected:
  void SetUp() override {
    // Has to come first, so that the start time below is stored in state that is already reset.
    CalcText::SetUp();
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 24;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 7;
    // Lets mktime decide whether daylight saving time applies, so the formatted hour stays 14 in
    // the local time zone of the test run.
    t.tm_isdst = -1;
    frame_state.datetime_asmstart = std::mktime(&t);
  }
};

// %U and %W give week 20 but %V gives 21. The year began on a Wednesday: the days before its first
// Sunday or Monday count as week 0, while ISO week 1 already includes them.
TEST_F(CalcTime, Formats) {
  check_cases({
      {"\"\" time$(", "text:Sat,24 May 2025.14:03:07"},
      {"\"%Y\" time$(", "text:2025"},
      {"\"no conversion\" time$(", "text:no conversion"},
      {"\"100%% %A %B %b %h %a\" time$(", "text:100% Saturday May May May Sat"},
      {"\"%d.%m.%y %H:%M:%S %I %p %j\" time$(", "text:24.05.25 14:03:07 02 PM 144"},
      {"\"%e|%C|%u|%w|%D|%F|%R|%T\" time$(", "text:24|20|6|6|05/24/25|2025-05-24|14:03|14:03:07"},
      {"\"%c\" time$(", "text:Sat May 24 14:03:07 2025"},
      {"\"%x %X %r\" time$(", "text:05/24/25 14:03:07 02:03:07 PM"},
      {"\"%U %W %V %G %g\" time$(", "text:20 20 21 2025 25"},
      {"\"a%nb%tc\" time$(", "text:a\nb\tc"},
      // Rejected: a letter not offered, a non-letter, a trailing "%".
      {"\"%Q\" time$(", "!invalid format string for time$()"},
      {"\"%z\" time$(", "!invalid format string for time$()"},
      {"\"%Ey\" time$(", "!invalid format string for time$()"},
      {"\"%-d\" time$(", "!invalid format string for time$()"},
      {"\"abc%\" time$(", "!invalid format string for time$()"},
      {"\"%\" time$(", "!invalid format string for time$()"},
  });
  // strftime would end the format at a NUL; it is refused instead.
  auto r = calc(RpnList{make_string(std::string("%Y\0x", 4)), make_identifier(intern("time$("))});
  // The format was built with an explicit length of 4. Without it the string would end at the NUL,
  // and the valid format "%Y" would be tested instead.
  EXPECT_EQ(r.err, report("invalid format string for time$()"));
}

TEST_F(CalcTime, EnglishNamesWhateverTheLocale) {
  const char* old_lang = std::getenv("LANG");
  // A copy is needed because the setenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string saved = old_lang ? old_lang : "";
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  std::setlocale(LC_TIME, "de_DE.UTF-8");  // honoured where that locale exists
  check_cases({
      {"\"\" time$(", "text:Sat,24 May 2025.14:03:07"},
      {"\"%A %B %p\" time$(", "text:Saturday May PM"},
      {"\"%O\" time$(", "!invalid format string for time$()"},
  });
  std::setlocale(LC_TIME, "C");
  unsetenv("LC_ALL");
  // Tells an unset LANG from an empty one, since the saved text is empty in both cases.
  if (old_lang) {
    setenv("LANG", saved.c_str(), 1);
  } else {
    unsetenv("LANG");
  }
}

TEST_F(CalcTime, ResultSizeLimit) {
  std::tm when{};
  std::string out;
  EXPECT_EQ(format_time(when, std::string(MAX_TIME_RESULT_BYTES, 'x'), out), TIME_FORMAT::OK);
  EXPECT_EQ(out.size(), MAX_TIME_RESULT_BYTES);
  EXPECT_EQ(format_time(when, std::string(MAX_TIME_RESULT_BYTES + 1, 'x'), out),
            TIME_FORMAT::TOO_LARGE);
  std::string many;
  // The zeroed tm_wday means Sunday, so each two-byte "%A" would grow to six bytes and the whole
  // result to 1200000.
  for (int i = 0; i < 200000; ++i) many += "%A";
  EXPECT_EQ(format_time(when, many, out), TIME_FORMAT::TOO_LARGE);
  auto r = calc(RpnList{make_string(many), make_identifier(intern("time$("))});
  EXPECT_EQ(r.err, report("result of time$() too large"));
}

// Names in the root scope, in an inner scope and in its sibling, and a macro.
class CalcDefined : public CalcText {
 protected:
  void SetUp() override {
    CalcText::SetUp();
    inner = nametable_level_down(ROOT_SCOPE);
    sibling = nametable_level_down(ROOT_SCOPE);
    innermost = nametable_level_down(inner);
    // defined( reports whether a name exists and not what it holds, so the same value serves for
    // these names.
    for (const char* builtin : {"PI", "TRUE", "FALSE", "VERSION"})
      add_to_nametable(builtin, ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(1)));
    add_to_nametable("outer", ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(1)));
    add_to_nametable("in_inner", inner, inner, Value(mpz_class(2)));
    add_to_nametable("in_sibling", sibling, sibling, Value(mpz_class(3)));
    add_to_nametable("_", ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(4)));
    add_to_nametable("P%", ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(5)));
    add_to_nametable("\u00e4rger2", ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(6)));
    add_to_nametable("@mac", ROOT_SCOPE, ROOT_SCOPE, std::make_shared<MacroInfo>());
  }
  // Gives back the tagged result or the error text, so one comparison also catches a run that
  // ended the other way.
  std::string defined_in(const std::string& text, ScopeId scope) {
    auto r = calc(RpnList{make_string(text), make_identifier(intern("defined("))}, scope);
    return r.status == 0 ? r.result : r.err;
  }

 public:
  // Public because the table below forms pointers such as &CalcDefined::inner inside a class
  // derived from this one, and C++ refuses that for protected members.
  ScopeId inner = ROOT_SCOPE, sibling = ROOT_SCOPE, innermost = ROOT_SCOPE;
};

// The search goes from the given scope to the enclosing ones and never into a sibling. Names are
// case-sensitive, and a macro is found only with its "@", so "mac" and "@outer" are both missing.
TEST_F(CalcDefined, LooksOutwardFromTheEvaluationScope) {
  struct Case {
    std::string text;
    ScopeId CalcDefined::*scope;
    bool found;
  };
  const Case cases[] = {
      {"outer", &CalcDefined::innermost, true},   {"in_inner", &CalcDefined::innermost, true},
      {"in_inner", &CalcDefined::inner, true},    {"in_inner", &CalcDefined::sibling, false},
      {"in_sibling", &CalcDefined::inner, false}, {"OUTER", &CalcDefined::inner, false},
      {"missing", &CalcDefined::inner, false},    {"PI", &CalcDefined::innermost, true},
      {"VERSION", &CalcDefined::sibling, true},   {"TRUE", &CalcDefined::inner, true},
      {"FALSE", &CalcDefined::inner, true},       {"@mac", &CalcDefined::innermost, true},
      {"mac", &CalcDefined::inner, false},        {"@outer", &CalcDefined::inner, false},
      {"_", &CalcDefined::inner, true},           {"@_", &CalcDefined::inner, false},
      {"P%", &CalcDefined::inner, true},          {"\u00e4rger2", &CalcDefined::inner, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(defined_in(c.text, this->*c.scope), c.found ? "int:-1" : "int:0");
  }
}

// A text that cannot be a name is an error, whereas a proper but unknown name gives 0. A percent
// sign may end a name once, as in "P%", but "P%x" and "P%%" are refused.
TEST_F(CalcDefined, RefusesTextsThatAreNoName) {
  const std::string message = report("string with invalid identifier in defined()");
  for (const char* text : {"", "@", "1abc", " abc", "%x", ".x", "$PC", "@1", "@ a", "@@mac",
                           "abc def", "a.b", "P%x", "P%%", "abc ", "\u00e4-"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(defined_in(text, inner), message);
  }
}

// A name starts with "_" or a letter of any of the five letter categories;
// a letter-like number or a combining mark does not start one.
TEST_F(CalcDefined, ANameStartsWithALetterOfAnyCategory) {
  // None of these names was added to the table, so a result of 0 shows that the text passed as a
  // name and was then looked up.
  for (const char* text : {"\u01c5x", "\u02b0x", "\u05d0x", "@\u01c5", "\u00c4x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(defined_in(text, inner), "int:0");  // Lt, Lm, Lo, Lt, Lu
  }
  const std::string message = report("string with invalid identifier in defined()");
  for (const char* text : {"\u216bx", "\u0301x", "@\u216b", "\u00b2x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(defined_in(text, inner), message);  // Nl, Mn, Nl, No
  }
}

// The plus joins "@" and "mac" before the lookup, which then finds the root scope's macro from two
// levels further in. The upper-case key also has to reach the operator.
TEST_F(CalcDefined, AComputedTextIsTestedLikeALiteral) {
  auto r = calc(RpnList{make_string("@"), make_string("mac"), make_token(TOKEN::PLUS),
                        make_identifier(intern("DEFINED("))},
                innermost);
  EXPECT_EQ(r.result, "int:-1");
}

}  // namespace
}  // namespace vorel
