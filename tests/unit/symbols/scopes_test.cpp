// Scope paths: interning, parents, the per-length counters, the depth limit
// and the text form.
#include <gtest/gtest.h>

#include "frame/state.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

using Numbers = std::vector<int64_t>;

class Scopes : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(Scopes, LevelUpDropsTheLastNumberAndStopsAtTheRoot) {
  struct Case {
    Numbers path, parent;
  };
  const Case cases[] = {
      {{0}, {0}},
      {{0, 7}, {0}},
      {{0, 7, 3}, {0, 7}},
      {{0, 0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ScopeId up = nametable_level_up(scope_from_numbers(c.path));
    EXPECT_EQ(scope_numbers(up), c.parent) << scope_to_string(scope_from_numbers(c.path));
    EXPECT_EQ(up, scope_from_numbers(c.parent));
  }
}

TEST_F(Scopes, LevelUpReachesTheRootAfterLengthMinusOneSteps) {
  ScopeId s = scope_from_numbers({0, 4, 2, 9, 1});
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(s, ROOT_SCOPE);
    s = nametable_level_up(s);
  }
  EXPECT_EQ(s, ROOT_SCOPE);
  EXPECT_EQ(nametable_level_up(s), ROOT_SCOPE);
}

// Numbers count scopes per length over the whole run, not per parent.
TEST_F(Scopes, LevelDownNumbersScopesPerLength) {
  ScopeId a = nametable_level_down(ROOT_SCOPE);
  ScopeId a1 = nametable_level_down(a);
  ScopeId b = nametable_level_down(ROOT_SCOPE);
  ScopeId b1 = nametable_level_down(b);
  EXPECT_EQ(scope_numbers(a), (Numbers{0, 0}));
  EXPECT_EQ(scope_numbers(a1), (Numbers{0, 0, 0}));
  EXPECT_EQ(scope_numbers(b), (Numbers{0, 1}));
  EXPECT_EQ(scope_numbers(b1), (Numbers{0, 1, 1}));
  EXPECT_EQ(nametable_level_up(a1), a);
  EXPECT_EQ(nametable_level_up(b1), b);
  EXPECT_EQ(symbols_state.nametable_next_level[2], 2);
  EXPECT_EQ(symbols_state.nametable_next_level[3], 2);
}

// A loop's iterations are siblings whose numbers follow one another even
// when each body opens a nested block.
TEST_F(Scopes, SiblingsAreNotDisturbedByNestedBlocks) {
  nametable_level_down(ROOT_SCOPE);  // an earlier block at the root
  int64_t k = symbols_state.nametable_next_level[2];
  std::vector<ScopeId> iterations;
  for (int i = 0; i < 3; ++i) {
    ScopeId it = nametable_level_down(ROOT_SCOPE);
    nametable_level_down(it);
    iterations.push_back(it);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scope_numbers(iterations[i]), (Numbers{0, k + i}));
}

TEST_F(Scopes, PathsAreInternedByValue) {
  ScopeId made = nametable_level_down(ROOT_SCOPE);
  EXPECT_EQ(scope_from_numbers({0, 0}), made);
  EXPECT_EQ(scope_child(ROOT_SCOPE, 0), made);
  EXPECT_EQ(scope_from_numbers({0}), ROOT_SCOPE);
  EXPECT_EQ(scope_from_numbers({}), ROOT_SCOPE);
  // A path named before the counters reach it is the one they later give.
  ScopeId named = scope_from_numbers({0, 2});
  EXPECT_EQ(nametable_level_down(ROOT_SCOPE), scope_from_numbers({0, 1}));
  EXPECT_EQ(nametable_level_down(ROOT_SCOPE), named);
  // Same numbers under different parents are different paths.
  EXPECT_NE(scope_from_numbers({0, 1, 5}), scope_from_numbers({0, 2, 5}));
  EXPECT_NE(scope_from_numbers({0, 0}), ROOT_SCOPE);
}

// Opening a scope skips the path index until a path is first named; the
// paths opened before and after that are all found by value.
TEST_F(Scopes, OpenedPathsAreFoundByValueBeforeAndAfterTheFirstLookup) {
  ScopeId a = nametable_level_down(ROOT_SCOPE);
  ScopeId b = nametable_level_down(a);
  ScopeId c = nametable_level_down(ROOT_SCOPE);
  EXPECT_EQ(scope_from_numbers({0, 0, 0}), b);
  EXPECT_EQ(scope_from_numbers({0, 1}), c);
  ScopeId d = nametable_level_down(c);
  EXPECT_EQ(scope_from_numbers({0, 1, 1}), d);
  EXPECT_EQ(scope_child(ROOT_SCOPE, 0), a);
  EXPECT_EQ(symbols_state.scopes.nodes.size(), 5u);  // nothing made twice
}

// Paths are kept in chunks: paths on both sides of a chunk edge keep their
// numbers and parents, and are found by value once the path index is built
// over all of them.
TEST_F(Scopes, PathsAcrossChunkEdgesKeepTheirNumbers) {
  std::vector<ScopeId> made;
  ScopeId nested = ROOT_SCOPE;
  for (int k = 0; k < 1100; ++k) {
    made.push_back(nametable_level_down(ROOT_SCOPE));
    // A path growing inward from the first one, opened between the others.
    if (k % 100 == 0) nested = nametable_level_down(k == 0 ? made[0] : nested);
  }
  for (int k : {0, 253, 254, 255, 256, 510, 511, 1023, 1099}) {
    SCOPED_TRACE(k);
    const ScopeId id = made[static_cast<size_t>(k)];
    EXPECT_EQ(scope_numbers(id), (Numbers{0, k}));
    EXPECT_EQ(nametable_level_up(id), ROOT_SCOPE);
    EXPECT_EQ(scope_from_numbers({0, k}), id);
  }
  EXPECT_EQ(scope_length(nested), 13u);
  EXPECT_EQ(scope_to_string(nested), "(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
  const size_t arena_size = symbols_state.scopes.nodes.size();
  EXPECT_EQ(scope_from_numbers(Numbers(13, 0)), nested);
  EXPECT_EQ(symbols_state.scopes.nodes.size(), arena_size);  // nothing made twice
}

// A node keeps a last number of 32 bits; any other is kept beside it. Both
// read back alike, and a path is still made once.
TEST_F(Scopes, NumbersBeyond32BitsReadBackAndAreMadeOnce) {
  const int64_t numbers[] = {
      int64_t{UINT32_MAX} - 1,
      int64_t{UINT32_MAX},
      int64_t{UINT32_MAX} + 1,
      -1,
      INT64_MIN,
      INT64_MAX,
  };
  std::vector<ScopeId> made;
  for (int64_t n : numbers) made.push_back(scope_from_numbers({0, 5, n, 2}));
  const size_t arena_size = symbols_state.scopes.nodes.size();
  for (size_t k = 0; k < std::size(numbers); ++k) {
    SCOPED_TRACE(numbers[k]);
    EXPECT_EQ(scope_numbers(made[k]), (Numbers{0, 5, numbers[k], 2}));
    EXPECT_EQ(scope_numbers(nametable_level_up(made[k])), (Numbers{0, 5, numbers[k]}));
    EXPECT_EQ(scope_length(made[k]), 4u);
    EXPECT_EQ(scope_from_numbers({0, 5, numbers[k], 2}), made[k]);
    EXPECT_EQ(scope_child(scope_from_numbers({0, 5}), numbers[k]), nametable_level_up(made[k]));
  }
  EXPECT_EQ(symbols_state.scopes.nodes.size(), arena_size);
  EXPECT_EQ(scope_to_string(made[1]), "(0, 5, 4294967295, 2)");
  EXPECT_EQ(scope_to_string(made[4]), "(0, 5, -9223372036854775808, 2)");
  // Opening scopes under a wide path numbers them as under any other.
  EXPECT_EQ(scope_numbers(nametable_level_down(made[4])), (Numbers{0, 5, INT64_MIN, 2, 0}));
}

// Lengths are counted by walking to the root, and the last count is kept:
// opening scopes under paths of different lengths in turn, or after a reset
// that hands the same ids out again at other lengths, never reads a stale one.
TEST_F(Scopes, LengthsStayRightWhateverWasCountedBefore) {
  ScopeId deep = ROOT_SCOPE;
  for (int i = 0; i < 5; ++i) deep = nametable_level_down(deep);
  const ScopeId shallow = nametable_level_down(ROOT_SCOPE);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(scope_length(nametable_level_down(deep)), 7u);
    EXPECT_EQ(scope_length(nametable_level_down(shallow)), 3u);
  }
  ASSERT_EQ(scope_length(deep), 6u);
  reset_state();
  // Named paths count no length on their way.
  ScopeId same_id = ROOT_SCOPE;
  for (int64_t k = 0; same_id < deep; ++k) same_id = scope_from_numbers({0, k});
  ASSERT_EQ(same_id, deep);
  EXPECT_EQ(scope_length(same_id), 2u);
  EXPECT_EQ(scope_numbers(nametable_level_down(same_id)), (Numbers{0, int64_t{deep} - 1, 0}));
}

TEST_F(Scopes, LevelDownLeavesItsArgumentAlone) {
  ScopeId dir = scope_from_numbers({0, 3});
  ScopeId child = nametable_level_down(dir);
  EXPECT_EQ(scope_numbers(dir), (Numbers{0, 3}));
  EXPECT_EQ(scope_length(child), 3u);
  EXPECT_EQ(nametable_level_up(child), dir);
}

TEST_F(Scopes, DepthLimitIs199Numbers) {
  ScopeId dir = ROOT_SCOPE;
  for (int i = 0; i < 197; ++i) dir = nametable_level_down(dir);
  ASSERT_EQ(scope_length(dir), 198u);
  ScopeId deepest = nametable_level_down(dir);
  EXPECT_EQ(scope_length(deepest), 199u);

  std::vector<int64_t> counters = symbols_state.nametable_next_level;
  size_t arena_size = symbols_state.scopes.nodes.size();
  auto o = test::capture([&] { nametable_level_down(deepest); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 1: maximum scope depth reached (runaway recursion?)\n");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(symbols_state.nametable_next_level, counters);
  EXPECT_EQ(symbols_state.scopes.nodes.size(), arena_size);
}

TEST_F(Scopes, TextForm) {
  struct Case {
    Numbers path;
    const char* text;
  };
  const Case cases[] = {
      {{0}, "(0,)"},
      {{0, 0}, "(0, 0)"},
      {{0, 3, 1}, "(0, 3, 1)"},
      {{0, 12, 345}, "(0, 12, 345)"},
  };
  for (const Case& c : cases) EXPECT_EQ(scope_to_string(scope_from_numbers(c.path)), c.text);
}

TEST_F(Scopes, ResetForgetsPathsAndCounters) {
  nametable_level_down(nametable_level_down(ROOT_SCOPE));
  reset_state();
  EXPECT_EQ(symbols_state.scopes.nodes.size(), 1u);
  EXPECT_EQ(scope_numbers(nametable_level_down(ROOT_SCOPE)), (Numbers{0, 0}));
}

}  // namespace
}  // namespace vorel
