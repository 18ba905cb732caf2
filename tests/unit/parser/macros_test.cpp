// Macros: the `macro` directive's checks, the body recorded across lines,
// and the expansion of a call with its argument counting.
#include <gtest/gtest.h>

#include "parser/parser.h"
#include "pass1_support.h"

namespace vorel {
namespace {

// Drives macro source through the pass 1 line parser and checks what gets recorded, which records
// come out and which message a bad line gives. A definition lands in the root name table, where
// the tests read back its parameters and its body as joined strings. The expansion tests first
// define macros by parsing, then hand one call to expand_macro and check the tokens and the step
// it yields. State persists between the parses of a test, so tables that define the same name
// again call SetUp for each row.
class MacrosTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    enter_builtin_symbols();
  }

  SourceLines lines;

  // Parses every line of `text` in order, like pass 1 without loops; returns
  // the records of each line.
  std::vector<std::string> parse_lines(const std::string& text, test::Outcome* outcome = nullptr) {
    // Without an outcome pointer a failed parse is reported as a test failure; with one, the
    // caller judges the status. EXPECT is needed because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    test::LinesRun run = test::parse_lines(lines, text);
    if (outcome)
      *outcome = run.outcome;
    else
      EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    return run.records;
  }
  // An empty result means the parse succeeded, so comparing with "" asserts success.
  std::string failure(const std::string& text) {
    test::Outcome o;
    parse_lines(text, &o);
    return o.status == 0 ? "" : test::message_of(o.err);
  }

  // Macros are stored under "@" plus their name. An unknown name gives null; otherwise the pointer
  // is borrowed from the table's shared_ptr, so do not keep it across a SetUp.
  static const MacroInfo* macro(std::string_view name) {
    SymbolLookup l = lookup_in_nametable("@" + std::string(name), ROOT_SCOPE);
    if (!l.entry) return nullptr;
    return std::get<std::shared_ptr<MacroInfo>>(*l.entry).get();
  }
  // The macro must exist, here and in params, because the looked-up pointer is dereferenced.
  static std::string body(std::string_view name) { return test::join(macro(name)->macro_body); }
  static std::string params(std::string_view name) {
    std::string s;
    for (Name n : macro(name)->macro_params) s += (s.empty() ? "" : ",") + *n;
    return s;
  }
};

// ---------------------------------------------------------------------------
// Recording.

TEST_F(MacrosTest, BodyFormatAcrossLinesAndOnOneLine) {
  struct Case {
    const char* source;
    const char* body;
  };
  // A line end is recorded as ":", just like a written colon. The separator after the name opens
  // the body and the one before endmacro closes it, so an empty macro has a single ":", while ".x
  // endmacro" ends at ".x".
  const Case cases[] = {
      {"macro m\nlda #1\nendmacro", ": lda # 1 :"},
      {"macro m : lda #1 : endmacro", ": lda # 1 :"},
      {"macro m\nendmacro", ":"},
      {"macro m : endmacro", ":"},
      {"macro m\nnop\n.x endmacro", ": nop : .x"},
      {"macro m { nop } endmacro", "{ nop }"},
      {"macro m }\n}\nendmacro", "} : } :"},  // recorded without a balance test
      // Conditional words, loops and braces are recorded as they stand.
      {"macro m\nif x : for i, 1, 2\n} next : endif\nendmacro",
       ": if x : for i , 1 , 2 : } next : endif :"},
  };
  for (const Case& c : cases) {
    // Each row defines m again, which would fail as a duplicate without the reset.
    SetUp();
    test::Outcome o;
    parse_lines(c.source, &o);
    // Fatal, because body("m") needs the macro to have been recorded.
    ASSERT_EQ(o.status, 0) << c.source << "\n" << o.err;
    EXPECT_EQ(body("m"), c.body) << c.source;
    EXPECT_TRUE(parser_state.in_macro_def.empty());
  }
}

TEST_F(MacrosTest, ParametersAndTheRecordsOfTheSurroundingStatements) {
  std::vector<std::string> records =
      parse_lines("nop : MACRO add2 a, b\nequb a + b\nnop ENDMACRO nop\nadd2 1, 2");
  EXPECT_EQ(params("add2"), "a,b");
  EXPECT_EQ(body("add2"), ": equb a + b : nop");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], "nop#ea col 1");
  EXPECT_EQ(records[1], "");  // a line wholly inside the definition
  // After endmacro the line goes on without a separator.
  EXPECT_EQ(records[2], "nop#ea col 14");
  // The parameter assignments leave no record of their own. The body runs inside scope (0, 0),
  // entered first and left last, with a = 1 and b = 2 giving 3.
  EXPECT_EQ(records[3], "dir(0, 0) | equb a b + =3 | nop#ea col 1 | dir(0,)");
}

TEST_F(MacrosTest, StatementAfterEndmacroMayStartTheNextDefinition) {
  // The second macro follows endmacro with no colon between them, so the rest of that line has to
  // be read as a fresh statement.
  parse_lines("macro a : nop : endmacro macro b : rts : endmacro");
  EXPECT_EQ(body("a"), ": nop :");
  EXPECT_EQ(body("b"), ": rts :");
}

TEST_F(MacrosTest, RecordingHappensBeforeConditionalAssembly) {
  // Inside a recording nothing acts; an `if` left open in the body is no
  // open block of the file.
  parse_lines("macro m\nif 0\nendmacro\nnop");
  EXPECT_EQ(body("m"), ": if 0 :");
  EXPECT_TRUE(parser_state.if_stack.empty());
  // A definition in a skipped branch is never recorded.
  parse_lines("if 0\nmacro n\nnop\nendmacro\nendif");
  EXPECT_EQ(macro("n"), nullptr);
}

TEST_F(MacrosTest, DefinitionErrors) {
  struct Case {
    const char* source;
    const char* error;
  };
  // A comma must be followed by a parameter, and none may stand right after the macro name. While
  // a body is being recorded, the word macro is refused even in the middle of a statement.
  // Directive words match in any case, and the messages print them in lower case.
  const Case cases[] = {
      {"macro", "directive 'macro' needs a name"},
      {"macro 5", "directive 'macro' needs a name"},
      {"macro \"m\"", "directive 'macro' needs a name"},
      {"macro m : endmacro : macro m : endmacro", "macro 'm' already exists"},
      {"macro m, a", "unexpected token ','"},
      {"macro m a,", "macro parameter expected"},
      {"macro m a, 5", "macro parameter expected"},
      {"macro m a, b, a", "duplicate macro parameter name"},
      {"macro m a b", "unexpected token 'b'"},
      {"macro m 1", "unexpected token '1'"},
      {"macro m\nequb macro\nendmacro", "macro definition within macro definition is not allowed"},
      {"macro m : Macro n", "macro definition within macro definition is not allowed"},
      {"endmacro", "unexpected 'endmacro' directive"},
      {"EndMacro", "unexpected 'endmacro' directive"},
  };
  for (const Case& c : cases) {
    // Some rows fail while a recording is still open, so each starts from fresh state.
    SetUp();
    EXPECT_EQ(failure(c.source), c.error) << c.source;
  }
  // Names differing in case are two macros.
  SetUp();
  EXPECT_EQ(failure("macro m : endmacro : macro M : endmacro"), "");
}

// ---------------------------------------------------------------------------
// Expansion.

class ExpandMacroTest : public MacrosTest {
 protected:
  MacroExpansion mx;
  std::vector<Token> call;
  // Check the status before reading mx: a failing expand_macro never reaches the assignment, so mx
  // still holds the earlier result. The file name and line given here are the ones the error
  // messages must show.
  test::Outcome expand(const std::string& text) {
    call = test::line_tokens(text);
    return test::capture([&] { mx = expand_macro(TokenView(call), intern("t.asm"), 1); });
  }
};

TEST_F(ExpandMacroTest, ExpansionsAndCallLengths) {
  parse_lines(
      "macro none : nop : endmacro\nmacro empty\nendmacro\nmacro two a, b : equb a, b : endmacro");
  struct Case {
    const char* call;
    const char* expansion;
    int step;
  };
  // The step counts the call's own tokens, name included, and stops before the ":" or "{" that
  // ends the arguments: two, 1, +, 2, comma and 3 make 6. A macro without parameters takes just
  // its name, so the 5 in "none 5" stays behind. The doubled ":" is the one closing the last
  // binding followed by the one that opens the body.
  const Case cases[] = {
      {"none", "{ : nop : }", 1},
      {"none 5", "{ : nop : }", 1},
      {"empty", "{ : }", 1},
      {"two 1+2, 3 : nop", "{ a = 1 + 2 : b = 3 : : equb a , b : }", 6},
      {"two x, \"s\" { nop }", "{ a = x : b = \"s\" : : equb a , b : }", 4},
      {"two (1), [2]", "{ a = ( 1 ) : b = [ 2 ] : : equb a , b : }", 8},
  };
  for (const Case& c : cases) {
    test::Outcome o = expand(c.call);
    ASSERT_EQ(o.status, 0) << c.call << "\n" << o.err;
    EXPECT_EQ(test::join(mx.tokens), c.expansion) << c.call;
    EXPECT_EQ(mx.step, c.step) << c.call;
  }
}

TEST_F(ExpandMacroTest, BindingsAreParameterAssignmentsAndArgumentsAreCopied) {
  parse_lines("macro one p : nop : endmacro");
  ASSERT_EQ(expand("  one value").status, 0);
  // Fatal, since indexes up to 4 are read below.
  ASSERT_GE(mx.tokens.size(), 5u);
  const Token& name = mx.tokens[1];
  EXPECT_EQ(name.kind, TOKEN::IDENTIFIER);
  EXPECT_EQ(*name.v.name, "p");
  // The parameter name is made by the expansion and has no place in the source line, hence column
  // 0.
  EXPECT_EQ(name.column, 0);
  EXPECT_EQ(mx.tokens[2].kind, TOKEN::ASSIGNMENT);
  EXPECT_EQ(token_scope(mx.tokens[2]), SCOPE::PARAM);
  EXPECT_EQ(mx.tokens[3].column, 7);  // the argument keeps its column
  EXPECT_EQ(mx.tokens[4].kind, TOKEN::COLON);
}

TEST_F(ExpandMacroTest, ArgumentCountErrors) {
  parse_lines("macro one a : nop : endmacro\nmacro two a, b : nop : endmacro");
  struct Case {
    const char* call;
    const char* error;
  };
  // With all parameters filled, a further comma is enough for "too many", whatever follows it. A
  // missing argument is "too few" when the list simply ends after an earlier one, but "bad
  // expression" when an argument was due: right after the name, after a comma, or where a comma
  // cuts an expression short.
  const Case cases[] = {
      {"one 1, 2", "too many arguments in call to macro 'one'"},
      {"one 1,", "too many arguments in call to macro 'one'"},
      {"one 1, )", "too many arguments in call to macro 'one'"},
      {"two 1", "too few arguments in call to macro 'two'"},
      {"two 1 : nop", "too few arguments in call to macro 'two'"},
      {"two", "bad expression"},
      {"two 1,", "bad expression"},
      {"two , 2", "bad expression"},
      {"two (1, 2)", "bad expression"},
      {"two 1 +, 2", "bad expression"},
      {"one", "bad expression"},
  };
  for (const Case& c : cases) {
    test::Outcome o = expand(c.call);
    EXPECT_EQ(o.status, 1) << c.call;
    EXPECT_EQ(o.err, test::error_at("t.asm", 1, c.error)) << c.call;
  }
}

TEST_F(MacrosTest, CallsInASkippedBranchAreNotExpanded) {
  // Expanding "two 1" would fail with too few arguments, so a successful parse already shows that
  // the call was passed over.
  std::vector<std::string> records = parse_lines("macro two a, b : endmacro\nif 0 : two 1 : endif");
  EXPECT_EQ(records[1], "if 0 =0");
  EXPECT_EQ(test::join(lines.tokens(1)), "if 0 : two 1 : endif");
}

TEST_F(MacrosTest, ArgumentSeesTheCallersSymbolNotTheBodys) {
  // The argument x is bound to a before the body sets its own x to 2, so equb sees the caller's 1.
  std::vector<std::string> records =
      parse_lines("macro m a : x = 2 : equb a : endmacro\nx = 1 : m x");
  EXPECT_EQ(records[1], "dir(0, 0) | equb a =1 | dir(0,)");
}

TEST_F(MacrosTest, BodyLabelsAreLocalToEachExpansion) {
  std::vector<std::string> records = parse_lines("macro m : .l : . nop : endmacro\nm : m");
  // Both nops report column 18, their place in the definition line, not the columns of the two
  // calls. Each call gets the next scope number, (0, 0) and then (0, 1).
  EXPECT_EQ(records[1],
            "dir(0, 0) | nop#ea col 18 | dir(0,) | dir(0, 1) | nop#ea col 18 | dir(0,)");
  EXPECT_TRUE(exists_in_nametable("l", scope_from_numbers({0, 0})));
  EXPECT_TRUE(exists_in_nametable("l", scope_from_numbers({0, 1})));
  // The anonymous label keeps its one name in both expansions.
  EXPECT_TRUE(exists_in_nametable("$ANON000000", scope_from_numbers({0, 1})));
  // A label written ".*g" is not local to the expansion, so the second call of r collides with the
  // first.
  EXPECT_EQ(failure("macro r : .*g : endmacro\nr : r"), "symbol 'g' already exists");
}

}  // namespace
}  // namespace vorel
