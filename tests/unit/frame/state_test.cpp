// The assembler state's initial values, set_LPC's bounds and the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "expr/expr.h"
#include "frame/state.h"
#include "parser/parser.h"
#include "support.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

TEST(State, ResetGivesInitialValues) {
  reset_state();
  frame_state.PC = 99;
  frame_state.warn_state = 0;
  tokeniser_state.source_ids.insert(FileId{1, 2});
  reset_state();
  EXPECT_EQ(symbols_state.nametable_next_level.size(), 210u);
  EXPECT_EQ(frame_state.current_pass, 1);
  EXPECT_EQ(frame_state.PC, 0);
  EXPECT_EQ(frame_state.LPC, 0);
  EXPECT_EQ(parser_state.if_env, ENV_TYPE::TRUE_BLOCK);
  EXPECT_EQ(frame_state.cpu_type, CPU::_6502);
  EXPECT_EQ(frame_state.warn_state, 1);
  EXPECT_EQ(frame_state.prev_warn_state, 1);
  EXPECT_TRUE(tokeniser_state.source_files.empty());
  EXPECT_TRUE(tokeniser_state.source_ids.empty());
  EXPECT_EQ(symbols_state.scopes.nodes.size(), 1u);
}

TEST(State, SetLpcBounds) {
  struct Case {
    mpz_class value;
    bool ok;
  };
  const Case cases[] = {
      {0, true},
      {65535, true},
      {65536, true},  // just past a last byte at &ffff
      {65537, false},
      {-1, false},
      {mpz_class("9223372036854775808"), false},   // 2^63
      {mpz_class("-9223372036854775809"), false},  // below -2^63
  };
  for (const Case& c : cases) {
    reset_state();
    frame_state.LPC = 7;
    Name f = intern("main.asm");
    auto o = test::capture([&] { set_LPC(c.value, f, 12); });
    SCOPED_TRACE(c.value.get_str());
    if (c.ok) {
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(frame_state.LPC, c.value.get_si());
    } else {
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.err,
                "*** error in pass 1: file main.asm, line 12: logical PC out of bounds (check "
                "'org' directive)\n");
      EXPECT_EQ(frame_state.LPC, 7);
    }
  }
  // The integer overload keeps the same bounds.
  for (int64_t lpc : {int64_t{-1}, int64_t{65537}}) {
    auto o = test::capture([&] { set_LPC(lpc, nullptr, 0); });
    EXPECT_EQ(o.status, 1) << lpc;
  }
  reset_state();
  auto o = test::capture([] { set_LPC(int64_t{65536}, nullptr, 0); });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(frame_state.LPC, 65536);
}

TEST(State, InternedNamesAreShared) {
  reset_state();
  Name a = intern("loop");
  Name b = intern(std::string("lo") + "op");
  EXPECT_EQ(a, b);
  EXPECT_NE(intern("Loop"), a);
  EXPECT_EQ(*a, "loop");
}

TEST(State, ManyInternedNamesStayDistinct) {
  reset_state();
  std::vector<Name> names;
  for (int i = 0; i < 20000; ++i) names.push_back(intern("n" + std::to_string(i)));
  names.push_back(intern(""));
  names.push_back(intern(std::string_view("a\0b", 3)));
  names.push_back(intern(std::string_view("a\0c", 3)));
  for (size_t k = 0; k < names.size(); ++k) {
    ASSERT_EQ(intern(*names[k]), names[k]) << k;
    ASSERT_EQ(frame_state.name_index.find(*names[k]), names[k]) << k;
  }
  std::set<Name> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size());
  EXPECT_EQ(frame_state.name_index.find("n20000"), nullptr);
  EXPECT_EQ(frame_state.name_pool.size(), frame_state.name_index.size());
  reset_state();
  EXPECT_EQ(frame_state.name_index.find("n5"), nullptr);
}

// The index compares texts only on a hash match, short ones byte by byte
// and long ones as a block: a difference anywhere, at either length, tells.
TEST(State, NameIndexComparesWholeTexts) {
  for (size_t len : {1u, 15u, 16u, 17u, 40u}) {
    const std::string text(len, 'a');
    EXPECT_TRUE(NameLookup::same_text(text, text)) << len;
    for (size_t k : {size_t{0}, len / 2, len - 1}) {
      std::string other = text;
      other[k] = 'b';
      EXPECT_FALSE(NameLookup::same_text(text, other)) << len << " at " << k;
    }
    EXPECT_FALSE(NameLookup::same_text(text, text + "a")) << len;
    EXPECT_FALSE(NameLookup::same_text(text + "a", text)) << len;
  }
  // A hash given with the text finds what interning the text alone made.
  reset_state();
  Name n = intern("a_label_longer_than_sixteen");
  EXPECT_EQ(intern("a_label_longer_than_sixteen", name_hash("a_label_longer_than_sixteen")), n);
  EXPECT_EQ(frame_state.name_pool.size(), 1u);
}

// Entries whose hashes collide share one probe chain, which must survive
// every doubling of the table and wrap around its end.
TEST(State, FlatCellsKeepCollidingEntriesApart) {
  struct Cell {
    uint64_t h = 0;
    int key = -1;
    bool empty() const { return key < 0; }
    uint64_t hash() const { return h; }
  };
  FlatCells<Cell, 4> cells;
  auto add = [&](uint64_t h, int key) {
    return cells.find_or_add(
        h, [&](const Cell& c) { return c.key == key; },
        [&] {
          return Cell{h, key};
        });
  };
  for (int k = 0; k < 300; ++k) {
    EXPECT_TRUE(add(k % 3 == 0 ? ~0ull : uint64_t(k), k).second) << k;
    EXPECT_FALSE(add(k % 3 == 0 ? ~0ull : uint64_t(k), k).second) << k;
  }
  EXPECT_EQ(cells.size(), 300u);
  for (int k = 0; k < 300; ++k) {
    const uint64_t h = k % 3 == 0 ? ~0ull : uint64_t(k);
    const Cell* c = cells.find(h, [&](const Cell& x) { return x.key == k; });
    ASSERT_NE(c, nullptr) << k;
    EXPECT_EQ(c->key, k);
  }
  EXPECT_EQ(cells.find(~0ull, [](const Cell& x) { return x.key == 1; }), nullptr);
  cells.clear();
  EXPECT_EQ(cells.find(5, [](const Cell&) { return true; }), nullptr);
  EXPECT_TRUE(add(5, 5).second);
}

TEST(State, InternedValuesAreSharedAndKeptApartBitForBit) {
  reset_state();
  const Value* five = intern_value(Value(mpz_class(5)));
  EXPECT_EQ(intern_value(Value(mpz_class(5))), five);
  EXPECT_EQ(*five, Value(mpz_class(5)));
  const mpz_class big("-123456789012345678901234567890");
  EXPECT_EQ(intern_value(Value(big)), intern_value(Value(big)));
  EXPECT_NE(intern_value(Value(big)), intern_value(Value(mpz_class(-big))));
  EXPECT_NE(intern_value(Value(0.0)), intern_value(Value(-0.0)));
  EXPECT_EQ(std::signbit(std::get<double>(*intern_value(Value(-0.0)))), true);
  EXPECT_EQ(intern_value(Value(std::nan(""))), intern_value(Value(std::nan(""))));
  EXPECT_NE(intern_value(Value(1.0)), intern_value(Value(mpz_class(1))));
  EXPECT_EQ(intern_value(Value(std::string("ab"))), intern_value(Value(std::string("ab"))));
  EXPECT_NE(intern_value(Value(std::string("ab"))), intern_value(Value(std::string("ba"))));
  // Values stay where they are while the pool grows.
  for (long i = 0; i < 5000; ++i) intern_value(Value(mpz_class(i * 7)));
  EXPECT_EQ(intern_value(Value(mpz_class(5))), five);
  EXPECT_EQ(*five, Value(mpz_class(5)));
  EXPECT_EQ(intern_value(Value(mpz_class(7 * 4999))), intern_value(Value(mpz_class(34993))));
  reset_state();
  EXPECT_EQ(frame_state.value_pool.size(), 0u);
}

// Small integers are found by their value, the rest by hash: both paths must
// give the one pooled value, and a reset must leave no pointer into the
// values it freed.
TEST(State, InternedSmallIntegersMatchTheHashedPoolAcrossResets) {
  reset_state();
  const mpz_class values[] = {-2,
                              -1,
                              0,
                              1,
                              255,
                              1022,
                              1023,
                              1024,
                              mpz_class("18446744073709551616"),
                              mpz_class("-18446744073709551617")};
  std::vector<const Value*> first;
  for (const mpz_class& v : values) first.push_back(intern_value(Value(v)));
  for (size_t k = 0; k < std::size(values); ++k) {
    EXPECT_EQ(*first[k], Value(values[k])) << values[k].get_str();
    EXPECT_EQ(intern_value(Value(mpz_class(values[k]))), first[k]) << values[k].get_str();
    for (size_t j = 0; j < k; ++j) EXPECT_NE(first[j], first[k]);
  }
  // A double or a text equal in print stays apart from the integer.
  EXPECT_NE(intern_value(Value(0.0)), first[2]);
  EXPECT_NE(intern_value(Value(std::string("1"))), first[3]);
  const size_t pooled = frame_state.value_pool.size();
  reset_state();
  EXPECT_EQ(frame_state.value_pool.size(), 0u);
  for (const mpz_class& v : values) EXPECT_EQ(*intern_value(Value(v)), Value(v)) << v.get_str();
  EXPECT_EQ(frame_state.value_pool.size(), pooled - 2);
}

// An integer interned as such is the pooled value of the same integer made
// into a Value, whichever path came first, at the edges of the small range
// and of 64 bits; after a reset no small slot may point at a freed value.
TEST(State, InternedIntegersAreThePooledValuesOfTheirIntegers) {
  const int64_t values[] = {INT64_MIN, -(int64_t{1} << 40), -2,       -1, 0, 1, 1022, 1023,
                            1024,      int64_t{1} << 40,    INT64_MAX};
  for (const bool integer_first : {true, false}) {
    reset_state();
    for (const int64_t n : values) {
      const Value v(std::in_place_index<0>, static_cast<long>(n));
      const Value* first = integer_first ? intern_integer(n) : intern_value(Value(v));
      EXPECT_EQ(*first, v) << n;
      EXPECT_EQ(intern_integer(n), first) << n;
      EXPECT_EQ(intern_value(Value(v)), first) << n;
    }
    EXPECT_EQ(frame_state.value_pool.size(), std::size(values));
  }
  reset_state();
  EXPECT_EQ(*intern_integer(5), Value(mpz_class(5)));
  EXPECT_NE(intern_integer(0), intern_value(Value(0.0)));
}

// What the bound on values held counts of a value: a text's bytes and a big
// integer's limbs; nothing for a double or an integer of one limb.
TEST(State, ValueHeldBytes) {
  struct Case {
    Value value;
    size_t bytes;
  };
  const Case cases[] = {
      {Value(std::string()), 0},
      {Value(std::string("abc")), 3},
      {Value(std::string("\xc3\xa9")), 2},  // bytes, not characters
      {Value(std::string(100000, 'x')), 100000},
      {Value(mpz_class(0)), 0},
      {Value(mpz_class("-18446744073709551615")), 0},  // one limb
      {Value(mpz_class("18446744073709551616")), 16},
      {Value(mpz_class(-(mpz_class(1) << 1000))), 128},
      {Value(2.5), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(value_held_bytes(c.value), c.bytes);
}

// A pooled value is held once, however often it is interned again; a reset
// starts the count afresh.
TEST(State, PooledValuesAreHeldOnce) {
  reset_state();
  const std::string text(1000, 'a');
  const mpz_class big = mpz_class(1) << 100;  // two limbs
  for (int k = 0; k < 100; ++k) {
    intern_value(Value(text));
    intern_value(Value(big));
    intern_value(Value(mpz_class(k)));
    intern_integer(k);
    intern_value(Value(0.5 * k));
  }
  EXPECT_EQ(frame_state.held_value_bytes, 1000 + 16);
  intern_value(Value(text + "b"));
  EXPECT_EQ(frame_state.held_value_bytes, 1000 + 16 + 1001);
  reset_state();
  EXPECT_EQ(frame_state.held_value_bytes, 0);
}

// The bound lets the run hold exactly MAX_HELD_VALUE_BYTES and ends it, at
// the statement given, once more is held.
TEST(State, HeldValuesBound) {
  reset_state();
  frame_state.held_value_bytes = MAX_HELD_VALUE_BYTES;
  test::Outcome o = test::capture([] { check_held_values(intern("h.asm"), 7); });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  note_value_kept(Value(std::string("x")));
  o = test::capture([] { check_held_values(intern("h.asm"), 7); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 1: file h.asm, line 7: values held exceed " +
                       std::to_string(MAX_HELD_VALUE_BYTES) + " bytes (runaway loop?)\n");
  note_value_dropped(Value(std::string("x")));
  EXPECT_EQ(frame_state.held_value_bytes, MAX_HELD_VALUE_BYTES);
  reset_state();
}

TEST(State, NameTraitsClassifyTheLowerCaseName) {
  reset_state();
  struct Case {
    const char* name;
    const char* lower;
    const char* op;  // the operator key, or null
    std::optional<Directive> directive;
  };
  const Case cases[] = {
      {"LDA", "lda", nullptr, std::nullopt},
      {"AnD", "and", "and", std::nullopt},
      {"Sin(", "sin(", "sin(", std::nullopt},
      {"STR$~(", "str$~(", "str$~(", std::nullopt},
      {"PRINT", "print", nullptr, Directive::PRINT},
      {"endMacro", "endmacro", nullptr, Directive::ENDMACRO},
      {"label", "label", nullptr, std::nullopt},
      {"\xC3\x84ND", "\xC3\xA4nd", nullptr, std::nullopt},
      {"DEFINED(X", "defined(x", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NameTraits& t = name_traits(intern(c.name));
    EXPECT_EQ(t.lower, intern(c.lower));
    // The operator index is kept with the name by expr, from the same form.
    const int op = token_operator_index(make_identifier(intern(c.name)));
    EXPECT_EQ(op, c.op ? operator_index(c.op) : -1);
    EXPECT_GE(op, c.op ? 0 : -1);
    EXPECT_EQ(t.directive, c.directive);
  }
  // A lower-case name is its own lower-case form, and the traits stay where
  // they are while the pool grows.
  Name x = intern("x");
  const NameTraits* first = &name_traits(x);
  EXPECT_EQ(first->lower, x);
  for (int i = 0; i < 5000; ++i) name_traits(intern("N" + std::to_string(i)));
  EXPECT_EQ(&name_traits(x), first);
  EXPECT_EQ(name_traits(intern("N4999")).lower, intern("n4999"));
}

TEST(State, SeededGeneratorRepeatsItsSequence) {
  const Value seeds[] = {Value(mpz_class(42)), Value(2.5), Value(std::string("abc"))};
  for (const Value& seed : seeds) {
    expr_state.random.seed_from_value(seed);
    double a = expr_state.random.draw_double();
    mpz_class n = expr_state.random.draw_int(1, mpz_class("1000000000000000000000"));
    expr_state.random.seed_from_value(seed);
    EXPECT_EQ(expr_state.random.draw_double(), a);
    EXPECT_EQ(expr_state.random.draw_int(1, mpz_class("1000000000000000000000")), n);
  }
  // A reset forgets the seed: the next run draws from the system's seed,
  // not on from the last run's `randomize`.
  const mpz_class top("1000000000000000000000");
  expr_state.random.seed_from_value(Value(mpz_class(42)));
  const mpz_class seeded = expr_state.random.draw_int(1, top);
  expr_state.random.seed_from_value(Value(mpz_class(42)));
  reset_state();
  EXPECT_NE(expr_state.random.draw_int(1, top), seeded);
  for (int i = 0; i < 1000; ++i) {
    double d = expr_state.random.draw_double();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
    mpz_class k = expr_state.random.draw_int(-2, 2);
    EXPECT_GE(k, -2);
    EXPECT_LE(k, 2);
  }
}

}  // namespace
}  // namespace vorel
