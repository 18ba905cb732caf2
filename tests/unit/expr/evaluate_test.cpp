// Symbol substitution through the name table, expression evaluation with its
// unresolved results and depth limit, the pass-2 replacement of stored
// expressions, and operand evaluation with the caller's message.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "expr/expr.h"
#include "expr_tokens.h"
#include "frame/state.h"
#include "support.h"

namespace vorel {
namespace {

using test::show;
using test::toks;

const char* const kDepthError =
    "maximum expression evaluation depth reached (circular symbol reference?)";

class Evaluate : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    fname = intern("e.asm");
  }

  // The expression of blank-separated tokens in reverse Polish order.
  static RpnList rpn(const std::string& words) {
    std::vector<Token> in = toks(words);
    RpnStep r = shunting_yard(in, nullptr, 1);
    return std::move(*r.rpn);
  }
  // A stored expression: `name` under `scope`, evaluated in `eval_scope`.
  static void store(const std::string& name, const std::string& words, ScopeId scope = ROOT_SCOPE,
                    std::optional<ScopeId> eval_scope = std::nullopt) {
    add_to_nametable(std::string_view(name), scope, eval_scope.value_or(scope), rpn(words));
  }
  static void value(const std::string& name, Value v, ScopeId scope = ROOT_SCOPE) {
    add_to_nametable(std::string_view(name), scope, scope, std::move(v));
  }
  EvalResult eval(const std::string& words, ScopeId dir = ROOT_SCOPE) {
    return rpn_evaluate(rpn(words), dir, fname, 9);
  }
  // The error report at this fixture's location.
  static std::string at9(const std::string& message) {
    return "*** error in pass 1: file e.asm, line 9: " + message + "\n";
  }
  // The kind of a name-table entry: 'S' stored, 'V' plain value, '-' none.
  static char entry_kind(const std::string& name, ScopeId scope = ROOT_SCOPE) {
    SymbolLookup l = lookup_in_nametable(std::string_view(name), scope);
    if (l.entry == nullptr) return '-';
    return std::holds_alternative<ScopedRpn>(*l.entry) ? 'S' : 'V';
  }

  Name fname = nullptr;
};

mpz_class int_of(const EvalResult& r) { return std::get<mpz_class>(r); }

// ---------------------------------------------------------------------------
// Evaluation

TEST_F(Evaluate, EmptyExpressionIsZeroInEitherPass) {
  for (int pass : {1, 2}) {
    frame_state.current_pass = pass;
    EvalResult r = rpn_evaluate(RpnList{}, nametable_level_down(ROOT_SCOPE), fname, 9);
    ASSERT_TRUE(is_int(r));
    EXPECT_EQ(int_of(r), 0);
    EXPECT_TRUE(isnumber(r));
  }
}

TEST_F(Evaluate, ValuesKeepTheirKind) {
  EvalResult empty_text = eval("\"\"");
  ASSERT_TRUE(is_text(empty_text));
  EXPECT_EQ(std::get<std::string>(empty_text), "");
  EvalResult two = eval("2.0");
  ASSERT_TRUE(is_float(two));
  EXPECT_EQ(std::get<double>(two), 2.0);
  EXPECT_EQ(int_of(eval("1 + 2 * 3")), 7);
  value("h", mpz_class(255));
  EvalResult h = eval("h");
  ASSERT_TRUE(is_int(h));
  EXPECT_EQ(int_of(h), 255);
}

// A one-token expression gives exactly what substituting and calculating it
// gives, whatever the token or the entry it names.
TEST_F(Evaluate, ALoneTokenGivesWhatSubstitutingAndCalculatingGives) {
  const ScopeId inner = nametable_level_down(ROOT_SCOPE);
  value("i", mpz_class(-7));
  value("big", mpz_class(1) << 100, inner);
  value("f", -0.0);
  value("t", std::string("\xC3\xA9t\xC3\xA9"));
  store("s", "i * 2");
  frame_state.PC = 0x1234;
  frame_state.LPC = 0x4321;
  for (int pass : {1, 2}) {
    frame_state.current_pass = pass;
    for (const char* word : {"5", "$ff", "123456789012345678901234567890", "2.5", "\"ab\"", "\"\"",
                             "i", "big", "f", "t", "s", "$PC", "$LPC"}) {
      SCOPED_TRACE(std::string(word) + " in pass " + std::to_string(pass));
      const RpnList one = toks(word);
      auto [flat, status] = rpn_flatten(one, inner, 0, fname, 9);
      ASSERT_EQ(status, RPN::SUCCESS);
      const EvalResult expected = to_result(rpn_calculate(flat, inner, fname, 9));
      const EvalResult got = rpn_evaluate(one, inner, fname, 9);
      EXPECT_EQ(got, expected);
      if (is_float(got) && is_float(expected)) {
        EXPECT_EQ(std::signbit(std::get<double>(got)), std::signbit(std::get<double>(expected)));
      }
    }
  }
  // The stored expression became its value in pass 2; unknown names and
  // lone operator words take the long way with its results and messages.
  EXPECT_EQ(entry_kind("s"), 'V');
  frame_state.current_pass = 1;
  EXPECT_EQ(show(std::get<RpnList>(rpn_evaluate(toks("nowhere"), inner, fname, 9))), "nowhere");
  test::Outcome o = test::capture([&] { rpn_evaluate(toks("not"), inner, fname, 9); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, at9("operator 'not' needs 1 operand"));
}

TEST_F(Evaluate, TheExpressionGivenIsNeverChanged) {
  value("a", mpz_class(1));
  store("s", "a + 1");
  const RpnList in = rpn("s * a + b");
  const std::string before = show(in);
  rpn_evaluate(in, ROOT_SCOPE, fname, 9);
  rpn_flatten(in, ROOT_SCOPE, 0, fname, 9);
  EXPECT_EQ(show(in), before);
  SymbolLookup s = lookup_in_nametable(std::string_view("s"), ROOT_SCOPE);
  EXPECT_EQ(show(*std::get<ScopedRpn>(*s.entry).rpn), "a 1 +");
}

struct Partial {
  const char* expression;
  const char* unresolved;
};

// Substitution stops at the first undefined symbol: what came before it is
// substituted, it and everything after it stay as they were.
TEST_F(Evaluate, UnresolvedResultKeepsTheSubstitutedPrefix) {
  value("a", mpz_class(1));
  value("x", mpz_class(5));
  value("hx", mpz_class(255));
  value("t", std::string("T"));
  value("f", 0.5);
  store("s", "y * 2");
  store("q", "2 + 3");
  store("n", "s + 3");
  const Partial cases[] = {
      {"a + b", "1 b +"},
      {"b + a", "b a +"},
      {"x + y", "5 y +"},
      {"s + 1", "y 2 * 1 +"},
      {"q + zz", "5 zz +"},
      {"n", "y 2 * 3 +"},
      {"q * n - a", "5 y 2 * 3 + * a -"},
      {"hx + t + f + u", "255 \"T\" + 0.5 + u +"},
      {"defined( ( u )", "u defined("},
  };
  for (const Partial& c : cases) {
    SCOPED_TRACE(c.expression);
    EvalResult r = eval(c.expression);
    ASSERT_TRUE(is_unresolved(r));
    EXPECT_FALSE(isnumber(r));
    EXPECT_EQ(show(std::get<RpnList>(r)), c.unresolved);
    auto [flat, status] = rpn_flatten(rpn(c.expression), ROOT_SCOPE, 0, fname, 9);
    EXPECT_EQ(status, RPN::FAIL_UNRESOLVED);
    EXPECT_EQ(show(flat), c.unresolved);
  }
}

// A symbol's value is spliced in as a DECIMAL literal of its own kind.
TEST_F(Evaluate, SubstitutedValuesBecomeLiteralTokens) {
  value("hx", mpz_class(255));
  value("t", std::string("a\"b"));
  value("f", -0.5);
  auto [flat, status] = rpn_flatten(toks("hx t f"), ROOT_SCOPE, 0, fname, 9);
  EXPECT_EQ(status, RPN::SUCCESS);
  ASSERT_EQ(flat.size(), 3u);
  EXPECT_EQ(flat[0].kind, TOKEN::INTEGER);
  EXPECT_EQ(token_int_type(flat[0]), INT_TYPE::DECIMAL);
  EXPECT_EQ(token_to_string(flat[0]), "255");
  EXPECT_EQ(token_text(flat[1]), "a\"b");
  EXPECT_EQ(flat[2].kind, TOKEN::FLOAT);
  EXPECT_EQ(flat[2].v.f, -0.5);
}

TEST_F(Evaluate, ProgramCountersAreReadAtSubstitution) {
  frame_state.PC = 0x1234;
  frame_state.LPC = 0x2000;
  auto [flat, status] = rpn_flatten(rpn("$PC - $LPC"), ROOT_SCOPE, 0, fname, 9);
  EXPECT_EQ(status, RPN::SUCCESS);
  EXPECT_EQ(show(flat), "4660 8192 -");
  EXPECT_EQ(flat[0].kind, TOKEN::INTEGER);
  frame_state.PC = 10;
  EXPECT_EQ(int_of(eval("$PC - $LPC")), 10 - 0x2000);
}

// Names are matched in their letter case; operator words and function names
// stay in any case, but only when no symbol of that name is reachable.
TEST_F(Evaluate, SymbolsFirstThenOperatorWords) {
  value("Foo", mpz_class(3));
  auto [flat, status] = rpn_flatten(toks("1 2 AND Not 0 SIN( Foo +"), ROOT_SCOPE, 0, fname, 9);
  EXPECT_EQ(status, RPN::SUCCESS);
  EXPECT_EQ(show(flat), "1 2 AND Not 0 SIN( 3 +");
  EXPECT_TRUE(is_unresolved(eval("foo")));

  // A symbol named like an operator word is substituted, which spoils the
  // expression that used the word as an operator.
  value("a", mpz_class(7));
  value("b", mpz_class(2));
  EXPECT_EQ(int_of(eval("a mod b")), 1);
  value("mod", mpz_class(5));
  auto [flat2, status2] = rpn_flatten(rpn("a mod b"), ROOT_SCOPE, 0, fname, 9);
  EXPECT_EQ(status2, RPN::SUCCESS);
  EXPECT_EQ(show(flat2), "7 2 5");
  auto o = test::capture([&] { eval("a mod b"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, at9("bad expression"));
}

// Lookups walk outward from the scope; stored expressions are computed in
// the scope stored with them.
TEST_F(Evaluate, NestedScopes) {
  const ScopeId a = nametable_level_down(ROOT_SCOPE);
  const ScopeId a1 = nametable_level_down(a);
  const ScopeId b = nametable_level_down(ROOT_SCOPE);
  value("v", mpz_class(1));
  value("v", mpz_class(2), a);
  value("w", mpz_class(3), b);
  // s lives in the root but is computed in a; r lives in a1, computed there.
  store("s", "v * 10", ROOT_SCOPE, a);
  store("r", "v + w", a1);
  value("w", mpz_class(4), a1);

  EXPECT_EQ(int_of(eval("v", ROOT_SCOPE)), 1);
  EXPECT_EQ(int_of(eval("v", a)), 2);
  EXPECT_EQ(int_of(eval("v", a1)), 2);
  EXPECT_EQ(int_of(eval("v", b)), 1);
  EXPECT_EQ(int_of(eval("w", b)), 3);
  EXPECT_TRUE(is_unresolved(eval("w", a)));  // siblings are invisible
  EXPECT_EQ(int_of(eval("s", ROOT_SCOPE)), 20);
  EXPECT_EQ(int_of(eval("s", b)), 20);
  EXPECT_EQ(int_of(eval("r", a1)), 6);
  EXPECT_TRUE(is_unresolved(eval("r", a)));

  // One expression, two scopes, two results.
  const RpnList one = rpn("v + 100");
  EXPECT_EQ(int_of(rpn_evaluate(one, ROOT_SCOPE, fname, 9)), 101);
  EXPECT_EQ(int_of(rpn_evaluate(one, a, fname, 9)), 102);
  const RpnList two = rpn("w");
  EXPECT_EQ(int_of(rpn_evaluate(two, b, fname, 9)), 3);
  EXPECT_TRUE(is_unresolved(rpn_evaluate(two, ROOT_SCOPE, fname, 9)));
}

// ---------------------------------------------------------------------------
// The depth limit

// s1 refers to s2, ..., s(n-1) to sn, and sn holds a literal.
void chain(int n) {
  for (int k = 1; k < n; ++k)
    add_to_nametable("s" + std::to_string(k), ROOT_SCOPE, ROOT_SCOPE,
                     RpnList{make_identifier(intern("s" + std::to_string(k + 1)), 1)});
  add_to_nametable("s" + std::to_string(n), ROOT_SCOPE, ROOT_SCOPE, RpnList{make_integer(7LL)});
}

TEST_F(Evaluate, AChainOf199StoredExpressionsResolves) {
  chain(199);
  EXPECT_EQ(int_of(eval("s1")), 7);
}

TEST_F(Evaluate, AChainOf200StoredExpressionsReachesTheLimit) {
  chain(200);
  auto [flat, status] = rpn_flatten(rpn("s1"), ROOT_SCOPE, 0, fname, 9);
  EXPECT_EQ(status, RPN::FAIL_MAXEVALDEPTH);
  EXPECT_EQ(show(flat), "s1");
  auto o = test::capture([&] { eval("s1"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, at9(kDepthError));
}

TEST_F(Evaluate, DepthIsCountedFromTheGivenStart) {
  const RpnList plain = rpn("1 + 2");
  EXPECT_EQ(rpn_flatten(plain, ROOT_SCOPE, MAX_EVAL - 1, fname, 9).second, RPN::SUCCESS);
  auto [flat, status] = rpn_flatten(plain, ROOT_SCOPE, MAX_EVAL, fname, 9);
  EXPECT_EQ(status, RPN::FAIL_MAXEVALDEPTH);
  EXPECT_EQ(show(flat), "1 2 +");
  const RpnList none;
  EXPECT_EQ(rpn_flatten(none, ROOT_SCOPE, 0, fname, 9).second, RPN::SUCCESS);
  EXPECT_EQ(rpn_flatten(none, ROOT_SCOPE, MAX_EVAL, fname, 9).second, RPN::FAIL_MAXEVALDEPTH);
}

TEST_F(Evaluate, CircularDefinitionsEndTheRunAtTheReference) {
  store("a", "b");
  store("b", "a");
  store("x", "x + 1");
  EXPECT_EQ(rpn_flatten(rpn("a"), ROOT_SCOPE, 0, fname, 9).second, RPN::FAIL_MAXEVALDEPTH);
  for (const char* e : {"a", "x", "1 + x"}) {
    SCOPED_TRACE(e);
    auto o = test::capture([&] { eval(e); });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, at9(kDepthError));
  }
  // An undefined symbol met before the circle leaves the result unresolved.
  EXPECT_EQ(show(std::get<RpnList>(eval("u + a"))), "u a +");
  auto o = test::capture([&] { eval("a + u"); });
  EXPECT_EQ(o.err, at9(kDepthError));
}

// ---------------------------------------------------------------------------
// Repeated references

// Without reuse of computed values this chain costs 2^60 computations.
TEST_F(Evaluate, ExponentialChainFinishesInstantly) {
  for (int pass : {1, 2}) {
    reset_state();
    fname = intern("e.asm");
    frame_state.current_pass = pass;
    value("a0", mpz_class(1));
    for (int k = 1; k <= 60; ++k) {
      const std::string prev = "a" + std::to_string(k - 1);
      store("a" + std::to_string(k), prev + " + " + prev);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(int_of(eval("a60")), mpz_class(1) << 60);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(entry_kind("a60"), pass == 2 ? 'V' : 'S');
  }
}

// A reused value must not hide the depth limit: x100 is computed first at a
// shallow depth, then referenced again through a chain deep enough that
// computing it there reaches the limit.
TEST_F(Evaluate, ReusedValuesKeepTheDepthLimit) {
  store("x0", "1");
  for (int k = 1; k <= 100; ++k) store("x" + std::to_string(k), "x" + std::to_string(k - 1));
  store("y0", "x100");
  for (int k = 1; k <= 99; ++k) store("y" + std::to_string(k), "y" + std::to_string(k - 1));
  EXPECT_EQ(int_of(eval("x100 + y50")), 2);
  auto o = test::capture([&] { eval("x100 + y99"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, at9(kDepthError));
}

// A stored expression that draws a random number draws anew at every
// reference in pass 1, also through another stored expression.
TEST_F(Evaluate, RandomDrawsAreNotReusedInPass1) {
  expr_state.random.seed_from_value(Value(mpz_class(42)));
  store("r", "rnd( ( 1 )");
  store("t", "r + 0");
  store("u", "t * 1");
  for (const char* e : {"r - r", "t - t", "u - u", "r - t"}) {
    SCOPED_TRACE(e);
    EvalResult d = eval(e);
    ASSERT_TRUE(is_float(d));
    EXPECT_NE(std::get<double>(d), 0.0);
  }
}

// Such a chain cannot reuse its values, so its cost doubles with every link;
// a keyboard interrupt ends the evaluation instead of waiting for its end.
TEST_F(Evaluate, AnInterruptEndsALongEvaluation) {
  store("r0", "rnd( ( 2 )");
  for (int k = 1; k <= 8; ++k) {
    const std::string prev = "r" + std::to_string(k - 1);
    store("r" + std::to_string(k), prev + " + " + prev);
  }
  pending_signal = SIGINT;
  auto o = test::capture([&] { eval("r8"); });
  pending_signal = 0;
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 1: assembler interrupted by user\n");
}

// In pass 2 the first reference replaces the entry, the second meets it.
TEST_F(Evaluate, Pass2ComputesAStoredExpressionOnce) {
  frame_state.current_pass = 2;
  expr_state.random.seed_from_value(Value(mpz_class(42)));
  store("r", "rnd( ( 1 )");
  store("t", "r + 0");
  EvalResult d = eval("t - r + r - t");
  ASSERT_TRUE(is_float(d));
  EXPECT_EQ(std::get<double>(d), 0.0);
}

// ---------------------------------------------------------------------------
// Pass-2 replacement

TEST_F(Evaluate, Pass2ReplacesEveryComputedStoredExpression) {
  const ScopeId a = nametable_level_down(ROOT_SCOPE);
  store("s", "2 * 3");
  store("t", "s + 1", a);
  store("k", "zz", a);  // stays unresolved
  store("d", "s", ROOT_SCOPE);
  value("s", mpz_class(0), nametable_level_down(ROOT_SCOPE));  // a sibling's s: never found

  // Pass 1 changes nothing.
  EXPECT_EQ(show(std::get<RpnList>(eval("t + k", a))), "7 zz +");
  EXPECT_EQ(entry_kind("t", a), 'S');
  EXPECT_EQ(entry_kind("s"), 'S');

  frame_state.current_pass = 2;
  // Resolved before the walk stops: replaced all the same, at every level.
  EXPECT_EQ(show(std::get<RpnList>(eval("t + k", a))), "7 zz +");
  EXPECT_EQ(entry_kind("t", a), 'V');
  EXPECT_EQ(entry_kind("s"), 'V');
  EXPECT_EQ(entry_kind("k", a), 'S');
  EXPECT_EQ(entry_kind("d"), 'S');  // not referenced
  SymbolLookup t = lookup_in_nametable(std::string_view("t"), a);
  EXPECT_EQ(std::get<mpz_class>(std::get<Value>(*t.entry)), 7);
  EXPECT_EQ(int_of(eval("d")), 6);
  EXPECT_EQ(entry_kind("d"), 'V');
}

// The entry replaced is the one the lookup found: the innermost holder.
TEST_F(Evaluate, Pass2ReplacesTheInnermostHolder) {
  const ScopeId a = nametable_level_down(ROOT_SCOPE);
  store("s", "1");
  store("s", "2", a);
  frame_state.current_pass = 2;
  EXPECT_EQ(int_of(eval("s", a)), 2);
  EXPECT_EQ(entry_kind("s", a), 'V');
  EXPECT_EQ(entry_kind("s"), 'S');
}

// What pass 2 keeps of a stored expression is its value, held once: further
// references read it, and neither pass counts the values it only computes.
TEST_F(Evaluate, Pass2HoldsAReplacedValueOnce) {
  store("s", "\"ab\" * 500");
  for (int pass : {1, 2}) {
    frame_state.current_pass = pass;
    for (int k = 0; k < 20; ++k) {
      const EvalResult r = eval("s + s + \"c\"");
      ASSERT_TRUE(is_text(r));
      EXPECT_EQ(std::get<std::string>(r).size(), 2001u);
    }
    EXPECT_EQ(frame_state.held_value_bytes, pass == 1 ? 0 : 1000) << pass;
  }
}

// The replacement that passes the bound ends the run at the reference.
TEST_F(Evaluate, Pass2ReplacementPastTheBoundEndsTheRun) {
  store("s", "\"ab\" * 500");
  frame_state.current_pass = 2;
  frame_state.held_value_bytes = MAX_HELD_VALUE_BYTES - 999;
  auto o = test::capture([&] { eval("s << 1"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 2: file e.asm, line 9: values held exceed " +
                       std::to_string(MAX_HELD_VALUE_BYTES) + " bytes (runaway loop?)\n");
}

// Errors of a stored expression carry the location of the reference.
TEST_F(Evaluate, CalculationErrorsCarryTheReferencesLocation) {
  store("bad", "\"a\" - 1");
  auto o = test::capture([&] { eval("1 + bad"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("*** error in pass 1: file e.asm, line 9: ", 0), 0u) << o.err;
}

// ---------------------------------------------------------------------------
// Operand evaluation with the caller's message

struct CallerMessage {
  const char* error_str;
  bool string_allowed;
};

// The messages the statement parser composes, with their text flag.
const CallerMessage kCallers[] = {
    {"unable to evaluate expression in 'if' condition", true},
    {"unable to evaluate expression in 'elif' condition", true},
    {"value for 'org' directive must be a number", false},
    {"value for 'cpu' directive must be a number", false},
    {"unable to evaluate expression in 'for' directive", false},
    {"unable to evaluate expression in 'include' directive", true},
    {"start offset for 'incbin' directive must be a number", false},
    {"length value for 'incbin' directive must be a number", false},
};

TEST_F(Evaluate, FullyEvaluatedOperandPassesNumbersAndAllowedTexts) {
  value("later_text", std::string("f.bin"));
  for (const CallerMessage& c : kCallers) {
    SCOPED_TRACE(c.error_str);
    // A number always passes, a text only where allowed.
    std::vector<Token> num = toks("1 + 2 , 5");
    EvaluatedOperand n =
        fully_evaluated_rpn_or_error(num, ROOT_SCOPE, fname, 9, c.error_str, c.string_allowed);
    EXPECT_EQ(show(n.rpn), "1 2 +");
    EXPECT_EQ(std::get<mpz_class>(n.val), 3);
    EXPECT_EQ(n.step, 3);

    std::vector<Token> text = toks("later_text");
    auto t = test::capture([&] {
      EvaluatedOperand r =
          fully_evaluated_rpn_or_error(text, ROOT_SCOPE, fname, 9, c.error_str, c.string_allowed);
      EXPECT_EQ(std::get<std::string>(r.val), "f.bin");
      EXPECT_EQ(show(r.rpn), "later_text");  // kept unsubstituted
    });
    EXPECT_EQ(t.status, c.string_allowed ? 0 : 1);
    if (!c.string_allowed) {
      EXPECT_EQ(t.err, at9(c.error_str));
    }

    // An unresolved operand fails whatever the flag says.
    std::vector<Token> later = toks("later + 1");
    auto u = test::capture([&] {
      fully_evaluated_rpn_or_error(later, ROOT_SCOPE, fname, 9, c.error_str, c.string_allowed);
    });
    EXPECT_EQ(u.status, 1);
    EXPECT_EQ(u.err, at9(c.error_str));
  }
}

TEST_F(Evaluate, FullyEvaluatedOperandKeepsFloatsAndReadsTails) {
  const std::vector<Token> line = toks("org 2.5 : nop");
  EvaluatedOperand r = fully_evaluated_rpn_or_error(TokenView(line, 1), ROOT_SCOPE, fname, 9,
                                                    "value for 'org' directive must be a number");
  EXPECT_EQ(std::get<double>(r.val), 2.5);
  EXPECT_EQ(r.step, 1);
  EXPECT_EQ(line[1 + r.step].kind, TOKEN::COLON);

  // An empty sequence is no expression: 0 without a message.
  std::vector<Token> none;
  EvaluatedOperand e = fully_evaluated_rpn_or_error(none, ROOT_SCOPE, fname, 9, "never");
  EXPECT_TRUE(e.rpn.empty());
  EXPECT_EQ(std::get<mpz_class>(e.val), 0);
  EXPECT_EQ(e.step, 0);
}

// Syntax and evaluation errors come before the caller's message.
TEST_F(Evaluate, FullyEvaluatedOperandReportsOwnErrorsFirst) {
  store("c", "c");
  const std::vector<Token> line = toks("org");
  struct Case {
    TokenView tokens;
    const char* message;
  };
  std::vector<Token> two = toks("1 2");
  std::vector<Token> circ = toks("c");
  std::vector<Token> comma = toks(", 1");
  std::vector<Token> huge = toks("1 << 1024");
  const Case cases[] = {
      {TokenView(line, 1), "bad expression"},
      {TokenView(comma), "bad expression"},
      {TokenView(two), "syntax error near '2'"},
      {TokenView(circ), kDepthError},
      {TokenView(huge), "integer too large to convert to a floating-point number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto o = test::capture(
        [&] { fully_evaluated_rpn_or_error(c.tokens, ROOT_SCOPE, fname, 9, "caller", true); });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, at9(c.message));
  }
}

}  // namespace
}  // namespace vorel
