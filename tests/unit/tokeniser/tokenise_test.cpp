// The line tokeniser: every lexical rule, the operand-position test, label
// numbering, macro names, literal errors and the name scanner.
#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <cfloat>
#include <clocale>
#include <cmath>

#include "frame/state.h"
#include "support.h"
#include "tokeniser/tokeniser.h"
#include "unicode_table.h"

namespace vorel {
namespace {

const char* scope_text(SCOPE s) {
  switch (s) {
    case SCOPE::ROOT:
      return "/root";
    case SCOPE::PARENT:
      return "/parent";
    case SCOPE::CURRENT:
      return "/cur";
    default:
      return "/param";
  }
}

const char* notation_text(INT_TYPE n) {
  switch (n) {
    case INT_TYPE::DECIMAL:
      return "/dec";
    case INT_TYPE::HEXADECIMAL:
      return "/hex";
    case INT_TYPE::BINARY:
      return "/bin";
    default:
      return "/chr";
  }
}

// A token with every field, in a form that tables of cases can spell out.
std::string describe(const Token& t) {
  switch (t.kind) {
    case TOKEN::IDENTIFIER:
      return "id:" + *t.v.name + "@" + std::to_string(t.column);
    case TOKEN::LABELDEF:
      return "def:" + *t.v.name + scope_text(token_scope(t));
    case TOKEN::INTEGER:
      return "int:" + token_integer(t).get_str() + notation_text(token_int_type(t));
    case TOKEN::FLOAT:
      return "float:" + format_double(t.v.f);
    case TOKEN::STRING:
      return "str:\"" + token_text(t) + "\"";
    case TOKEN::ASSIGNMENT:
      return std::string("assign") + scope_text(token_scope(t));
    case TOKEN::UNSUPPORTED: {
      std::string s = "unsup:";
      append_utf8(s, static_cast<char32_t>(t.v.i));
      return s;
    }
    default:
      return std::string(token_kind_text(t.kind));
  }
}

std::string describe(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) out += (out.empty() ? "" : " ") + describe(t);
  return out;
}

class Tokenise : public ::testing::Test {
 protected:
  void SetUp() override { reset_state(); }
  static std::string toks(std::string_view line) {
    return describe(tokenise(line, intern("F.asm"), 1).tokens);
  }
};

struct LineCase {
  std::string source;
  std::string tokens;
};

void check_cases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    reset_state();
    EXPECT_EQ(describe(tokenise(c.source, intern("F.asm"), 1).tokens), c.tokens)
        << "source: " << c.source;
  }
}

// ---------------------------------------------------------------------------
// The line and its location.

TEST_F(Tokenise, LinesWithoutTokensAreEmpty) {
  for (const char* line : {"", "   ", " \t \t", "; note", "\\ note", "  ; lda #1", "\t\\"}) {
    TokenisedLine r = tokenise(line, intern("F.asm"), 4);
    EXPECT_TRUE(r.empty()) << line;
    EXPECT_TRUE(r.tokens.empty()) << line;
  }
}

TEST_F(Tokenise, LocationAndColumns) {
  TokenisedLine r = tokenise(".loop lda table,x : sta $70,y", intern("F"), 12);
  EXPECT_EQ(*r.fname, "F");
  EXPECT_EQ(r.line_nr, 12);
  EXPECT_EQ(describe(r.tokens),
            "def:loop/cur id:lda@7 id:table@11 , id:x@17 : id:sta@21 int:112/hex , id:y@29");

  TokenisedLine d = tokenise("5  ", nullptr, -1);
  EXPECT_EQ(d.fname, nullptr);
  EXPECT_EQ(d.line_nr, -1);
  EXPECT_EQ(describe(d.tokens), "int:5/dec");

  EXPECT_EQ(describe(tokenise("  nop", intern("F"), 7).tokens), "id:nop@3");
  EXPECT_EQ(describe(tokenise("\tnop", intern("F"), 7).tokens), "id:nop@2");
}

TEST_F(Tokenise, CommentsAndWhiteSpace) {
  check_cases({
      {"nop ; x", "id:nop@1"},
      {"nop \\ x", "id:nop@1"},
      {"nop;x", "id:nop@1"},
      {"lda #';'", "id:lda@1 # int:59/chr"},
      {"equs \"a;b\\\\c\" ; c", "id:equs@1 str:\"a;b\\c\""},
      // The fixed white-space list, Unicode and control characters included.
      {"lda\t#1", "id:lda@1 # int:1/dec"},
      {"lda\x0b\x0c\x1c\x1d\x1e\x1f#1", "id:lda@1 # int:1/dec"},
      {"a\u00A0b\u1680c\u2000d\u200Ae\u2028f\u2029g\u202Fh\u205Fi\u3000j",
       "id:a@1 id:b@3 id:c@5 id:d@7 id:e@9 id:f@11 id:g@13 id:h@15 id:i@17 id:j@19"},
      {"\xC2\x85nop", "id:nop@2"},  // U+0085
      {"\x85nop", "id:nop@2"},      // a stray byte reads as Latin-1 U+0085
      // Not white space: zero-width space, byte-order mark, NUL.
      {"a\u200Bb", "id:a@1 unsup:\u200B id:b@3"},
      {"\xEF\xBB\xBFlda", "unsup:\uFEFF id:lda@2"},
      {std::string("a\0b", 3), std::string("id:a@1 unsup:\0 id:b@3", 21)},
  });
}

// The white-space predicate that source loading shares: every member of the
// fixed list, and the characters on either side of each range.
TEST_F(Tokenise, WhiteSpacePredicate) {
  for (char32_t c :
       {0x09, 0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,  0x85,
        0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(is_source_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  for (char32_t c :
       {0x00,   0x08,   0x0E,   0x1B,   0x21,   0x84,   0x86,   0x9F,   0xA1,   0x167F, 0x1681,
        0x1FFF, 0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF})
    EXPECT_FALSE(is_source_white_space(c)) << std::hex << static_cast<uint32_t>(c);
}

// ---------------------------------------------------------------------------
// "*", "P%" and "&" by the operand-position test; "@" anywhere.

TEST_F(Tokenise, ProgramCounterInOperandPosition) {
  check_cases({
      {"*=8", "id:$PC@1 assign/cur int:8/dec"},
      {"x*=8", "id:x@1 assign/root int:8/dec"},
      {"lda *+2", "id:lda@1 id:$PC@5 + int:2/dec"},
      {"lda p%+2", "id:lda@1 id:$PC@5 + int:2/dec"},
      {"LDA P%+2", "id:LDA@1 id:$PC@5 + int:2/dec"},
      {"x*2", "id:x@1 * int:2/dec"},
      {"(x)*2", "( id:x@2 ) * int:2/dec"},
      {"(*)", "( id:$PC@2 )"},
      {"***", "id:$PC@1 * id:$PC@3"},
      {"**", "id:$PC@1 *"},
      {"x: *", "id:x@1 : *"},
      {"{*", "{ *"},
      {"}*=1", "} assign/root int:1/dec"},
      {": P%", ": id:P%@3"},
      {"x P%", "id:x@1 id:P%@3"},
      {"stz *", "id:stz@1 id:$PC@5"},
      {"lax *", "id:lax@1 id:$PC@5"},
      {"x AND *", "id:x@1 id:AND@3 id:$PC@7"},
      {"x mod *", "id:x@1 id:mod@3 id:$PC@7"},
      {"x Div P%", "id:x@1 id:Div@3 id:$PC@7"},
      {"NOT *", "id:NOT@1 id:$PC@5"},
      {"lda #<*", "id:lda@1 # < id:$PC@7"},
      {"[*]", "[ id:$PC@2 ]"},
      {"x,*", "id:x@1 , id:$PC@3"},
      {"!*", "! id:$PC@2"},
      {"~*", "~ id:$PC@2"},
      {"1 != *", "int:1/dec != id:$PC@6"},
      {"x ^= *", "id:x@1 assign/parent id:$PC@6"},
      {"x <> *", "id:x@1 != id:$PC@6"},
      {"x & *", "id:x@1 & id:$PC@5"},
      {"org *", "id:org@1 id:$PC@5"},
      {"EQUW P%", "id:EQUW@1 id:$PC@6"},
      // No operand position after a value.
      {"1 *", "int:1/dec *"},
      {"1.5 *", "float:1.5 *"},
      {"'a' *", "int:97/chr *"},
      {"\"s\" *", "str:\"s\" *"},
      {".l *", "def:l/cur *"},
      {"@ *", "id:$LPC@1 *"},
      {"? *", "unsup:? *"},
      {"x@", "id:x@1 id:$LPC@2"},
      {"lda @+1", "id:lda@1 id:$LPC@5 + int:1/dec"},
      {"1@", "int:1/dec id:$LPC@2"},
  });
}

TEST_F(Tokenise, AmpersandStartsHexOnlyInOperandPosition) {
  check_cases({
      {"&70", "int:112/hex"},
      {"lda &70", "id:lda@1 int:112/hex"},
      {"org &70", "id:org@1 int:112/hex"},
      {"lda #&10", "id:lda@1 # int:16/hex"},
      {"x=&ff", "id:x@1 assign/cur int:255/hex"},
      {"1+&a", "int:1/dec + int:10/hex"},
      {"(&70)", "( int:112/hex )"},
      {"x&10", "id:x@1 & int:10/dec"},
      {"(1)&70", "( int:1/dec ) & int:70/dec"},
      {"(1)&ff", "( int:1/dec ) & id:ff@5"},
      {"3&&5", "int:3/dec & int:5/hex"},
      {"lda &G", "id:lda@1 & id:G@6"},
      {"x&", "id:x@1 &"},
  });
}

TEST_F(Tokenise, MacroNamesCountForOperandPosition) {
  EXPECT_EQ(toks("foo *"), "id:foo@1 *");
  EXPECT_EQ(toks("macro foo"), "id:macro@1 id:foo@7");
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("foo"), 1u);
  EXPECT_EQ(toks("foo *"), "id:foo@1 id:$PC@5");
  EXPECT_EQ(toks("foo &10"), "id:foo@1 int:16/hex");
  EXPECT_EQ(toks("FOO *"), "id:FOO@1 *");  // the name keeps its case

  // Any case of the word; the name as written; a suffixed name never.
  toks("MACRO Bar");
  toks("Macro sin(x)");
  toks("macro str$(x)");
  toks("macro sin (x)");
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("Bar"), 1u);
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("bar"), 0u);
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("sin("), 0u);
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("sin"), 1u);
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("str"), 0u);

  // Only the token directly after the word, on the same line.
  toks("macro");
  toks("later");
  toks("macro a, b");
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("later"), 0u);
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("b"), 0u);
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("a"), 1u);
  // A name registered mid-line counts for the rest of that line.
  EXPECT_EQ(toks("macro m : m *"), "id:macro@1 id:m@7 : id:m@11 id:$PC@13");
  // A token is judged by its text: a float too large for a double reads
  // "inf", which a macro may be named.
  const std::string huge = std::string(400, '9') + ".0 *";
  EXPECT_EQ(toks(huge), "float:inf *");
  toks("macro inf");
  EXPECT_EQ(toks(huge), "float:inf id:$PC@404");
}

// ---------------------------------------------------------------------------
// Identifiers, function names and label definitions.

TEST_F(Tokenise, IdentifiersAndFunctionNames) {
  check_cases({
      {"sin(x)", "id:sin(@1 ( id:x@5 )"},
      {"SIN(x)", "id:SIN(@1 ( id:x@5 )"},
      {"str$(a)", "id:str$(@1 ( id:a@6 )"},
      {"str$~(a)", "id:str$~(@1 ( id:a@7 )"},
      {"STR$~(a)", "id:STR$~(@1 ( id:a@7 )"},
      {"defined(x)", "id:defined(@1 ( id:x@9 )"},
      {"chr$(65)", "id:chr$(@1 ( int:65/dec )"},
      {"Time$(\"%H\")", "id:Time$(@1 ( str:\"%H\" )"},
      {"foo(1)", "id:foo@1 ( int:1/dec )"},
      {"sin (x)", "id:sin@1 ( id:x@6 )"},
      {"str $(a)", "id:str@1 unsup:$ ( id:a@7 )"},
      {"str$~ (a)", "id:str@1 unsup:$ ~ ( id:a@8 )"},
      {"lo$(x)", "id:lo@1 unsup:$ ( id:x@5 )"},
      {"str$a", "id:str@1 int:10/hex"},
      {"chr$~(1)", "id:chr@1 unsup:$ ~ ( int:1/dec )"},
      {"a%b", "id:a%@1 id:b@3"},
      {"P%", "id:$PC@1"},
      {"x p%%", "id:x@1 id:p%@3 unsup:%"},
      {"_x1 __", "id:_x1@1 id:__@5"},
      {"größe = 1", "id:größe@1 assign/cur int:1/dec"},
      {"x² x½ _Ⅻ", "id:x²@1 id:x½@4 id:_Ⅻ@7"},
      {"名前 αβγ", "id:名前@1 id:αβγ@4"},
      {"e\u0301", "id:e@1 unsup:\u0301"},  // a combining mark is no name character
      {"\xE9t\xE9", "id:été@1"},           // Latin-1 bytes read as their characters
      {"²x", "unsup:² id:x@2"},            // numeric, but no name start
  });
}

// The line is read as bytes and only non-ASCII characters are decoded: a
// character of several bytes, or a stray byte, wherever a rule meets it.
TEST_F(Tokenise, MultiByteCharactersInEveryRule) {
  check_cases({
      // Names mixing ASCII and other letters, a stray byte among them, and a
      // character cut short at the end of the line.
      {"aé1b x", "id:aé1b@1 id:x@6"},
      {"a\xE9"
       "b x",
       "id:aéb@1 id:x@5"},
      {"ab\xC3", "id:abÃ@1"},
      {"a\xE2\x82", "id:aâ@1 unsup:\u0082"},
      {"a\x80"
       "b",
       "id:a@1 unsup:\u0080 id:b@3"},
      {"a\xE9%b", "id:aé%@1 id:b@4"},
      {".\xE9t\xE9 .*é .^\xE9", "def:été/cur def:é/root def:é/parent"},
      {"été(1)", "id:été@1 ( int:1/dec )"},
      // Columns count characters, not bytes, after every kind of token.
      {"€ x", "unsup:€ id:x@3"},
      {"\xE9 x", "id:é@1 id:x@3"},
      {"\"€\xE9\" x", "str:\"€é\" id:x@6"},
      {"'😀' x", "int:128512/chr id:x@5"},
      {"١٢ x", "int:12/dec id:x@4"},
      {"　　x *", "id:x@3 *"},
      {"é * @", "id:é@1 * id:$LPC@5"},
      // Digits of other scripts after a separator or a point.
      {"1_١", "int:11/dec"},
      {"1.٥", "float:1.5"},
      {"$é", "unsup:$ id:é@2"},
      // A long literal past 64 bits, and the largest that fits, in each base.
      {"$7fffffffffffffff $8000000000000000",
       "int:9223372036854775807/hex int:9223372036854775808/hex"},
      {"%1" + std::string(62, '1') + " %1" + std::string(63, '0'),
       "int:9223372036854775807/bin int:9223372036854775808/bin"},
  });
}

// A name's hash is taken while the line is scanned; it must be the one
// interning the text computes, or a name met in a line and the same name
// interned elsewhere (a symbol, a macro key) would be two names. Whichever
// comes first, the other finds it: as an identifier and as a label.
TEST_F(Tokenise, ScannedNamesAreTheInternedNames) {
  const std::string longest = "L" + std::string(300, 'x');
  const std::vector<std::pair<std::string, std::string>> names = {
      {"lda", "lda"},
      {"LDA", "LDA"},
      {"a%", "a%"},
      {"größe", "größe"},
      {"名前", "名前"},
      {"x²½", "x²½"},
      {"\xE9t\xE9", "été"},  // stray bytes: spelled again before interning
      {"a\xE9%", "aé%"},
      {"abcdefghijklmnop", "abcdefghijklmnop"},    // 16 bytes
      {"abcdefghijklmnopq", "abcdefghijklmnopq"},  // 17 bytes
      {"Größe_über_sechzehn_Bytes", "Größe_über_sechzehn_Bytes"},
      {longest, longest},
  };
  for (const auto& [source, text] : names) {
    for (const std::string& line : {source + " 1", "." + source}) {
      reset_state();
      const Token scanned = tokenise(line, nullptr, 1).tokens.at(0);
      EXPECT_EQ(intern(text), scanned.v.name) << line;
      EXPECT_EQ(*scanned.v.name, text) << line;
      reset_state();
      const Name first = intern(text);
      EXPECT_EQ(tokenise(line, nullptr, 1).tokens.at(0).v.name, first) << line;
    }
  }
  // Names that differ in case or in their last byte stay apart.
  reset_state();
  const std::vector<Token> t =
      tokenise("abcdefghijklmnopq abcdefghijklmnopr Lda lda", nullptr, 1).tokens;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NE(t[0].v.name, t[1].v.name);
  EXPECT_NE(t[2].v.name, t[3].v.name);
}

TEST_F(Tokenise, LabelDefinitions) {
  check_cases({
      {".loop", "def:loop/cur"},
      {".*g", "def:g/root"},
      {".^p", "def:p/parent"},
      {"._x%", "def:_x%/cur"},
      {".P%", "def:P%/cur"},
      {".sin(x)", "def:sin/cur ( id:x@6 )"},
      {".Größe:", "def:Größe/cur :"},
      {".", "def:$ANON000000/cur"},
      {". ", "def:$ANON000000/cur"},
      {".1", "def:$ANON000000/cur int:1/dec"},
      {"..", "def:$ANON000000/cur def:$ANON000001/cur"},
      {".*5", "def:$ANON000000/cur * int:5/dec"},
      {".^ x", "def:$ANON000000/cur ^ id:x@4"},
      {".**x", "def:$ANON000000/cur * id:$PC@3 id:x@4"},
      {"1. ", "int:1/dec def:$ANON000000/cur"},
  });
}

TEST_F(Tokenise, AnonymousLabelCounterRunsOn) {
  EXPECT_EQ(toks("."), "def:$ANON000000/cur");
  EXPECT_EQ(tokeniser_state.anon_label_counter, 1);
  EXPECT_EQ(describe(tokenise(". lda #0", intern("other.asm"), 9).tokens),
            "def:$ANON000001/cur id:lda@3 # int:0/dec");
  tokeniser_state.anon_label_counter = 26;
  EXPECT_EQ(toks("."), "def:$ANON00001A/cur");
  tokeniser_state.anon_label_counter = 0xFFFFFF;
  EXPECT_EQ(toks(". ."), "def:$ANONFFFFFF/cur def:$ANON1000000/cur");
  EXPECT_EQ(tokeniser_state.anon_label_counter, 0x1000001);
  // The display text is the lone period whatever the number.
  TokenisedLine r = tokenise(".", nullptr, -1);
  EXPECT_EQ(token_to_string(r.tokens[0]), ".");
  // The predicate recognises the names made here, and not near misses.
  EXPECT_TRUE(is_anon_label_name(*r.tokens[0].v.name));
  for (const char* name : {"ANON000000", "$ANO", "$anon000000", "_$ANON000000"})
    EXPECT_FALSE(is_anon_label_name(name)) << name;
}

// ---------------------------------------------------------------------------
// Numeric literals.

TEST_F(Tokenise, NumericLiterals) {
  check_cases({
      {"1_000", "int:1000/dec"},
      {"1''0_0", "int:100/dec"},
      {"5_ ", "int:5/dec"},
      {"5__+1", "int:5/dec + int:1/dec"},
      {"007", "int:7/dec"},
      {"1'A", "int:1/dec id:A@3"},
      {"1234567890123456789012345678901234567890",
       "int:1234567890123456789012345678901234567890/dec"},
      {"9223372036854775807", "int:9223372036854775807/dec"},
      {"9223372036854775808", "int:9223372036854775808/dec"},
      {"0000000000000000000000000000042", "int:42/dec"},
      {"$ff_ff", "int:65535/hex"},
      {"$00FF", "int:255/hex"},
      {"$aBc", "int:2748/hex"},
      {"$1g", "int:1/hex id:g@3"},
      {"$ffffffffffffffffffff", "int:1208925819614629174706175/hex"},
      {"%1010'0101", "int:165/bin"},
      {"%102", "int:2/bin int:2/dec"},
      {"%" + std::string(100, '1'), "int:1267650600228229401496703205375/bin"},
      {"1.05", "float:1.05"},
      {"1.5_", "float:1.5"},
      {"1_.5", "float:1.5"},
      {"1.0_5", "float:1.05"},
      {"3.25", "float:3.25"},
      {"1.5.3", "float:1.5 def:$ANON000000/cur int:3/dec"},
      {"1.", "int:1/dec def:$ANON000000/cur"},
      {"1.x", "int:1/dec def:x/cur"},
      {"1._5", "int:1/dec def:_5/cur"},
      {".5", "def:$ANON000000/cur int:5/dec"},
      {"1e5", "int:1/dec id:e5@2"},
      {"0x10", "int:0/dec id:x10@2"},
      {"-5", "- int:5/dec"},
      {"$", "unsup:$"},
      {"$G", "unsup:$ id:G@2"},
      {"$_1", "unsup:$ id:_1@2"},
      {"%", "unsup:%"},
      {"%2", "unsup:% int:2/dec"},
      {"%_1", "unsup:% id:_1@2"},
      {"1²", "int:1/dec unsup:²"},
      {"1.²", "int:1/dec def:$ANON000000/cur unsup:²"},
      {"١٢", "int:12/dec"},     // Arabic-Indic digits
      {"1١_٣", "int:113/dec"},  // scripts mixed in one literal
      {"٣.٥", "float:3.5"},
      {"१२३", "int:123/dec"},  // Devanagari
  });
}

TEST_F(Tokenise, FloatLiteralsAreCorrectlyRounded) {
  auto value = [](const std::string& text) {
    TokenisedLine r = tokenise(text, nullptr, -1);
    EXPECT_EQ(r.tokens.size(), 1u) << text;
    EXPECT_EQ(r.tokens[0].kind, TOKEN::FLOAT) << text;
    return r.tokens[0].v.f;
  };
  EXPECT_EQ(value("0.1"), 0.1);
  EXPECT_EQ(value("0.30000000000000004"), 0.30000000000000004);
  EXPECT_EQ(value("9007199254740993.0"), 9007199254740992.0);  // tie to even
  EXPECT_EQ(value("9007199254740995.0"), 9007199254740996.0);
  EXPECT_EQ(value("0.000001"), 1e-06);
  // The largest double, written out in full, and one digit more.
  mpz_class max_int(DBL_MAX);
  EXPECT_EQ(value(max_int.get_str() + ".0"), DBL_MAX);
  EXPECT_EQ(value("1" + std::string(309, '0') + ".0"), HUGE_VAL);
  EXPECT_EQ(value(std::string(400, '9') + ".5"), HUGE_VAL);
  // The smallest subnormal, and below half of it.
  EXPECT_EQ(value("0." + std::string(323, '0') + "5"), 5e-324);
  EXPECT_EQ(value("0." + std::string(323, '0') + "247"), 0.0);
  double underflow = value("0." + std::string(400, '0') + "1");
  EXPECT_EQ(underflow, 0.0);
  EXPECT_FALSE(std::signbit(underflow));
  // A long fraction converts as one number, not digit by digit.
  EXPECT_EQ(value("0." + std::string(1000, '3')), 1.0 / 3);
  EXPECT_EQ(value("1_000.000_1"), 1000.0001);
}

// ---------------------------------------------------------------------------
// Operators and punctuation.

TEST_F(Tokenise, OperatorsAndPunctuation) {
  check_cases({
      {"x+-/~", "id:x@1 + - / ~"},
      {"#()[]{},:|", "# ( ) [ ] { } , : |"},
      {"x^=1", "id:x@1 assign/parent int:1/dec"},
      {"x^1", "id:x@1 ^ int:1/dec"},
      {"x=1", "id:x@1 assign/cur int:1/dec"},
      {"x==1", "id:x@1 == int:1/dec"},
      {"x===1", "id:x@1 == assign/cur int:1/dec"},
      {"x<<=1", "id:x@1 << assign/cur int:1/dec"},
      {"x<=>1", "id:x@1 <= > int:1/dec"},
      {"x><1", "id:x@1 > < int:1/dec"},
      {"x=>1", "id:x@1 assign/cur > int:1/dec"},
      {"x< =1", "id:x@1 < assign/cur int:1/dec"},
      {"x! =1", "id:x@1 ! assign/cur int:1/dec"},
      {"a<>b", "id:a@1 != id:b@4"},
      {"a != b", "id:a@1 != id:b@6"},
      {"x>>1 x>=1 x<1", "id:x@1 >> int:1/dec id:x@6 >= int:1/dec id:x@11 < int:1/dec"},
      {"x*", "id:x@1 *"},
      {"x<", "id:x@1 <"},
      {"x>", "id:x@1 >"},
      {"x=", "id:x@1 assign/cur"},
      {"x!", "id:x@1 !"},
      {"x^", "id:x@1 ^"},
      {"x* =1", "id:x@1 * assign/cur int:1/dec"},
      {"??", "unsup:? unsup:?"},
      {"`-", "unsup:` -"},
      {"\x7f\x01", "unsup:\x7f unsup:\x01"},
      {"1＋2", "int:1/dec unsup:＋ int:2/dec"},
      {"$ ", "unsup:$"},
  });
}

// ---------------------------------------------------------------------------
// Character and string literals.

TEST_F(Tokenise, CharacterAndStringLiterals) {
  check_cases({
      {"'A'", "int:65/chr"},
      {"' '", "int:32/chr"},
      {"';' x", "int:59/chr id:x@5"},
      {"'\"'x", "int:34/chr id:x@4"},
      {"'\\\"'x", "int:34/chr id:x@5"},
      {"'\\''x", "int:39/chr id:x@5"},
      {"'\\\\'x", "int:92/chr id:x@5"},
      {"'\t'", "int:9/chr"},
      {"'é'", "int:233/chr"},
      {"'\xE9'", "int:233/chr"},
      {"'€'", "int:8364/chr"},
      {"'😀'", "int:128512/chr"},
      {"\"\"x", "str:\"\" id:x@3"},
      {"\"it's\"", "str:\"it's\""},
      {"\"a\\\"b\"x", "str:\"a\"b\" id:x@7"},
      {"\"ab\"\"cd\"", "str:\"ab\" str:\"cd\""},
      {"\"; \\\\ x\"", "str:\"; \\ x\""},
      {"\"\\'\"", "str:\"'\""},
      {"\"é€\" 1", "str:\"é€\" int:1/dec"},
      {"\"\xE9\"", "str:\"é\""},
      {"\"  \"", "str:\"  \""},
  });
}

TEST_F(Tokenise, LiteralErrorsEndTheRun) {
  struct ErrorCase {
    std::string source;
    std::string message;
  } cases[] = {
      {"''", "empty char '' not allowed"},
      {"'''", "empty char '' not allowed"},
      {"lda #''+1", "empty char '' not allowed"},
      {"'ab'", "invalid or unterminated char"},
      {"'\\n'", "invalid or unterminated char"},
      {"'\\'", "invalid or unterminated char"},
      {"'\\\"x'", "invalid or unterminated char"},
      {"'", "invalid or unterminated char"},
      {"x '", "invalid or unterminated char"},
      {"'a", "invalid or unterminated char"},
      {"1'A'", "invalid or unterminated char"},
      {"\"abc", "unterminated string"},
      {"\"", "unterminated string"},
      {"\"abc\\\"", "unterminated string"},
      {"\"abc\\", "unknown escaped char '\\ '"},
      {"\"a\\nb\"", "unknown escaped char '\\n'"},
      {"\"a\\é\"", "unknown escaped char '\\é'"},
  };
  for (const ErrorCase& c : cases) {
    reset_state();
    auto outcome = test::capture([&] { tokenise(c.source, intern("src/f.asm"), 3); });
    EXPECT_EQ(outcome.status, 1) << c.source;
    EXPECT_EQ(outcome.err, "*** error in pass 1: file src/f.asm, line 3: " + c.message + "\n")
        << c.source;
    EXPECT_EQ(outcome.out, "");
    // A -D value reports in the command-line shape.
    outcome = test::capture([&] { tokenise(c.source, nullptr, -1); });
    EXPECT_EQ(outcome.status, 1) << c.source;
    EXPECT_EQ(outcome.err, "*** error in command line: " + c.message + "\n") << c.source;
  }
  // The scan goes on normally after an error in an earlier call.
  EXPECT_EQ(toks("lda #'a'"), "id:lda@1 # int:97/chr");
}

TEST_F(Tokenise, OutputNeverHoldsInternalKinds) {
  // Every printable ASCII character, alone and after an operand word.
  for (char c = 0x20; c < 0x7f; ++c) {
    if (c == '\'' || c == '"') continue;
    for (std::string line : {std::string(1, c), "lda " + std::string(1, c) + "1"}) {
      reset_state();
      for (const Token& t : tokenise(line, nullptr, -1).tokens) {
        EXPECT_NE(t.kind, TOKEN::EOL) << line;
        EXPECT_NE(t.kind, TOKEN::NEG) << line;
        EXPECT_NE(t.kind, TOKEN::LOBYTE) << line;
        EXPECT_NE(t.kind, TOKEN::HIBYTE) << line;
        EXPECT_NE(t.kind, TOKEN::PERIOD) << line;
        if (t.kind == TOKEN::IDENTIFIER) {
          EXPECT_GE(t.column, 1) << line;
        }
      }
    }
  }
}

TEST_F(Tokenise, TurkishDefaultLocaleChangesNothing) {
  std::string saved_icu = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &status);
  std::setlocale(LC_ALL, "tr_TR.UTF-8");  // if installed
  EXPECT_EQ(toks("INX *"), "id:INX@1 id:$PC@5");
  EXPECT_EQ(toks("LDI:SIN(1)"), "id:LDI@1 : id:SIN(@5 ( int:1/dec )");
  EXPECT_EQ(toks("MACRO IM"), "id:MACRO@1 id:IM@7");
  EXPECT_EQ(tokeniser_state.early_macro_defs.count("IM"), 1u);
  // A dotted capital I lower-cases to "i" plus a combining dot in the root
  // locale, so this is no directive word in any locale.
  EXPECT_EQ(toks("PRİNT *"), "id:PRİNT@1 *");
  std::setlocale(LC_ALL, "C");
  uloc_setDefault(saved_icu.c_str(), &status);
}

// ---------------------------------------------------------------------------
// The name scanner, as the -D check and `defined(` call it.

// The character classes of every code point, against the table made from a
// build known to be right (unicode_table.h).
TEST(CharacterClasses, EveryCodePointAsInTheTable) {
  std::string error;
  const std::vector<test::UnicodeRun> runs = test::read_unicode_table(VOREL_UNICODE_TABLE, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(test::unicode_table_differences(runs, test::classes_at,
                                            [](char32_t c) {
                                              return test::class_field(
                                                  is_name_start_char(c), is_name_char(c),
                                                  has_numeric_value(c), is_source_white_space(c),
                                                  decimal_digit_value(c));
                                            }),
            "");
}

TEST(ScanIdentifier, NameStartIsALetterOrUnderscore) {
  // Letters of every category (Lu, Ll, Lt, Lm, Lo) and "_".
  for (char32_t c : {U'a', U'Z', U'_', U'é', U'ß', U'\u01C5', U'\u02B0', U'α', U'名'})
    EXPECT_TRUE(is_name_start_char(c)) << std::hex << static_cast<uint32_t>(c);
  // Digits and other numerics are name characters but never the first.
  for (char32_t c : {U'0', U'9', U'\u0661', U'²', U'½', U'\u216B', U'$', U'%', U'.', U'@', U' ',
                     U'\u0301', U'€', U'\uFEFF', U'\0'})
    EXPECT_FALSE(is_name_start_char(c)) << std::hex << static_cast<uint32_t>(c);
}

TEST(ScanIdentifier, LengthIsWhatWasConsumed) {
  struct ScanCase {
    std::u32string text;
    int length;
    std::string name;
  } cases[] = {
      {U"abc=1", 3, "abc"},  {U"abc", 3, "abc"},   {U"a%b", 2, "a%"},
      {U"a%", 2, "a%"},      {U"a%%", 2, "a%"},    {U"a1_b2 c", 5, "a1_b2"},
      {U"_", 1, "_"},        {U"1abc", 4, "1abc"},  // the first character is taken untested
      {U"x²½Ⅻ+", 4, "x²½Ⅻ"}, {U"e\u0301", 1, "e"}, {U"größe)", 5, "größe"},
      {U"foo(", 3, "foo"},   {U"a.b", 1, "a"},     {U"", 0, ""},
  };
  for (const ScanCase& c : cases) {
    auto [len, name] = scan_identifier(c.text);
    EXPECT_EQ(len, c.length) << c.name;
    EXPECT_EQ(name, c.name);
  }
}

}  // namespace
}  // namespace vorel
