// for/next loops: how often each statement is parsed, the loop scopes and
// variables, the records of every iteration, and the loop errors, run
// through pass 1 over real files.
#include <gtest/gtest.h>

#include "parser/parser.h"
#include "pass1_support.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

using Lines = std::vector<std::string>;

class ParseLoopsTest : public test::Pass1FileTest {
 protected:
  Lines entries(const std::string& source) {
    run = test::run_pass1(dir, source);
    EXPECT_EQ(run.outcome.status, 0) << source << "\n" << run.outcome.err;
    return test::describe(run.lines);
  }
  // The pass-1 values of every equb record, in order.
  std::vector<std::string> equb_values(const std::string& source) {
    run = test::run_pass1(dir, source);
    EXPECT_EQ(run.outcome.status, 0) << source << "\n" << run.outcome.err;
    std::vector<std::string> out;
    for (const LineCommands& l : run.lines)
      for (const Command& c : l.commands)
        if (const auto* d = command_shape<ByteDataCmd>(c))
          out.push_back(d->pass1_val ? test::value_text(*d->pass1_val) : "none");
    return out;
  }
  // The value of the loop variable `var` in each scope that a DIR_LEVEL
  // record entered, in the order of the records.
  std::vector<std::string> loop_values(const std::string& source, const char* var = "i") {
    run = test::run_pass1(dir, source);
    EXPECT_EQ(run.outcome.status, 0) << source << "\n" << run.outcome.err;
    std::vector<std::string> out;
    auto value_in = [&](ScopeId scope) {
      SymbolLookup v = lookup_in_nametable(var, scope);
      if (v.integer) out.push_back(std::to_string(*v.integer));
      if (v.entry && std::holds_alternative<Value>(*v.entry))
        out.push_back(test::value_text(std::get<Value>(*v.entry)));
    };
    for (const LineCommands& l : run.lines)
      for (const Command& c : l.commands)
        if (const auto* d = command_shape<DirLevelCmd>(c)) {
          if (d->from_parent) value_in(nametable_level_up(d->dir));
          value_in(d->dir);
        }
    return out;
  }
};

TEST_F(ParseLoopsTest, WorkedExample) {
  EXPECT_EQ(entries(".top for n, 1, 2 : equb n\nequb n * 10\nnext : rts"),
            (Lines{"1: for 1 =1, 2 =2, 1 =1 | dir(0, 0) | equb n =1", "2: equb n 10 * =10",
                   "3: dir(0,) | dir(0, 1)", "1: equb n =2", "2: equb n 10 * =20",
                   "3: dir(0,) | rts#60 col 8"}));
  // The label before the `for` is defined once, in the scope around the loop.
  EXPECT_EQ(labels_by_pc().at(0).size(), 1u);
  // Every record of an iteration is evaluated in that iteration's scope.
  EXPECT_EQ(scope_to_string(command_scope(run.lines[3].commands[0])), "(0, 1)");
  EXPECT_EQ(scope_to_string(command_scope(run.lines[0].commands[0])), "(0,)");
  EXPECT_TRUE(parser_state.for_stack.empty());
}

TEST_F(ParseLoopsTest, IterationValues) {
  struct Case {
    const char* source;
    Lines values;
  };
  const Case cases[] = {
      {"for i, 1, 1 : next", {"1"}},
      {"for i, 0, 3, 2 : next", {"0", "2"}},
      {"for i, 3, 0, -1 : next", {"3", "2", "1", "0"}},
      {"for i, 0, 2.5 : next", {"0.0", "1.0", "2.0"}},
      {"for i, 1, 3, 0.5 : next", {"1.0", "1.5", "2.0", "2.5", "3.0"}},
      {"for i, -5, -5 : next", {"-5"}},
      {"for i, 1 << 70, (1 << 70) + 2 : next",
       {"1180591620717411303424", "1180591620717411303425", "1180591620717411303426"}},
      // Values that leave the 64-bit integers on the way, either end.
      {"for i, (1 << 63) - 2, 1 << 63 : next",
       {"9223372036854775806", "9223372036854775807", "9223372036854775808"}},
      {"for i, 1 - (1 << 63), -1 - (1 << 63), -1 : next",
       {"-9223372036854775807", "-9223372036854775808", "-9223372036854775809"}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(loop_values(c.source), c.values) << c.source;
  }
}

TEST_F(ParseLoopsTest, DoublesAccumulateByRepeatedAddition) {
  Lines values = loop_values("for i, 0, 1, 0.1\nnext");
  ASSERT_EQ(values.size(), 11u);
  EXPECT_EQ(values.back(), "0.9999999999999999");
  EXPECT_EQ(values[3], "0.30000000000000004");
}

TEST_F(ParseLoopsTest, ForRecordsAndDefaultSteps) {
  EXPECT_EQ(entries("for i, 0, 2.5 : next").at(0),
            "1: for 0 =0.0, 2.5 =2.5, 1.0 =1.0 | dir(0, 0) | dir(0,) | dir(0, 1)");
  SetUp();
  EXPECT_EQ(entries("for i, 3, 6, 3 : next").at(0),
            "1: for 3 =3, 6 =6, 3 =3 | dir(0, 0) | dir(0,) | dir(0, 1)");
  SetUp();
  EXPECT_EQ(entries("for i, 1, 2, 1.0 : next").at(0),
            "1: for 1 =1.0, 2 =2.0, 1.0 =1.0 | dir(0, 0) | dir(0,) | dir(0, 1)");
}

TEST_F(ParseLoopsTest, HowOftenEachStatementIsParsed) {
  EXPECT_EQ(
      entries("nop : for i, 1, 3 : equb i : next : rts"),
      (Lines{"1: nop#ea col 1 | for 1 =1, 3 =3, 1 =1 | dir(0, 0) | equb i =1 | dir(0,) | "
             "dir(0, 1)",
             "1: equb i =2 | dir(0,) | dir(0, 2)", "1: equb i =3 | dir(0,) | rts#60 col 37"}));
  SetUp();
  // Three iterations of a `for` that ends its line: nine entries.
  EXPECT_EQ(
      entries("for i, 1, 3\nequb i\nnext"),
      (Lines{"1: for 1 =1, 3 =3, 1 =1 | dir(0, 0)", "2: equb i =1", "3: dir(0,) | dir(0, 1)",
             "1:", "2: equb i =2", "3: dir(0,) | dir(0, 2)", "1:", "2: equb i =3", "3: dir(0,)"}));
}

TEST_F(ParseLoopsTest, ForEndedByABraceReopensItEveryIteration) {
  EXPECT_EQ(entries("for i, 1, 3 {\nequb i\n}\nnext"),
            (Lines{"1: for 1 =1, 3 =3, 1 =1 | dir(0, 0) | dir(0, 0, 0)", "2: equb i =1",
                   "3: dir(0, 0)", "4: dir(0,) | dir(0, 1)", "1: dir(0, 1, 1)", "2: equb i =2",
                   "3: dir(0, 1)", "4: dir(0,) | dir(0, 2)", "1: dir(0, 2, 2)", "2: equb i =3",
                   "3: dir(0, 2)", "4: dir(0,)"}));
}

TEST_F(ParseLoopsTest, NestedLoopsAndHiding) {
  EXPECT_EQ(equb_values("for i, 1, 2\nfor i, 10, 11\nequb i\nnext\nequb i\nnext"),
            (Lines{"10", "11", "1", "10", "11", "2"}));
  SetUp();
  EXPECT_EQ(equb_values("for i, 1, 2 : for j, 1, 2 : equb i * 10 + j : next : next"),
            (Lines{"11", "12", "21", "22"}));
}

TEST_F(ParseLoopsTest, TheVariableDoesNotOutliveTheLoop) {
  EXPECT_EQ(equb_values("for i, 1, 2 : next : equb i"), (Lines{"none"}));
  SetUp();
  EXPECT_EQ(equb_values("i = 7\nfor i, 1, 2 : next : equb i"), (Lines{"7"}));
}

TEST_F(ParseLoopsTest, LabelsInTheBody) {
  entries("for i, 1, 3\n.here nop\nnext");
  size_t defined = 0;
  for (const auto& [pc, labels] : labels_by_pc()) defined += labels.size();
  EXPECT_EQ(defined, 3u);
  SetUp();
  EXPECT_EQ(failure("for i, 1, 3\n.*here nop\nnext"), "symbol 'here' already exists");
  SetUp();
  EXPECT_EQ(failure("for i, 1, 3\n.^here nop\nnext"), "symbol 'here' already exists");
  SetUp();
  EXPECT_EQ(failure("for i, 1, 1\n.*here nop\nnext"), "");
  SetUp();
  EXPECT_EQ(failure("for i, 1, 3\n.i nop\nnext"), "symbol 'i' already exists");
  SetUp();
  EXPECT_EQ(failure("for i, 1, 2 : macro m : endmacro : next"), "macro 'm' already exists");
}

TEST_F(ParseLoopsTest, MacroCallInTheBodyIsExpandedOnce) {
  EXPECT_EQ(entries("macro m a : equb a : endmacro\nfor i, 1, 2\nm i * 2\nnext"),
            (Lines{"1:", "2: for 1 =1, 2 =2, 1 =1 | dir(0, 0)",
                   "3: dir(0, 0, 0) | equb a =2 | dir(0, 0)", "4: dir(0,) | dir(0, 1)",
                   "2:", "3: dir(0, 1, 1) | equb a =4 | dir(0, 1)", "4: dir(0,)"}));
}

TEST_F(ParseLoopsTest, LoopErrors) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"for i, 3, 0", "start value of for/next loop should be less than or equal to end value"},
      {"for i, 0, 3, -1",
       "start value of for/next loop should be greater than or equal to end value"},
      {"for i, 1, 3, 1 - 1", "step in a for/next loop can't be zero"},
      {"for i, 1, 3, 0.0", "step in a for/next loop can't be zero"},
      {"for i, 1, 3,", "bad expression"},
      {"for i, , 3", "bad expression"},
      {"for i", "directive 'for' needs a start value"},
      {"for i 1", "directive 'for' needs a start value"},
      {"for i, 1", "directive 'for' needs an end value"},
      {"for i, 1 2", "syntax error near '2'"},
      {"for 1, 2, 3", "directive 'for' needs a loop variable"},
      {"for", "directive 'for' needs a loop variable"},
      {"for *, 1, 2\nnext", "directive 'for' needs a loop variable"},
      {"for @, 1, 2\nnext", "directive 'for' needs a loop variable"},
      {"for i, \"a\", 2", "unable to evaluate expression in 'for' directive"},
      {"for i, 1, later\n.later", "unable to evaluate expression in 'for' directive"},
      {"for i, 1, 2, \"s\"", "unable to evaluate expression in 'for' directive"},
      {"for i, 1, 2 junk", "syntax error near 'junk'"},
      {"for i, 1, 2 : nop nop", "no such combination of addressing mode and instruction 'nop'"},
      {"next", "no matching 'for' was found for 'next' directive"},
      {"for i, 1, 2 : next : next", "no matching 'for' was found for 'next' directive"},
      {"for i, 1, 2\n{ next",
       "can't find 'for' loop variable 'i' (unmatched curly braces in for/next?)"},
      {"for i, 1, 2\n{ i = 5 : next",
       "can't find 'for' loop variable 'i' (unmatched curly braces in for/next?)"},
      // Only the second iteration opens a brace: `next` must not read the
      // variable its loop stored in the iteration's own scope.
      {"for i, 1, 3\nif i = 2 : { : endif\nnext",
       "can't find 'for' loop variable 'i' (unmatched curly braces in for/next?)"},
      {"for i, 1, 2 : next i", "unexpected token 'i'"},
      {"if 1\nfor i, 1, 2\nendif\nnext", "endif without matching if, elif or else"},
      {"for i, 9007199254740992.0, 9007199254740994.0 : next",
       "for/next loop variable no longer changes (step too small for its value)"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(failure(c.source), c.error) << c.source;
  }
}

TEST_F(ParseLoopsTest, AnOpenLoopIsReportedAtTheEndOfItsFile) {
  run = test::run_pass1(dir, "for i, 1, 2\nnop");
  EXPECT_EQ(run.outcome.err,
            "*** error in pass 1: file " + run.path + ": missing next(s) at end of file\n");
}

TEST_F(ParseLoopsTest, IterationLimit) {
  // Counting starts at the `for`; the limit is checked before each further
  // iteration is begun.
  SourceLines lines = test::tokenised("for i, 1, 5 : next");
  ParseResult r;
  test::Outcome o =
      test::capture([&] { r = parse_to_commands(&pass1, lines, 0, 0, ROOT_SCOPE, 0); });
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(r.next_i, 0);
  ASSERT_EQ(parser_state.for_stack.back().iterations, 2);
  parser_state.for_stack.back().iterations = 16777216;
  o = test::capture([&] { r = parse_to_commands(&pass1, lines, 0, r.next_t, r.dir, 0); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, test::error_at("t.asm", 1, "for/next loop runs more than 16777216 iterations"));
}

// The first parse of a loop line alone: the `for` passes its checks or ends
// the run, before any iteration beyond the first.
test::Outcome parse_for_line(const std::string& line) {
  SourceLines lines = test::tokenised(line);
  return test::capture([&] { parse_to_commands(&pass1, lines, 0, 0, ROOT_SCOPE, 0); });
}

TEST_F(ParseLoopsTest, ALoopKnownToRunTooLongIsRefusedAtItsFor) {
  const std::string over = "for/next loop runs more than 16777216 iterations";
  const std::string inf = "1" + std::string(400, '0') + ".0";
  struct Case {
    std::string line;
    bool refused;
  };
  const Case cases[] = {
      {"for i, 1, 16777216", false},
      {"for i, 0, 16777216", true},
      {"for i, 16777216, 1, -1", false},
      {"for i, 16777216, 0, -1", true},
      {"for i, 0, 1 << 80, 1 << 56", true},
      {"for i, 0, 1, 0.000000001", true},
      {"for i, 0, " + inf, true},
      // A double's count is known only within a factor of two: this loop
      // may run 16777216 times and is left to count.
      {"for i, 0, 33554430.0", false},
      {"for i, 0, 33554432.0", true},
      // NaN bounds no count: the loop runs once.
      {"for i, 0, " + inf + " - " + inf, false},
  };
  for (const Case& c : cases) {
    SetUp();
    test::Outcome o = parse_for_line(c.line);
    EXPECT_EQ(o.err, c.refused ? test::error_at("t.asm", 1, over) : "") << c.line;
    EXPECT_EQ(parser_state.loop_iterations, c.refused ? 0 : 1) << c.line;
  }
}

TEST_F(ParseLoopsTest, AllLoopsOfARunShareALimit) {
  const std::string over = "for/next loops run more than 33554432 iterations in total";
  // At the `for`: the iterations so far and the new loop's count.
  parser_state.loop_iterations = 33554432 - 10;
  EXPECT_EQ(parse_for_line("for i, 1, 10").err, "");
  SetUp();
  parser_state.loop_iterations = 33554432 - 10;
  EXPECT_EQ(parse_for_line("for i, 1, 11").err, test::error_at("t.asm", 1, over));
  // At each `next` that begins another iteration.
  SetUp();
  SourceLines lines = test::tokenised("for i, 1, 5 : next");
  ParseResult r;
  ASSERT_EQ(
      test::capture([&] { r = parse_to_commands(&pass1, lines, 0, 0, ROOT_SCOPE, 0); }).status, 0);
  parser_state.loop_iterations = 33554432;
  test::Outcome o =
      test::capture([&] { r = parse_to_commands(&pass1, lines, 0, r.next_t, r.dir, 0); });
  EXPECT_EQ(o.err, test::error_at("t.asm", 1, over));
}

// The bound on what pass 1 keeps counts a loop's variable as one entry per
// iteration however it is kept: the same loop over integers reaches the
// bound where it does over doubles, whose variables are plain entries.
TEST_F(ParseLoopsTest, LoopVariablesCountAgainstTheRecordBoundOneEach) {
  const std::string over = "more than 33554432 records kept in pass 1 (runaway loop or macro?)";
  ASSERT_EQ(failure("for x, 0.5, 99.5 : next"), "");
  const int64_t kept =
      parser_state.stored_records + static_cast<int64_t>(symbols_state.nametable.slots.size());
  for (int64_t beyond : {0, 1}) {
    SetUp();
    parser_state.stored_records = 33554432 - kept + beyond;
    EXPECT_EQ(failure("for x, 1, 100 : next"), beyond ? over : "") << beyond;
  }
}

// Pass 1 holds the values of big loops (a two-limb integer is 16 bytes) in
// each iteration's variable and in the `for` record for the rest of the run,
// and the end and step in the open loop until its last `next`; the values
// its records keep are pooled, so a body that records the same value every
// iteration holds it once.
TEST_F(ParseLoopsTest, LoopsHoldTheirValuesUntilTheyAreDropped) {
  const int64_t builtins = frame_state.held_value_bytes;
  const std::string big = "&10000000000000000";  // 2^64
  struct Case {
    std::string source;
    int64_t held;
  };
  const Case cases[] = {
      // Three variables, and the record's start and end; the step 1 is small.
      {"for i, " + big + ", " + big + " + 2\nnext", 3 * 16 + 2 * 16},
      // The open loop holds its end and step as well.
      {"for i, " + big + ", " + big + " + 2, " + big + "\nnop", 16 + 3 * 16 + 2 * 16},
      {"for i, 1, 50\nequb " + big + " + 1 : if " + big + "\nendif\nnext", 2 * 16},
      {"for i, 1, 50\nequb " + big + " + i\nnext", 50 * 16},
      {"for i, 1, 50\nnext", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    run = test::run_pass1(dir, c.source);
    EXPECT_EQ(frame_state.held_value_bytes - builtins, c.held) << c.source;
  }
}

// The statement that passes the bound ends the run where it stands.
TEST_F(ParseLoopsTest, HeldValuesPastTheBoundEndTheRunAtTheStatement) {
  const std::string over =
      "values held exceed " + std::to_string(MAX_HELD_VALUE_BYTES) + " bytes (runaway loop?)";
  const std::string big = "&10000000000000000";
  struct Case {
    std::string source;
    int line_nr;
  };
  const Case cases[] = {
      {"for i, " + big + ", " + big + " + 9\nnext", 2},
      {"for i, 1, 9\nequb " + big + " + i\nnext", 2},
      {"for i, 1, 9\nif " + big + " + i\nendif\nnext", 2},
      // At the `for` itself: its record, its variable and the open loop.
      {"nop\nfor i, " + big + ", " + big + ", " + big + "\nnext", 2},
  };
  for (const Case& c : cases) {
    SetUp();
    frame_state.held_value_bytes = MAX_HELD_VALUE_BYTES - 4 * 16;
    run = test::run_pass1(dir, c.source);
    EXPECT_EQ(run.outcome.err, test::error_at(run.path, c.line_nr, over)) << c.source;
  }
}

TEST_F(ParseLoopsTest, ManyIterationsUseSiblingScopes) {
  Lines v = loop_values("for i, 1, 10000\nnext");
  ASSERT_EQ(v.size(), 10000u);
  EXPECT_EQ(v.back(), "10000");
}

TEST_F(ParseLoopsTest, NextOfALoopOpenedInAnotherFileIsRejected) {
  dir.write("inc.asm", "next\n");
  run = test::run_pass1(dir, "for i, 1, 2\ninclude \"" + dir.path + "/inc.asm\"\nnext");
  EXPECT_EQ(run.outcome.err, "*** error in pass 1: file " + dir.path +
                                 "/inc.asm, line 1: no matching 'for' was found for 'next' "
                                 "directive\n");
}

// A file included in a loop's body finds the loop open and leaves it so,
// whatever values the loop holds (even a NaN end).
TEST_F(ParseLoopsTest, LoopWithANotANumberValueIsNotTakenForOneLeftOpen) {
  const std::string inf = "1" + std::string(400, '0') + ".0";
  dir.write("empty.asm", "; nothing\n");
  run = test::run_pass1(
      dir, "for i, 1, " + inf + " - " + inf + "\ninclude \"" + dir.path + "/empty.asm\"\nnext");
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
}

TEST_F(ParseLoopsTest, IncludeInTheBodyRunsEveryIteration) {
  dir.write("inc.asm", "equb i\n");
  EXPECT_EQ(equb_values("for i, 1, 3\ninclude \"" + dir.path + "/inc.asm\"\nnext"),
            (Lines{}));  // the included records live inside the include records
  size_t includes = 0;
  std::vector<std::string> inner;
  for (const LineCommands& l : run.lines)
    for (const Command& c : l.commands)
      if (const auto* inc = command_shape<IncludeCmd>(c)) {
        ++includes;
        inner.push_back(test::describe(inc->inc_commands->at(0).commands));
      }
  EXPECT_EQ(includes, 3u);
  EXPECT_EQ(inner, (Lines{"equb i =1", "equb i =2", "equb i =3"}));
  EXPECT_EQ(tokeniser_state.source_files.size(), 1u);
}

}  // namespace
}  // namespace vorel
