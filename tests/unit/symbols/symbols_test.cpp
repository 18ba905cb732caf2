// The name table: entering entries with the counters frozen, insertion
// order, existence tests and lookups walking outward, handle stability and
// the pass-2 updates.
#include <gtest/gtest.h>

#include <optional>

#include "frame/state.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

using Numbers = std::vector<int64_t>;

Token ident(const char* name) { return make_identifier(intern(name), 5); }
Token integer(long long v, INT_TYPE t = INT_TYPE::DECIMAL) { return make_integer(v, t); }
Value num_value(long v) { return Value(mpz_class(v)); }
// A stored list's tokens, as a list gtest compares and prints.
RpnList tokens_of(const StoredRpn& rpn) { return RpnList(rpn->begin(), rpn->end()); }

std::vector<std::string> keys_in_order() {
  std::vector<std::string> keys;
  for (const NameSlot& s : symbols_state.nametable.slots)
    keys.push_back(scope_to_string(s.key.scope) + *s.key.name);
  return keys;
}

// The plain value of an entry, or fails the test.
const Value& value_of(const SymbolLookup& l) {
  static const Value none = std::string("<not a value>");
  if (!l.entry || !std::holds_alternative<Value>(*l.entry)) return none;
  return std::get<Value>(*l.entry);
}

class NameTableTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

// ---------------------------------------------------------------------------
// Entering entries.

TEST_F(NameTableTest, StoredExpressionFreezesTheCounters) {
  frame_state.PC = 256;
  frame_state.LPC = 512;
  ScopeId inner = scope_from_numbers({0, 4});
  RpnList rpn = {ident("$PC"), integer(2), make_token(TOKEN::PLUS), ident("$LPC"), ident("y")};
  add_to_nametable("x", inner, ROOT_SCOPE, rpn);

  const RpnList expected = {integer(256, INT_TYPE::HEXADECIMAL), integer(2),
                            make_token(TOKEN::PLUS), integer(512, INT_TYPE::HEXADECIMAL),
                            ident("y")};
  // The substitution is made in the caller's list too (a "^=" stores it twice).
  EXPECT_EQ(rpn, expected);
  SymbolLookup l = lookup_in_nametable("x", inner);
  ASSERT_TRUE(l.entry);
  const ScopedRpn* stored = std::get_if<ScopedRpn>(l.entry);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->eval_scope, ROOT_SCOPE);
  EXPECT_EQ(tokens_of(stored->rpn), expected);

  // The entry is a list of its own, and the counters were read at the call.
  rpn.push_back(ident("z"));
  frame_state.PC = 0;
  EXPECT_EQ(tokens_of(stored->rpn), expected);
}

TEST_F(NameTableTest, TemporaryExpressionIsFrozenToo) {
  frame_state.LPC = 0x1234;
  add_to_nametable("at", ROOT_SCOPE, ROOT_SCOPE, RpnList{ident("$LPC")});
  const ScopedRpn& s = std::get<ScopedRpn>(*lookup_in_nametable("at", ROOT_SCOPE).entry);
  EXPECT_EQ(tokens_of(s.rpn), RpnList{integer(0x1234, INT_TYPE::HEXADECIMAL)});
}

TEST_F(NameTableTest, MacroBodyIsStoredUntouched) {
  frame_state.PC = 99;
  auto macro = std::make_shared<MacroInfo>();
  macro->macro_body = {ident("lda"), ident("$PC"), make_token(TOKEN::COLON)};
  add_to_nametable("@m", ROOT_SCOPE, ROOT_SCOPE, macro);
  const auto& stored = std::get<std::shared_ptr<MacroInfo>>(*lookup_in_nametable("@m", 0).entry);
  EXPECT_EQ(stored, macro);
  EXPECT_EQ(stored->macro_body[1], ident("$PC"));
}

// Every kind is told apart by its tag: a text is no expression.
TEST_F(NameTableTest, EntryKindsAreTagged) {
  add_to_nametable("t", ROOT_SCOPE, ROOT_SCOPE, Value(std::string("ab")));
  add_to_nametable("e", ROOT_SCOPE, ROOT_SCOPE, RpnList{integer(1)});
  add_to_nametable("f", ROOT_SCOPE, ROOT_SCOPE, Value(2.5));
  EXPECT_EQ(lookup_in_nametable("t", ROOT_SCOPE).entry->index(), 1u);
  EXPECT_EQ(lookup_in_nametable("e", ROOT_SCOPE).entry->index(), 0u);
  EXPECT_EQ(lookup_in_nametable("f", ROOT_SCOPE).entry->index(), 1u);
}

TEST_F(NameTableTest, ReplacementKeepsTheKeysPlace) {
  add_to_nametable("A", ROOT_SCOPE, ROOT_SCOPE, num_value(1));
  add_to_nametable("B", ROOT_SCOPE, ROOT_SCOPE, RpnList{integer(2)});
  add_to_nametable("C", scope_from_numbers({0, 1}), ROOT_SCOPE, num_value(3));
  add_to_nametable("B", ROOT_SCOPE, ROOT_SCOPE, num_value(20));  // as a macro body is stored again
  EXPECT_EQ(keys_in_order(), (std::vector<std::string>{"(0,)A", "(0,)B", "(0, 1)C"}));
  update_in_nametable_upstream("B", scope_from_numbers({0, 1}), num_value(21));
  EXPECT_EQ(keys_in_order(), (std::vector<std::string>{"(0,)A", "(0,)B", "(0, 1)C"}));
  EXPECT_EQ(value_of(lookup_in_nametable("B", ROOT_SCOPE)), num_value(21));
  // The same name in another scope is a key of its own, at the end.
  add_to_nametable("A", scope_from_numbers({0, 1}), ROOT_SCOPE, num_value(4));
  EXPECT_EQ(keys_in_order().back(), "(0, 1)A");
  EXPECT_EQ(symbols_state.nametable.slots.size(), 4u);
}

TEST_F(NameTableTest, NamesCompareExactly) {
  add_to_nametable("PI", ROOT_SCOPE, ROOT_SCOPE, Value(3.14));
  EXPECT_TRUE(exists_in_nametable("PI", ROOT_SCOPE));
  EXPECT_FALSE(exists_in_nametable("pi", ROOT_SCOPE));
  EXPECT_FALSE(exists_in_nametable_upstream("Pi", scope_from_numbers({0, 2})));
  EXPECT_FALSE(lookup_in_nametable("PI ", ROOT_SCOPE));
  add_to_nametable("pi", ROOT_SCOPE, ROOT_SCOPE, Value(1.0));
  EXPECT_EQ(value_of(lookup_in_nametable("pi", ROOT_SCOPE)), Value(1.0));
  EXPECT_EQ(value_of(lookup_in_nametable("PI", ROOT_SCOPE)), Value(3.14));
}

// ---------------------------------------------------------------------------
// Walking outward.

// x is defined in (0, 1) and at the root, y only in (0, 1), z only at the
// root, w only in the sibling (0, 2); "@m" is a macro at the root.
class OutwardWalk : public NameTableTest {
 protected:
  void SetUp() override {
    NameTableTest::SetUp();
    s01 = scope_from_numbers({0, 1});
    s02 = scope_from_numbers({0, 2});
    s014 = scope_from_numbers({0, 1, 4});
    add_to_nametable("x", ROOT_SCOPE, ROOT_SCOPE, num_value(100));
    add_to_nametable("x", s01, s01, num_value(101));
    add_to_nametable("y", s01, s01, RpnList{integer(7)});
    add_to_nametable("z", ROOT_SCOPE, ROOT_SCOPE, num_value(0));
    add_to_nametable("w", s02, s02, num_value(102));
    add_to_nametable("@m", ROOT_SCOPE, ROOT_SCOPE, std::make_shared<MacroInfo>());
  }
  ScopeId s01 = 0, s02 = 0, s014 = 0;
};

TEST_F(OutwardWalk, ExistenceAndLookupAgree) {
  struct Case {
    const char* name;
    Numbers dir;
    bool here;       // exists_in_nametable
    Numbers holder;  // scope whose entry the outward walk finds; empty = none
  };
  const Case cases[] = {
      {"x", {0, 1}, true, {0, 1}},
      {"x", {0, 1, 4}, false, {0, 1}},  // the inner definition hides the root's
      {"x", {0, 2}, false, {0}},
      {"x", {0}, true, {0}},
      {"y", {0, 1}, true, {0, 1}},
      {"y", {0, 1, 4}, false, {0, 1}},
      {"y", {0}, false, {}},
      {"y", {0, 2}, false, {}},  // a sibling is never tried
      {"w", {0, 1}, false, {}},
      {"w", {0}, false, {}},  // nor a child
      {"z", {0, 1, 4}, false, {0}},
      {"z", {0, 9, 9, 9}, false, {0}},  // a path no block has opened
      {"@m", {0, 1, 4}, false, {0}},
      {"m", {0}, false, {}},
      {"nothing", {0, 1, 4}, false, {}},
  };
  for (const Case& c : cases) {
    ScopeId dir = scope_from_numbers(c.dir);
    SCOPED_TRACE(std::string(c.name) + " from " + scope_to_string(dir));
    EXPECT_EQ(exists_in_nametable(c.name, dir), c.here);
    EXPECT_EQ(exists_in_nametable(intern(c.name), dir), c.here);
    EXPECT_EQ(lookup_in_nametable(c.name, dir).found(), c.here);
    bool anywhere = !c.holder.empty();
    EXPECT_EQ(exists_in_nametable_upstream(c.name, dir), anywhere);
    EXPECT_EQ(exists_in_nametable_upstream(intern(c.name), dir), anywhere);
    SymbolLookup up = lookup_in_nametable_upstream(c.name, dir);
    EXPECT_EQ(up.found(), anywhere);
    EXPECT_FALSE(up.counter.has_value());
    if (anywhere) {
      EXPECT_EQ(up.entry, lookup_in_nametable(c.name, scope_from_numbers(c.holder)).entry);
    }
    EXPECT_EQ(lookup_in_nametable_upstream(intern(c.name), dir).entry, up.entry);
  }
}

TEST_F(OutwardWalk, ZeroAndEmptyEntriesAreFound) {
  add_to_nametable("empty", ROOT_SCOPE, ROOT_SCOPE, Value(std::string()));
  add_to_nametable("zero", ROOT_SCOPE, ROOT_SCOPE, Value(0.0));
  for (const char* name : {"z", "empty", "zero"}) {
    SymbolLookup l = lookup_in_nametable_upstream(name, s014);
    ASSERT_TRUE(l) << name;
    EXPECT_NE(l.entry, nullptr);
  }
}

TEST_F(OutwardWalk, QueriesLeaveTheTableAlone) {
  auto before = keys_in_order();
  size_t index_size = symbols_state.nametable.index.size();
  size_t pool_size = frame_state.name_pool.size();
  for (const char* name : {"x", "q", "never-seen", "$PC"}) {
    exists_in_nametable(name, s014);
    exists_in_nametable_upstream(name, s014);
    lookup_in_nametable(name, s02);
    lookup_in_nametable_upstream(name, s014);
    update_in_nametable_upstream(name == std::string("x") ? "q" : name, s014, num_value(5));
  }
  EXPECT_EQ(keys_in_order(), before);
  EXPECT_EQ(symbols_state.nametable.index.size(), index_size);
  // Asking by text does not intern unknown names.
  EXPECT_EQ(frame_state.name_pool.size(), pool_size);
}

TEST_F(OutwardWalk, CountersAreAnsweredBeforeAnyScope) {
  // Even an entry stored under the name does not hide the counter.
  add_to_nametable("$PC", ROOT_SCOPE, ROOT_SCOPE, num_value(1));
  frame_state.PC = 0x0e00;
  frame_state.LPC = 0x2000;
  for (ScopeId dir : {ROOT_SCOPE, s014, scope_from_numbers({0, 8, 8})}) {
    EXPECT_TRUE(exists_in_nametable("$PC", dir));
    EXPECT_TRUE(exists_in_nametable_upstream("$LPC", dir));
    EXPECT_EQ(lookup_in_nametable("$PC", dir).counter, 0x0e00);
    EXPECT_EQ(lookup_in_nametable_upstream("$LPC", dir).counter, 0x2000);
    EXPECT_EQ(lookup_in_nametable_upstream(intern("$PC"), dir).entry, nullptr);
  }
  frame_state.PC = 0x0e03;
  EXPECT_EQ(lookup_in_nametable_upstream("$PC", s014).counter, 0x0e03);
  // Names that merely look like the counters are ordinary.
  EXPECT_FALSE(exists_in_nametable("$pc", ROOT_SCOPE));
  EXPECT_FALSE(exists_in_nametable_upstream("$PCX", ROOT_SCOPE));
}

TEST_F(NameTableTest, CountersExistInAnEmptyTable) {
  frame_state.LPC = 7;
  EXPECT_TRUE(exists_in_nametable("$LPC", ROOT_SCOPE));
  EXPECT_TRUE(exists_in_nametable_upstream(intern("$PC"), ROOT_SCOPE));
  EXPECT_EQ(lookup_in_nametable(intern("$LPC"), ROOT_SCOPE).counter, 7);
  EXPECT_FALSE(lookup_in_nametable_upstream("PI", ROOT_SCOPE));
}

// ---------------------------------------------------------------------------
// Handles.

TEST_F(NameTableTest, HandedOutEntriesSurviveGrowthAndShowReplacement) {
  add_to_nametable("first", ROOT_SCOPE, ROOT_SCOPE, RpnList{integer(1)});
  const Entry* held = lookup_in_nametable("first", ROOT_SCOPE).entry;
  ScopeId dir = ROOT_SCOPE;
  for (int i = 0; i < 5000; ++i) {
    if (i % 50 == 0) dir = nametable_level_down(ROOT_SCOPE);
    add_to_nametable(intern("s" + std::to_string(i)), dir, dir, num_value(i));
  }
  EXPECT_EQ(held, lookup_in_nametable_upstream("first", dir).entry);
  ASSERT_TRUE(std::holds_alternative<ScopedRpn>(*held));
  update_in_nametable("first", ROOT_SCOPE, num_value(9));
  EXPECT_EQ(std::get<Value>(*held), num_value(9));
  EXPECT_EQ(value_of(lookup_in_nametable("s4999", dir)), num_value(4999));
}

// A loop's way of storing: one fresh scope and one integer per iteration,
// kept as a binding of the scope and read back long after, from the scope
// itself and from scopes opened inside it. The bindings and the scope paths
// each grow in chunks; the counts here cross several chunk edges of each
// (the 2^k-th elements included).
TEST_F(NameTableTest, LoopVariablesStayFoundAcrossChunkEdgesAndAfterReset) {
  const int iterations = 3000;
  auto run_loop = [&] {
    // Interned in each run: a reset empties the pool of names.
    const Name var = intern("i");
    const ScopeId outer = nametable_level_down(ROOT_SCOPE);
    add_to_nametable("outer", outer, outer, num_value(-1));
    std::vector<ScopeId> dirs;
    for (int k = 0; k < iterations; ++k) {
      dirs.push_back(nametable_level_down(outer));
      add_integer_to_nametable(var, dirs.back(), k);
    }
    for (int k : {0, 1, 254, 255, 256, 257, 511, 512, 1023, 1024, 2047, 2048, iterations - 1}) {
      SCOPED_TRACE(k);
      const ScopeId dir = dirs[static_cast<size_t>(k)];
      EXPECT_EQ(lookup_in_nametable(var, dir).integer, k);
      EXPECT_EQ(lookup_in_nametable(var, dir).entry, nullptr);
      EXPECT_EQ(lookup_in_nametable_upstream(var, dir).integer, k);
      EXPECT_TRUE(exists_in_nametable(var, dir));
      EXPECT_EQ(value_of(lookup_in_nametable_upstream("outer", dir)), num_value(-1));
      EXPECT_EQ(scope_length(dir), 3u);
      EXPECT_EQ(nametable_level_up(dir), outer);
      // A scope opened inside the iteration (a brace block, an inner loop's
      // iteration) sees the variable without holding it.
      const ScopeId inner = nametable_level_down(nametable_level_down(dir));
      EXPECT_EQ(lookup_in_nametable_upstream(var, inner).integer, k);
      EXPECT_TRUE(exists_in_nametable_upstream("i", inner));
      EXPECT_TRUE(lookup_in_nametable_upstream("i", inner));
      EXPECT_FALSE(exists_in_nametable(var, inner));
    }
    // The loop's scope holds no variable of its own.
    EXPECT_FALSE(exists_in_nametable(var, outer));
    EXPECT_FALSE(lookup_in_nametable_upstream(var, outer));
    return dirs;
  };
  run_loop();
  // Each binding counts as one entry, and takes no slot.
  EXPECT_EQ(symbols_state.nametable.entry_count(), size_t{1 + iterations});
  EXPECT_EQ(symbols_state.nametable.slots.size(), 1u);

  // A reset run starts from empty stores: nothing of the first run is found
  // and the same counts work again.
  reset_state();
  EXPECT_EQ(symbols_state.nametable.entry_count(), 0u);
  EXPECT_FALSE(exists_in_nametable_upstream(intern("i"), scope_from_numbers({0, 0, 5})));
  EXPECT_FALSE(exists_in_nametable("i", scope_from_numbers({0, 0, 5})));
  enter_builtin_symbols();
  const std::vector<ScopeId> dirs = run_loop();
  EXPECT_EQ(symbols_state.nametable.entry_count(), size_t{4 + 1 + iterations});
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("TRUE", dirs.back())), num_value(TRUE_VALUE));
  EXPECT_EQ(scope_numbers(dirs.back()), (Numbers{0, 0, iterations - 1}));
}

// Nested loops with different variables: the bound names alternate from
// scope to scope (outer iterations with no inner ones included). Every
// binding reads back under its own name only, in any order, including after
// one of an early iteration moved into a slot, and after a reset that hands
// out lower scope ids than the bindings before it.
TEST_F(NameTableTest, BindingsOfAlternatingNamesReadBackInAnyOrder) {
  struct Bound {
    ScopeId dir;
    bool inner;
    int64_t value;
  };
  auto nested = [](const std::vector<int>& inner_counts) {
    const Name s = intern("s"), i = intern("i");
    std::vector<Bound> made;
    for (size_t a = 0; a < inner_counts.size(); ++a) {
      const ScopeId od = nametable_level_down(ROOT_SCOPE);
      add_integer_to_nametable(s, od, 100 + static_cast<int64_t>(a));
      made.push_back({od, false, 100 + static_cast<int64_t>(a)});
      for (int b = 0; b < inner_counts[a]; ++b) {
        const ScopeId id = nametable_level_down(od);
        add_integer_to_nametable(i, id, static_cast<int64_t>(a) * 1000 + b);
        made.push_back({id, true, static_cast<int64_t>(a) * 1000 + b});
      }
    }
    return made;
  };
  auto check = [](const std::vector<Bound>& made, size_t k) {
    const Name s = intern("s"), i = intern("i");
    const Bound& m = made[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(lookup_in_nametable(m.inner ? i : s, m.dir).integer, m.value);
    EXPECT_FALSE(exists_in_nametable(m.inner ? s : i, m.dir));
    if (!m.inner) {
      EXPECT_FALSE(lookup_in_nametable_upstream(i, m.dir));
      return;
    }
    // An inner iteration sees its outer iteration's variable.
    const ScopeId outer = nametable_level_up(m.dir);
    EXPECT_EQ(lookup_in_nametable_upstream(s, m.dir).integer,
              lookup_in_nametable(s, outer).integer);
  };
  const std::vector<Bound> made = nested({0, 0, 1, 3, 0, 2, 600, 1, 0});
  for (size_t k = 0; k < made.size(); ++k) check(made, k);
  for (size_t k = made.size(); k-- > 0;) check(made, k);
  for (size_t k = 0; k < made.size(); k += 97) check(made, (k * 7919) % made.size());

  // The first inner binding moves into a slot; its neighbours keep theirs.
  const size_t early = 3;
  ASSERT_TRUE(made[early].inner);
  const size_t count = symbols_state.nametable.entry_count();
  update_in_nametable(intern("i"), made[early].dir, num_value(-7));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream(intern("i"), made[early].dir)), num_value(-7));
  EXPECT_EQ(symbols_state.nametable.entry_count(), count);
  for (size_t k = 0; k < made.size(); ++k)
    if (k != early) check(made, k);

  reset_state();
  const std::vector<Bound> again = nested({2, 0, 1});
  ASSERT_LT(again.back().dir, made.back().dir);
  for (size_t k = again.size(); k-- > 0;) check(again, k);
  EXPECT_EQ(symbols_state.nametable.entry_count(), again.size());
}

// What reads a variable as a number: its integer whichever way it is kept,
// the lookup's one number, and the value an entry would hold instead.
void expect_integer(const SymbolLookup& l, int64_t v) {
  if (l.integer) {
    EXPECT_EQ(l.entry, nullptr);
    EXPECT_EQ(*l.integer, v);
    EXPECT_EQ(l.number(), v);
  } else {
    EXPECT_EQ(value_of(l), Value(mpz_class(std::to_string(v))));
    EXPECT_FALSE(l.number());
  }
  EXPECT_FALSE(l.counter);
}

// Every integer of 64 bits is kept as it is, bound or (where the scope
// cannot bind) in a slot; the binding is one entry either way.
TEST_F(NameTableTest, LoopVariableKeepsEveryIntegerOf64Bits) {
  const int64_t values[] = {0, 1, -1, 255, 65535, 65536, -65536, INT64_MAX, INT64_MIN};
  const Name i = intern("i");
  for (int64_t v : values) {
    SCOPED_TRACE(v);
    const ScopeId dir = nametable_level_down(ROOT_SCOPE);
    const size_t count = symbols_state.nametable.entry_count();
    add_integer_to_nametable(i, dir, v);
    EXPECT_EQ(lookup_in_nametable(i, dir).integer, v);
    EXPECT_EQ(lookup_in_nametable_upstream(i, nametable_level_down(dir)).integer, v);
    EXPECT_EQ(symbols_state.nametable.entry_count(), count + 1);
    // Stored again in the same scope: the entry replaced keeps its count.
    add_integer_to_nametable(i, dir, v ^ 1);
    expect_integer(lookup_in_nametable(i, dir), v ^ 1);
    EXPECT_EQ(symbols_state.nametable.entry_count(), count + 1);
  }
}

// Names bound in turn, in successive scopes: a name bound just before, two
// names before, or long before, is told apart from the others every time.
TEST_F(NameTableTest, BindingsOfManyNamesInTurnKeepTheirNames) {
  const std::vector<std::string> order = {"a", "b", "a", "c", "b", "c", "a", "a", "d", "b", "d"};
  std::vector<ScopeId> dirs;
  for (size_t k = 0; k < order.size(); ++k) {
    dirs.push_back(nametable_level_down(ROOT_SCOPE));
    add_integer_to_nametable(intern(order[k]), dirs.back(), static_cast<int64_t>(k));
  }
  for (size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(k);
    for (const char* name : {"a", "b", "c", "d"}) {
      const SymbolLookup l = lookup_in_nametable(intern(name), dirs[k]);
      if (order[k] == name)
        EXPECT_EQ(l.integer, static_cast<int64_t>(k));
      else
        EXPECT_FALSE(l);
    }
  }
  EXPECT_EQ(symbols_state.nametable.entry_count(), order.size());
  EXPECT_TRUE(symbols_state.nametable.slots.empty());
}

// Past the number of names that bindings can tell apart, a variable is
// stored as an entry: every one still reads its own integer, and each
// counts once. A reset makes names bindable again.
TEST_F(NameTableTest, NamesBeyondTheTagsAreStoredAsEntries) {
  const int names = MAX_TAG + 20;
  auto bind_all = [&] {
    std::vector<ScopeId> dirs;
    for (int k = 0; k < names; ++k) {
      dirs.push_back(nametable_level_down(ROOT_SCOPE));
      add_integer_to_nametable(intern("v" + std::to_string(k)), dirs.back(), k);
    }
    return dirs;
  };
  const std::vector<ScopeId> dirs = bind_all();
  for (int k = 0; k < names; ++k) {
    SCOPED_TRACE(k);
    const ScopeId dir = dirs[static_cast<size_t>(k)];
    const Name name = intern("v" + std::to_string(k));
    expect_integer(lookup_in_nametable(name, dir), k);
    expect_integer(lookup_in_nametable_upstream(name, nametable_level_down(dir)), k);
    EXPECT_EQ(lookup_in_nametable(name, dir).integer.has_value(), k < MAX_TAG);
    EXPECT_FALSE(exists_in_nametable(name, dirs[static_cast<size_t>((k + 1) % names)]));
  }
  EXPECT_EQ(symbols_state.nametable.entry_count(), size_t{names});
  EXPECT_EQ(symbols_state.nametable.slots.size(), size_t{names - MAX_TAG});

  reset_state();
  const std::vector<ScopeId> again = bind_all();
  EXPECT_EQ(lookup_in_nametable(intern("v0"), again[0]).integer, 0);
  EXPECT_EQ(lookup_in_nametable(intern("v1"), again[1]).integer, 1);
  EXPECT_EQ(symbols_state.nametable.slots.size(), size_t{names - MAX_TAG});
}

// Where a scope cannot bind (the root, a scope that holds a slot, a scope
// older than the last one bound) the integer goes to a slot, read the same.
TEST_F(NameTableTest, ScopesThatCannotBindKeepTheIntegerInASlot) {
  const Name i = intern("i");
  const ScopeId first = nametable_level_down(ROOT_SCOPE);
  const ScopeId labelled = nametable_level_down(ROOT_SCOPE);
  const ScopeId last = nametable_level_down(ROOT_SCOPE);
  add_to_nametable("label", labelled, labelled, num_value(4));
  add_integer_to_nametable(i, last, 3);
  add_integer_to_nametable(i, ROOT_SCOPE, 1);
  add_integer_to_nametable(i, labelled, 2);
  add_integer_to_nametable(i, first, 0);
  EXPECT_EQ(lookup_in_nametable(i, last).integer, 3);
  for (auto [dir, v] : {std::pair{ROOT_SCOPE, 1}, {labelled, 2}, {first, 0}}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(value_of(lookup_in_nametable(i, dir)), num_value(v));
    EXPECT_EQ(value_of(lookup_in_nametable_upstream(i, nametable_level_down(dir))), num_value(v));
  }
  // A root entry is a slot: the export of root names walks the slots.
  EXPECT_EQ(keys_in_order(),
            (std::vector<std::string>{"(0, 1)label", "(0,)i", "(0, 1)i", "(0, 0)i"}));
  EXPECT_EQ(symbols_state.nametable.entry_count(), 5u);
  // The scopes before the last one bound bind nothing: no name, not even
  // none, is found in them.
  for (ScopeId dir : {ROOT_SCOPE, first, labelled}) {
    EXPECT_FALSE(lookup_in_nametable(Name(nullptr), dir));
    EXPECT_FALSE(lookup_in_nametable_upstream(Name(nullptr), dir));
    EXPECT_FALSE(exists_in_nametable_upstream(Name(nullptr), dir));
  }
  // A counter's name is never bound: the counter still answers for it.
  frame_state.PC = 0x1234;
  const ScopeId fresh = nametable_level_down(ROOT_SCOPE);
  add_integer_to_nametable(intern("$PC"), fresh, 5);
  EXPECT_EQ(lookup_in_nametable_upstream(intern("$PC"), fresh).counter, 0x1234);
  EXPECT_FALSE(lookup_in_nametable_upstream(intern("$PC"), fresh).integer);
}

// An entry stored under the bound name in the binding's scope (what a body's
// assignment or label there would do) takes the binding's place: it is what
// the scope and the scopes inside it read from then on, and the other
// iterations keep their integers.
TEST_F(NameTableTest, EntryStoredOverABindingReplacesIt) {
  const Name i = intern("i");
  const ScopeId outer = nametable_level_down(ROOT_SCOPE);
  const ScopeId d1 = nametable_level_down(outer);
  add_integer_to_nametable(i, d1, 1);
  add_to_nametable("a", d1, d1, num_value(10));
  const ScopeId d2 = nametable_level_down(outer);
  add_integer_to_nametable(i, d2, 2);
  const ScopeId inside = nametable_level_down(d1);
  const size_t count = symbols_state.nametable.entry_count();

  add_to_nametable("i", d1, d1, RpnList{integer(7)});
  for (ScopeId dir : {d1, inside}) {
    const SymbolLookup l = lookup_in_nametable_upstream(i, dir);
    EXPECT_FALSE(l.integer);
    ASSERT_NE(l.entry, nullptr);
    ASSERT_TRUE(std::holds_alternative<ScopedRpn>(*l.entry));
    EXPECT_EQ(tokens_of(std::get<ScopedRpn>(*l.entry).rpn), RpnList{integer(7)});
  }
  EXPECT_EQ(lookup_in_nametable(i, d2).integer, 2);
  EXPECT_EQ(symbols_state.nametable.entry_count(), count);
  // Stored again: the same slot is replaced, the count still the same.
  add_to_nametable("i", d1, d1, Value(2.5));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream(i, inside)), Value(2.5));
  EXPECT_EQ(symbols_state.nametable.entry_count(), count);
  // A name held once, by a binding that moved into a slot, is found from
  // that slot alone.
  const ScopeId d3 = nametable_level_down(outer);
  add_integer_to_nametable(intern("j"), d3, 5);
  add_to_nametable("j", d3, d3, num_value(6));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("j", nametable_level_down(d3))), num_value(6));
  EXPECT_FALSE(exists_in_nametable("j", d2));
}

// The pass-2 updates replace a bound integer like any entry: the innermost
// holder only, from its own scope or from one inside it.
TEST_F(NameTableTest, UpdatesReplaceABindingFromItsScopeOrInside) {
  const Name i = intern("i");
  const ScopeId outer = nametable_level_down(ROOT_SCOPE);
  add_integer_to_nametable(i, outer, 1);
  const ScopeId inner = nametable_level_down(outer);
  add_integer_to_nametable(i, inner, 2);
  const ScopeId deep = nametable_level_down(nametable_level_down(inner));
  update_in_nametable_upstream(i, deep, num_value(20));
  EXPECT_EQ(value_of(lookup_in_nametable(i, inner)), num_value(20));
  EXPECT_EQ(lookup_in_nametable(i, outer).integer, 1);
  update_in_nametable("i", outer, num_value(10));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream(i, outer)), num_value(10));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream(i, deep)), num_value(20));
  EXPECT_EQ(symbols_state.nametable.entry_count(), 2u);
}

// An upstream lookup that found a stored expression remembers it; a binding
// made since between the scope asked from and the holder hides it and must
// be read instead, whether the name is held once or more.
TEST_F(NameTableTest, BindingHidesTheLastUpstreamHit) {
  for (bool held_twice : {false, true}) {
    SCOPED_TRACE(held_twice);
    reset_state();
    const ScopeId outer = nametable_level_down(ROOT_SCOPE);
    add_to_nametable("i", outer, outer, RpnList{integer(7)});
    if (held_twice) add_to_nametable("i", nametable_level_down(outer), outer, RpnList{integer(8)});
    const ScopeId dir = nametable_level_down(outer);
    const ScopeId inside = nametable_level_down(dir);
    const SymbolLookup before = lookup_in_nametable_upstream(intern("i"), inside);
    ASSERT_NE(before.entry, nullptr);
    EXPECT_TRUE(std::holds_alternative<ScopedRpn>(*before.entry));
    add_integer_to_nametable(intern("i"), dir, 5);
    EXPECT_EQ(lookup_in_nametable_upstream(intern("i"), inside).integer, 5);
    EXPECT_EQ(lookup_in_nametable_upstream(intern("i"), dir).integer, 5);
  }
}

// A scope id far beyond the last one holding an entry: the scopes between
// hold nothing, whichever chunk of the scopes' store they fall in.
TEST_F(NameTableTest, ScopesSkippedOverHoldNothing) {
  std::vector<ScopeId> opened;
  for (int k = 0; k < 1500; ++k) opened.push_back(nametable_level_down(ROOT_SCOPE));
  add_to_nametable("far", opened.back(), opened.back(), num_value(1));
  add_to_nametable("near", opened[3], opened[3], num_value(2));
  for (size_t k : {size_t{0}, size_t{4}, size_t{510}, size_t{511}, size_t{512}, size_t{1498}}) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(exists_in_nametable("far", opened[k]));
    EXPECT_FALSE(exists_in_nametable_upstream("near", opened[k]));
  }
  EXPECT_EQ(value_of(lookup_in_nametable("far", opened.back())), num_value(1));
  EXPECT_EQ(value_of(lookup_in_nametable("near", opened[3])), num_value(2));
}

TEST_F(NameTableTest, MacroAppendedThroughOneLookupShowsInTheNext) {
  add_to_nametable("@m", ROOT_SCOPE, ROOT_SCOPE, std::make_shared<MacroInfo>());
  const Entry* first = lookup_in_nametable("@m", ROOT_SCOPE).entry;
  std::get<std::shared_ptr<MacroInfo>>(*first)->macro_body.push_back(ident("nop"));
  const Entry* second = lookup_in_nametable_upstream("@m", scope_from_numbers({0, 3})).entry;
  ASSERT_EQ(std::get<std::shared_ptr<MacroInfo>>(*second)->macro_body.size(), 1u);
  EXPECT_EQ(std::get<std::shared_ptr<MacroInfo>>(*second)->macro_body[0], ident("nop"));
}

// ---------------------------------------------------------------------------
// Updates.

TEST_F(NameTableTest, UpdateReplacesOnlyTheInnermostHolder) {
  ScopeId s00 = scope_from_numbers({0, 0});
  ScopeId s000 = scope_from_numbers({0, 0, 0});
  ScopeId s0001 = scope_from_numbers({0, 0, 0, 1});
  ScopeId s01 = scope_from_numbers({0, 1});
  struct Case {
    const char* what;
    std::vector<ScopeId> holders;  // scopes holding "v" (a stored expression)
    ScopeId dir;
    bool upstream;
    std::vector<bool> replaced;  // per holder
  };
  const Case cases[] = {
      {"root only, from the root", {ROOT_SCOPE}, ROOT_SCOPE, true, {true}},
      {"all-zero path is no root", {ROOT_SCOPE, s00}, s00, true, {false, true}},
      {"dir and its parent", {s00, s000}, s000, true, {false, true}},
      {"root from three levels down", {ROOT_SCOPE}, s0001, true, {true}},
      {"inner hides outer", {ROOT_SCOPE, s00}, s0001, true, {false, true}},
      {"sibling only", {s01}, s000, true, {false}},
      {"child only", {s0001}, s00, true, {false}},
      {"one scope misses the parent", {s00}, s000, false, {false}},
      {"one scope hits", {s00, s000}, s000, false, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    symbols_state.nametable.clear();
    for (ScopeId h : c.holders) add_to_nametable("v", h, h, RpnList{integer(1)});
    auto keys = keys_in_order();
    test::Outcome o = test::capture([&] {
      if (c.upstream)
        update_in_nametable_upstream(intern("v"), c.dir, num_value(42));
      else
        update_in_nametable(intern("v"), c.dir, num_value(42));
    });
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(keys_in_order(), keys);  // never an entry more
    for (size_t i = 0; i < c.holders.size(); ++i) {
      const Entry* e = lookup_in_nametable("v", c.holders[i]).entry;
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(std::holds_alternative<Value>(*e), c.replaced[i]) << "holder " << i;
    }
  }
}

// The last upstream hit is reused for the same name from the same scope:
// a slot of the name stored since, nearer to the scope, and a cleared table
// must not answer from it.
TEST_F(NameTableTest, UpstreamLookupSeesSlotsStoredAfterItsLastHit) {
  ScopeId s00 = scope_from_numbers({0, 0});
  ScopeId s000 = scope_from_numbers({0, 0, 0});
  add_to_nametable("x", ROOT_SCOPE, ROOT_SCOPE, num_value(1));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("x", s000)), num_value(1));
  add_to_nametable("y", s000, s000, num_value(9));  // another name changes nothing
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("x", s000)), num_value(1));
  add_to_nametable("x", s00, s00, num_value(2));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("x", s000)), num_value(2));
  update_in_nametable_upstream(intern("x"), s000, num_value(3));
  EXPECT_EQ(value_of(lookup_in_nametable("x", s00)), num_value(3));
  EXPECT_EQ(value_of(lookup_in_nametable("x", ROOT_SCOPE)), num_value(1));
  add_to_nametable("x", s000, s000, num_value(4));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("x", s000)), num_value(4));
  EXPECT_TRUE(exists_in_nametable_upstream("x", s000));
  symbols_state.nametable.clear();
  EXPECT_FALSE(lookup_in_nametable_upstream("x", s000));
  add_to_nametable("x", ROOT_SCOPE, ROOT_SCOPE, num_value(5));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("x", s000)), num_value(5));
  reset_state();
  EXPECT_FALSE(lookup_in_nametable_upstream("x", ROOT_SCOPE));
}

// A name held in several scopes, as a loop's variable is: each lookup finds
// the innermost holder, whether the scope asked holds it as its newest entry,
// holds it behind later ones, or holds other names only; a name of one
// scope is found from that scope and from below it only. Stored expressions
// are found the same way again when the last hit is noted.
TEST_F(NameTableTest, UpstreamLookupOfANameInSeveralScopes) {
  const ScopeId s1 = scope_from_numbers({0, 1});
  const ScopeId s2 = scope_from_numbers({0, 2});
  const ScopeId s3 = scope_from_numbers({0, 3});
  const ScopeId s10 = scope_from_numbers({0, 1, 0});
  const ScopeId s20 = scope_from_numbers({0, 2, 0});
  add_to_nametable("v", ROOT_SCOPE, ROOT_SCOPE, num_value(0));
  add_to_nametable("e", ROOT_SCOPE, ROOT_SCOPE, RpnList{integer(5)});
  add_to_nametable("e", s1, s1, RpnList{integer(6)});
  add_to_nametable("v", s1, s1, num_value(1));  // the newest entry of (0, 1)
  add_to_nametable("v", s2, s2, num_value(2));
  add_to_nametable("w", s2, s2, num_value(9));  // (0, 2) holds v behind w
  add_to_nametable("w", s3, s3, num_value(9));  // (0, 3) holds w only
  add_to_nametable("one", s2, s2, num_value(7));
  const ScopeId unused = scope_from_numbers({0, 4, 4, 4});  // made after every entry
  struct Case {
    const char* name;
    ScopeId dir;
    std::optional<ScopeId> holder;
  };
  const Case cases[] = {
      {"v", s1, s1},
      {"v", s2, s2},
      {"v", s10, s1},
      {"v", s20, s2},
      {"v", s3, ROOT_SCOPE},
      {"v", ROOT_SCOPE, ROOT_SCOPE},
      {"v", unused, ROOT_SCOPE},
      {"e", s1, s1},
      {"e", s10, s1},
      {"e", s2, ROOT_SCOPE},
      {"one", s2, s2},
      {"one", s20, s2},
      {"one", s1, std::nullopt},
      {"one", ROOT_SCOPE, std::nullopt},
      {"w", s1, std::nullopt},
  };
  // Twice: the second round may be answered from what the first noted.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " from " + scope_to_string(c.dir));
      const SymbolLookup l = lookup_in_nametable_upstream(intern(c.name), c.dir);
      ASSERT_EQ(l.found(), c.holder.has_value());
      if (c.holder) {
        EXPECT_EQ(l.entry, lookup_in_nametable(intern(c.name), *c.holder).entry);
      }
    }
  }
}

// The index keeps every key apart through its doublings: the same name in
// many scopes, many names in one scope, and keys that were never stored.
TEST(NameIndexTest, KeysStayApartThroughGrowth) {
  reset_state();
  NameIndex index;
  EXPECT_EQ(index.find(NameKey{ROOT_SCOPE, intern("a")}), nullptr);
  std::vector<NameKey> keys;
  for (uint32_t scope = 0; scope < 300; ++scope) keys.push_back(NameKey{scope, intern("x")});
  for (int i = 0; i < 3000; ++i) keys.push_back(NameKey{7, intern("n" + std::to_string(i))});
  for (uint32_t k = 0; k < keys.size(); ++k) {
    auto [pos, fresh] = index.try_emplace(keys[k], k);
    ASSERT_TRUE(fresh) << k;
    EXPECT_EQ(pos, k);
  }
  EXPECT_EQ(index.size(), keys.size());
  for (uint32_t k = 0; k < keys.size(); ++k) {
    const uint32_t* pos = index.find(keys[k]);
    ASSERT_NE(pos, nullptr) << k;
    EXPECT_EQ(*pos, k);
    // A present key keeps its position.
    EXPECT_EQ(index.try_emplace(keys[k], 99999), (std::pair<uint32_t, bool>{k, false}));
  }
  EXPECT_EQ(index.size(), keys.size());
  EXPECT_EQ(index.find(NameKey{300, intern("x")}), nullptr);
  EXPECT_EQ(index.find(NameKey{8, intern("n5")}), nullptr);
  EXPECT_EQ(index.find(NameKey{7, intern("never")}), nullptr);
  index.clear();
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.find(keys[0]), nullptr);
  EXPECT_TRUE(index.try_emplace(keys[0], 5).second);
}

// A name held in one scope is found through its interned record, a name in
// several through its scope's list while the scope holds few entries; only
// the keys of larger scopes are indexed. Clearing the table alone forgets
// what the records knew.
TEST_F(NameTableTest, OnlyTheKeysOfLargeScopesAreIndexed) {
  const ScopeId a = scope_from_numbers({0, 1}), a2 = scope_from_numbers({0, 1, 2});
  const ScopeId b = scope_from_numbers({0, 3});
  add_to_nametable("lab", a, a, num_value(1));
  add_to_nametable("lab", a, a, num_value(2));  // the same holder, replaced in place
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("lab", a2)), num_value(2));
  EXPECT_FALSE(lookup_in_nametable_upstream("lab", b));
  EXPECT_FALSE(lookup_in_nametable("lab", a2));
  add_to_nametable("lab", b, b, num_value(3));
  add_to_nametable("lab", b, b, num_value(4));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("lab", a2)), num_value(2));
  EXPECT_EQ(value_of(lookup_in_nametable("lab", b)), num_value(4));
  EXPECT_FALSE(lookup_in_nametable_upstream("lab", ROOT_SCOPE));
  EXPECT_EQ(keys_in_order(), (std::vector<std::string>{"(0, 1)lab", "(0, 3)lab"}));
  EXPECT_TRUE(symbols_state.nametable.index.empty());

  // b grows past the list's size: its keys, and only its, are indexed, and
  // every key stays where it was.
  auto own = [](int i) { return scope_from_numbers({0, 5, i}); };
  for (int i = 0; i < 20; ++i) {
    const std::string name = "m" + std::to_string(i);
    add_to_nametable(name, own(i), own(i), num_value(100 + i));
    add_to_nametable(name, b, b, num_value(200 + i));
    EXPECT_EQ(symbols_state.nametable.index.size(), i + 2 > 8 ? static_cast<size_t>(i + 2) : 0u)
        << i;
  }
  for (int i = 0; i < 20; ++i) {
    const std::string name = "m" + std::to_string(i);
    EXPECT_EQ(value_of(lookup_in_nametable(name, own(i))), num_value(100 + i)) << name;
    EXPECT_EQ(value_of(lookup_in_nametable(name, b)), num_value(200 + i)) << name;
    EXPECT_EQ(value_of(lookup_in_nametable_upstream(name, scope_from_numbers({0, 5, i, 1}))),
              num_value(100 + i))
        << name;
    EXPECT_FALSE(lookup_in_nametable(name, own(i + 1))) << name;
    EXPECT_FALSE(lookup_in_nametable_upstream(name, a2)) << name;
  }
  add_to_nametable("m3", b, b, num_value(7));
  EXPECT_EQ(value_of(lookup_in_nametable("m3", b)), num_value(7));
  EXPECT_EQ(value_of(lookup_in_nametable("lab", b)), num_value(4));
  EXPECT_EQ(symbols_state.nametable.slots.size(), 42u);

  symbols_state.nametable.clear();
  EXPECT_FALSE(exists_in_nametable_upstream("lab", a2));
  EXPECT_FALSE(exists_in_nametable("m3", b));
  add_to_nametable("lab", b, b, num_value(4));
  EXPECT_TRUE(symbols_state.nametable.index.empty());
  EXPECT_FALSE(lookup_in_nametable_upstream("lab", a2));
  EXPECT_EQ(value_of(lookup_in_nametable_upstream("lab", b)), num_value(4));
  EXPECT_EQ(keys_in_order(), (std::vector<std::string>{"(0, 3)lab"}));
}

// A scope's count is kept in its newest slot and stops at a cap: a scope
// far past it (a large macro body's, the root's) keeps indexing every new
// key, and a replaced key keeps its place.
TEST_F(NameTableTest, ScopesPastTheCountCapKeepIndexingTheirKeys) {
  const ScopeId big = scope_from_numbers({0, 2});
  const int names = 600;
  for (int i = 0; i < names; ++i) add_to_nametable("k" + std::to_string(i), big, big, num_value(i));
  add_to_nametable("k300", big, big, num_value(-3));
  EXPECT_EQ(symbols_state.nametable.index.size(), size_t{names});
  EXPECT_EQ(symbols_state.nametable.slots.size(), size_t{names});
  for (int i : {0, 8, 9, 254, 255, 256, 300, 599}) {
    const std::string name = "k" + std::to_string(i);
    EXPECT_EQ(value_of(lookup_in_nametable(name, big)), num_value(i == 300 ? -3 : i)) << name;
    EXPECT_FALSE(exists_in_nametable(name, ROOT_SCOPE)) << name;
  }
}

TEST_F(NameTableTest, UpdateOfAnAbsentNameDoesNothing) {
  update_in_nametable_upstream("ghost", scope_from_numbers({0, 5, 5}), num_value(1));
  update_in_nametable("ghost", ROOT_SCOPE, num_value(1));
  EXPECT_TRUE(symbols_state.nametable.slots.empty());
  EXPECT_TRUE(symbols_state.nametable.index.empty());
}

// The bound on values held counts each plain value while an entry holds it:
// a replaced value stops counting, so an entry replaced many times counts
// its last value once; stored expressions, macros and integers of one limb
// count nothing.
TEST_F(NameTableTest, EntriesCountTheValuesTheyHold) {
  const int64_t builtins = frame_state.held_value_bytes;
  const ScopeId a = scope_from_numbers({0, 1});
  const mpz_class two_limbs = mpz_class(1) << 64;
  add_to_nametable("t", a, a, Value(std::string(100, 'x')));
  add_to_nametable("b", ROOT_SCOPE, ROOT_SCOPE, Value(two_limbs));
  add_to_nametable("n", a, a, num_value(-5));
  add_to_nametable("f", a, a, Value(0.25));
  add_integer_to_nametable(intern("i"), scope_from_numbers({0, 2}), 7);
  EXPECT_EQ(frame_state.held_value_bytes, builtins + 100 + 16);
  // One entry replaced by ever longer texts: only the last one is held.
  for (size_t k = 1; k <= 1000; ++k) update_in_nametable("t", a, Value(std::string(k, 'y')));
  EXPECT_EQ(frame_state.held_value_bytes, builtins + 1000 + 16);
  update_in_nametable_upstream("t", scope_from_numbers({0, 1, 3}), num_value(1));
  EXPECT_EQ(frame_state.held_value_bytes, builtins + 16);
  // A stored expression replaced by its value starts to count, and the
  // value stored over it again stops.
  add_to_nametable("e", a, a, RpnList{integer(1)});
  update_in_nametable("e", a, Value(std::string(50, 'z')));
  EXPECT_EQ(frame_state.held_value_bytes, builtins + 16 + 50);
  add_to_nametable("e", a, a, RpnList{integer(2)});
  EXPECT_EQ(frame_state.held_value_bytes, builtins + 16);
  add_to_nametable("b", ROOT_SCOPE, ROOT_SCOPE, std::make_shared<MacroInfo>());
  EXPECT_EQ(frame_state.held_value_bytes, builtins);
  // A binding moved into a slot by an update holds what the update stores.
  update_in_nametable("i", scope_from_numbers({0, 2}), Value(two_limbs));
  EXPECT_EQ(frame_state.held_value_bytes, builtins + 16);
}

// ---------------------------------------------------------------------------
// Labels by address: the maps are filled when read, so a read between
// definitions must not hide the later ones, nor a reset leave old ones.

TEST_F(NameTableTest, LabelsByAddressHoldEveryLabelNotedBeforeTheRead) {
  const Name file = intern("main.asm");
  note_label(intern("a"), 0x1900, 0x8000, file);
  ASSERT_EQ(labels_by_pc().at(0x1900).size(), 1u);
  note_label(intern("b"), 0x1900, 0x8001, file);
  note_label(intern("c"), 0x1901, 0x8001, file);

  const auto& at_pc = labels_by_pc().at(0x1900);
  ASSERT_EQ(at_pc.size(), 2u);
  EXPECT_EQ(*at_pc[0].name, "a");
  EXPECT_EQ(*at_pc[1].name, "b");
  EXPECT_EQ(at_pc[1].lpc, 0x8001);
  EXPECT_EQ(at_pc[1].fname, file);
  const auto& at_lpc = labels_by_lpc().at(0x8001);
  ASSERT_EQ(at_lpc.size(), 2u);
  EXPECT_EQ(*at_lpc[0].name, "b");
  EXPECT_EQ(at_lpc[1].pc, 0x1901);
  EXPECT_EQ(labels_by_pc().size(), 2u);
  EXPECT_EQ(labels_by_lpc().size(), 2u);

  reset_state();
  EXPECT_TRUE(labels_by_pc().empty());
  note_label(intern("d"), 7, 9, file);
  ASSERT_EQ(labels_by_pc().size(), 1u);
  EXPECT_EQ(*labels_by_pc().at(7).at(0).name, "d");
  EXPECT_EQ(labels_by_lpc().at(9).at(0).pc, 7);
}

// The tests run the library with its assertions on: a store checks the
// holding rule for its key, so a table whose last upstream hit no longer
// agrees with it stops at the next store of that name.
TEST(NameTableDeathTest, AStoreChecksTheHoldingRule) {
  const auto store_after_breaking_the_rule = [] {
    reset_state();
    add_to_nametable("x", ROOT_SCOPE, ROOT_SCOPE, num_value(1));
    symbols_state.nametable.last_upstream = UpstreamHit{intern("x"), ROOT_SCOPE, nullptr};
    add_to_nametable("x", ROOT_SCOPE, ROOT_SCOPE, num_value(2));
  };
  EXPECT_DEATH(store_after_breaking_the_rule(), "holding_rule_holds");
}

}  // namespace
}  // namespace vorel
