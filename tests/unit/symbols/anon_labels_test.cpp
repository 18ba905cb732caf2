// Anonymous labels: reading a branch operand's run of signs, and resolving
// a reference among the labels of exactly one scope.
#include <gtest/gtest.h>

#include "frame/state.h"
#include "support.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

// ---------------------------------------------------------------------------
// Reading the run of signs.

// Operand tokens from a compact spelling: '-' MINUS, '+' PLUS, '5' an
// integer, 'x' an identifier, '(' , ':' and '*' (the "$PC" identifier).
std::vector<Token> operand(std::string_view spelled) {
  std::vector<Token> tokens;
  for (char c : spelled) {
    switch (c) {
      case '-':
        tokens.push_back(make_token(TOKEN::MINUS));
        break;
      case '+':
        tokens.push_back(make_token(TOKEN::PLUS));
        break;
      case '5':
        tokens.push_back(make_integer(5LL));
        break;
      case 'x':
        tokens.push_back(make_identifier(intern("loop"), 9));
        break;
      case '*':
        tokens.push_back(make_identifier(intern("$PC"), 9));
        break;
      case '(':
        tokens.push_back(make_token(TOKEN::LEFT_PAREN));
        break;
      case ':':
        tokens.push_back(make_token(TOKEN::COLON));
        break;
    }
  }
  for (int i = 0; i < 10; ++i) tokens.push_back(make_token(TOKEN::EOL));
  return tokens;
}

TEST(GetAnonLabel, ReadsOneRunOfOneSign) {
  struct Case {
    const char* spelled;
    const char* text;
    int count;
  };
  const Case cases[] = {
      {"--", "--", 2},   {"+++", "+++", 3}, {"-+", "-", 1}, {"+-", "+", 1},
      {"-5", "-", 1},    {"x", "", 0},      {"5", "", 0},   {"*", "", 0},
      {"(x", "", 0},     {"--:x", "--", 2}, {"-", "-", 1},  {"----------", "----------", 10},
      {"++x-", "++", 2},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens = operand(c.spelled);
    const std::vector<Token> before = tokens;
    auto [text, count] = get_anon_label(tokens);
    EXPECT_EQ(text, c.text) << c.spelled;
    EXPECT_EQ(count, c.count) << c.spelled;
    EXPECT_EQ(tokens, before);
  }
}

TEST(GetAnonLabel, StopsAtTheEndOfAShortSequence) {
  std::vector<Token> bare = {make_token(TOKEN::PLUS), make_token(TOKEN::PLUS)};
  EXPECT_EQ(get_anon_label(bare), std::make_pair(std::string("++"), 2));
  EXPECT_EQ(get_anon_label(TokenView()), std::make_pair(std::string(), 0));
}

// ---------------------------------------------------------------------------
// Resolution.

constexpr const char* FAR_BACK =
    "*** error in pass 2: file src.asm, line 7: anonymous label doesn't exist that far back in "
    "the current scope\n";
constexpr const char* FAR_AHEAD =
    "*** error in pass 2: file src.asm, line 7: anonymous label doesn't exist that far ahead in "
    "the current scope\n";
constexpr const char* INVALID =
    "*** error in pass 2: file src.asm, line 7: invalid reference to anonymous label\n";

class FindAnonLabel : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    frame_state.current_pass = 2;
    fname = intern("src.asm");
  }
  // Enters an anonymous label the way a lone "." does.
  void label(ScopeId scope, int64_t address) {
    char name[16];
    std::snprintf(name, sizeof name, "$ANON%06llX",
                  static_cast<unsigned long long>(tokeniser_state.anon_label_counter++));
    add_to_nametable(name, scope, scope, Value(mpz_class(static_cast<long>(address))));
  }
  // Resolves `ref` from a branch whose opcode is at `lpc`: the address, or
  // the error text.
  std::string resolve(std::string_view ref, int64_t lpc, ScopeId scope = ROOT_SCOPE) {
    frame_state.LPC = lpc;
    int64_t found = -1;
    test::Outcome o = test::capture([&] { found = find_anon_label(ref, scope, fname, 7); });
    EXPECT_EQ(o.out, "");
    return o.status == 0 ? std::to_string(found) : o.err;
  }
  Name fname = nullptr;
};

TEST_F(FindAnonLabel, CountsBackAndAheadFromTheByteAfterTheBranch) {
  for (int64_t a : {104, 100, 108, 102}) label(ROOT_SCOPE, a);  // source order does not matter
  struct Case {
    std::string ref;
    std::string result;
  };
  const Case cases[] = {
      {"-", "104"},  // a label at the branch itself is behind it
      {"--", "102"}, {"---", "100"},    {"----", FAR_BACK},
      {"+", "108"},  {"++", FAR_AHEAD}, {std::string(1000, '-'), FAR_BACK},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(c.ref, 104), c.result) << c.ref;

  // A label at the reference address itself is ahead; one just below is behind.
  label(ROOT_SCOPE, 106);
  label(ROOT_SCOPE, 105);
  EXPECT_EQ(resolve("+", 104), "106");
  EXPECT_EQ(resolve("++", 104), "108");
  EXPECT_EQ(resolve("-", 104), "105");
}

TEST_F(FindAnonLabel, LabelsAtOneAddressCountOnceEach) {
  for (int64_t a : {100, 100, 104}) label(ROOT_SCOPE, a);
  EXPECT_EQ(resolve("-", 110), "104");
  EXPECT_EQ(resolve("--", 110), "100");
  EXPECT_EQ(resolve("---", 110), "100");
  EXPECT_EQ(resolve("----", 110), FAR_BACK);
}

TEST_F(FindAnonLabel, SelectsByAddressNotBySourceOrder) {
  label(ROOT_SCOPE, 200);
  label(ROOT_SCOPE, 90);  // after an org that moved the address down
  EXPECT_EQ(resolve("-", 150), "90");
  EXPECT_EQ(resolve("+", 150), "200");
}

TEST_F(FindAnonLabel, OnlyTheBranchsOwnScopeCounts) {
  ScopeId block = nametable_level_down(ROOT_SCOPE);
  ScopeId inner = nametable_level_down(block);
  ScopeId sibling = nametable_level_down(ROOT_SCOPE);
  label(ROOT_SCOPE, 10);
  label(ROOT_SCOPE, 500);
  label(inner, 20);
  label(inner, 400);
  // Ordinary labels never count, whatever their value.
  add_to_nametable("near", block, block, Value(mpz_class(99)));
  EXPECT_EQ(resolve("-", 100, block), FAR_BACK);
  EXPECT_EQ(resolve("+", 100, block), FAR_AHEAD);
  EXPECT_EQ(resolve("-", 100, sibling), FAR_BACK);
  EXPECT_EQ(resolve("-", 100, inner), "20");
  EXPECT_EQ(resolve("+", 100, inner), "400");
  EXPECT_EQ(resolve("-", 100), "10");
  EXPECT_EQ(resolve("+", 100), "500");
}

TEST_F(FindAnonLabel, MalformedReferencesAreRejectedFirst) {
  // Checked before the labels are counted: the scope here has none.
  for (const char* ref : {"", "-+", "+-", "x", "--a", " -", "+ "})
    EXPECT_EQ(resolve(ref, 100), INVALID) << '"' << ref << '"';
}

// The lazily built index must not go stale when labels are entered later.
TEST_F(FindAnonLabel, SeesLabelsEnteredAfterAnEarlierResolution) {
  label(ROOT_SCOPE, 50);
  EXPECT_EQ(resolve("+", 10), "50");
  label(ROOT_SCOPE, 30);
  EXPECT_EQ(resolve("+", 10), "30");
  reset_state();
  frame_state.current_pass = 2;
  fname = intern("src.asm");
  EXPECT_EQ(resolve("+", 10), FAR_AHEAD);
}

TEST_F(FindAnonLabel, ChangesNothing) {
  label(ROOT_SCOPE, 300);
  std::vector<std::string> before;
  for (const NameSlot& s : symbols_state.nametable.slots) before.push_back(*s.key.name);
  EXPECT_EQ(resolve("-", 400), "300");
  EXPECT_EQ(resolve("+", 400), FAR_AHEAD);
  EXPECT_EQ(symbols_state.nametable.slots.size(), before.size());
  EXPECT_EQ(frame_state.LPC, 400);
  EXPECT_EQ(std::get<Value>(symbols_state.nametable.slots[0].entry), Value(mpz_class(300)));
}

}  // namespace
}  // namespace vorel
