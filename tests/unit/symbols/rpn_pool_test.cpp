// The pool of shared expressions: equal lists are one list, lists that
// differ in any field of any token, a double's sign included, stay apart,
// and every list keeps its tokens, and its payloads' holders, until a reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

class RpnPoolTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
  // A pooled list by its identity, which tells shared lists apart.
  static const RpnHead* pooled(RpnList list) {
    return symbols_state.rpn_pool.intern(std::move(list)).get();
  }
  static RpnView view(const RpnHead* head) { return *StoredRpn(head); }
};

TEST_F(RpnPoolTest, EqualListsAreOneList) {
  const Name a = intern("a");
  auto list = [&] {
    return RpnList{
        make_identifier(a, 5),   make_integer(3),
        make_token(TOKEN::PLUS), make_string("t"),
        make_float(1.5),         make_integer(mpz_class("123456789012345678901234567890"))};
  };
  const auto first = pooled(list());
  EXPECT_EQ(pooled(list()), first);
  EXPECT_EQ(pooled(RpnList{}), pooled(RpnList{}));
  EXPECT_EQ(symbols_state.rpn_pool.size(), 2u);
  EXPECT_EQ(view(first).size(), 6u);
  EXPECT_EQ(token_text(view(first)[3]), "t");
}

TEST_F(RpnPoolTest, ListsThatDifferAnywhereStayApart) {
  const Name a = intern("a");
  const RpnList base{make_identifier(a, 5), make_float(0.0)};
  const RpnList variants[] = {
      {make_identifier(a, 6), make_float(0.0)},                          // column
      {make_identifier(intern("b"), 5), make_float(0.0)},                // name
      {make_identifier(a, 5), make_float(-0.0)},                         // sign of zero
      {make_identifier(a, 5), make_integer(0)},                          // kind
      {make_identifier(a, 5)},                                           // length
      {make_identifier(a, 5), make_float(0.0), make_token(TOKEN::NEG)},  // length
      {make_labeldef(a, SCOPE::CURRENT), make_float(0.0)},               // kind
  };
  const auto pooled_base = pooled(base);
  for (size_t k = 0; k < std::size(variants); ++k) EXPECT_NE(pooled(variants[k]), pooled_base) << k;
  // Payloads by value: texts, big integers and notations.
  EXPECT_NE(pooled({make_string("x")}), pooled({make_string("y")}));
  EXPECT_EQ(pooled({make_string("x")}), pooled({make_string(std::string("x"))}));
  EXPECT_NE(pooled({make_integer(mpz_class(1) << 70)}), pooled({make_integer(mpz_class(1) << 71)}));
  EXPECT_NE(pooled({make_integer(255, INT_TYPE::DECIMAL)}),
            pooled({make_integer(255, INT_TYPE::HEXADECIMAL)}));
  EXPECT_NE(pooled({make_assignment(SCOPE::ROOT)}), pooled({make_assignment(SCOPE::PARENT)}));
  // A NaN is equal to itself bit for bit.
  EXPECT_EQ(pooled({make_float(std::nan(""))}), pooled({make_float(std::nan(""))}));
}

TEST_F(RpnPoolTest, ManyListsSurviveGrowthAndAReset) {
  std::vector<const RpnHead*> first;
  for (int i = 0; i < 3000; ++i) first.push_back(pooled({make_integer(i), make_token(TOKEN::NEG)}));
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(pooled({make_integer(i), make_token(TOKEN::NEG)}), first[i]) << i;
    EXPECT_EQ(view(first[i])[0].v.i, i);
  }
  EXPECT_EQ(symbols_state.rpn_pool.size(), 3000u);
  reset_state();
  EXPECT_EQ(symbols_state.rpn_pool.size(), 0u);
  EXPECT_EQ(view(pooled({make_integer(7), make_token(TOKEN::NEG)}))[0].v.i, 7);
  EXPECT_EQ(symbols_state.rpn_pool.size(), 1u);
}

// A kept list is the caller's own: never handed out for an equal list.
TEST_F(RpnPoolTest, KeptListsStayUnshared) {
  const RpnHead* interned = pooled({make_integer(1)});
  const RpnHead* kept = symbols_state.rpn_pool.keep(RpnList{make_integer(1)}).get();
  EXPECT_NE(kept, interned);
  EXPECT_NE(symbols_state.rpn_pool.keep(RpnList{make_integer(1)}).get(), kept);
  EXPECT_EQ(pooled({make_integer(1)}), interned);
  EXPECT_EQ(symbols_state.rpn_pool.size(), 1u);
  EXPECT_EQ(view(kept)[0].v.i, 1);
}

// The form byte the expression layer keeps in a list's head: each new list
// starts with none, equal interned lists share one, a kept list has its
// own, and a form stays with its list only for the run (a list made again
// after a reset has learnt nothing), never disturbing the list's length.
TEST_F(RpnPoolTest, AListsFormIsItsOwnForTheRun) {
  auto list = [] { return RpnList{make_integer(1), make_integer(2), make_token(TOKEN::PLUS)}; };
  const RpnHead* shared = pooled(list());
  const RpnHead* kept = symbols_state.rpn_pool.keep(list()).get();
  EXPECT_EQ(shared->walk_form, 0);
  EXPECT_EQ(kept->walk_form, 0);
  shared->walk_form = 0xff;
  EXPECT_EQ(pooled(list())->walk_form, 0xff);
  EXPECT_EQ(kept->walk_form, 0);
  EXPECT_EQ(view(shared).size(), 3u);
  EXPECT_EQ(view(shared)[2].kind, TOKEN::PLUS);
  reset_state();
  EXPECT_EQ(pooled(list())->walk_form, 0);
}

// A list the caller keeps (a conversion's output, reused by the next one) is
// copied when it is new, so reusing it never changes the pooled list; an
// equal list met later is the pooled one, however it is handed over.
TEST_F(RpnPoolTest, AListTheCallerKeepsIsCopiedWhenNew) {
  RpnList scratch{make_integer(7), make_string("s")};
  const RpnHead* first = symbols_state.rpn_pool.intern(scratch).get();
  scratch.clear();
  scratch.push_back(make_integer(8));
  ASSERT_EQ(view(first).size(), 2u);
  EXPECT_EQ(token_text(view(first)[1]), "s");
  EXPECT_EQ(pooled(RpnList{make_integer(7), make_string("s")}), first);
  scratch = RpnList{make_integer(7), make_string("s")};
  EXPECT_EQ(symbols_state.rpn_pool.intern(scratch).get(), first);
  EXPECT_EQ(symbols_state.rpn_pool.size(), 1u);
}

// Lists of every length, some longer than a whole chunk of the pool, laid
// side by side: none overwrites another, and each keeps its address and its
// tokens while the lists after it are added.
TEST_F(RpnPoolTest, ListsOfAnyLengthKeepTheirTokensSideBySide) {
  const size_t lengths[] = {0, 1, 4095, 4096, 4097, 2, 10000, 3, 4094, 7};
  auto list_of = [](size_t tag, size_t length) {
    RpnList list;
    for (size_t k = 0; k < length; ++k)
      list.push_back(make_integer(static_cast<long long>(tag * 100000 + k)));
    return list;
  };
  std::vector<std::pair<StoredRpn, size_t>> kept;
  for (int round = 0; round < 3; ++round)
    for (size_t length : lengths) {
      const size_t tag = kept.size();
      RpnList list = list_of(tag, length);
      kept.emplace_back(round == 1 ? symbols_state.rpn_pool.keep(list)
                                   : symbols_state.rpn_pool.intern(std::move(list)),
                        length);
    }
  for (size_t tag = 0; tag < kept.size(); ++tag) {
    const auto& [rpn, length] = kept[tag];
    ASSERT_TRUE(rpn) << tag;
    const RpnView tokens = *rpn;
    ASSERT_EQ(tokens.size(), length) << tag;
    for (size_t k = 0; k < length; ++k)
      ASSERT_EQ(tokens[k].v.i, static_cast<int64_t>(tag * 100000 + k)) << tag << " " << k;
  }
  // The empty list is a list, not the null of a record being filled in.
  EXPECT_NE(kept[0].first.get(), nullptr);
}

// A clear gives every chunk back to bulk memory by the size it took, long
// lists' own chunks included: the lists kept after it (long ones last this
// time) and blocks taken between them share that room without overlap.
TEST_F(RpnPoolTest, ChunksFreedByAClearServeWhatComesAfter) {
  const size_t lengths[] = {10000, 4097, 3, 4096, 1, 9000, 700};
  auto keep = [](size_t tag, size_t length) {
    RpnList list;
    for (size_t k = 0; k < length; ++k)
      list.push_back(make_integer(static_cast<long long>(tag * 100000 + k)));
    return symbols_state.rpn_pool.keep(std::move(list));
  };
  for (size_t tag = 0; tag < std::size(lengths); ++tag) keep(tag, lengths[tag]);
  symbols_state.rpn_pool.clear();
  std::vector<StoredRpn> kept;
  std::vector<unsigned char*> blocks;
  constexpr size_t BLOCK = 65536;
  for (size_t tag = std::size(lengths); tag-- > 0;) {
    kept.insert(kept.begin(), keep(tag, lengths[tag]));
    blocks.push_back(static_cast<unsigned char*>(bulk_allocate(BLOCK)));
    std::memset(blocks.back(), 0xab, BLOCK);
  }
  for (size_t tag = 0; tag < kept.size(); ++tag) {
    const RpnView tokens = *kept[tag];
    ASSERT_EQ(tokens.size(), lengths[tag]) << tag;
    for (size_t k = 0; k < tokens.size(); ++k)
      ASSERT_EQ(tokens[k].v.i, static_cast<int64_t>(tag * 100000 + k)) << tag << " " << k;
  }
  for (unsigned char* b : blocks) {
    EXPECT_EQ(std::count(b, b + BLOCK, 0xab), static_cast<std::ptrdiff_t>(BLOCK));
    bulk_free(b, BLOCK);
  }
}

// A payload gains one holder per stored copy, none for an equal list met
// again, and loses them all when the pool is cleared: texts and big integers
// neither leak nor go while a stored list still reads them.
TEST_F(RpnPoolTest, StoredListsHoldTheirPayloadsUntilAReset) {
  const Token text = make_string("payload");
  const Token big = make_integer(mpz_class(1) << 80);
  const RpnList list{make_integer(1), text, big};
  ASSERT_EQ(text.payload()->holders, 2u);  // `text` and the copy in `list`
  const RpnHead* first = symbols_state.rpn_pool.intern(RpnView(list)).get();
  EXPECT_EQ(text.payload()->holders, 3u);
  EXPECT_EQ(symbols_state.rpn_pool.intern(RpnView(list)).get(), first);
  EXPECT_EQ(pooled(RpnList(list)), first);
  EXPECT_EQ(text.payload()->holders, 3u);
  symbols_state.rpn_pool.keep(list);
  EXPECT_EQ(text.payload()->holders, 4u);
  EXPECT_EQ(big.payload()->holders, 4u);
  EXPECT_EQ(token_text(view(first)[1]), "payload");
  reset_state();
  EXPECT_EQ(text.payload()->holders, 2u);
  EXPECT_EQ(big.payload()->holders, 2u);
  EXPECT_EQ(token_text(text), "payload");
}

}  // namespace
}  // namespace vorel
