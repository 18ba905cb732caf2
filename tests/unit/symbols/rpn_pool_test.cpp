// The pool of shared expressions: equal lists are one list, and lists that
// differ in any field of any token, a double's sign included, stay apart.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

class RpnPoolTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
  static const RpnList* pooled(RpnList list) {
    return symbols_state.rpn_pool.intern(std::move(list));
  }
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
  EXPECT_EQ(first->size(), 6u);
  EXPECT_EQ(token_text((*first)[3]), "t");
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
  std::vector<const RpnList*> first;
  for (int i = 0; i < 3000; ++i) first.push_back(pooled({make_integer(i), make_token(TOKEN::NEG)}));
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(pooled({make_integer(i), make_token(TOKEN::NEG)}), first[i]) << i;
    EXPECT_EQ((*first[i])[0].v.i, i);
  }
  EXPECT_EQ(symbols_state.rpn_pool.size(), 3000u);
  reset_state();
  EXPECT_EQ(symbols_state.rpn_pool.size(), 0u);
  EXPECT_EQ((*pooled({make_integer(7), make_token(TOKEN::NEG)}))[0].v.i, 7);
  EXPECT_EQ(symbols_state.rpn_pool.size(), 1u);
}

// A kept list is the caller's own: never handed out for an equal list.
TEST_F(RpnPoolTest, KeptListsStayUnshared) {
  const RpnList* interned = pooled({make_integer(1)});
  const RpnList* kept = symbols_state.rpn_pool.keep({make_integer(1)});
  EXPECT_NE(kept, interned);
  EXPECT_NE(symbols_state.rpn_pool.keep({make_integer(1)}), kept);
  EXPECT_EQ(pooled({make_integer(1)}), interned);
  EXPECT_EQ(symbols_state.rpn_pool.size(), 1u);
  EXPECT_EQ((*kept)[0].v.i, 1);
}

// A list the caller keeps (a conversion's output, reused by the next one) is
// copied when it is new, so reusing it never changes the pooled list; an
// equal list met later is the pooled one, however it is handed over.
TEST_F(RpnPoolTest, AListTheCallerKeepsIsCopiedWhenNew) {
  RpnList scratch{make_integer(7), make_string("s")};
  const RpnList* first = symbols_state.rpn_pool.intern(scratch);
  EXPECT_NE(first, &scratch);
  scratch.clear();
  scratch.push_back(make_integer(8));
  ASSERT_EQ(first->size(), 2u);
  EXPECT_EQ(token_text((*first)[1]), "s");
  EXPECT_EQ(symbols_state.rpn_pool.intern(RpnList{make_integer(7), make_string("s")}), first);
  scratch = RpnList{make_integer(7), make_string("s")};
  EXPECT_EQ(symbols_state.rpn_pool.intern(scratch), first);
  EXPECT_EQ(symbols_state.rpn_pool.size(), 1u);
}

}  // namespace
}  // namespace vorel
