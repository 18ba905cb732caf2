// Line templates: a body line whose statements all marked themselves is
// replayed on later iterations with the records a new parse would give; a
// line with anything that did not mark (a kind that forgot to, too) is
// parsed again every time; and the directives a template may hold leave
// alone what decides how a line reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parser_support.h"

namespace vorel {
namespace {

using test::describe;

class LineTemplateTest : public test::LineParseTest {
 protected:
  // Opens a loop of `lines` that keeps what it parses of its body.
  void open_keeping_loop() { open_loop(std::make_shared<ConversionCache>()); }
  // The records of another parse of the first line as it is stored now,
  // from position k, or the error.
  std::string reparse(int k = 0) {
    test::Outcome o =
        test::capture([&] { result = parse_to_commands(&pass1, lines, 0, k, ROOT_SCOPE, 0); });
    return o.status == 0 ? describe(result.commands) : o.err;
  }
  // The records of `text` parsed in a new state outside any loop.
  std::string fresh(const std::string& text) {
    SetUp();
    test::Outcome o = parse(text);
    return o.status == 0 ? describe(result.commands) : o.err;
  }

  // A program run through pass 1's loop over its lines, as pass1() does it,
  // with what the first loop kept of its body held on to.
  struct ProgramRun {
    test::Outcome outcome;
    std::vector<std::string> records;  // of each parse of the watched line
    std::shared_ptr<ConversionCache> kept;
    // The parses of line `line` from `position` that found its statements
    // out instead of replaying them.
    uint32_t found_out(int line, size_t position) const {
      if (!kept) return 0;
      auto it = kept->lines.find(body_key(line, position));
      return it == kept->lines.end() ? 0 : it->second.found_out;
    }
  };
  ProgramRun run_program(const std::string& text, size_t watched) {
    ProgramRun run;
    lines = test::tokenised(text);
    run.outcome = test::capture([&] {
      size_t i = 0;
      int t = 0;
      ScopeId dir = ROOT_SCOPE;
      while (i < lines.size()) {
        ParseResult r = parse_to_commands(&pass1, lines, static_cast<int>(i), t, dir, 0);
        if (!run.kept && !parser_state.for_stack.empty())
          run.kept = parser_state.for_stack.front().conversions;
        if (i == watched) run.records.push_back(describe(r.commands));
        dir = r.dir;
        if (r.next_i == -1) {
          ++i;
          t = 0;
        } else if (r.rest_counted) {
          i = static_cast<size_t>(r.next_i) + 1;
          t = 0;
        } else {
          i = static_cast<size_t>(r.next_i);
          t = r.next_t;
        }
      }
    });
    return run;
  }
};

// `text` for iteration `i`: every "{i}" replaced by the loop value, every
// "{s}" by the last number of the iteration's scope (the first is 0).
std::string with_iteration(std::string text, int i) {
  for (size_t at; (at = text.find("{i}")) != std::string::npos;)
    text.replace(at, 3, std::to_string(i));
  for (size_t at; (at = text.find("{s}")) != std::string::npos;)
    text.replace(at, 3, std::to_string(i - 1));
  return text;
}

// ---------------------------------------------------------------------------
// Replays give what a parse gives.

struct BodyCase {
  const char* body;     // the line between `for i, 1, 4` and `next`
  const char* records;  // of iteration {i}
  bool replayed;        // found out once, then replayed
};

// Each body line in a loop of four iterations: the records of every
// iteration are those of its own values, and only a line of statements that
// all marked themselves is found out once; any other is parsed again on
// every iteration.
TEST_F(LineTemplateTest, EveryIterationGivesTheRecordsOfItsOwnParse) {
  const BodyCase cases[] = {
      // Every kind that marks itself, alone and together.
      {"nop", "nop#ea col 3", true},
      {"lda #i", "lda#a9 i col 3", true},
      {"equb i", "equb i ={i}", true},
      {"equs \"a\", i", "equs \"a\" =\"a\" | equs i ={i}", true},
      {"equw i : equd i", "equw i | equd i", true},
      {"nop : equb i : lda i", "nop#ea col 3 | equb i ={i} | lda#a5 i ={i} col 18", true},
      // Separators alone between and around them.
      {": nop : : equb 1 :", "nop#ea col 5 | equb 1 =1", true},
      // Anything that does not mark, before, between or after them.
      {".l nop", "nop#ea col 6", false},
      {"nop : .l", "nop#ea col 3", false},
      {"nop : { nop }", "nop#ea col 3 | dir(0, {s}, {s}) | nop#ea col 11 | dir(0, {s})", false},
      {"x = i : equb x", "equb x ={i}", false},
      {"equb i : x = i", "equb i ={i}", false},
      {"if 1 : nop : endif", "if 1 =1 | nop#ea col 10", false},
      {"nop : org &2000 : nop", "nop#ea col 3 | org $2000 =8192, $2000 =8192 | nop#ea col 21",
       false},
      {"print i : nop", "print i | print \"\\n\" | nop#ea col 13", false},
      {"skip 1 : nop", "skip 1 =1 | nop#ea col 12", false},
      {"nop : m", "nop#ea col 3 | dir(0, {s}, {s}) | nop#ea col 2 | dir(0, {s})", false},
  };
  for (const BodyCase& c : cases) {
    SetUp();
    const std::string program =
        std::string("macro m\n nop\nendmacro\nfor i, 1, 4\n  ") + c.body + "\nnext\n";
    const ProgramRun run = run_program(program, 4);
    ASSERT_EQ(run.outcome.status, 0) << c.body << "\n" << run.outcome.err;
    ASSERT_EQ(run.records.size(), 4u) << c.body;
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(run.records[static_cast<size_t>(i - 1)], with_iteration(c.records, i))
          << c.body << ", iteration " << i;
    EXPECT_EQ(run.found_out(4, 0), c.replayed ? 1u : 4u) << c.body;
    // The `next` line, a looping `next` alone, is replayed whatever the body.
    EXPECT_EQ(run.found_out(5, 0), 1u) << c.body;
  }
}

// A loop on one line: its body is the rest of the `for` line, found out at
// its second parse (the first opened the loop) and replayed up to the
// `next`, which at the last iteration ends the loop and leaves the statement
// after it to the statement loop.
TEST_F(LineTemplateTest, ALoopOnOneLineReplaysItsRestUpToTheNext) {
  const ProgramRun run = run_program("for i, 1, 3 : equb i : next : equb 9", 0);
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  const std::vector<std::string> want = {
      "for 1 =1, 3 =3, 1 =1 | dir(0, 0) | equb i =1 | dir(0,) | dir(0, 1)",
      "equb i =2 | dir(0,) | dir(0, 2)", "equb i =3 | dir(0,) | equb 9 =9"};
  EXPECT_EQ(run.records, want);
  EXPECT_EQ(run.found_out(0, 6), 1u);
}

// The test hook makes `equb` leave its mark out, as a statement kind that
// forgot it would: the line is then parsed again on every iteration, and no
// iteration loses the statement that did not mark.
TEST_F(LineTemplateTest, AStatementThatLeavesItsMarkOutIsParsedAgainEveryTime) {
  for (const char* body : {"equb i", "nop : equb i : nop", "equb i : equb i"}) {
    SetUp();
    parser_state.unmarked_directive = Directive::EQUB;
    const ProgramRun run = run_program(std::string("for i, 1, 4\n") + body + "\nnext\n", 1);
    ASSERT_EQ(run.outcome.status, 0) << body << "\n" << run.outcome.err;
    ASSERT_EQ(run.records.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(std::string(body) + ", iteration " + std::to_string(i));
      const std::string& got = run.records[static_cast<size_t>(i - 1)];
      EXPECT_NE(got.find("equb i =" + std::to_string(i)), std::string::npos) << got;
    }
    EXPECT_EQ(run.found_out(1, 0), 4u) << body;
  }
  // The hook names one directive: the others still mark.
  SetUp();
  parser_state.unmarked_directive = Directive::EQUW;
  const ProgramRun run = run_program("for i, 1, 4\nequb i\nnext\n", 1);
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(run.found_out(1, 0), 1u);
}

// ---------------------------------------------------------------------------
// The directives a template may hold.

struct DirectiveSample {
  Directive directive;
  std::string line;
};

// Every directive's handler is run on a sample line (in a loop that keeps
// its body, as a template's statements are): each of PLAIN_DIRECTIVES must
// leave unchanged what decides how a line's statements read, and the
// samples of directives that change it show that the test sees a change.
TEST_F(LineTemplateTest, PlainDirectivesLeaveAloneWhatDecidesHowALineReads) {
  test::TempDir dir;
  const std::string inc = dir.write("inc.asm", "nop\n");
  const std::string bin = dir.write("b.bin", "abc");
  const DirectiveSample samples[] = {
      {Directive::PRINT, "print 1, \"a\""},
      {Directive::ORG, "org &2000, &3000"},
      {Directive::INCLUDE, "include \"" + inc + "\""},
      {Directive::INCBIN, "incbin \"" + bin + "\""},
      {Directive::EQUB, "equb 1, \"ab\", -1, 1.5, undefined_yet"},
      {Directive::EQUW, "equw 1, &1234, undefined_yet"},
      {Directive::EQUD, "equd 1, &12345678"},
      {Directive::EQUS, "equs \"text\", 65"},
      {Directive::FOR, "for j, 1, 2"},
      {Directive::NEXT, "next"},
      {Directive::SKIP, "skip 3"},
      {Directive::ALIGN, "align 256"},
      {Directive::SAVE, "save \"out.bin\", 0, 1"},
      {Directive::ERROR, "error \"stop\""},
      {Directive::MACRO, "macro mm"},
      {Directive::ENDMACRO, "endmacro"},
      {Directive::RANDOMIZE, "randomize 1"},
      {Directive::ASSERT, "assert 1"},
      {Directive::GUARD, "guard 5"},
      {Directive::CANVAS, "canvas 1"},
      {Directive::CPU, "cpu 1"},
      {Directive::COPYBLOCK, "copyblock 0, 1, 2"},
      {Directive::CLEAR, "clear 0, 1"},
      {Directive::EXPORT, "export \"e.asm\""},
      {Directive::WARN, "warn 0"},
  };
  // What decides how the statements of a line read.
  struct Reading {
    CPU cpu;
    ENV_TYPE env;
    size_t ifs;
    std::string macro;
    ScopeId dir;
    size_t loops;
    int next_i;
    uint64_t rewrites;
    bool operator==(const Reading&) const = default;
  };
  auto reading = [&](ScopeId d, int next_i) {
    return Reading{frame_state.cpu_type,
                   parser_state.if_env,
                   parser_state.if_stack.size(),
                   parser_state.in_macro_def,
                   d,
                   parser_state.for_stack.size(),
                   next_i,
                   lines.rewrites};
  };
  for (int k = 1; k <= DIRECTIVE_COUNT; ++k) {
    const Directive d = static_cast<Directive>(k);
    if (d == Directive::IF || d == Directive::ELIF || d == Directive::ELSE || d == Directive::ENDIF)
      continue;  // handle_if's, before any handler
    const DirectiveSample* sample = nullptr;
    for (const DirectiveSample& s : samples)
      if (s.directive == d) sample = &s;
    ASSERT_NE(sample, nullptr) << "no sample of '" << directive_word(d) << "'";
    SetUp();
    lines = test::tokenised(sample->line);
    open_keeping_loop();
    const ScopeId inner = nametable_level_down(ROOT_SCOPE);
    add_integer_to_nametable(intern("i"), inner, 1);
    const Reading before = reading(inner, -1);
    test::Outcome o =
        test::capture([&] { result = parse_to_commands(&pass1, lines, 0, 0, inner, 0); });
    const bool alike = o.status == 0 && reading(result.dir, result.next_i) == before;
    if (plain_directive(d)) {
      EXPECT_EQ(o.status, 0) << sample->line << "\n" << o.err;
      EXPECT_TRUE(alike) << sample->line;
    }
    if (d == Directive::CPU || d == Directive::FOR || d == Directive::NEXT ||
        d == Directive::MACRO) {
      EXPECT_FALSE(alike) << sample->line;
    }
  }
}

// ---------------------------------------------------------------------------
// Lines that a loop reads again: a line whose statements all marked
// themselves is followed the next time from what its last parse found,
// which must never outlive what it was found in.

TEST_F(LineTemplateTest, ALineReadAgainGivesTheRecordsOfWhatItHoldsThen) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"nop : equb 1, 2", "nop : equb 1, 2"},     // unchanged
      {"nop : equb 1", "equb 1 : nop"},           // the statements swapped
      {"lda #1 : ldx #2", "ldx #1 : lda #2"},     // other mnemonics
      {"equb 1, 2 : nop", "equb 1 : nop : nop"},  // a statement starts elsewhere
      {"equw 1 : equd 2 : equs \"a\"", "equd 1 : equs \"b\" : equw 2"},  // other directives
      {"nop : nop", "nop : .here nop"},                                  // a label
      {"nop : nop", "nop : { nop }"},                                    // braces
      {"nop : equb 1", "nop : if 0 : equb 1 : endif"},                   // a conditional
      {"nop : equb 1", "nop : x = 1 : equb 1"},                          // an assignment
      {"nop : equb 1", "nop : org 5 : equb 1"},                          // another directive
  };
  for (const Case& c : cases) {
    const std::string expected = fresh(c.after);
    SetUp();
    open_keeping_loop();
    lines = test::tokenised(c.before);
    const std::string first = reparse();
    EXPECT_EQ(reparse(), first) << c.before;  // read again from what the first parse found
    lines.rewrite(0, test::line_tokens(c.after));
    EXPECT_EQ(reparse(), expected) << c.before << " -> " << c.after;
  }
}

TEST_F(LineTemplateTest, ALineReadAgainSeesTheStateItIsReadIn) {
  open_keeping_loop();
  lines = test::tokenised("nop : dop #1 : equb 1");
  ASSERT_EQ(reparse(), "nop#ea col 1 | dop#80 1 col 7 | equb 1 =1");
  ASSERT_EQ(reparse(), "nop#ea col 1 | dop#80 1 col 7 | equb 1 =1");
  // Another processor: another opcode, or no such mnemonic at all.
  frame_state.cpu_type = CPU::_65C02;
  EXPECT_EQ(reparse(), "nop#ea col 1 | dop#02 1 col 7 | equb 1 =1");
  lines.rewrite(0, test::line_tokens("nop : slo 1 : equb 1"));
  EXPECT_EQ(reparse(), "*** error in pass 1: file t.asm, line 1: unexpected identifier 'slo'\n");
  // In a branch not taken nothing is assembled.
  frame_state.cpu_type = CPU::_6502;
  reparse();
  parser_state.if_stack.push_back(IfInfo{BLK_TYPE::IF_BLOCK, ENV_TYPE::TRUE_BLOCK, false});
  parser_state.if_env = ENV_TYPE::FALSE_BLOCK;
  EXPECT_EQ(reparse(), "");
}

TEST_F(LineTemplateTest, ALineReadFromAnotherPositionIsFoundOutAnew) {
  open_keeping_loop();
  lines = test::tokenised("nop : lda #1 : equb 2");
  ASSERT_EQ(reparse(2), "lda#a9 1 col 7 | equb 2 =2");
  ASSERT_EQ(reparse(2), "lda#a9 1 col 7 | equb 2 =2");
  EXPECT_EQ(reparse(0), "nop#ea col 1 | lda#a9 1 col 7 | equb 2 =2");
}

// A body's lines are found again in the order they came the time before;
// a parse that comes after another line than then (a branch, a `next` back
// to the middle of a line) still gets the records of its own line.
TEST_F(LineTemplateTest, ALineAfterAnotherThanBeforeIsItsOwn) {
  open_keeping_loop();
  lines = test::tokenised("nop\nequb 1 : equb 2\nlda #3 : nop\nequb 4 : nop");
  auto at = [&](int line, int k = 0) {
    test::Outcome o =
        test::capture([&] { result = parse_to_commands(&pass1, lines, line, k, ROOT_SCOPE, 0); });
    return o.status == 0 ? describe(result.commands) : o.err;
  };
  const std::string records[] = {"nop#ea col 1", "equb 1 =1 | equb 2 =2",
                                 "lda#a9 3 col 1 | nop#ea col 10", "equb 4 =4 | nop#ea col 10"};
  const int order[] = {0, 1, 2, 0, 1, 2, 0, 2, 0, 3, 1, 3, 3, 0, 1, 2};
  for (const int line : order) EXPECT_EQ(at(line), records[line]) << line;
  // The same line from another position, after the line that came before.
  EXPECT_EQ(at(0), records[0]);
  EXPECT_EQ(at(1, 2), "equb 2 =2");
  EXPECT_EQ(at(0), records[0]);
  EXPECT_EQ(at(1), records[1]);
}

TEST_F(LineTemplateTest, ALineReadAgainCountsItsRecordsAgainstTheBound) {
  const std::string over =
      "*** error in pass 1: file t.asm, line 1: more than 33554432 records kept in pass 1 "
      "(runaway loop or macro?)\n";
  auto kept_before = [] {
    return MAX_STORED_RECORDS - static_cast<int64_t>(symbols_state.nametable.slots.size());
  };
  open_keeping_loop();
  lines = test::tokenised("nop : equb 1");
  ASSERT_EQ(reparse(), "nop#ea col 1 | equb 1 =1");
  parser_state.stored_records = kept_before() - 2;
  EXPECT_EQ(reparse(), over);
  // A parse from the end of the line, as after a `for` that ends it, keeps
  // its entry alone.
  SetUp();
  open_keeping_loop();
  lines = test::tokenised("nop : equb 1");
  parser_state.stored_records = kept_before() - 1;
  const ScopeId inner = nametable_level_down(ROOT_SCOPE);
  test::Outcome o =
      test::capture([&] { result = parse_to_commands(&pass1, lines, 0, 4, inner, 0); });
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(describe(result.commands), "");
  EXPECT_EQ(result.dir, inner);
  EXPECT_EQ(result.next_i, -1);
  EXPECT_EQ(parser_state.stored_records, kept_before());
  EXPECT_EQ(reparse(4), over);
}

}  // namespace
}  // namespace vorel
