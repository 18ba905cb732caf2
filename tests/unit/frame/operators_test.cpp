// The operator table and its predicates.
#include <gtest/gtest.h>

#include <set>

#include "frame/frame.h"

namespace vorel {
namespace {

using Keys = std::set<std::string_view>;

Keys keys_where(bool (*predicate)(std::string_view)) {
  Keys r;
  for (const OperatorEntry& e : operators)
    if (predicate(e.key)) r.insert(e.key);
  return r;
}

TEST(OperatorTable, EntriesInInsertionOrder) {
  struct Line {
    int precedence;
    ASSOC association;
    std::vector<std::string_view> keys;
  };
  const Line lines[] = {
      {1, ASSOC::RIGHT, {"`<", "`>"}},
      {2, ASSOC::LEFT, {"or"}},
      {3, ASSOC::LEFT, {"and"}},
      {4, ASSOC::LEFT, {"|"}},
      {5, ASSOC::LEFT, {"^"}},
      {6, ASSOC::LEFT, {"&"}},
      {7, ASSOC::LEFT, {"==", "=", "!="}},
      {8, ASSOC::LEFT, {"<", "<=", ">", ">="}},
      {9, ASSOC::LEFT, {"+", "-"}},
      {10, ASSOC::LEFT, {"*", "/", "div", "mod"}},
      {11, ASSOC::LEFT, {"<<", ">>"}},
      {12, ASSOC::RIGHT, {"not", "~", "`-"}},
      {13, ASSOC::NONE, {"lo(",   "hi(",    "sin(",  "cos(",    "tan(",    "asn(",   "acs(",
                         "atn(",  "deg(",   "rad(",  "int(",    "abs(",    "sqr(",   "sgn(",
                         "log(",  "ln(",    "exp(",  "rnd(",    "val(",    "len(",   "asc(",
                         "str$(", "str$~(", "chr$(", "lower$(", "upper$(", "time$(", "defined("}},
  };
  size_t i = 0;
  for (const Line& line : lines)
    for (std::string_view key : line.keys) {
      ASSERT_LT(i, operators.size());
      EXPECT_EQ(operators[i].key, key) << "entry " << i;
      EXPECT_EQ(operators[i].op, (Operator{line.precedence, line.association})) << key;
      EXPECT_EQ(operator_index(key), static_cast<int>(i));
      EXPECT_EQ(operator_precedence(key), line.precedence) << key;
      EXPECT_EQ(operator_association(key), line.association) << key;
      ++i;
    }
  EXPECT_EQ(i, 53u);
  EXPECT_EQ(operators.size(), 53u);
}

TEST(OperatorTable, PrefixKeysAreABackquoteAndTheSourceCharacter) {
  EXPECT_EQ(operators[0].key, std::string_view("\x60\x3c"));
  EXPECT_EQ(operators[1].key, std::string_view("\x60\x3e"));
  EXPECT_EQ(operators[operator_index("not") + 2].key, std::string_view("\x60\x2d"));
  EXPECT_EQ(operator_index("`-"), operator_index("not") + 2);
}

TEST(OperatorTable, PrecedenceConstants) {
  EXPECT_EQ(UNARY_PRECEDENCE, 12);
  EXPECT_EQ(FUNCTION_PRECEDENCE, 13);
}

TEST(OperatorTable, ClassPredicatesPartitionTheKeys) {
  const Keys unary = {"not", "~", "`<", "`>", "`-"};
  const Keys binary = {"or", "and", "|", "^", "&", "==", "=",   "!=",  "<",  "<=",
                       ">",  ">=",  "+", "-", "*", "/",  "div", "mod", "<<", ">>"};
  EXPECT_EQ(keys_where(token_is_unary_operator), unary);
  EXPECT_EQ(keys_where(token_is_binary_operator), binary);
  Keys functions = keys_where(token_is_function);
  EXPECT_EQ(functions.size(), 28u);
  for (std::string_view f : functions) {
    EXPECT_EQ(f.back(), '(') << f;
    EXPECT_EQ(operator_association(f), ASSOC::NONE) << f;
  }
  EXPECT_EQ(keys_where(token_is_operator).size(), 53u);
  // Every key is in exactly one class.
  for (const OperatorEntry& e : operators)
    EXPECT_EQ(
        token_is_unary_operator(e.key) + token_is_binary_operator(e.key) + token_is_function(e.key),
        1)
        << e.key;
}

TEST(OperatorTable, BytePrefixesAreUnaryDespiteTheirPrecedence) {
  for (std::string_view k : {"`<", "`>"}) {
    EXPECT_EQ(operator_precedence(k), 1);
    EXPECT_TRUE(token_is_unary_operator(k));
    EXPECT_FALSE(token_is_binary_operator(k));
  }
  // "-" is binary at 9, its prefix form unary at 12.
  EXPECT_TRUE(token_is_binary_operator("-"));
  EXPECT_EQ(operator_precedence("-"), 9);
  EXPECT_TRUE(token_is_unary_operator("`-"));
  EXPECT_EQ(operator_precedence("`-"), 12);
}

TEST(OperatorTable, OperandPredicates) {
  const Keys needs_integers = {"|",   "^",   "&",    "~",     "<<",     ">>", "div", "mod",
                               "lo(", "hi(", "rnd(", "chr$(", "str$~(", "`<", "`>"};
  const Keys works_on_strings = {"==",   "=",       "!=",      "<",      "<=",      ">",
                                 ">=",   "+",       "<<",      ">>",     "val(",    "len(",
                                 "asc(", "lower$(", "upper$(", "time$(", "defined("};
  const Keys text_only = {"val(", "len(", "asc(", "lower$(", "upper$(", "time$(", "defined("};
  EXPECT_EQ(needs_integers.size(), 15u);
  EXPECT_EQ(works_on_strings.size(), 17u);
  EXPECT_EQ(keys_where(operator_needs_integers), needs_integers);
  EXPECT_EQ(keys_where(operator_works_on_strings), works_on_strings);
  Keys not_numbers;
  for (const OperatorEntry& e : operators)
    if (!operator_works_on_numbers(e.key)) not_numbers.insert(e.key);
  EXPECT_EQ(not_numbers, text_only);
}

TEST(OperatorTable, OperandPredicatesOfSimilarFunctions) {
  struct Case {
    std::string_view key;
    bool integers, strings, numbers;
  };
  const Case cases[] = {
      {"str$(", false, false, true}, {"str$~(", true, false, true}, {"chr$(", true, false, true},
      {"<<", true, true, true},      {">>", true, true, true},      {"+", false, true, true},
      {"-", false, false, true},     {"*", false, false, true},     {"len(", false, true, false},
      {"not", false, false, true},   {"~", true, false, true},      {"`-", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    EXPECT_EQ(operator_needs_integers(c.key), c.integers);
    EXPECT_EQ(operator_works_on_strings(c.key), c.strings);
    EXPECT_EQ(operator_works_on_numbers(c.key), c.numbers);
  }
}

TEST(OperatorTable, TextsThatAreNoKey) {
  // Letter case is the caller's business; a function name needs its "(".
  for (std::string_view s : {"", "AND", "Sin(", "SIN(", "lo", "sin", "str$", "<>", "=<", "`", "(",
                             ")", "!", "x", "defined(x", " and", "and "}) {
    SCOPED_TRACE('"' + std::string(s) + '"');
    EXPECT_EQ(operator_index(s), -1);
    EXPECT_FALSE(token_is_operator(s));
    EXPECT_FALSE(token_is_unary_operator(s));
    EXPECT_FALSE(token_is_function(s));
    EXPECT_FALSE(token_is_binary_operator(s));
    EXPECT_FALSE(operator_needs_integers(s));
    EXPECT_FALSE(operator_works_on_strings(s));
    EXPECT_TRUE(operator_works_on_numbers(s));
  }
  // Texts that agree with a key up to padding NUL bytes are no keys either.
  for (std::string_view s : {std::string_view("or\0", 3), std::string_view("\0", 1),
                             std::string_view("defined(\0", 9), std::string_view("-\0\0", 3)})
    EXPECT_EQ(operator_index(s), -1) << s.size();
  EXPECT_TRUE(token_is_operator("and"));
  EXPECT_TRUE(token_is_operator("sin("));
  EXPECT_TRUE(token_is_function("lo("));
}

TEST(OperatorTable, TraitsByIndexAgreeWithThePredicates) {
  for (int i = 0; i < OPERATOR_COUNT; ++i) {
    std::string_view k = operators[i].key;
    const OperatorTraits& t = operator_traits(i);
    SCOPED_TRACE(std::string(k));
    EXPECT_EQ(t.unary, token_is_unary_operator(k));
    EXPECT_EQ(t.function, token_is_function(k));
    EXPECT_EQ(t.binary, token_is_binary_operator(k));
    EXPECT_EQ(t.needs_integers, operator_needs_integers(k));
    EXPECT_EQ(t.works_on_strings, operator_works_on_strings(k));
    EXPECT_EQ(t.works_on_numbers, operator_works_on_numbers(k));
  }
}

TEST(OperatorTable, RelativeBinding) {
  auto tighter = [](std::string_view a, std::string_view b) {
    return operator_precedence(a) > operator_precedence(b);
  };
  EXPECT_TRUE(tighter("<<", "*"));  // shifts bind tighter than multiplication
  EXPECT_TRUE(tighter("==", "&"));  // comparisons tighter than the bitwise operators
  EXPECT_TRUE(tighter("&", "^"));
  EXPECT_TRUE(tighter("^", "|"));
  EXPECT_TRUE(tighter("|", "and"));
  EXPECT_TRUE(tighter("and", "or"));
  EXPECT_TRUE(tighter("or", "`<"));  // the byte prefixes bind loosest of all
  EXPECT_EQ(operator_precedence("`-"), operator_precedence("not"));
  EXPECT_EQ(operator_precedence("`-"), operator_precedence("~"));
}

}  // namespace
}  // namespace vorel
