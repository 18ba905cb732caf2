// Tokens: makers and readers, equality, display text of tokens and token
// sequences, escaping, the message form, and the EOL-padded view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/state.h"
#include "support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

class TokenTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(TokenTest, IntegersKeepTheirValueWhateverTheirSize) {
  const mpz_class values[] = {
      mpz_class(0),
      mpz_class(-1),
      mpz_class("9223372036854775807"),
      mpz_class("9223372036854775808"),
      mpz_class("-9223372036854775808"),
      mpz_class("-9223372036854775809"),
      mpz_class("123456789012345678901234567890123456789012345678901234567890"),
  };
  for (const mpz_class& v : values) {
    Token t = make_integer(v, INT_TYPE::HEXADECIMAL);
    EXPECT_EQ(t.kind, TOKEN::INTEGER);
    EXPECT_EQ(token_int_type(t), INT_TYPE::HEXADECIMAL);
    EXPECT_EQ(token_integer(t), v) << v.get_str();
    // Equal values compare equal, however they were made.
    EXPECT_EQ(t, make_integer(mpz_class(v), INT_TYPE::HEXADECIMAL));
  }
  EXPECT_EQ(make_integer(mpz_class(42)), make_integer(42LL));
  EXPECT_FALSE(make_integer(42LL, INT_TYPE::DECIMAL) == make_integer(42LL, INT_TYPE::HEXADECIMAL));
  EXPECT_FALSE(make_integer(mpz_class("100000000000000000000")) ==
               make_integer(mpz_class("100000000000000000001")));
}

TEST_F(TokenTest, EqualityComparesKindAndEveryField) {
  const Name a = intern("a"), b = intern("b");
  const Token comma = make_token(TOKEN::COMMA);
  EXPECT_EQ(comma, make_token(TOKEN::COMMA));
  // Only a COMMA equals a COMMA, whatever the other token's fields.
  for (const Token& other :
       {make_token(TOKEN::COLON), make_identifier(a, 1), make_integer(0LL),
        make_assignment(SCOPE::CURRENT), make_unsupported(U','), make_string(","),
        make_labeldef(a, SCOPE::CURRENT), make_float(0.0), eol_token()})
    EXPECT_FALSE(comma == other) << token_to_string(other);

  EXPECT_EQ(make_identifier(a, 3), make_identifier(a, 3));
  EXPECT_FALSE(make_identifier(a, 3) == make_identifier(a, 4));
  EXPECT_FALSE(make_identifier(a, 3) == make_identifier(a));  // with and without column
  EXPECT_FALSE(make_identifier(a, 3) == make_identifier(b, 3));
  EXPECT_EQ(make_labeldef(a, SCOPE::ROOT), make_labeldef(a, SCOPE::ROOT));
  EXPECT_FALSE(make_labeldef(a, SCOPE::ROOT) == make_labeldef(a, SCOPE::PARENT));
  EXPECT_EQ(make_string("x\"y"), make_string("x\"y"));
  EXPECT_FALSE(make_string("x") == make_string("y"));
  EXPECT_EQ(make_string(""), make_string(""));
  EXPECT_EQ(make_float(1.5), make_float(1.5));
  EXPECT_EQ(make_float(std::nan("")), make_float(std::nan("")));
  EXPECT_FALSE(make_float(1.5) == make_float(2.5));
  EXPECT_FALSE(make_assignment(SCOPE::PARAM) == make_assignment(SCOPE::CURRENT));
  EXPECT_FALSE(make_unsupported(U'?') == make_unsupported(U'`'));
}

TEST_F(TokenTest, ReadersGiveTheFields) {
  Token id = make_identifier(intern("Loop"), 7);
  EXPECT_EQ(*id.v.name, "Loop");
  EXPECT_EQ(id.column, 7);
  EXPECT_EQ(make_identifier(intern("p")).column, 0);  // a parameter has no column
  EXPECT_EQ(token_scope(make_labeldef(intern("x"), SCOPE::PARENT)), SCOPE::PARENT);
  EXPECT_EQ(token_scope(make_assignment(SCOPE::PARAM)), SCOPE::PARAM);
  EXPECT_EQ(token_text(make_string("héllo")), "héllo");
  EXPECT_EQ(make_float(-0.25).v.f, -0.25);
  EXPECT_EQ(make_unsupported(U'€').v.i, 0x20AC);
  // Copies share the text; the token stays small.
  Token s = make_string(std::string(1000, 'x'));
  Token copy = s;
  EXPECT_EQ(copy.v.data, s.v.data);
  EXPECT_LE(sizeof(Token), 16u);
}

// Copies count the holders of a text or big integer: each copy, assignment
// and move leaves every remaining token with its value (the sanitizer build
// catches a payload freed too early or twice).
TEST_F(TokenTest, PayloadOutlivesEveryHolder) {
  const mpz_class huge("123456789012345678901234567890");
  Token s = make_string("text");
  {
    Token copy = s;
    Token assigned = make_integer(huge);
    assigned = copy;  // drops the big integer, holds the text
    EXPECT_EQ(s.v.data->holders, 3u);
  }
  EXPECT_EQ(s.v.data->holders, 1u);
  const Token& same = s;
  s = same;  // assigning a token to itself keeps its text
  EXPECT_EQ(token_text(s), "text");

  Token big = make_integer(huge);
  Token moved = std::move(big);
  EXPECT_EQ(token_integer(moved), huge);
  Token& alias = moved;
  moved = std::move(alias);  // moving a token onto itself keeps it
  EXPECT_EQ(token_integer(moved), huge);
  moved = make_identifier(intern("x"), 1);  // the last holder lets go
  EXPECT_EQ(*moved.v.name, "x");

  // Tokens in a list that grows, is copied and shrinks.
  std::vector<Token> list;
  for (int k = 0; k < 100; ++k)
    list.push_back(k % 2 ? make_string(std::to_string(k)) : make_integer(huge + k));
  std::vector<Token> other = list;
  list.erase(list.begin(), list.begin() + 50);
  list = other;
  other.clear();
  for (int k = 0; k < 100; ++k)
    EXPECT_EQ(token_to_string(list[static_cast<size_t>(k)]),
              k % 2 ? "\"" + std::to_string(k) + "\"" : mpz_class(huge + k).get_str());
}

// GMP's allocation function for the test below: blocks of more than a few
// limbs are refused as a shortage refuses them.
struct RefusingGmp {
  static inline void* (*allocate)(size_t) = nullptr;
  static void* refuse_large(size_t size) {
    if (size > 64) throw std::bad_alloc();
    return allocate(size);
  }
};

// A shortage while a payload is made ends the making with std::bad_alloc,
// which the driver reports as "out of memory", and leaves no token holding
// a payload it never got: the token being made lets go of nothing (before,
// its destructor freed a pointer that was never set).
TEST_F(TokenTest, ShortageWhileMakingAPayloadLeavesNoHalfMadeToken) {
  const mpz_class huge = mpz_class(1) << 4096;
  std::vector<Token> list{make_integer(7LL), make_string("kept")};
  list.reserve(3);
  void* (*reallocate)(void*, size_t, size_t);
  void (*release)(void*, size_t);
  mp_get_memory_functions(&RefusingGmp::allocate, &reallocate, &release);
  mp_set_memory_functions(RefusingGmp::refuse_large, reallocate, release);
  EXPECT_THROW(make_integer(huge), std::bad_alloc);
  EXPECT_THROW(list.push_back(make_integer(huge)), std::bad_alloc);
  mp_set_memory_functions(RefusingGmp::allocate, reallocate, release);
  EXPECT_EQ(rpn_to_string(list), "7 \"kept\" ");
  EXPECT_EQ(token_integer(make_integer(huge)), huge);
}

TEST_F(TokenTest, DisplayText) {
  const Name loop = intern("loop");
  struct Case {
    Token token;
    std::string text;
  } cases[] = {
      // Fixed texts.
      {make_token(TOKEN::LEFT_PAREN), "("},
      {make_token(TOKEN::NOT_EQUAL), "!="},
      {make_token(TOKEN::EQUAL), "=="},
      {make_token(TOKEN::SHIFT_LEFT), "<<"},
      {make_token(TOKEN::NEG), "`-"},
      {make_token(TOKEN::LOBYTE), "`<"},
      {make_token(TOKEN::HIBYTE), "`>"},
      {make_token(TOKEN::PERIOD), "."},
      {make_token(TOKEN::EOL), "\\n"},
      // Identifiers as stored.
      {make_identifier(intern("SIN("), 1), "SIN("},
      {make_identifier(intern("str$~("), 1), "str$~("},
      {make_identifier(intern("$PC"), 5), "$PC"},
      {make_identifier(intern("größe")), "größe"},
      // Label definitions by scope; anonymous ones show the lone period.
      {make_labeldef(loop, SCOPE::CURRENT), ".loop"},
      {make_labeldef(loop, SCOPE::PARENT), ".^loop"},
      {make_labeldef(loop, SCOPE::ROOT), ".*loop"},
      {make_labeldef(intern("$ANON00002A"), SCOPE::CURRENT), "."},
      {make_labeldef(intern("$ANON1000000"), SCOPE::CURRENT), "."},
      {make_labeldef(intern("$ANO"), SCOPE::CURRENT), ".$ANO"},
      {make_labeldef(intern("$ANON000001"), SCOPE::ROOT), ".*$ANON000001"},
      // Integers by notation.
      {make_integer(-1LL), "-1"},
      {make_integer(0LL), "0"},
      {make_integer(0LL, INT_TYPE::BINARY), "%0"},
      {make_integer(0LL, INT_TYPE::HEXADECIMAL), "$0"},
      {make_integer(255LL, INT_TYPE::HEXADECIMAL), "$ff"},
      {make_integer(10LL, INT_TYPE::HEXADECIMAL), "$a"},
      {make_integer(4096LL, INT_TYPE::HEXADECIMAL), "$1000"},
      {make_integer(5LL, INT_TYPE::BINARY), "%101"},
      {make_integer(mpz_class("-123456789012345678901234567890")),
       "-123456789012345678901234567890"},
      {make_integer(mpz_class("ffffffffffffffffffff", 16), INT_TYPE::HEXADECIMAL),
       "$ffffffffffffffffffff"},
      {make_integer(65LL, INT_TYPE::CHAR), "'A'"},
      {make_integer(39LL, INT_TYPE::CHAR), "'\\''"},
      {make_integer(92LL, INT_TYPE::CHAR), "'\\\\'"},
      {make_integer(34LL, INT_TYPE::CHAR), "'\\\"'"},
      {make_integer(9LL, INT_TYPE::CHAR), "'\t'"},
      {make_integer(10LL, INT_TYPE::CHAR), "'\\n'"},
      {make_integer(233LL, INT_TYPE::CHAR), "'é'"},
      {make_integer(0x20ACLL, INT_TYPE::CHAR), "'€'"},
      // Floats.
      {make_float(1.0), "1.0"},
      {make_float(0.1), "0.1"},
      {make_float(0.0001), "0.0001"},
      {make_float(0.00001), "1e-05"},
      {make_float(1e15), "1000000000000000.0"},
      {make_float(1e16), "1e+16"},
      {make_float(0.000015), "1.5e-05"},
      {make_float(-0.0), "-0.0"},
      {make_float(std::numeric_limits<double>::infinity()), "inf"},
      // Strings.
      {make_string(""), "\"\""},
      {make_string("a\nb"), "\"a\\nb\""},
      {make_string("\\n"), "\"\\\\n\""},
      {make_string("it's \"q\""), "\"it\\'s \\\"q\\\"\""},
      {make_string("tab\there\r"), "\"tab\there\r\""},
      // Assignments by scope.
      {make_assignment(SCOPE::CURRENT), "="},
      {make_assignment(SCOPE::PARAM), "="},
      {make_assignment(SCOPE::ROOT), "*="},
      {make_assignment(SCOPE::PARENT), "^="},
      // Unsupported characters as themselves.
      {make_unsupported(U'?'), "?"},
      {make_unsupported(U'`'), "`"},
      {make_unsupported(U'\uFF0B'), "＋"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(token_to_string(c.token), c.text) << "kind " << static_cast<int>(c.token.kind);
}

TEST_F(TokenTest, EveryKindHasAText) {
  for (int k = 1; k <= TOKEN_COUNT; ++k) {
    TOKEN kind = static_cast<TOKEN>(k);
    Token t = make_token(kind);
    if (kind == TOKEN::IDENTIFIER || kind == TOKEN::LABELDEF) t.v.name = intern("n");
    if (kind == TOKEN::INTEGER) t = make_integer(1LL);
    if (kind == TOKEN::ASSIGNMENT) t = make_assignment(SCOPE::CURRENT);
    if (kind == TOKEN::UNSUPPORTED) t = make_unsupported(U'?');
    if (kind == TOKEN::STRING) t = make_string("");
    EXPECT_FALSE(token_to_string(t).empty()) << k;
  }
}

TEST_F(TokenTest, EscapeString) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\n", "\\n"},
      {"\"", "\\\""},
      {"'", "\\'"},
      {"\\", "\\\\"},
      {"\\n", "\\\\n"},  // a replacement is never examined again
      {"a\tb\rc\x01", "a\tb\rc\x01"},
      {"é€😀", "é€😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_string(c.in), c.out) << c.in;
}

TEST_F(TokenTest, RpnToString) {
  EXPECT_EQ(rpn_to_string({}), " ");
  EXPECT_EQ(
      rpn_to_string({make_identifier(intern("a"), 1), make_integer(1LL), make_token(TOKEN::PLUS)}),
      "a 1 + ");
  EXPECT_EQ(rpn_to_string({make_identifier(intern("lda"), 3), make_token(TOKEN::HASH),
                           make_string("x y"), make_token(TOKEN::COLON)}),
            "lda # \"x y\" : ");
}

TEST_F(TokenTest, MessageTextDropsThePrefixBackquote) {
  EXPECT_EQ(token_text_for_message(make_token(TOKEN::NEG)), "-");
  EXPECT_EQ(token_text_for_message(make_token(TOKEN::LOBYTE)), "<");
  EXPECT_EQ(token_text_for_message(make_token(TOKEN::HIBYTE)), ">");
  EXPECT_EQ(token_text_for_message(make_unsupported(U'`')), "`");  // a lone backquote stays
  EXPECT_EQ(token_text_for_message(make_token(TOKEN::EOL)), "\\n");
  EXPECT_EQ(token_text_for_message(make_identifier(intern("x"), 1)), "x");
  EXPECT_EQ(token_text_for_message(make_string("`a")), "\"`a\"");
}

TEST_F(TokenTest, ViewReadsEolPastTheEnd) {
  std::vector<Token> v = {make_integer(1LL), make_token(TOKEN::PLUS), make_integer(2LL)};
  TokenView all(v);
  EXPECT_EQ(all.size, 3u);
  EXPECT_EQ(all[1].kind, TOKEN::PLUS);
  for (size_t k = 3; k < 15; ++k) EXPECT_EQ(all[k].kind, TOKEN::EOL);
  TokenView rest = all.sub(2);
  EXPECT_EQ(rest.size, 1u);
  EXPECT_EQ(token_integer(rest[0]), 2);
  EXPECT_EQ(rest[1].kind, TOKEN::EOL);
  EXPECT_EQ(all.sub(7).size, 0u);
  EXPECT_EQ(all.sub(7)[0].kind, TOKEN::EOL);
  EXPECT_EQ(TokenView(v, 9).size, 0u);
  EXPECT_EQ(TokenView(v, 9)[0].kind, TOKEN::EOL);
  EXPECT_EQ(TokenView()[0].kind, TOKEN::EOL);
}

}  // namespace
}  // namespace vorel
