// The integer walk of an evaluation against the general path: for every
// expression the walk either gives up or gives exactly the integer the
// general path gives, and an evaluation (the walk first) gives what the
// general path alone gives, messages and pass-2 replacements included.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc_support.h"
#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "expr_tokens.h"
#include "frame/state.h"
#include "support.h"

namespace vorel {
namespace {

// What one evaluation gave: its exit status, the result with its kind (an
// unresolved result as its tokens) and the message.
struct Seen {
  int status = 0;
  std::string shown;
  std::string err;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.status << ", " << s.shown << ", " << s.err << "}";
}

std::string show_result(const EvalResult& r) {
  if (is_unresolved(r)) return "unresolved:" + test::show(std::get<RpnList>(r));
  return test::show(to_value(r));
}

template <class F>
Seen seen(F f) {
  Seen s;
  const test::Outcome o = test::capture([&] { s.shown = show_result(f()); });
  s.status = o.status;
  s.err = o.err;
  return s;
}

// The same expression with every integer literal held as a big integer, so
// that the calculator computes all of it with GMP, none of it in 64 bits.
RpnList with_big_literals(RpnList rpn) {
  for (Token& t : rpn) {
    if (t.kind != TOKEN::INTEGER || t.big) continue;
    Token big;
    big.kind = TOKEN::INTEGER;
    big.sub = t.sub;
    big.big = true;
    big.held = true;  // the token owns the payload from here on
    big.v.data = new TokenData{std::string(), mpz_class(t.v.i)};
    t = std::move(big);
  }
  return rpn;
}

mpz_class power_of_two(unsigned n) { return mpz_class(1) << n; }

class Int64Walk : public testing::Test {
 protected:
  void SetUp() override { fresh_table(1); }

  // A new run's name table in pass `pass`: plain values of every kind and
  // size, stored expressions of every outcome, a name shadowed in an inner
  // scope, and a symbol and a macro named like operator words.
  void fresh_table(int pass) {
    reset_state();
    frame_state.current_pass = pass;
    fname = intern("w.asm");
    inner = nametable_level_down(ROOT_SCOPE);
    frame_state.PC = 0x1234;
    frame_state.LPC = 0x0400;
    expr_state.random.seed_from_value(mpz_class(1));  // both paths draw the same
    value("i", mpz_class(-7));
    value("i", mpz_class(100), inner);
    value("top", mpz_class(INT64_MAX));
    value("bottom", mpz_class(INT64_MIN));
    value("big", power_of_two(64));
    value("f", 0.5);
    value("t", std::string("ab"));
    value("mod", mpz_class(3));  // a symbol first, an operator word never
    add_to_nametable(std::string_view("div"), ROOT_SCOPE, ROOT_SCOPE,
                     std::make_shared<MacroInfo>());  // a macro: no operand
    store("s", "i 2 *");
    store("si", "i 1 +", ROOT_SCOPE, inner);  // evaluated where the inner i is seen
    store("sf", "f 2 *");
    store("su", "u 1 +");
    store("so", "top 1 +");
    store("sz", "1 0 mod");
    store("sr", "9 rnd(");
    store("sl", "5");                    // one literal, read without a walk
    store("sb", "9223372036854775808");  // one literal beyond 64 bits
    // A circle, and a chain nesting deeper than the walk goes.
    store("ca", "cb 1 +");
    store("cb", "ca 1 +");
    store("c0", "s");
    for (int k = 1; k <= 10; ++k)
      store("c" + std::to_string(k), "c" + std::to_string(k - 1) + " 1 +");
    // Four wide stored expressions together: more tokens than one walk
    // visits, so the walk gives up after computing some of them.
    std::string wide = "1";
    for (int k = 0; k < 40; ++k) wide += " 1 +";
    for (const char* name : {"wide1", "wide2", "wide3", "wide4"}) store(name, wide);
    store("wider", "wide1 wide2 + wide3 + wide4 +");
  }
  void value(const std::string& name, Value v, ScopeId scope = ROOT_SCOPE) {
    add_to_nametable(std::string_view(name), scope, scope, std::move(v));
  }
  void store(const std::string& name, const std::string& rpn, ScopeId scope = ROOT_SCOPE,
             std::optional<ScopeId> eval_scope = std::nullopt) {
    add_to_nametable(std::string_view(name), scope, eval_scope.value_or(scope), test::rpn(rpn));
  }
  // Each stored name's entry kind: 'S' still stored, 'V' a plain value now.
  static std::string stored_kinds() {
    std::string out;
    for (const char* name :
         {"s", "si", "sf", "su", "so", "sz", "sl", "sb", "c0", "c3", "c10", "wide1", "wide4"}) {
      const SymbolLookup l = lookup_in_nametable(std::string_view(name), ROOT_SCOPE);
      out += std::holds_alternative<ScopedRpn>(*l.entry) ? 'S' : 'V';
    }
    return out;
  }

  Name fname = nullptr;
  ScopeId inner = ROOT_SCOPE;
};

struct WalkCase {
  const char* rpn;
  char path;  // 'W' the walk gives the value, 'G' the general path does
};

// Each case in both passes and from both scopes, each path on a fresh name
// table: the walk's integer is the general path's, and an evaluation gives
// the general path's result and message and leaves the same entries stored.
TEST_F(Int64Walk, GivesWhatTheGeneralPathGivesForEachKindOfOperand) {
  const WalkCase cases[] = {
      // Literals, counters and plain values.
      {"5", 'W'},
      {"-9223372036854775808", 'W'},
      {"9223372036854775808", 'G'},
      {"$PC $LPC -", 'W'},
      {"i 3 *", 'W'},
      {"top i i * -", 'W'},
      {"bottom", 'G'},  // -2^63 is left to GMP, with the same result
      {"big 1 -", 'G'},
      {"f 1 +", 'G'},
      {"t len(", 'G'},
      {"2.5", 'G'},
      {"\"ab\"", 'G'},
      // Names: a symbol before an operator word, a macro's name is none.
      {"mod 1 +", 'W'},
      {"7 4 div", 'W'},
      {"7 4 MOD", 'W'},
      {"u", 'G'},
      // One name alone, read without a walk's stack.
      {"$PC", 'W'},
      {"i", 'W'},
      {"mod", 'W'},
      {"MOD", 'G'},  // an operator word alone is no value
      {"div", 'G'},  // nor is a macro's name
      {"f", 'G'},
      {"t", 'G'},
      {"big", 'G'},
      {"1 u +", 'G'},
      {"u 1 0 div +", 'G'},
      // Stored expressions, in their own scopes.
      {"s 1 +", 'W'},
      {"si", 'W'},
      {"s si +", 'W'},
      {"c3", 'W'},
      {"c10", 'G'},
      {"ca", 'G'},
      {"wider", 'G'},
      {"sf", 'G'},
      {"su 1 +", 'G'},
      {"s su +", 'G'},
      {"so", 'G'},
      {"s sz +", 'G'},
      {"s sr +", 'G'},
      {"s 1 0 div +", 'G'},
      {"sl", 'W'},
      {"sl s +", 'W'},
      {"sb", 'G'},
      {"sl sb -", 'G'},
      // Operators outside the walk, overflow and the calculator's faults.
      {"7 2 /", 'G'},
      {"2 sqr(", 'G'},
      {"top 1 +", 'G'},
      {"1 0 mod", 'G'},
      {"1 -1 <<", 'G'},
      {"1 63 <<", 'G'},
      {"1 2", 'G'},
      {"1 1 =", 'W'},   // "=" compares inside an expression
      {"1 1 *=", 'G'},  // "*=" is no operator
      {"+", 'G'},
      {"neg", 'G'},
      {"(", 'G'},
  };
  for (const WalkCase& c : cases) {
    for (int pass : {1, 2}) {
      for (bool from_inner : {false, true}) {
        SCOPED_TRACE(std::string(c.rpn) + " in pass " + std::to_string(pass) +
                     (from_inner ? " from the inner scope" : ""));
        // The names of a run live as long as the run: the tokens are made
        // anew for each.
        fresh_table(pass);
        const ScopeId dir = from_inner ? inner : ROOT_SCOPE;
        const Seen general =
            seen([&] { return evaluate_general(test::rpn(c.rpn), dir, fname, 9); });
        const std::string general_kinds = stored_kinds();

        fresh_table(pass);
        const RpnList rpn = test::rpn(c.rpn);
        const std::optional<int64_t> walked = evaluate_int64(rpn, dir);
        if (walked) {
          EXPECT_EQ(general.status, 0);
          EXPECT_EQ(general.shown, "int:" + std::to_string(*walked));
        }
        EXPECT_EQ(walked.has_value(), c.path == 'W');
        // The walk ran again here: what it replaced must not change the
        // general path's answer.
        EXPECT_EQ(seen([&] { return rpn_evaluate(rpn, dir, fname, 9); }), general);
        EXPECT_EQ(stored_kinds(), general_kinds);

        // The same list pooled, evaluated until its form is learnt and
        // after: the first evaluation takes the same path, and every one
        // gives the general path's value or leaves it to the general path.
        // (In pass 2 a walk that gave up may have made stored expressions
        // values, so a later one may get further.)
        fresh_table(pass);
        const StoredRpn pooled = symbols_state.rpn_pool.intern(test::rpn(c.rpn));
        for (int k = 0; k < 4; ++k) {
          SCOPED_TRACE("pooled, evaluation " + std::to_string(k + 1));
          const std::optional<int64_t> v = evaluate_int64(pooled, dir);
          if (k == 0) {
            EXPECT_EQ(v, walked);
          }
          if (v) {
            EXPECT_EQ(general, (Seen{0, "int:" + std::to_string(*v), ""}));
          } else if (k == 0) {
            // ("rnd(" draws anew at each evaluation.)
            EXPECT_EQ(seen([&] { return evaluate_general(*pooled, dir, fname, 9); }), general);
          }
        }
        EXPECT_EQ(stored_kinds(), general_kinds);
      }
    }
  }
}

// A pooled list's form belongs to the list, not to where it was learnt: the
// same list evaluated from scopes that see different symbols, before and
// after its form is learnt, gives each scope's own value, and gives up where
// a value leaves 64 bits or a symbol takes an operator word's place.
TEST_F(Int64Walk, APooledListGivesEachScopeItsOwnValue) {
  const ScopeId deeper = nametable_level_down(inner);
  value("x", mpz_class(5));
  value("x", mpz_class(INT64_MAX), inner);
  value("x", mpz_class(-3), deeper);
  value("MOD", mpz_class(4), deeper);  // an operator word elsewhere
  struct ScopeCase {
    const char* rpn;
    std::optional<int64_t> root, in_inner, in_deeper;
  };
  const ScopeCase cases[] = {
      {"x 1 +", 6, std::nullopt, -2},                                    // 2^63 is GMP's
      {"x 7 MOD", 5, 0, std::nullopt},                                   // deeper: three operands
      {"x x *", 25, std::nullopt, 9},                                    // overflow
      {"0 x -", -5, -INT64_MAX, 3},                                      // -(2^63 - 1)
      {"x 61 <<", std::nullopt, std::nullopt, -3 * (int64_t{1} << 61)},  // 5 * 2^61 is not
      {"x neg 1 -", -6, INT64_MIN, 2},                                   // -2^63 is
      {"x 2 DIV", 2, INT64_MAX / 2, -2},                                 // toward minus infinity
      {"x -2 MOD", -1, -1, std::nullopt},                                // the divisor's sign
      // One value carried through operators with literals, left to right.
      {"x 2 * 1 + 255 &", 11, std::nullopt, 251},
      {"x 1 - 1 +", 5, INT64_MAX, -3},
      {"x 1 + 1 -", 5, std::nullopt, -3},
  };
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(c.rpn);
    const StoredRpn pooled = symbols_state.rpn_pool.intern(test::rpn(c.rpn));
    // Learnt at the second evaluation, or the first that the walk computes
    // after it; every evaluation after that walks the learnt form.
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(evaluate_int64(pooled, ROOT_SCOPE), c.root);
      EXPECT_EQ(evaluate_int64(pooled, inner), c.in_inner);
      EXPECT_EQ(evaluate_int64(pooled, deeper), c.in_deeper);
    }
    // Wherever the walk gives up, the general path answers as it would
    // alone, message included.
    for (const ScopeId dir : {ROOT_SCOPE, inner, deeper}) {
      const Seen alone = seen([&] { return evaluate_general(*pooled, dir, fname, 9); });
      EXPECT_EQ(seen([&] { return rpn_evaluate(*pooled, dir, fname, 9); }), alone);
    }
  }
}

// The operators against GMP: random expressions over integers at the edges
// of the 64-bit range, computed by the walk and by a calculator that holds
// every literal as a big integer.
TEST_F(Int64Walk, RandomIntegerExpressionsGiveWhatGmpGives) {
  std::mt19937_64 gen(20240613);
  const std::vector<std::string>& edges = test::int64_edges();
  const std::vector<std::string> binary = {
      "or", "and", "==",  "=",   "!=", "<", "<=", ">",  ">=", "+",
      "-",  "*",   "div", "mod", "&",  "|", "^",  "<<", ">>", "/"};
  const std::vector<std::string> unary = {"neg", "lob",  "hib",  "lo(",  "hi(", "not",
                                          "~",   "int(", "abs(", "sgn(", "sqr("};
  auto pick = [&gen](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(gen)];
  };
  // A random expression in reverse Polish order, at most `depth` deep.
  std::function<std::string(int)> expression = [&](int depth) -> std::string {
    const int roll = std::uniform_int_distribution<int>(0, 9)(gen);
    if (depth == 0 || roll < 3) {
      if (roll == 0) return std::to_string(static_cast<int64_t>(gen()));
      return pick(edges);
    }
    if (roll < 5) return expression(depth - 1) + " " + pick(unary);
    return expression(depth - 1) + " " + expression(depth - 1) + " " + pick(binary);
  };
  int walked = 0;
  const int count = 3000;
  for (int k = 0; k < count; ++k) {
    const std::string text = expression(4);
    SCOPED_TRACE(text);
    const RpnList rpn = test::rpn(text);
    const Seen gmp =
        seen([&] { return evaluate_general(with_big_literals(rpn), ROOT_SCOPE, fname, 9); });
    const std::optional<int64_t> v = evaluate_int64(rpn, ROOT_SCOPE);
    if (v) {
      ++walked;
      EXPECT_EQ(gmp, (Seen{0, "int:" + std::to_string(*v), ""}));
    }
    EXPECT_EQ(seen([&] { return rpn_evaluate(rpn, ROOT_SCOPE, fname, 9); }), gmp);
    // Pooled, before and after its form is learnt.
    const StoredRpn pooled = symbols_state.rpn_pool.intern(RpnView(rpn));
    for (int n = 0; n < 3; ++n) EXPECT_EQ(evaluate_int64(pooled, ROOT_SCOPE), v);
  }
  // Most of them stay within 64 bits; the walk must have taken those.
  EXPECT_GT(walked, count / 3);
}

}  // namespace
}  // namespace vorel
