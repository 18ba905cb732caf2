// Support of the parser tests: the fixture of those that parse one line at
// a time, a new state with the built-in symbols, the line's tokens and its
// parse.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/state.h"
#include "parser/line_templates.h"
#include "parser/parser_internal.h"
#include "pass1_support.h"
#include "symbols/symbols.h"

namespace vorel::test {

class LineParseTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    enter_builtin_symbols();
  }

  SourceLines lines;
  ParseResult result;

  // Parses the one line `text` from its start in scope `dir`.
  Outcome parse(const std::string& text, ScopeId dir = ROOT_SCOPE) {
    lines = tokenised(text);
    if (lines.empty()) append_line(lines, 1, {});
    return capture([&] { result = parse_to_commands(&pass1, lines, 0, 0, dir, 0); });
  }
  // Opens a loop of `lines`, so that the parses keep the whole line for it;
  // with `conversions`, a loop that also keeps there what it parses of its
  // body.
  void open_loop(std::shared_ptr<ConversionCache> conversions = nullptr) {
    parser_state.for_stack.push_back(ForInfo{0, 0, intern("i"), Value(mpz_class(2)),
                                             Value(mpz_class(1)), &lines, 1,
                                             std::move(conversions)});
  }
};

}  // namespace vorel::test
