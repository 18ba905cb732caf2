// The -D predefinitions with every message.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "expr/expr.h"
#include "frame/state.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

class Predefinition : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    add_to_nametable("PI", ROOT_SCOPE, ROOT_SCOPE, Value(3.14));
  }
  // The value of a predefined symbol, evaluated in the root scope.
  Value value_of(const char* name) {
    EvalResult r = rpn_evaluate(RpnList{make_identifier(intern(name), 1)}, ROOT_SCOPE, nullptr, 0);
    EXPECT_FALSE(is_unresolved(r));
    return to_value(r);
  }
};

TEST_F(Predefinition, AcceptedValues) {
  const std::pair<const char*, long> cases[] = {
      {"FOO=1", 1}, {"  BAR=2 ", 2}, {"B%=3", 3}, {"_=4", 4},
      {"C=1,2", 1}, {"D=1:2", 1},    {"pi=5", 5}, {"E= 6 ; note", 6},
  };
  for (const auto& [text, v] : cases) {
    auto o = test::capture([&] { enter_predefinition(text); });
    ASSERT_EQ(o.status, 0) << text << o.err;
  }
  EXPECT_EQ(value_of("FOO"), Value(mpz_class(1)));
  EXPECT_EQ(value_of("BAR"), Value(mpz_class(2)));
  EXPECT_EQ(value_of("B%"), Value(mpz_class(3)));
  EXPECT_EQ(value_of("_"), Value(mpz_class(4)));
  EXPECT_EQ(value_of("C"), Value(mpz_class(1)));
  EXPECT_EQ(value_of("D"), Value(mpz_class(1)));
  EXPECT_EQ(value_of("pi"), Value(mpz_class(5)));
  EXPECT_EQ(value_of("E"), Value(mpz_class(6)));
  // Stored unevaluated: no global constant.
  EXPECT_TRUE(symbols_state.global_constants.empty());
}

TEST_F(Predefinition, LaterNamesAreLookedUpWhenUsed) {
  test::capture([] {
    enter_predefinition("A=B+1");
    enter_predefinition("B=2");
    enter_predefinition("P=*+@");
  });
  EXPECT_EQ(value_of("A"), Value(mpz_class(3)));
  frame_state.PC = 100;
  frame_state.LPC = 200;
  EXPECT_EQ(value_of("P"), Value(mpz_class(0)));  // the counters when it was entered
}

TEST_F(Predefinition, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "invalid identifier in '-D' option"},
      {"   ", "invalid identifier in '-D' option"},
      {"9X=1", "invalid identifier in '-D' option"},
      {"=1", "invalid identifier in '-D' option"},
      {"FOO", "invalid format in '-D' option; should be <sym>=<expr>"},
      {"FOO =1", "invalid format in '-D' option; should be <sym>=<expr>"},
      {"A%B=1", "invalid format in '-D' option; should be <sym>=<expr>"},
      {"FOO=", "no expression found in '-D' option"},
      {"FOO=   ", "no expression found in '-D' option"},
      {"FOO=;note", "no expression found in '-D' option"},
      {"FOO=1 2", "syntax error near '2'"},
      {"FOO=:", "bad expression"},
      {"FOO=\"open", "unterminated string"},
      {"PI=3", "symbol 'PI' in '-D' option already exists"},
  };
  for (const auto& [text, message] : cases) {
    auto o = test::capture([&] { enter_predefinition(text); });
    EXPECT_EQ(o.status, 1) << text;
    EXPECT_EQ(o.err, std::string("*** error in command line: ") + message + "\n") << text;
  }
}

TEST_F(Predefinition, SecondOccurrenceOfANameIsRejected) {
  auto o = test::capture([] {
    enter_predefinition("X=1");
    enter_predefinition("X=1");
  });
  EXPECT_EQ(o.err, "*** error in command line: symbol 'X' in '-D' option already exists\n");
}

}  // namespace
}  // namespace vorel
