// The statement loop: statement prefixes, the end-of-statement check, the
// dispatch of identifiers, instruction records, label definitions and
// assignments with their name-table entries, and the working line.
#include <gtest/gtest.h>

#include "parser_support.h"

namespace vorel {
namespace {

using test::describe;

class ParseLoopTest : public test::LineParseTest {
 protected:
  // The message of an error of line 1, or "" when the parse succeeded.
  std::string failure(const std::string& text) {
    test::Outcome o = parse(text);
    if (o.status == 0) return "";
    const std::string head = "*** error in pass 1: file t.asm, line 1: ";
    EXPECT_EQ(o.err.substr(0, head.size()), head);
    return o.err.substr(head.size(), o.err.size() - head.size() - 1);
  }

  static Value value_of(std::string_view name, ScopeId scope) {
    SymbolLookup l = lookup_in_nametable(name, scope);
    if (!l.entry || !std::holds_alternative<Value>(*l.entry)) return Value(std::string("<none>"));
    return std::get<Value>(*l.entry);
  }
  static std::string stored_expression(std::string_view name, ScopeId scope) {
    SymbolLookup l = lookup_in_nametable(name, scope);
    if (!l.entry || !std::holds_alternative<ScopedRpn>(*l.entry)) return "<none>";
    const ScopedRpn& s = std::get<ScopedRpn>(*l.entry);
    return test::join(*s.rpn) + " in " + scope_to_string(s.eval_scope);
  }
};

// ---------------------------------------------------------------------------
// Records of whole lines.

struct LineCase {
  const char* source;
  const char* records;
};

TEST_F(ParseLoopTest, RecordsOfALine) {
  const LineCase cases[] = {
      {"nop", "nop#ea col 1"},
      {"   NOP", "nop#ea col 4"},
      {"lda #5", "lda#a9 5 col 1"},
      {"lda 5", "lda#a5 5 =5 col 1"},
      {"nop : nop", "nop#ea col 1 | nop#ea col 7"},
      {"nop:", "nop#ea col 1"},
      // Braces open and close scopes, each with a record of the scope now current.
      {"{ nop }", "dir(0, 0) | nop#ea col 3 | dir(0,)"},
      {"{ } {", "dir(0, 0) | dir(0,) | dir(0, 1)"},
      // Lines of prefixes and empty statements alone.
      {".a .b : .c", ""},
      {". : .", ""},
      {": : :", ""},
      // A mnemonic or directive word followed by an assignment is a symbol.
      {"lda = 3 : org = 1", ""},
      // The words are recognised in any case.
      {"Org $1000 : LdA #1", "org $1000 =4096, $1000 =4096 | lda#a9 1 col 13"},
  };
  for (const LineCase& c : cases) {
    SetUp();
    test::Outcome o = parse(c.source);
    ASSERT_EQ(o.status, 0) << c.source << "\n" << o.err;
    EXPECT_EQ(describe(result.commands), c.records) << c.source;
    EXPECT_EQ(result.next_i, -1);
    EXPECT_EQ(result.next_t, 0);
  }
}

TEST_F(ParseLoopTest, TheScopeLeftByTheLineIsReturned) {
  ASSERT_EQ(parse("{ { } {").status, 0);
  EXPECT_EQ(scope_to_string(result.dir), "(0, 0, 1)");
  ScopeId inner = result.dir;
  ASSERT_EQ(parse("} nop", inner).status, 0);
  EXPECT_EQ(scope_to_string(result.dir), "(0, 0)");
  EXPECT_EQ(command_scope(result.commands[1]), result.dir);
}

struct StatementError {
  const char* source;
  const char* message;
};

TEST_F(ParseLoopTest, StatementErrors) {
  const StatementError cases[] = {
      {"}", "unmatched curly braces {}"},
      {".a }", "unmatched curly braces {}"},
      {"{ } }", "unmatched curly braces {}"},
      {"foo", "unexpected identifier 'foo'"},
      {"-1", "unexpected token '-'"},
      {"(1)", "unexpected token '('"},
      {"5", "unexpected token '5'"},
      {"$1F", "unexpected token '$1f'"},
      {"\"text\"", "unexpected token '\"text\"'"},
      {"lda #1, 2", "unexpected token ','"},
      {"x = 1, 2", "unexpected token ','"},
      {"* = 5", "cannot assign a value to *"},
      {"@ = 5", "cannot assign a value to @"},
      {"x =", "bad expression"},
      {"x = : nop", "bad expression"},
  };
  for (const StatementError& c : cases) {
    SetUp();
    EXPECT_EQ(failure(c.source), c.message) << c.source;
  }
}

TEST_F(ParseLoopTest, AMacroNameIsCalledOnlyAsWritten) {
  ASSERT_EQ(parse("macro Fill : nop : endmacro").status, 0);
  EXPECT_EQ(failure("fill"), "unexpected identifier 'fill'");
  EXPECT_EQ(failure("FILL"), "unexpected identifier 'FILL'");
  ASSERT_EQ(parse("Fill").status, 0);
  EXPECT_EQ(describe(result.commands), "dir(0, 0) | nop#ea col 14 | dir(0,)");
}

TEST_F(ParseLoopTest, AMnemonicOrDirectiveBeatsAMacroOfTheSameName) {
  ASSERT_EQ(parse("macro nop : equb 1 : endmacro : macro Print : equb 2 : endmacro").status, 0);
  ASSERT_EQ(parse("nop : print").status, 0);
  EXPECT_EQ(describe(result.commands), "nop#ea col 1 | print \"\\n\"");
}

TEST_F(ParseLoopTest, ExclamationMarkForcesTheAbsoluteForm) {
  ASSERT_EQ(parse("lda! 5").status, 0);
  const auto& c = *command_shape<InstructionCmd>(result.commands.at(0));
  EXPECT_TRUE(c.force_absmode);
  EXPECT_EQ(c.opcode, 0xad);
  EXPECT_EQ(frame_state.PC, 3);
}

TEST_F(ParseLoopTest, InstructionRecordCarriesScopeProcessorAndColumn) {
  ASSERT_EQ(parse("cpu 1 : { bra * }").status, 0);
  ASSERT_EQ(result.commands.size(), 4u);
  const auto& c = *command_shape<InstructionCmd>(result.commands[2]);
  EXPECT_EQ(c.cpu_type, CPU::_65C02);
  EXPECT_EQ(c.opcode, 0x80);
  EXPECT_EQ(scope_to_string(c.eval_scope), "(0, 0)");
  EXPECT_EQ(c.column, 11);
  EXPECT_EQ(frame_state.PC, 2);
  EXPECT_EQ(frame_state.LPC, 2);
}

TEST_F(ParseLoopTest, ProcessorChangeTakesEffectWithinTheLine) {
  EXPECT_EQ(failure("bra 0"), "unexpected identifier 'bra'");
  ASSERT_EQ(parse("cpu 1 : stz 5").status, 0);
  EXPECT_EQ(describe(result.commands.back()), "stz#64 5 =5 col 9");
}

// ---------------------------------------------------------------------------
// Label definitions.

TEST_F(ParseLoopTest, LabelTakesLPCBeforeItsStatement) {
  ASSERT_EQ(parse("org $1900, $8000 : .a .b nop : .c").status, 0);
  EXPECT_EQ(value_of("a", ROOT_SCOPE), Value(mpz_class(0x8000)));
  EXPECT_EQ(value_of("b", ROOT_SCOPE), Value(mpz_class(0x8000)));
  EXPECT_EQ(value_of("c", ROOT_SCOPE), Value(mpz_class(0x8001)));
  // Both address maps, in definition order; the physical key for PC.
  const auto& at_pc = labels_by_pc().at(0x1900);
  ASSERT_EQ(at_pc.size(), 2u);
  EXPECT_EQ(*at_pc[0].name, "a");
  EXPECT_EQ(at_pc[0].lpc, 0x8000);
  EXPECT_EQ(*at_pc[0].fname, "t.asm");
  EXPECT_EQ(*at_pc[1].name, "b");
  const auto& at_lpc = labels_by_lpc().at(0x8000);
  ASSERT_EQ(at_lpc.size(), 2u);
  EXPECT_EQ(at_lpc[1].pc, 0x1900);
  EXPECT_EQ(labels_by_lpc().at(0x8001).at(0).pc, 0x1901);
  EXPECT_EQ(labels_by_pc().size(), 2u);
}

TEST_F(ParseLoopTest, LabelScopes) {
  struct Case {
    const char* source;
    const char* error;  // "" when accepted
  };
  const Case cases[] = {
      {".x : .x", "symbol 'x' already exists"},
      {".x : .X", ""},
      {".PI", "symbol 'PI' already exists"},
      {"x = 1 : .x", "symbol 'x' already exists"},
      {".x : { .x }", ""},
      {".*x : { .*x }", "symbol 'x' already exists"},
      {".x { .*x }", "symbol 'x' already exists"},
      {"{ .x } .x", ""},
      // A parent label at the root is stored once, like a current one.
      {".^p : .p", "symbol 'p' already exists"},
      {"{ .^p } .p", "symbol 'p' already exists"},
      {"{ .^p } { .^p }", "symbol 'p' already exists"},
      {"{ .p { .^p } }", "symbol 'p' already exists"},
      {".p { { .^p } }", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(failure(c.source), c.error) << c.source;
  }
}

TEST_F(ParseLoopTest, ParentLabelIsStoredInTheBlockAndItsParent) {
  ASSERT_EQ(parse("nop : { { .^p } }").status, 0);
  ScopeId outer = scope_from_numbers({0, 0});
  ScopeId inner = scope_from_numbers({0, 0, 0});
  EXPECT_EQ(value_of("p", inner), Value(mpz_class(1)));
  EXPECT_EQ(value_of("p", outer), Value(mpz_class(1)));
  EXPECT_FALSE(exists_in_nametable("p", ROOT_SCOPE));
  // One definition, one entry per map.
  EXPECT_EQ(labels_by_pc().at(1).size(), 1u);
  EXPECT_EQ(labels_by_lpc().at(1).size(), 1u);
}

TEST_F(ParseLoopTest, AnonymousLabelsAreLabelsOfTheCurrentScope) {
  ASSERT_EQ(parse(". nop : { . }").status, 0);
  EXPECT_EQ(value_of("$ANON000000", ROOT_SCOPE), Value(mpz_class(0)));
  EXPECT_EQ(value_of("$ANON000001", scope_from_numbers({0, 0})), Value(mpz_class(1)));
}

// ---------------------------------------------------------------------------
// Assignments.

TEST_F(ParseLoopTest, AssignmentKinds) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"x = 1 : x = 2", "symbol 'x' already exists"},
      {"x = 1 : { x = 2 }", ""},
      {"PI = 3", "symbol 'PI' already exists"},
      {"{ PI = 3 }", ""},
      {"x = 1 : { x *= 2 }", "symbol 'x' already exists"},
      {"x ^= 1 : x = 2", "symbol 'x' already exists"},
      {"{ x ^= 1 } x = 2", "symbol 'x' already exists"},
      {"x = 1 : { x ^= 2 }", "symbol 'x' already exists"},
      {"x = 1 : { { x ^= 2 } }", ""},
      {".x : x = 1", "symbol 'x' already exists"},
      // Symbols may name what is defined later: nothing is evaluated.
      {"d = b - a : .a nop : .b", ""},
      {"q = 1 / 0 + \"x\"", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(failure(c.source), c.error) << c.source;
  }
}

TEST_F(ParseLoopTest, AssignmentEntriesAndGlobalConstants) {
  ASSERT_EQ(
      parse("org $1000 : a = * + 1 : b ^= @ : { c = 1 : d ^= 2 : e *= c : { f ^= 3 } }").status, 0);
  ScopeId block = scope_from_numbers({0, 0});
  ScopeId inner = scope_from_numbers({0, 0, 0});
  // The counters are fixed when the assignment is parsed.
  EXPECT_EQ(stored_expression("a", ROOT_SCOPE), "$1000 1 + in (0,)");
  EXPECT_EQ(stored_expression("b", ROOT_SCOPE), "$1000 in (0,)");
  EXPECT_EQ(stored_expression("c", block), "1 in (0, 0)");
  EXPECT_EQ(stored_expression("d", block), "2 in (0, 0)");
  EXPECT_EQ(stored_expression("d", ROOT_SCOPE), "2 in (0, 0)");
  // A root symbol written in a block sees the block's symbols.
  EXPECT_EQ(stored_expression("e", ROOT_SCOPE), "c in (0, 0)");
  EXPECT_FALSE(exists_in_nametable("e", block));
  EXPECT_EQ(stored_expression("f", inner), "3 in (0, 0, 0)");
  EXPECT_EQ(stored_expression("f", block), "3 in (0, 0, 0)");
  EXPECT_FALSE(exists_in_nametable("f", ROOT_SCOPE));
  std::vector<std::string> globals;
  for (Name n : symbols_state.global_constants) globals.push_back(*n);
  EXPECT_EQ(globals, (std::vector<std::string>{"a", "b", "d", "e"}));
  EXPECT_EQ(result.commands.size(), 5u);  // org and the four braces
}

TEST_F(ParseLoopTest, ParameterBindingLivesInTheExpansionScopeAndReadsTheCaller) {
  ASSERT_EQ(parse("macro m a : equb a : endmacro").status, 0);
  ASSERT_EQ(parse("{ m x + 1 }").status, 0);
  ScopeId expansion = scope_from_numbers({0, 0, 0});
  EXPECT_EQ(stored_expression("a", expansion), "x 1 + in (0, 0)");
  EXPECT_EQ(describe(result.commands),
            "dir(0, 0) | dir(0, 0, 0) | equb a =none | dir(0, 0) | dir(0,)");
  EXPECT_EQ(command_scope(result.commands[2]), expansion);
  EXPECT_TRUE(symbols_state.global_constants.empty());
}

TEST_F(ParseLoopTest, MacroWithACounterAsParameterFailsAtEveryCall) {
  ASSERT_EQ(parse("macro m * : nop : endmacro").status, 0);
  EXPECT_EQ(failure("m 1"), "cannot assign a value to *");
  SetUp();
  ASSERT_EQ(parse("macro n @ : nop : endmacro").status, 0);
  EXPECT_EQ(failure("n 1"), "cannot assign a value to @");
}

// ---------------------------------------------------------------------------
// Macro calls in the line.

TEST_F(ParseLoopTest, MacroCallIsStoredBackExpandedWhileALoopIsOpen) {
  ASSERT_EQ(parse("macro m a : equb a : endmacro").status, 0);
  open_loop();
  test::Outcome o = parse("nop : m 7 : nop");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(test::join(lines.tokens(0)), "nop : { a = 7 : : equb a : } : nop");
  EXPECT_EQ(describe(result.commands),
            "nop#ea col 1 | dir(0, 0) | equb a =7 | dir(0,) | nop#ea col 13");
  // A second parse of the stored line reads the expansion, not the call.
  o = test::capture([&] { result = parse_to_commands(&pass1, lines, 0, 0, ROOT_SCOPE, 0); });
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(describe(result.commands),
            "nop#ea col 1 | dir(0, 1) | equb a =7 | dir(0,) | nop#ea col 13");
}

TEST_F(ParseLoopTest, ACallActsAlikeWhetherOrNotALoopReadsTheLineAgain) {
  // With a loop open the expansion's bindings are parsed from the line;
  // without one they are made at the call. Records, counters, names and
  // messages must not tell the two apart.
  const char* macros[] = {
      "macro inner : equb 1 : endmacro",
      "macro outer : inner : inner : endmacro",
      "macro two a, b : .l equb a, b, l : endmacro",
      "macro down n : if n > 0 : equb n : down n - 1 : endif : endmacro",
      "macro star * : nop : endmacro",
      "macro close : } : endmacro",
      "macro at p : equb p : endmacro",
  };
  const char* lines_to_parse[] = {
      "outer : outer",
      "nop : two 1+2, 3 : two x, 4 : nop",
      "down 2 : nop",
      "{ inner } two 5, 6 { at * }",
      "org &1234 : at * - 1",
      "two 1,",
      "two 1 : nop",
      "star 1",
      "close",
      "at 1 : for i, 2, 3 : at i : next : nop",
  };
  auto run = [&](const char* line, bool loop) {
    SetUp();
    for (const char* m : macros) EXPECT_EQ(parse(m).status, 0) << m;
    if (loop) open_loop();
    test::Outcome o = parse(line);
    return o.err + describe(result.commands) + " pc " + std::to_string(frame_state.PC) + " " +
           stored_expression("p", scope_from_numbers({0, 0})) + " " +
           stored_expression("b", scope_from_numbers({0, 0}));
  };
  for (const char* line : lines_to_parse) EXPECT_EQ(run(line, false), run(line, true)) << line;
}

TEST_F(ParseLoopTest, NestedCallsSpliceInPlace) {
  ASSERT_EQ(parse("macro inner : equb 1 : endmacro").status, 0);
  ASSERT_EQ(parse("macro outer : inner : inner : endmacro").status, 0);
  open_loop();
  test::Outcome o = parse("outer : outer");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(test::join(lines.tokens(0)),
            "{ : { : equb 1 : } : { : equb 1 : } : } : { : { : equb 1 : } : { : equb 1 : } : }");
  EXPECT_EQ(frame_state.PC, 4);
}

TEST_F(ParseLoopTest, WithoutAnOpenLoopTheLineKeepsItsCalls) {
  // No later parse reads the line: it keeps no expansion.
  ASSERT_EQ(parse("macro m a : equb a : endmacro").status, 0);
  test::Outcome o = parse("nop : m 7 : nop : m 8 : rts");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(test::join(lines.tokens(0)), "nop : m 7 : nop : m 8 : rts");
  EXPECT_EQ(describe(result.commands),
            "nop#ea col 1 | dir(0, 0) | equb a =7 | dir(0,) | nop#ea col 13 | dir(0, 1) | "
            "equb a =8 | dir(0,) | rts#60 col 25");
}

TEST_F(ParseLoopTest, ALoopOpenedAfterACallResumesInTheStoredLine) {
  // The call before the `for` is dropped from the stored line; the loop
  // resumes after its `for` all the same, and expands its own call once.
  ASSERT_EQ(parse("macro m a : equb a : endmacro").status, 0);
  lines = test::tokenised("m 1 : for i, 2, 3 : m i : next : nop");
  std::vector<std::string> parses;
  int t = 0;
  ScopeId dir = ROOT_SCOPE;
  do {
    test::Outcome o =
        test::capture([&] { result = parse_to_commands(&pass1, lines, 0, t, dir, 0); });
    ASSERT_EQ(o.status, 0) << o.err;
    parses.push_back(describe(result.commands));
    t = result.next_t;
    dir = result.dir;
  } while (result.next_i == 0);
  EXPECT_EQ(parses, (std::vector<std::string>{
                        "dir(0, 0) | equb a =1 | dir(0,) | for 2 =2, 3 =3, 1 =1 | dir(0, 1) | "
                        "dir(0, 1, 0) | equb a =2 | dir(0, 1) | dir(0,) | dir(0, 2)",
                        "dir(0, 2, 1) | equb a =3 | dir(0, 2) | dir(0,) | nop#ea col 34"}));
}

TEST_F(ParseLoopTest, ExpansionsOneAfterAnotherAreNotNested) {
  // Only expansions still open count towards the depth limit.
  ASSERT_EQ(parse("macro m : endmacro").status, 0);
  std::string line = "m";
  for (size_t k = 0; k < MAX_MACRO_DEPTH; ++k) line += ":m";
  EXPECT_EQ(failure(line), "");
}

TEST_F(ParseLoopTest, RunawayRecursionAtConstantDepthIsStopped) {
  // The body closes the expansion's scope before calling itself again.
  ASSERT_EQ(parse("macro m : } : m : { : endmacro").status, 0);
  EXPECT_EQ(failure("m"), "maximum macro expansion depth reached (runaway recursion?)");
}

TEST_F(ParseLoopTest, TheKeyboardIsHeardWhileALineExpands) {
  ASSERT_EQ(parse("macro m : } : m : { : endmacro").status, 0);
  pending_signal = SIGINT;
  test::Outcome o = parse("m");
  EXPECT_EQ(o.err, "*** error in pass 1: assembler interrupted by user\n");
}

TEST_F(ParseLoopTest, RecordsKeptInPass1AreBounded) {
  // Each parse keeps its entry and records; name-table entries count too.
  const std::string over = "more than 33554432 records kept in pass 1 (runaway loop or macro?)";
  auto kept_before = [] {
    return MAX_STORED_RECORDS - static_cast<int64_t>(symbols_state.nametable.slots.size());
  };
  parser_state.stored_records = kept_before() - 1;
  EXPECT_EQ(failure(":"), "");  // one entry: exactly at the bound
  SetUp();
  parser_state.stored_records = kept_before() - 1;
  EXPECT_EQ(failure("nop"), over);  // an entry and a record
  // Within a line, at each expansion, with what the line holds so far: a
  // line that a loop reads again holds its expansions.
  SetUp();
  ASSERT_EQ(parse("macro m : nop : endmacro").status, 0);
  open_loop();
  parser_state.stored_records = kept_before() - 20;
  EXPECT_EQ(failure("nop : m : m"), over);
}

// A `next` that loops to a `for` ending its line also counts the parse of
// the rest of that line, which finds nothing, after an interrupt poll: pass
// 1 then only adds its entry. The bound is met as if both parses were made
// in turn: the `next`'s own records first (named at its line), then the
// empty parse's entry (named at the `for`'s line).
TEST_F(ParseLoopTest, ALoopBackCountsTheEmptyRestOfItsForLine) {
  const std::string over = "more than 33554432 records kept in pass 1 (runaway loop or macro?)";
  // Runs the `for` and the body, sets what is kept so far to `kept` plus
  // the name table when given, and parses the `next`, with a keyboard
  // interrupt pending when asked.
  auto next = [&](const std::string& source, std::optional<int64_t> kept, bool interrupt = false) {
    SetUp();
    lines = test::tokenised(source);
    ScopeId dir = ROOT_SCOPE;
    for (int k = 0; k < 2; ++k) {
      result = parse_to_commands(&pass1, lines, k, 0, dir, 0);
      dir = result.dir;
    }
    if (kept)
      parser_state.stored_records =
          *kept - static_cast<int64_t>(symbols_state.nametable.entry_count());
    pending_signal = interrupt ? SIGINT : 0;
    return test::capture([&] { result = parse_to_commands(&pass1, lines, 2, 0, dir, 0); });
  };
  auto kept_now = [] {
    return parser_state.stored_records +
           static_cast<int64_t>(symbols_state.nametable.entry_count());
  };
  const std::string ends = "for i, 1, 3\nequb i\nnext";
  ASSERT_EQ(next(ends, MAX_STORED_RECORDS - 100).status, 0);
  EXPECT_TRUE(result.rest_counted);
  EXPECT_EQ(result.next_i, 0);
  EXPECT_EQ(describe(result.commands), "dir(0,) | dir(0, 1)");
  // Its entry and two records, then the empty parse's entry.
  const int64_t added = kept_now() - (MAX_STORED_RECORDS - 100);
  ASSERT_GE(added, 4);
  ASSERT_EQ(next(ends, MAX_STORED_RECORDS - added).status, 0);
  EXPECT_EQ(kept_now(), MAX_STORED_RECORDS);
  EXPECT_EQ(next(ends, MAX_STORED_RECORDS - added + 1).err,
            "*** error in pass 1: file t.asm, line 1: " + over + "\n");
  EXPECT_EQ(next(ends, MAX_STORED_RECORDS - added + 2).err,
            "*** error in pass 1: file t.asm, line 3: " + over + "\n");
  // The keyboard is heard before the empty parse, as pass 1 hears it before
  // every parse.
  EXPECT_EQ(next(ends, MAX_STORED_RECORDS - added + 1, true).err,
            "*** error in pass 1: assembler interrupted by user\n");
  // A `for` that does not end its line leaves the rest to be parsed.
  ASSERT_EQ(next("for i, 1, 3 : nop\nequb i\nnext", std::nullopt).status, 0);
  EXPECT_FALSE(result.rest_counted);
  EXPECT_EQ(result.next_t, 6);  // the colon after the `for`
}

TEST_F(ParseLoopTest, RecursionThatDeepensHitsTheScopeLimit) {
  ASSERT_EQ(parse("macro m : m : endmacro").status, 0);
  test::Outcome o = parse("m");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 1: maximum scope depth reached (runaway recursion?)\n");
}

TEST_F(ParseLoopTest, ParseStartsAtTheGivenToken) {
  lines = test::tokenised("nop : lda #1 : nop");
  test::Outcome o =
      test::capture([&] { result = parse_to_commands(&pass1, lines, 0, 2, ROOT_SCOPE, 0); });
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(describe(result.commands), "lda#a9 1 col 7 | nop#ea col 16");
}

}  // namespace
}  // namespace vorel
