// Helpers of the calculator tests: expressions in reverse Polish order
// written as short texts and built straight from tokens, and values shown
// with their kinds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/expr.h"
#include "expr_tokens.h"
#include "frame/state.h"
#include "support.h"
#include "tokeniser/tokeniser.h"

namespace vorel::test {

// Tokens from a text of blank-separated items, in reverse Polish order:
//   integers of any size (-5, 123456789012345678901234567890),
//   doubles (2.5, -0.0, 1e300, inf, -inf, nan),
//   texts in double quotes ("a b"; no escapes),
//   "neg", "lob", "hib" for the prefix tokens NEG, LOBYTE, HIBYTE,
//   and any other item as word_token reads it: a fixed display text as its
//   kind (+ - * / << >> | ^ & == != < <= > >= ~ ,), "=" / "^=" / "*=" as
//   assignment tokens of the three scopes, and any other word as an
//   identifier (div, MOD, sin(, defined(, ...).
inline RpnList rpn(const std::string& text) {
  RpnList out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      const size_t end = text.find('"', i + 1);
      out.push_back(make_string(text.substr(i + 1, end - i - 1)));
      i = end + 1;
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(i, end - i);
    i = end;
    if (item == "neg") {
      out.push_back(make_token(TOKEN::NEG));
    } else if (item == "lob") {
      out.push_back(make_token(TOKEN::LOBYTE));
    } else if (item == "hib") {
      out.push_back(make_token(TOKEN::HIBYTE));
    } else if (item == "inf" || item == "-inf" || item == "nan") {
      out.push_back(make_float(std::stod(item)));
    } else if (item.find_first_of("0123456789") == (item[0] == '-' ? 1u : 0u) &&
               item.find_first_not_of("-0123456789") == std::string::npos) {
      out.push_back(make_integer(mpz_class(item)));
    } else if (item.find_first_of("0123456789") == (item[0] == '-' ? 1u : 0u) &&
               item.find_first_not_of("-+0123456789.e") == std::string::npos) {
      out.push_back(make_float(std::stod(item)));
    } else {
      out.push_back(word_token(item));
    }
  }
  return out;
}

// A value with its kind: "int:5", "float:2.0", "text:ab".
inline std::string show(const Value& v) {
  if (is_int(v)) return "int:" + std::get<mpz_class>(v).get_str();
  if (is_float(v)) return "float:" + format_double(std::get<double>(v));
  return "text:" + std::get<std::string>(v);
}

// Integers at and around the edges of the 64-bit range and of the shift
// counts and products that leave it.
inline const std::vector<std::string>& int64_edges() {
  static const std::vector<std::string> edges = {"0",
                                                 "1",
                                                 "-1",
                                                 "2",
                                                 "-2",
                                                 "7",
                                                 "-7",
                                                 "255",
                                                 "256",
                                                 "-256",
                                                 "65535",
                                                 "-65536",
                                                 "62",
                                                 "63",
                                                 "64",
                                                 "-63",
                                                 "4294967296",
                                                 "-4294967296",
                                                 "12345",
                                                 "3037000500",
                                                 "-3037000500",
                                                 "4611686018427387904",
                                                 "-4611686018427387904",
                                                 "9223372036854775807",
                                                 "-9223372036854775807",
                                                 "-9223372036854775808"};
  return edges;
}

struct CalcRun {
  int status = 0;
  std::string result;  // show() of the value, when there was one
  std::string err;
};

// Runs `f`, which returns a Value, with its output captured.
template <class F>
CalcRun calc_run(F f) {
  CalcRun r;
  Outcome o = capture([&] { r.result = show(f()); });
  r.status = o.status;
  r.err = o.err;
  return r;
}

inline CalcRun calc(const RpnList& tokens, ScopeId scope = ROOT_SCOPE) {
  const Name file = intern("calc.asm");
  return calc_run([&] { return rpn_calculate(tokens, scope, file, 7); });
}

inline CalcRun calc(const std::string& text, ScopeId scope = ROOT_SCOPE) {
  return calc(rpn(text), scope);
}

// The full report of an error raised while calculating.
inline std::string report(const std::string& message) {
  return "*** error in pass 1: file calc.asm, line 7: " + message + "\n";
}

// A case of a table: an expression and either its value (shown) or, with a
// leading "!", the message of the error it ends with.
struct CalcCase {
  std::string expr;
  std::string expected;
};

inline void check_cases(const std::vector<CalcCase>& cases) {
  for (const CalcCase& c : cases) {
    SCOPED_TRACE(c.expr);
    const CalcRun r = calc(c.expr);
    if (!c.expected.empty() && c.expected[0] == '!') {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, report(c.expected.substr(1)));
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.result, c.expected);
    }
  }
}

}  // namespace vorel::test
