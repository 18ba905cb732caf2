// Token display texts, statement ends and directive words.
#include <gtest/gtest.h>

#include <set>

#include "expr/expr.h"
#include "frame/frame.h"

namespace vorel {
namespace {

TEST(TokenTexts, EveryKindWithAFixedText) {
  struct Case {
    TOKEN kind;
    std::string_view text;
  };
  const Case cases[] = {
      {TOKEN::NEG, "`-"},
      {TOKEN::LEFT_PAREN, "("},
      {TOKEN::RIGHT_PAREN, ")"},
      {TOKEN::LEFT_BRACKET, "["},
      {TOKEN::RIGHT_BRACKET, "]"},
      {TOKEN::LEFT_BRACE, "{"},
      {TOKEN::RIGHT_BRACE, "}"},
      {TOKEN::COMMA, ","},
      {TOKEN::COLON, ":"},
      {TOKEN::HASH, "#"},
      {TOKEN::PERIOD, "."},
      {TOKEN::PIPE, "|"},
      {TOKEN::CARET, "^"},
      {TOKEN::AMPERSAND, "&"},
      {TOKEN::EQUAL, "=="},
      {TOKEN::EXCLAMATION_MARK, "!"},
      {TOKEN::NOT_EQUAL, "!="},
      {TOKEN::LESS_THAN, "<"},
      {TOKEN::LOBYTE, "`<"},
      {TOKEN::LESS_THAN_OR_EQUAL, "<="},
      {TOKEN::GREATER_THAN, ">"},
      {TOKEN::HIBYTE, "`>"},
      {TOKEN::GREATER_THAN_OR_EQUAL, ">="},
      {TOKEN::PLUS, "+"},
      {TOKEN::MINUS, "-"},
      {TOKEN::ASTERISK, "*"},
      {TOKEN::SLASH, "/"},
      {TOKEN::SHIFT_LEFT, "<<"},
      {TOKEN::SHIFT_RIGHT, ">>"},
      {TOKEN::TILDE, "~"},
      {TOKEN::EOL, "\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_TRUE(has_token_kind_text(c.kind));
    EXPECT_EQ(token_kind_text(c.kind), c.text);
  }
  // Exactly these 31 kinds have a text: count over the whole enumeration.
  int with_text = 0;
  for (int k = 1; k <= TOKEN_COUNT; ++k) with_text += has_token_kind_text(static_cast<TOKEN>(k));
  EXPECT_EQ(with_text, 31);
  EXPECT_EQ(std::size(cases), 31u);
}

TEST(TokenTexts, KindsWhoseTextComesFromTheirFields) {
  for (TOKEN k : {TOKEN::LABELDEF, TOKEN::IDENTIFIER, TOKEN::INTEGER, TOKEN::FLOAT, TOKEN::STRING,
                  TOKEN::ASSIGNMENT, TOKEN::UNSUPPORTED}) {
    EXPECT_FALSE(has_token_kind_text(k)) << static_cast<int>(k);
    EXPECT_EQ(token_kind_text(k), "");
  }
  // A kind outside the enumeration has no text rather than reading past it.
  EXPECT_FALSE(has_token_kind_text(static_cast<TOKEN>(0)));
  EXPECT_FALSE(has_token_kind_text(static_cast<TOKEN>(TOKEN_COUNT + 1)));
  EXPECT_FALSE(has_token_kind_text(static_cast<TOKEN>(255)));
}

TEST(TokenTexts, EndOfLineIsBackslashAndLetterN) {
  std::string_view eol = token_kind_text(TOKEN::EOL);
  ASSERT_EQ(eol.size(), 2u);
  EXPECT_EQ(eol[0], 92);
  EXPECT_EQ(eol[1], 110);
}

TEST(TokenTexts, PrefixKindsCarryABackquoteAndDifferFromTheirBinaryTwins) {
  const std::pair<TOKEN, TOKEN> pairs[] = {{TOKEN::NEG, TOKEN::MINUS},
                                           {TOKEN::LOBYTE, TOKEN::LESS_THAN},
                                           {TOKEN::HIBYTE, TOKEN::GREATER_THAN}};
  for (auto [prefix, binary] : pairs) {
    std::string_view p = token_kind_text(prefix), b = token_kind_text(binary);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], 96);
    EXPECT_EQ(p.substr(1), b);
    EXPECT_NE(b[0], 96);
  }
}

TEST(TokenTexts, OperatorKindsShowTheirOperatorKey) {
  // The expression engine finds an operator token's entry under its text.
  const TOKEN operator_kinds[] = {TOKEN::PIPE,
                                  TOKEN::CARET,
                                  TOKEN::AMPERSAND,
                                  TOKEN::EQUAL,
                                  TOKEN::NOT_EQUAL,
                                  TOKEN::LESS_THAN,
                                  TOKEN::LOBYTE,
                                  TOKEN::LESS_THAN_OR_EQUAL,
                                  TOKEN::GREATER_THAN,
                                  TOKEN::HIBYTE,
                                  TOKEN::GREATER_THAN_OR_EQUAL,
                                  TOKEN::PLUS,
                                  TOKEN::MINUS,
                                  TOKEN::NEG,
                                  TOKEN::ASTERISK,
                                  TOKEN::SLASH,
                                  TOKEN::SHIFT_LEFT,
                                  TOKEN::SHIFT_RIGHT,
                                  TOKEN::TILDE};
  EXPECT_EQ(std::size(operator_kinds), 19u);
  for (TOKEN k : operator_kinds)
    EXPECT_GE(operator_index(token_kind_text(k)), 0) << token_kind_text(k);
  // Punctuation is not an operator.
  for (TOKEN k : {TOKEN::LEFT_PAREN, TOKEN::COMMA, TOKEN::HASH, TOKEN::EXCLAMATION_MARK,
                  TOKEN::PERIOD, TOKEN::COLON, TOKEN::EOL})
    EXPECT_EQ(operator_index(token_kind_text(k)), -1) << token_kind_text(k);
}

TEST(StatementEnds, ColonEndOfLineAndBracesButNeverComma) {
  std::set<TOKEN> ends;
  for (int k = 1; k <= TOKEN_COUNT; ++k)
    if (is_eoi(static_cast<TOKEN>(k))) ends.insert(static_cast<TOKEN>(k));
  EXPECT_EQ(ends,
            (std::set<TOKEN>{TOKEN::COLON, TOKEN::EOL, TOKEN::LEFT_BRACE, TOKEN::RIGHT_BRACE}));
  EXPECT_FALSE(is_eoi(TOKEN::COMMA));
  EXPECT_TRUE(is_eoi_or_comma(TOKEN::COMMA));
  EXPECT_TRUE(is_eoi_or_comma(TOKEN::EOL));
  EXPECT_FALSE(is_eoi_or_comma(TOKEN::RIGHT_PAREN));
}

TEST(Directives, TheTwentyNineWords) {
  const std::set<std::string_view> expected = {
      "print", "org",       "include", "incbin",   "equb",      "equw",   "equd",  "equs",
      "if",    "elif",      "else",    "endif",    "for",       "next",   "skip",  "align",
      "save",  "error",     "macro",   "endmacro", "randomize", "assert", "guard", "canvas",
      "cpu",   "copyblock", "clear",   "export",   "warn"};
  ASSERT_EQ(expected.size(), 29u);
  EXPECT_EQ(std::set<std::string_view>(DIRECTIVE_WORDS.begin(), DIRECTIVE_WORDS.end()), expected);
  for (std::string_view w : expected) {
    // Each word finds the member that spells it.
    const std::optional<Directive> d = find_directive(w);
    ASSERT_TRUE(d) << w;
    EXPECT_EQ(directive_word(*d), w);
  }
  // The members count from 1 in the order of the words.
  EXPECT_EQ(find_directive("print"), Directive::PRINT);
  EXPECT_EQ(find_directive("equs"), Directive::EQUS);
  EXPECT_EQ(static_cast<int>(*find_directive("equs")), 8);
  EXPECT_EQ(find_directive("warn"), Directive::WARN);
  EXPECT_EQ(static_cast<int>(Directive::WARN), DIRECTIVE_COUNT);
}

TEST(Directives, OnlyExactLowerCaseWords) {
  // Callers lower-case first; the test itself compares exactly.
  for (std::string_view w : {"PRINT", "Org", "", "prin", "prints", " org", "endmacro ", "macro(",
                             "lda", "and", "equ", "elseif", "end"})
    EXPECT_EQ(find_directive(w), std::nullopt) << '"' << w << '"';
}

}  // namespace
}  // namespace vorel
