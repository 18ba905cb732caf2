// Addressing-mode recognition: each operand shape of a source statement
// gives its mode, operand expression and token count on both processors,
// and operands that fit no form end the run with the right message.
#include <gtest/gtest.h>

#include <string>

#include "frame/state.h"
#include "isa/isa.h"
#include "support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

struct ModeCase {
  const char* source;  // a statement: mnemonic and operand
  // The mode by shape of the operand alone. It need not exist for the mnemonic: a bare "lda" is
  // expected to give ACCUMULATOR.
  MODE mode;
  // Items are each followed by a blank in postfix order, and an operand without an expression
  // reads as a single blank.
  const char* rpn;  // rpn_to_string of the expression; nullptr: not checked
  // Tokens used after the mnemonic. "lda (zp),y" uses five, while "lda 5,z" uses one and leaves
  // the comma unread for whoever continues with the statement.
  int step;
};

// Result of one recognition. The form means something only when the outcome has status 0, since a
// call that ends in an error assigns nothing to it.
struct Recognised {
  test::Outcome outcome;
  OperandForm form;
};

class Modes : public ::testing::Test {
 protected:
  static constexpr CPU NMOS = CPU::_6502;
  static constexpr CPU CMOS = CPU::_65C02;

  void SetUp() override { reset_state(); }

  // Recognises the operand of `source` (its first token is the mnemonic).
  // The operand view has no padding: reads past it must yield EOL.
  Recognised recognise(const std::string& source, CPU cpu) {
    // The processor goes in through the shared frame state, because determine_addressing_mode
    // takes no processor argument.
    frame_state.cpu_type = cpu;
    // The file name and the line number 3 come back in the error text that expect_error compares,
    // so the two places have to agree.
    TokenisedLine line = tokenise(source, intern("t.asm"), 3);
    Recognised r;
    // An operand that fits no form ends the run. Under test::capture this becomes a status and an
    // error text that the test can compare.
    r.outcome = test::capture([&] {
      const Token& mnem = line.tokens.at(0);
      // The mnemonic is passed twice: the lower-case text for comparisons and the token with the
      // source spelling, which messages quote as 'LDA'. The view starts at 1 to skip the mnemonic.
      r.form = determine_addressing_mode(mnem, to_lower(*mnem.v.name), TokenView(line.tokens, 1),
                                         line.fname, line.line_nr);
    });
    return r;
  }

  void expect_cases(const std::vector<ModeCase>& cases, CPU cpu) {
    for (const ModeCase& c : cases) {
      SCOPED_TRACE(std::string(c.source) + (cpu == NMOS ? " on 6502" : " on 65C02"));
      Recognised r = recognise(c.source, cpu);
      // Stops the helper at the first row that ends in an error, as its form would hold nothing
      // worth comparing. The rows after it are then not run.
      ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
      EXPECT_EQ(r.form.mode, c.mode);
      EXPECT_EQ(r.form.step, c.step);
      if (c.rpn) {
        EXPECT_EQ(rpn_to_string(r.form.rpn), c.rpn);
      }
    }
  }

  // Compares the whole error output, including prefix and final newline, so a second message or a
  // changed position fails too.
  void expect_error(const std::string& source, CPU cpu, const std::string& message) {
    SCOPED_TRACE(source);
    Recognised r = recognise(source, cpu);
    EXPECT_EQ(r.outcome.status, 1);
    EXPECT_EQ(r.outcome.err, "*** error in pass 1: file t.asm, line 3: " + message + "\n");
  }
};

// A statement end or a brace straight after the mnemonic gives IMPLIED or ACCUMULATOR, depending
// on the mnemonic. A leading "a" in either case is taken as the register before any expression is
// read, so "asl a+1" uses one token and leaves the rest.
TEST_F(Modes, OperandsWithoutExpression) {
  const std::vector<ModeCase> both = {
      {"nop", MODE::IMPLIED, " ", 0},
      {"rts", MODE::IMPLIED, " ", 0},
      {"clc", MODE::IMPLIED, " ", 0},
      {"nop : rts", MODE::IMPLIED, " ", 0},
      {"nop }", MODE::IMPLIED, " ", 0},
      {"rts {", MODE::IMPLIED, " ", 0},
      {"asl", MODE::ACCUMULATOR, " ", 0},
      {"lsr", MODE::ACCUMULATOR, " ", 0},
      {"rol", MODE::ACCUMULATOR, " ", 0},
      {"ror", MODE::ACCUMULATOR, " ", 0},
      {"inc", MODE::ACCUMULATOR, " ", 0},
      {"lda", MODE::ACCUMULATOR, " ", 0},
      {"bne", MODE::ACCUMULATOR, " ", 0},
      {"asl a", MODE::ACCUMULATOR, " ", 1},
      {"asl A", MODE::ACCUMULATOR, " ", 1},
      {"lda a", MODE::ACCUMULATOR, " ", 1},
      {"bne a", MODE::ACCUMULATOR, " ", 1},
      {"asl a,x", MODE::ACCUMULATOR, " ", 1},
      {"asl a+1", MODE::ACCUMULATOR, " ", 1},
      // Only a leading "a" is the register; elsewhere it is a symbol.
      {"lda (a),y", MODE::INDIRECT_ZP_Y, "a ", 5},
      {"lda 0+a", MODE::ZEROPAGE, "0 a + ", 3},
      {"lda [a]", MODE::ZEROPAGE, "a ", 3},
  };
  expect_cases(both, NMOS);
  expect_cases(both, CMOS);
  // Run for the 6502 alone, because the 65C02 table has no jam.
  expect_cases({{"jam", MODE::IMPLIED, " ", 0}}, NMOS);
}

// The "#" is tested before the branch rule, so "bne #1" is IMMEDIATE. After a branch, a leading
// run of one sign is an anonymous label reference: blanks inside the run are ignored, and it ends
// at the first different token, so "bne -5" uses just the sign. Parentheses or a leading 0 make it
// an ordinary expression.
TEST_F(Modes, ImmediateAndBranchOperands) {
  const std::vector<ModeCase> both = {
      {"lda #1,x", MODE::IMMEDIATE, "1 ", 2},
      {"lda #<table+1", MODE::IMMEDIATE, nullptr, 5},
      {"bne #1", MODE::IMMEDIATE, "1 ", 2},
      {"bne -", MODE::RELATIVE, "\"-\" ", 1},
      {"bne ---", MODE::RELATIVE, "\"---\" ", 3},
      {"bne - - -", MODE::RELATIVE, "\"---\" ", 3},
      {"bne +", MODE::RELATIVE, "\"+\" ", 1},
      {"bne ++", MODE::RELATIVE, "\"++\" ", 2},
      {"BNE -", MODE::RELATIVE, "\"-\" ", 1},
      {"bne -5", MODE::RELATIVE, "\"-\" ", 1},
      {"bne -label", MODE::RELATIVE, "\"-\" ", 1},
      {"bne -+", MODE::RELATIVE, "\"-\" ", 1},
      {"bne (-5)", MODE::RELATIVE, nullptr, 4},
      {"bne 0-5", MODE::RELATIVE, "0 5 - ", 3},
      {"bne label", MODE::RELATIVE, "label ", 1},
      {"bne label+3", MODE::RELATIVE, "label 3 + ", 3},
      {"bne (label)", MODE::RELATIVE, "label ", 3},
      {"bne [label]", MODE::RELATIVE, "label ", 3},
      {"bne label : nop", MODE::RELATIVE, "label ", 1},
      {"bne \"--\"", MODE::RELATIVE, "\"--\" ", 1},
  };
  expect_cases(both, NMOS);
  expect_cases(both, CMOS);
  // The 6502 table has no bra, so these rows need the 65C02.
  expect_cases({{"bra -", MODE::RELATIVE, "\"-\" ", 1}, {"bra (x)", MODE::RELATIVE, "x ", 3}},
               CMOS);
  expect_error("lda #", NMOS, "bad expression");
  expect_error("lda # : nop", NMOS, "bad expression");
}

// A run of signs and a quoted text of the same signs must give equal tokens, so that later steps
// can treat both as the same label reference.
TEST_F(Modes, AnonymousReferenceEqualsTextLiteral) {
  Recognised run = recognise("bne --", NMOS);
  Recognised text = recognise("bne \"--\"", NMOS);
  ASSERT_EQ(run.form.rpn.size(), 1u);
  ASSERT_EQ(text.form.rpn.size(), 1u);
  EXPECT_EQ(run.form.rpn[0].kind, TOKEN::STRING);
  EXPECT_TRUE(run.form.rpn[0] == text.form.rpn[0]);
}

// The opening parenthesis selects these forms, and what follows the expression decides between
// them. In "lda (1)+2,y" the parenthesis closes early, yet the operand still counts as indirect
// with y and uses all seven tokens.
TEST_F(Modes, ParenthesisedOperandsOnBothProcessors) {
  const std::vector<ModeCase> both = {
      {"lda (zp,x)", MODE::INDIRECT_ZP_X, "zp ", 5},
      {"LDA (zp , X)", MODE::INDIRECT_ZP_X, "zp ", 5},
      {"lda (zp+1,x)", MODE::INDIRECT_ZP_X, "zp 1 + ", 7},
      {"lda ((zp),x)", MODE::INDIRECT_ZP_X, "zp ", 7},
      {"lda (x,x)", MODE::INDIRECT_ZP_X, "x ", 5},
      {"lda (zp,x),y", MODE::INDIRECT_ZP_X, "zp ", 5},
      {"lda (zp),y", MODE::INDIRECT_ZP_Y, "zp ", 5},
      {"lda (zp),Y", MODE::INDIRECT_ZP_Y, "zp ", 5},
      {"lda (zp+1),y", MODE::INDIRECT_ZP_Y, "zp 1 + ", 7},
      {"lda (zp],y", MODE::INDIRECT_ZP_Y, "zp ", 5},
      {"lda (zp),y+1", MODE::INDIRECT_ZP_Y, "zp ", 5},
      {"lda (1)+2,y", MODE::INDIRECT_ZP_Y, "1 2 + ", 7},
      {"jmp (vector)", MODE::INDIRECT_ABS, "vector ", 3},
      {"jmp (vector),x", MODE::INDIRECT_ABS, "vector ", 3},
      {"JMP (vector)", MODE::INDIRECT_ABS, "vector ", 3},
  };
  expect_cases(both, NMOS);
  expect_cases(both, CMOS);
  // On the 6502 a lone parenthesised operand gives INDIRECT_ABS whatever the mnemonic, and jmp
  // with x gives INDIRECT_ZP_X.
  expect_cases(
      {
          {"jmp (table,x)", MODE::INDIRECT_ZP_X, "table ", 5},
          {"lda (zp)", MODE::INDIRECT_ABS, "zp ", 3},
          {"lda (base+1)*2", MODE::INDIRECT_ABS, "base 1 + 2 * ", 7},
          {"lda (zp),x", MODE::INDIRECT_ABS, "zp ", 3},
      },
      NMOS);
  // On the 65C02 the mnemonic matters: jmp gets the absolute indirect forms, and others get
  // INDIRECT_ZP.
  expect_cases(
      {
          {"jmp (table,x)", MODE::INDIRECT_ABS_X, "table ", 5},
          {"JMP (table,X)", MODE::INDIRECT_ABS_X, "table ", 5},
          {"lda (zp)", MODE::INDIRECT_ZP, "zp ", 3},
          {"lda (base+1)*2", MODE::INDIRECT_ZP, "base 1 + 2 * ", 7},
          {"lda (zp),x", MODE::INDIRECT_ZP, "zp ", 3},
      },
      CMOS);
}

// Three kinds of failure: a good expression followed by something that fits no form names the
// instruction, an empty or broken expression gives "bad expression", and stray parentheses are
// reported by the expression parser itself.
TEST_F(Modes, ParenthesisedOperandsThatFitNoForm) {
  const std::string unable = "unable to determine addressing mode for instruction '";
  for (CPU cpu : {NMOS, CMOS}) {
    expect_error("lda (zp,y)", cpu, unable + "lda'");
    expect_error("lda (1,2)", cpu, unable + "lda'");
    expect_error("jmp (vector,y)", cpu, unable + "jmp'");
    expect_error("lda (zp", cpu, unable + "lda'");
    expect_error("lda (zp : nop", cpu, unable + "lda'");
    expect_error("lda (zp,x", cpu, unable + "lda'");
    expect_error("lda (zp,x]", cpu, unable + "lda'");
    expect_error("lda (zp,\"x\")", cpu, unable + "lda'");
    expect_error("LDA (zp,y)", cpu, unable + "LDA'");
    expect_error("lda (", cpu, "bad expression");
    expect_error("lda (,x", cpu, "bad expression");
    expect_error("lda ((zp,x))", cpu, "bad expression");
    expect_error("lda ()", cpu, "syntax error near ')'");
    expect_error("lda (a))", cpu, "mismatched parentheses");
  }
}

// Operands without a leading parenthesis get a zero-page mode here, even "jmp label", as the size
// of the value is not considered. An index counts only when the comma is followed by the single
// name x or y; otherwise the operand ends before the comma. Square brackets just group, so
// "[zp,x]" is an error.
TEST_F(Modes, PlainAndIndexedOperands) {
  const std::vector<ModeCase> both = {
      {"lda 5,x", MODE::ZEROPAGE_X, "5 ", 3},
      {"lda 5,X", MODE::ZEROPAGE_X, "5 ", 3},
      {"ldx 5,y", MODE::ZEROPAGE_Y, "5 ", 3},
      {"ldx 5,Y", MODE::ZEROPAGE_Y, "5 ", 3},
      {"lda 5", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5 : nop", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,z", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,xx", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,Xy", MODE::ZEROPAGE, "5 ", 1},
      // A name with other than ASCII letters is no register, even one whose
      // lower case is a single letter too.
      {"lda 5,\u00c9", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,\u2169", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,\u00e9x", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,1", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,\"x\"", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,", MODE::ZEROPAGE, "5 ", 1},
      {"lda 5,x,y", MODE::ZEROPAGE_X, "5 ", 3},
      {"lda 5,x+1", MODE::ZEROPAGE_X, "5 ", 3},
      {"lda x", MODE::ZEROPAGE, "x ", 1},
      {"lda y,x", MODE::ZEROPAGE_X, "y ", 3},
      {"lda [5]", MODE::ZEROPAGE, "5 ", 3},
      {"lda [5],y", MODE::ZEROPAGE_Y, "5 ", 5},
      {"jmp label", MODE::ZEROPAGE, "label ", 1},
      {"lda table+2*3,x", MODE::ZEROPAGE_X, "table 2 3 * + ", 7},
  };
  expect_cases(both, NMOS);
  expect_cases(both, CMOS);
  expect_error("lda [zp,x]", NMOS, "bad expression");
  expect_error("lda ,x", NMOS, "bad expression");
}

TEST_F(Modes, KeepsNothingBetweenCalls) {
  // The same statement on a changed processor gives the new processor's form.
  EXPECT_EQ(recognise("lda (zp)", NMOS).form.mode, MODE::INDIRECT_ABS);
  // The state is not reset between these calls, so a result remembered by statement text would
  // show up as the wrong mode.
  EXPECT_EQ(recognise("lda (zp)", CMOS).form.mode, MODE::INDIRECT_ZP);
  EXPECT_EQ(recognise("lda (zp)", NMOS).form.mode, MODE::INDIRECT_ABS);
}

}  // namespace
}  // namespace vorel
