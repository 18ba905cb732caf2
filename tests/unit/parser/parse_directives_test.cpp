// The directive statements other than for/next, include and incbin: their
// records, the counters they move, the state they set and their messages.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/state.h"
#include "output/output.h"
#include "pass1_support.h"

namespace vorel {
namespace {

// Checks the non-loop, non-include directives by parsing short sources and comparing their records
// as text, the two program counters, the state they set and their messages. The records helper
// gives the records of a source's last line, failure gives the message of a rejected one, and
// commands_of hands out the command objects where a test must compare shared expressions or
// scopes. Tables run through two macros that reset the state before each row, whereas several
// parses within one test otherwise build on each other. Earlier lines or statements of a source
// often just move the counters to the spot under test.
class ParseDirectivesTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    enter_builtin_symbols();
  }
  SourceLines lines;
  test::LinesRun last;

  // The records of the last line of `text`.
  std::string records(const std::string& text) {
    last = test::parse_lines(lines, text);
    // Not fatal, so the records are still returned and compared after a failed parse.
    EXPECT_EQ(last.outcome.status, 0) << text << "\n" << last.outcome.err;
    return last.records.empty() ? "" : last.records.back();
  }
  // Returns "" when the parse succeeds, so a table row that fails to fail shows up as a mismatch
  // with its message.
  std::string failure(const std::string& text) {
    last = test::parse_lines(lines, text);
    return last.outcome.status == 0 ? "" : test::message_of(last.outcome.err);
  }
  // The records of the last parsed line themselves.
  std::vector<Command> commands_of(const std::string& text) {
    // Parses through parse_to_commands directly and leaves the field last untouched. The state is
    // not reset, so a second call in the same test continues from the first.
    lines = test::tokenised(text);
    ParseResult r;
    test::Outcome o =
        test::capture([&] { r = parse_to_commands(&pass1, lines, 0, 0, ROOT_SCOPE, 0); });
    EXPECT_EQ(o.status, 0) << o.err;
    return {r.commands.begin(), r.commands.end()};
  }
};

// The records are those of the last line of the source, while the counters are the values after
// all of it. In "org $ff00\nskip 255" the org record is therefore not listed, though it sets where
// the skip starts.
struct RecordCase {
  const char* source;
  const char* records;
  int64_t pc;
  int64_t lpc;
};

// Use it inside a test of this fixture, since it calls SetUp and records. The reset lets each row
// start with both counters at 0, and the EXPECT checks let later rows run after a mismatch.
#define CHECK_RECORD_CASES(cases)                        \
  for (const RecordCase& c : cases) {                    \
    SetUp();                                             \
    EXPECT_EQ(records(c.source), c.records) << c.source; \
    EXPECT_EQ(frame_state.PC, c.pc) << c.source;         \
    EXPECT_EQ(frame_state.LPC, c.lpc) << c.source;       \
  }

struct ErrorCase {
  const char* source;
  const char* message;
};
// Each row is reset first, so neither symbols nor counters left by a failing source reach the next
// one.
#define CHECK_ERROR_CASES(cases)                         \
  for (const ErrorCase& c : cases) {                     \
    SetUp();                                             \
    EXPECT_EQ(failure(c.source), c.message) << c.source; \
  }

// ---------------------------------------------------------------------------
// cpu, canvas, org

TEST_F(ParseDirectivesTest, CpuCanvasOrgRecords) {
  // A record shows the expression in postfix order, with "`-" as unary minus, then the value after
  // "=". Fractions are cut toward zero before the range check: -0.5 becomes 0 and is accepted by
  // cpu. With two operands, org sets PC from the first and LPC from the second; with one, both
  // counters take it.
  const RecordCase cases[] = {
      {"cpu 1.9", "cpu 1.9 =1", 0, 0},
      {"CPU -0.5", "cpu 0.5 `- =0", 0, 0},
      {"canvas 0", "canvas 0 =0", 0, 0},
      {"canvas $FF", "canvas $ff =255", 0, 0},
      {"org $8000", "org $8000 =32768, $8000 =32768", 0x8000, 0x8000},
      {"org $1900, $8000", "org $1900 =6400, $8000 =32768", 0x1900, 0x8000},
      {"org 65535", "org 65535 =65535, 65535 =65535", 65535, 65535},
      {"org $2000/2", "org $2000 2 / =4096, $2000 2 / =4096", 4096, 4096},
      {"org 4096.9 : .l", "org 4096.9 =4096, 4096.9 =4096", 4096, 4096},
  };
  CHECK_RECORD_CASES(cases);
}

TEST_F(ParseDirectivesTest, CpuAndCanvasSetTheirState) {
  records("cpu 1");
  EXPECT_EQ(frame_state.cpu_type, CPU::_65C02);
  // The last cpu statement wins, even within one line.
  records("cpu 1 : cpu 0");
  EXPECT_EQ(frame_state.cpu_type, CPU::_6502);
  records("canvas 171");
  EXPECT_EQ(output_state.canvas_value, 171);
}

TEST_F(ParseDirectivesTest, OrgWithOneOperandRecordsOneExpressionTwice) {
  std::vector<Command> cmds = commands_of("org $8000");
  const auto& org = *command_shape<OrgCmd>(cmds.at(0));
  // Pointer equality is meant here: a lone operand is parsed once and both fields refer to that
  // expression.
  EXPECT_EQ(org.rpn_pc.get(), org.rpn_lpc.get());
  EXPECT_EQ(org.val_pc, org.val_lpc);
}

// Equal operands, on one line or on the lines of a loop's iterations, share
// one expression; different ones do not.
TEST_F(ParseDirectivesTest, EqualOperandsShareOneExpression) {
  std::vector<Command> cmds = commands_of("equb 5, 6, 5 : equw 5 : assert 5");
  ASSERT_EQ(cmds.size(), 5u);
  // Captures cmds by reference, so it reads the new commands after cmds is reassigned below. Byte
  // data has its own command shape; the equw and assert commands used here are plain expression
  // commands.
  auto rpn_of = [&](size_t k) {
    if (const auto* b = command_shape<ByteDataCmd>(cmds[k])) return b->rpn.get();
    return command_shape<ExprCmd>(cmds[k])->rpn.get();
  };
  EXPECT_EQ(rpn_of(0), rpn_of(2));
  EXPECT_NE(rpn_of(0), rpn_of(1));
  // Sharing reaches across directives: the 5 of equw and the 5 of assert use the expression made
  // for equb, although they stand in other columns.
  EXPECT_EQ(rpn_of(0), rpn_of(3));
  EXPECT_EQ(rpn_of(0), rpn_of(4));
  // A column of its own makes an identifier a different token.
  cmds = commands_of("equb x, x,x");
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_NE(rpn_of(0), rpn_of(1));
  EXPECT_NE(rpn_of(1), rpn_of(2));
}

TEST_F(ParseDirectivesTest, CpuCanvasOrgErrors) {
  // These operands need a value at once, so a label defined on a later line is no number yet. A
  // comma that a directive cannot take is an unexpected token, but after the first org operand it
  // announces a second one, so "org 1," is a bad expression. The value of 1 << 80 is rejected, not
  // wrapped into range.
  const ErrorCase cases[] = {
      {"cpu 2", "value out of range for 'cpu' directive"},
      {"cpu -1", "value out of range for 'cpu' directive"},
      {"cpu \"x\"", "value for 'cpu' directive must be a number"},
      {"cpu later\n.later", "value for 'cpu' directive must be a number"},
      {"cpu", "bad expression"},
      {"cpu 1,", "unexpected token ','"},
      {"canvas 256", "value out of range for 'canvas' directive"},
      {"canvas -1", "value out of range for 'canvas' directive"},
      {"Canvas \"x\"", "value for 'canvas' directive must be a number"},
      {"org 65536", "value out of range for 'org' directive"},
      {"org -1", "value out of range for 'org' directive"},
      {"org 0, 65536", "value out of range for 'org' directive"},
      {"org later\n.later", "value for 'org' directive must be a number"},
      {"org", "bad expression"},
      {"org 1,", "bad expression"},
      {"org (1", "bad expression"},
      {"org 1)", "mismatched parentheses"},
      {"org 1 2", "syntax error near '2'"},
      {"org 1, 2, 3", "unexpected token ','"},
      {"org 1 << 80", "value out of range for 'org' directive"},
  };
  CHECK_ERROR_CASES(cases);
}

TEST_F(ParseDirectivesTest, FailingOrgChangesNeitherCounter) {
  // The first org sets both counters to $1000. In the second, $2000 alone would be fine, but 70000
  // is not, so both operands must be checked before either counter is stored.
  EXPECT_EQ(failure("org $1000 : org $2000, 70000"), "value out of range for 'org' directive");
  EXPECT_EQ(frame_state.PC, 0x1000);
  EXPECT_EQ(frame_state.LPC, 0x1000);
}

TEST_F(ParseDirectivesTest, NonFiniteValueHasNoIntegerPart) {
  // A float literal beyond the largest double reads as infinity.
  const std::string inf = "1" + std::string(400, '0') + ".0";
  EXPECT_EQ(failure("x = " + inf + "\ncpu x"), "value for 'cpu' directive must be a finite number");
  SetUp();
  // Infinity minus infinity is NaN, which must be rejected as well.
  EXPECT_EQ(failure("equb " + inf + " - " + inf),
            "value for 'equb' directive must be a finite number");
  SetUp();
  // Negative infinity gets the message about finite numbers, so that check has to come before the
  // range check.
  EXPECT_EQ(failure("org 0 - " + inf), "value for 'org' directive must be a finite number");
}

// ---------------------------------------------------------------------------
// skip, align

TEST_F(ParseDirectivesTest, SkipAndAlignRecords) {
  // Counters may reach $10000, one past the last address, but go no further. An align that needs
  // no padding leaves no record, which covers 0, 1 and an address already on the boundary. Padding
  // is worked out from PC and added to both counters: at $1901, align 16 adds 15 bytes, which
  // takes LPC from $8005 to $8014. When PC is already aligned, an unaligned LPC stays as it is.
  const RecordCase cases[] = {
      {"skip 0", "skip 0 =0", 0, 0},
      {"skip 10", "skip 10 =10", 10, 10},
      {"skip -0.5", "skip 0.5 `- =0", 0, 0},
      {"skip 16.9", "skip 16.9 =16", 16, 16},
      {"org $ff00\nskip 255", "skip 255 =255", 0xffff, 0xffff},
      {"org $ff00\nskip 256", "skip 256 =256", 0x10000, 0x10000},
      {"org $ff00 : skip 256\nskip 0", "skip 0 =0", 0x10000, 0x10000},
      {"org $1234\nalign 256", "align 256 =256", 0x1300, 0x1300},
      {"org $1234 : align 256\nalign 256", "", 0x1300, 0x1300},
      {"org $1234\nalign 0", "", 0x1234, 0x1234},
      {"org $1234\nalign 1", "", 0x1234, 0x1234},
      {"align 65536", "", 0, 0},
      {"org 1\nalign 65536", "align 65536 =65536", 0x10000, 0x10000},
      {"org $ff01\nalign 256", "align 256 =256", 0x10000, 0x10000},
      {"org $1900, $8005\nalign 16", "", 0x1900, 0x8005},
      {"org $1901, $8005\nalign 16", "align 16 =16", 0x1910, 0x8014},
  };
  CHECK_RECORD_CASES(cases);
}

TEST_F(ParseDirectivesTest, SkipAndAlignErrors) {
  // From $ff00, skip 257 would end at $10001, one too far. The physical counter fails with the
  // directive's own range message, the logical one with the message about org. For align the
  // target address counts: from $ffff the next multiple of 7 is 65541, beyond 65536. From $1001,
  // align 4 adds 3 bytes, which PC can take but an LPC of $ffff cannot.
  const ErrorCase cases[] = {
      {"org $ff00 : skip 257", "value out of range for 'skip' directive"},
      {"org $ff00 : skip 256 : skip 1", "value out of range for 'skip' directive"},
      {"skip -1", "value out of range for 'skip' directive"},
      {"skip", "bad expression"},
      {"skip \"a\"", "value for 'skip' directive must be a number"},
      {"skip 1, 2", "unexpected token ','"},
      {"org $1000, $ff00 : skip $200", "logical PC out of bounds (check 'org' directive)"},
      {"org $1000, $ff00 : skip $101", "logical PC out of bounds (check 'org' directive)"},
      {"align -1", "value out of range for 'align' directive"},
      {"nop : align 65537", "value out of range for 'align' directive"},
      {"org $ffff : align 7", "value out of range for 'align' directive"},
      {"org $ff00 : skip 256 : align 3", "value out of range for 'align' directive"},
      {"org $1001, $ffff : align 4", "logical PC out of bounds (check 'org' directive)"},
      {"nop : align 1 << 70", "value out of range for 'align' directive"},
      {"align later\n.later", "value for 'align' directive must be a number"},
  };
  CHECK_ERROR_CASES(cases);
}

// ---------------------------------------------------------------------------
// equb, equs, equw, equd

TEST_F(ParseDirectivesTest, DataRecords) {
  // Operands of equb and equs get one record each, with the value cut toward zero but not reduced
  // to a byte, so 300 stays 300. A label not yet defined has the value "none" yet still counts its
  // byte, so later addresses come out right. Strings advance the counters by characters: the
  // accented sample has five UTF-8 bytes but moves them by 3. Records of equw and equd carry no
  // value and add 2 and 4 per operand, so a string in equw counts as one word.
  const RecordCase cases[] = {
      {"equb 1, 2, 3", "equb 1 =1 | equb 2 =2 | equb 3 =3", 3, 3},
      {"equs \"abc\", 13", "equs \"abc\" =\"abc\" | equs 13 =13", 4, 4},
      {"equs \"\"", "equs \"\" =\"\"", 0, 0},
      {"equs \"\xc3\xa9t\xc3\xa9\"", "equs \"\xc3\xa9t\xc3\xa9\" =\"\xc3\xa9t\xc3\xa9\"", 3, 3},
      {"equb 1.9, -2.5, 300", "equb 1.9 =1 | equb 2.5 `- =-2 | equb 300 =300", 3, 3},
      {"equb later : .later", "equb later =none", 1, 1},
      {"equw \"ab\"", "equw \"ab\"", 2, 2},
      {"EQUD 1, later", "equd 1 | equd later", 8, 8},
      {"equw 1 : equb 2", "equw 1 | equb 2 =2", 3, 3},
      // The last byte at &ffff leaves the counters just past it.
      {"org $ffff\nequb 1", "equb 1 =1", 0x10000, 0x10000},
      {"org $fffe\nequs \"ab\"", "equs \"ab\" =\"ab\"", 0x10000, 0x10000},
      {"org $fffa\nequw 1, 2, 3", "equw 1 | equw 2 | equw 3", 0x10000, 0x10000},
      {"org $fffc\nequd 1", "equd 1", 0x10000, 0x10000},
      {"org $ffff : equb 1\nequs \"\"", "equs \"\" =\"\"", 0x10000, 0x10000},
  };
  CHECK_RECORD_CASES(cases);
}

TEST_F(ParseDirectivesTest, DataErrors) {
  // A missing first operand gives the message about arguments, a missing later one "bad
  // expression". For the logical counter, equb 1 at $ffff still fits and moves it to $10000; the 2
  // after it does not. An equd at $fffd would end at $10001.
  const ErrorCase cases[] = {
      {"equb", "directive 'equb' needs 1 or more arguments"},
      {"equs : nop", "directive 'equs' needs 1 or more arguments"},
      {"EQUW , 1", "directive 'equw' needs 1 or more arguments"},
      {"equd { }", "directive 'equd' needs 1 or more arguments"},
      {"equb 1,", "bad expression"},
      {"equb 1,,2", "bad expression"},
      {"equb 1 2", "syntax error near '2'"},
      {"org 0, $ffff : equb 1, 2", "logical PC out of bounds (check 'org' directive)"},
      {"org 0, $ffff : equs \"ab\"", "logical PC out of bounds (check 'org' directive)"},
      {"org 0, $ffff : equw 1", "logical PC out of bounds (check 'org' directive)"},
      {"org 0, $fffd : equd 1", "logical PC out of bounds (check 'org' directive)"},
  };
  CHECK_ERROR_CASES(cases);
}

TEST_F(ParseDirectivesTest, PhysicalCounterMayPassTheTopInPassOne) {
  // The four bytes take PC from $ffff to $10003 without an error, while LPC goes from 0 to 4. The
  // same overrun of the logical counter is an error already in this pass.
  EXPECT_EQ(failure("org $ffff, 0 : equd 1"), "");
  EXPECT_EQ(frame_state.PC, 0x10003);
}

// ---------------------------------------------------------------------------
// print, error, randomize, assert, guard

TEST_F(ParseDirectivesTest, MessageAndCheckRecords) {
  // A print gets one record per operand and then one for the line end, even with no operands. An
  // error directive makes the same records marked for the error stream, followed by the one that
  // reports the user's error. For assert and guard each operand is a record, but a bare guard
  // still leaves one of its own. None of these moves a counter; the 1s come from the nop.
  const RecordCase cases[] = {
      {"print", "print \"\\n\"", 0, 0},
      {"print \"a\", 1, \"b\"", "print \"a\" | print 1 | print \"b\" | print \"\\n\"", 0, 0},
      {"PRINT later : nop", "print later | print \"\\n\" | nop#ea col 15", 1, 1},
      {"error \"x\", y",
       "print \"x\" >err | print y >err | print \"\\n\" >err | error \"user generated error\" >err",
       0, 0},
      {"Error", "print \"\\n\" >err | error \"user generated error\" >err", 0, 0},
      {"randomize 42", "randomize 42", 0, 0},
      {"randomize \"seed\"", "randomize \"seed\"", 0, 0},
      {"assert 1, x > 2", "assert 1 | assert x 2 >", 0, 0},
      {"guard", "guard", 0, 0},
      {"GUARD : nop", "guard | nop#ea col 9", 1, 1},
      {"guard $1000, end", "guard $1000 | guard end", 0, 0},
  };
  CHECK_RECORD_CASES(cases);
}

TEST_F(ParseDirectivesTest, MessageAndCheckErrors) {
  // A leading comma shows how each directive treats a missing operand. Where operands are
  // optional, as in print and guard, the comma is left over and is an unexpected token. Where one
  // is required, randomize reports a bad expression and assert its message about arguments.
  const ErrorCase cases[] = {
      {"print \"a\",", "bad expression"},
      {"print 1,,2", "bad expression"},
      {"print ,", "unexpected token ','"},
      {"randomize", "bad expression"},
      {"randomize , 1", "bad expression"},
      {"randomize 1, 2", "unexpected token ','"},
      {"assert", "directive 'assert' needs 1 or more arguments"},
      {"assert : nop", "directive 'assert' needs 1 or more arguments"},
      {"assert , 1", "directive 'assert' needs 1 or more arguments"},
      {"assert 1,", "bad expression"},
      {"guard 1,", "bad expression"},
      {"guard ,", "unexpected token ','"},
  };
  CHECK_ERROR_CASES(cases);
}

TEST_F(ParseDirectivesTest, CommaAfterPrintStillRecordsTheLineEnd) {
  // The records are made before the statement end check rejects the comma.
  lines = test::tokenised("error ,");
  // Parsed here and not through commands_of, because that helper expects success.
  ParseResult r;
  test::Outcome o =
      test::capture([&] { r = parse_to_commands(&pass1, lines, 0, 0, ROOT_SCOPE, 0); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, test::error_at("t.asm", 1, "unexpected token ','"));
}

// ---------------------------------------------------------------------------
// export, save, copyblock, clear, warn

TEST_F(ParseDirectivesTest, RecordOnlyDirectives) {
  // A symbol named twice in export is kept once, at its first place; a, @a and A are three
  // different symbols. When save lacks its last two addresses both become the start address, and
  // with just the execution address given the reload address is still the start. A bare warn means
  // -1. The file name is not checked for being a string here, so "save 5" is recorded.
  const RecordCase cases[] = {
      {"export \"f\"", "export \"f\"", 0, 0},
      {"export \"f\", a, b, a, @m, @m", "export \"f\", a, b, @m", 0, 0},
      {"export \"f\", a, @a, A", "export \"f\", a, @a, A", 0, 0},
      {"export name + \".s\", *", "export name \".s\" +, $PC", 0, 0},
      {"save \"f\", 1, 2", "save \"f\", 1, 2, 1, 1", 0, 0},
      {"save \"f\", start, end, go", "save \"f\", start, end, go, start", 0, 0},
      {"save 5, s, e, x, r", "save 5, s, e, x, r", 0, 0},
      {"save \"f\", 1, 2 : nop", "save \"f\", 1, 2, 1, 1 | nop#ea col 18", 1, 1},
      {"copyblock 1, 2, 3", "copyblock 1, 2, 3", 0, 0},
      {"clear $1000, $2000", "clear $1000, $2000", 0, 0},
      {"warn", "warn -1", 0, 0},
      {"warn : nop", "warn -1 | nop#ea col 8", 1, 1},
      {"WARN 0", "warn 0", 0, 0},
      {"warn \"x\"", "warn \"x\"", 0, 0},
  };
  CHECK_RECORD_CASES(cases);
}

TEST_F(ParseDirectivesTest, RecordOnlyDirectiveErrors) {
  // A missing operand with no comma before it is named in the message, as in "save \"f\"", but
  // after a comma the parser is already reading an expression and reports a bad one. Symbol lists
  // of export have their own message, which also covers an "@" without a name behind it.
  const ErrorCase cases[] = {
      {"export", "bad expression"},
      {"export \"f\",", "symbol expected in 'export' directive"},
      {"export \"f\", 5", "symbol expected in 'export' directive"},
      {"export \"f\", @", "symbol expected in 'export' directive"},
      {"export \"f\", @ 5", "symbol expected in 'export' directive"},
      {"export \"f\" a", "syntax error near 'a'"},
      {"export \"f\", a b", "unexpected token 'b'"},
      {"save", "bad expression"},
      {"save \"f\"", "'save' directive needs start address"},
      {"save \"f\", 1", "'save' directive needs end address"},
      {"save \"f\",", "bad expression"},
      {"save , 1, 2", "bad expression"},
      {"save \"f\", 1, 2, 3, 4, 5", "unexpected token ','"},
      {"copyblock", "bad expression"},
      {"copyblock 1", "'copyblock' directive needs end address"},
      {"copyblock 1, 2", "'copyblock' directive needs destination address"},
      {"copyblock 1, 2,", "bad expression"},
      {"copyblock 1, 2, 3, 4", "unexpected token ','"},
      {"clear 1", "'clear' directive needs end address"},
      {"clear 1, 2, 3", "unexpected token ','"},
      {"warn ,", "unexpected token ','"},
      {"warn 1, 0", "unexpected token ','"},
  };
  CHECK_ERROR_CASES(cases);
}

TEST_F(ParseDirectivesTest, DefaultAddressesOfSaveAreCopiesOfTheStart) {
  std::vector<Command> cmds = commands_of("save \"f\", s, e");
  const auto& save = *command_shape<SaveCmd>(cmds.at(0));
  // Unlike org, which shares one expression, the defaults are separate objects with equal tokens,
  // so a change made through one address does not reach the others.
  EXPECT_NE(save.exec_addr.get(), save.start_addr.get());
  EXPECT_NE(save.reload_addr.get(), save.start_addr.get());
  EXPECT_NE(save.reload_addr.get(), save.exec_addr.get());
  EXPECT_TRUE(std::ranges::equal(*save.exec_addr, *save.start_addr));
}

TEST_F(ParseDirectivesTest, WarnDefaultIsMinusOneInDecimal) {
  std::vector<Command> cmds = commands_of("warn");
  const auto& warn = *command_shape<ExprCmd>(cmds.at(0));
  // The default is a single integer token holding -1, not a 1 followed by a unary minus as a
  // written -1 would give.
  ASSERT_EQ(warn.rpn->size(), 1u);
  EXPECT_EQ(token_integer((*warn.rpn)[0]), -1);
  EXPECT_EQ(token_int_type((*warn.rpn)[0]), INT_TYPE::DECIMAL);
}

TEST_F(ParseDirectivesTest, RecordsCarryTheScopeOfTheStatement) {
  std::vector<Command> cmds =
      commands_of("{ save \"f\", 1, 2 : print 1 : equb 1 : equw 2 : export \"x\" : skip 1 }");
  // The print makes two records, so the six directives give seven, and the braces add one at each
  // end.
  ASSERT_EQ(cmds.size(), 9u);
  // Skips the brace records at 0 and 8; those between them must all carry the scope the braces
  // open.
  for (size_t k = 1; k < 8; ++k)
    EXPECT_EQ(scope_to_string(command_scope(cmds[k])), "(0, 0)") << test::describe(cmds[k]);
  EXPECT_EQ(directive_word(cmds[1]), "save");
  // A scope record comes from no directive, so its word is empty.
  EXPECT_EQ(directive_word(cmds[0]), "");
}

}  // namespace
}  // namespace vorel
