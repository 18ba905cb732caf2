// Instruction parsing: the zero-page/absolute choice from the pass-1 value,
// opcode selection on both processors, the pass-1 value kept for pass 2, the
// counter advance, and every error with its exact text. The last tests check
// the selection against the published opcode matrix of both processors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/state.h"
#include "isa/isa.h"
#include "support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

// The expected pass-1 value: none, a 16-bit number or a text.
struct Val {
  // The enumerators live inside Val because NONE is also the name of the ready-made constant
  // below, so the switch in expect_cases has to spell out Val::NONE.
  enum Kind { NONE, NUM, TEXT } kind;
  long num = 0;
  const char* text = "";
};
const Val NONE{Val::NONE};
Val num(long n) { return {Val::NUM, n}; }
Val text(const char* s) { return {Val::TEXT, 0, s}; }

// One successful parse: the source line and what must come out of it. The length is in bytes and
// is checked through the counters, not through a field of the parsed instruction.
struct Case {
  // This is a bare pointer, so the text must outlive the expect_cases call that reads it. String
  // literals do so trivially.
  const char* source;  // mnemonic, optional "!", operand
  int opcode;
  int length;
  Val val;
  // Number of operand tokens consumed, counted after the mnemonic and after a forcing "!". "lda
  // -1" gives 2 because the minus is a token of its own, "lda (zp),y" gives 5, and "lda !5" gives
  // 1.
  int step;
};

// When the parse fails, the assignment to parsed is never completed and it keeps its default
// value, so check outcome.status before reading it.
struct Result {
  test::Outcome outcome;
  ParsedInstruction parsed;
};

class ParseInstruction : public ::testing::Test {
 protected:
  static constexpr CPU NMOS = CPU::_6502;
  static constexpr CPU CMOS = CPU::_65C02;

  // Runs before each test, so a symbol that one test adds, such as "ptr" in the scope test, cannot
  // change the zero-page choice in another.
  void SetUp() override {
    reset_state();
    // Known symbols; "later" and anything else stays undefined.
    add_to_nametable("zp", ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(0x70)));
    // The value lies above 255, so this name selects the absolute form where "zp" selects the
    // zero-page form.
    add_to_nametable("table", ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(0x1234)));
    add_to_nametable("msg", ROOT_SCOPE, ROOT_SCOPE, Value(std::string("hi")));
    add_to_nametable("infinite", ROOT_SCOPE, ROOT_SCOPE,
                     Value(std::numeric_limits<double>::infinity()));
    // As a double this is a whole number with far more than 16 trailing zero bits, so reducing it
    // modulo 65536 gives 0.
    add_to_nametable("huge", ROOT_SCOPE, ROOT_SCOPE, Value(1e300));
    add_to_nametable("notanumber", ROOT_SCOPE, ROOT_SCOPE,
                     Value(std::numeric_limits<double>::quiet_NaN()));
  }

  // Parses `source` as the statement parser hands it over: the mnemonic,
  // then the tokens after it (after the "!" when one follows it).
  Result parse(const std::string& source, CPU cpu) {
    // The processor has to be set before the call, since parse_instruction does not receive it as
    // an argument. It stays set after the parse.
    frame_state.cpu_type = cpu;
    TokenisedLine line = tokenise(source, intern("t.asm"), 3);
    // The size test comes first because a line such as "rts" has no second token to look at.
    bool force = line.tokens.size() > 1 && line.tokens[1].kind == TOKEN::EXCLAMATION_MARK;
    Result r;
    // Only parse_instruction runs inside the capture, so its status and error text can be compared
    // afterwards. Tokenising the line happens outside it.
    r.outcome = test::capture([&] {
      // The view starts at token 1, or at token 2 when a "!" has to be skipped. The "!" itself
      // reaches the parser only as the force flag.
      r.parsed = parse_instruction(line.tokens.at(0), TokenView(line.tokens, force ? 2 : 1),
                                   ROOT_SCOPE, line.fname, line.line_nr, force);
    });
    return r;
  }

  // Parses each case with fresh counters and compares opcode, length, step and pass-1 value. A
  // failed ASSERT leaves this helper only: the remaining cases of the list are skipped, but the
  // calling test carries on.
  void expect_cases(const std::vector<Case>& cases, CPU cpu) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.source) + (cpu == NMOS ? " on 6502" : " on 65C02"));
      // The counters are set again for each case because a successful parse advances them. They
      // start at different values so that mixing up PC and LPC would show.
      frame_state.PC = 0x2000;
      frame_state.LPC = 0x1000;
      Result r = parse(c.source, cpu);
      ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
      EXPECT_EQ(r.parsed.opcode, c.opcode);
      EXPECT_EQ(frame_state.PC, 0x2000 + c.length);
      EXPECT_EQ(frame_state.LPC, 0x1000 + c.length);
      EXPECT_EQ(r.parsed.step, c.step);
      const std::optional<Value>& v = r.parsed.val;
      switch (c.val.kind) {
        case Val::NONE:
          EXPECT_FALSE(v.has_value());
          break;
        case Val::NUM:
          ASSERT_TRUE(v.has_value());
          // Besides protecting the std::get below, this proves that a floating-point operand was
          // converted: "lda 255.9" must yield the integer 255, not a float.
          ASSERT_TRUE(is_int(*v));
          EXPECT_EQ(std::get<mpz_class>(*v), c.val.num);
          break;
        case Val::TEXT:
          ASSERT_TRUE(v.has_value());
          ASSERT_TRUE(is_text(*v));
          EXPECT_EQ(std::get<std::string>(*v), c.val.text);
          break;
      }
    }
  }

  // Expects a failing parse and compares the complete output, so extra text before or after the
  // message also fails. The file name and line number match those that parse passes in. It suits
  // only errors raised before either counter moves, which is why the counter bound test does its
  // own checks.
  void expect_error(const std::string& source, CPU cpu, const std::string& message) {
    SCOPED_TRACE(source);
    frame_state.PC = 0x2000;
    frame_state.LPC = 0x1000;
    Result r = parse(source, cpu);
    EXPECT_EQ(r.outcome.status, 1);
    EXPECT_EQ(r.outcome.err, "*** error in pass 1: file t.asm, line 3: " + message + "\n");
    EXPECT_EQ(frame_state.PC, 0x2000);  // nothing reserved
    EXPECT_EQ(frame_state.LPC, 0x1000);
  }
};

// Ends with the opening quote. Callers append the mnemonic as it was written, plus the closing
// quote.
const std::string NO_SUCH = "no such combination of addressing mode and instruction '";

// The value is cut towards zero, then reduced modulo 65536, and only the result is compared with
// 256. So -1.5 becomes -1 and then 65535, which is absolute; -65535 becomes 1, which is zero page;
// 65791 is 65536 + 255 and becomes 255, while 65792 becomes 256 and needs three bytes.
TEST_F(ParseInstruction, ZeroPageOrAbsoluteFromTheValue) {
  const std::vector<Case> both = {
      {"lda $FF", 0xA5, 2, num(255), 1},
      {"lda $100", 0xAD, 3, num(256), 1},
      {"lda 0", 0xA5, 2, num(0), 1},
      {"lda -1", 0xAD, 3, num(65535), 2},
      {"lda -65535", 0xA5, 2, num(1), 2},
      {"lda 65536", 0xA5, 2, num(0), 1},
      {"lda 65791", 0xA5, 2, num(255), 1},
      {"lda 65792", 0xAD, 3, num(256), 1},
      {"lda 255.9", 0xA5, 2, num(255), 1},
      {"lda 256.0", 0xAD, 3, num(256), 1},
      {"lda -1.5", 0xAD, 3, num(65535), 2},
      {"lda -0.5", 0xA5, 2, num(0), 2},
      {"lda zp", 0xA5, 2, num(0x70), 1},
      {"lda table", 0xAD, 3, num(0x1234), 1},
      {"lda zp,x", 0xB5, 2, num(0x70), 3},
      {"lda table,x", 0xBD, 3, num(0x1234), 3},
      // No zero-page form indexed by y: widened whatever the value.
      {"lda 5,y", 0xB9, 3, num(5), 3},
      {"ldx 5,y", 0xB6, 2, num(5), 3},
      {"ldx 256,y", 0xBE, 3, num(256), 3},
      {"jmp 5", 0x4C, 3, num(5), 1},
      {"jsr 5", 0x20, 3, num(5), 1},
      // "!" forces the absolute form and keeps the value.
      {"lda !5", 0xAD, 3, num(5), 1},
      {"LDA !zp,x", 0xBD, 3, num(0x70), 3},
      {"nop !", 0xEA, 1, NONE, 0},
      {"lda !#5", 0xA9, 2, NONE, 2},
      {"lda !(zp),y", 0xB1, 2, NONE, 5},
      // The mnemonic matches in any case.
      {"LDA $FF", 0xA5, 2, num(255), 1},
      {"Lda $100", 0xAD, 3, num(256), 1},
  };
  expect_cases(both, NMOS);
  expect_cases(both, CMOS);
  // "top" is kept out of the shared list because its opcode differs between the processors. With
  // no zero-page form to pick, even the operand 5 takes three bytes.
  expect_cases({{"top 5", 0x0C, 3, num(5), 1}}, NMOS);
  expect_cases({{"top 5", 0x5C, 3, num(5), 1}}, CMOS);
}

// An operand that cannot be evaluated yet leaves no pass-1 value, and the absolute form is chosen
// because its two operand bytes can hold whatever the symbol turns out to be. One unknown name is
// enough: "zp+later" is unresolved although "zp" is known.
TEST_F(ParseInstruction, UnresolvedOperands) {
  const std::vector<Case> both = {
      {"lda later", 0xAD, 3, NONE, 1},
      {"lda later+1", 0xAD, 3, NONE, 3},
      {"lda later,x", 0xBD, 3, NONE, 3},
      {"ldx later,y", 0xBE, 3, NONE, 3},
      {"lda zp+later", 0xAD, 3, NONE, 3},
      // Only these keep the zero-page form: their indexed form has no twin.
      {"stx later,y", 0x96, 2, NONE, 3},
      {"sty later,x", 0x94, 2, NONE, 3},
      {"STX later,Y", 0x96, 2, NONE, 3},
      {"stx !later,y", 0x96, 2, NONE, 3},
      {"sty !later,x", 0x94, 2, NONE, 3},
      // Not evaluated in pass 1 in any other mode, known or not.
      {"lda #later", 0xA9, 2, NONE, 2},
      {"lda #5", 0xA9, 2, NONE, 2},
      {"lda (later),y", 0xB1, 2, NONE, 5},
      {"lda (zp,x)", 0xA1, 2, NONE, 5},
      {"jmp (later)", 0x6C, 3, NONE, 3},
      {"bne later", 0xD0, 2, NONE, 1},
      {"beq -", 0xF0, 2, NONE, 1},
      {"bpl ++", 0x10, 2, NONE, 2},
  };
  expect_cases(both, NMOS);
  expect_cases(both, CMOS);
  // Tested on the 6502 alone; like "stx", it keeps its two-byte form when indexed by y.
  expect_cases({{"sax later,y", 0x97, 2, NONE, 3}}, NMOS);
  // "stx" indexed by x is no exception.
  expect_error("stx later,x", NMOS, NO_SUCH + "stx'");
  // An unresolved operand asks for the absolute form here as well, and "dop" has none. The same
  // mnemonic with a known small value is accepted, as "dop 5" shows in the duplicates test.
  expect_error("dop later", NMOS, NO_SUCH + "dop'");
}

// The expression is kept in postfix order even when it has no value yet, so it can be evaluated
// later.
TEST_F(ParseInstruction, KeepsTheRecognisedExpression) {
  Result r = parse("lda zp+later", NMOS);
  EXPECT_EQ(rpn_to_string(r.parsed.rpn), "zp later + ");
  r = parse("lda zp,x", NMOS);
  // The ",x" belongs to the addressing mode and is not part of the stored expression, although
  // step does count its two tokens.
  EXPECT_EQ(rpn_to_string(r.parsed.rpn), "zp ");
  r = parse("rts", NMOS);
  EXPECT_TRUE(r.parsed.rpn.empty());
}

TEST_F(ParseInstruction, TextOperands) {
  // A text operand selects the zero-page form whatever its content, and "!" does not widen it:
  // "lda !msg" still gives 0xA5. The text itself is kept as the pass-1 value.
  expect_cases({{"lda \"ab\"", 0xA5, 2, text("ab"), 1},
                {"lda msg", 0xA5, 2, text("hi"), 1},
                {"lda !msg", 0xA5, 2, text("hi"), 1},
                {"ldx msg,y", 0xB6, 2, text("hi"), 3}},
               NMOS);
  // Text is not widened to the absolute form, so a mnemonic and mode without a zero-page form
  // fail. "jmp" has none at all, and "lda" has none indexed by y, while "ldx msg,y" above
  // succeeds.
  expect_error("jmp \"ab\"", NMOS, NO_SUCH + "jmp'");
  expect_error("lda msg,y", NMOS, NO_SUCH + "lda'");
}

TEST_F(ParseInstruction, EvaluationFaultsInZeroPageModesOnly) {
  // Immediate and indirect operands are not evaluated in pass 1, so the division by zero goes
  // unnoticed here. The step still covers the whole operand: "#", "1", "/" and "0" make 4.
  expect_cases({{"lda #1/0", 0xA9, 2, NONE, 4}, {"lda (1/0),y", 0xB1, 2, NONE, 7}}, NMOS);
  Result r = parse("lda 1/0", NMOS);
  EXPECT_EQ(r.outcome.status, 1);
  // Only the position prefix is checked, so the wording of the evaluation error can change without
  // touching this test.
  EXPECT_NE(r.outcome.err.find("*** error in pass 1: file t.asm, line 3: "), std::string::npos);
}

TEST_F(ParseInstruction, OperandsWithoutIntegerFormEndTheRun) {
  // The largest finite double is 2^1024 - 2^971. This number lies exactly halfway between it and
  // 2^1024, and the tie rounds up to infinity. One less is therefore the largest integer that
  // still converts to a finite double.
  const mpz_class limit = (mpz_class(1) << 1024) - (mpz_class(1) << 970);  // rounds to inf
  const std::string too_large = "integer too large to convert to a floating-point number";
  const std::string no_integer = "' is infinite or not a number";
  expect_error("lda infinite", NMOS, "value in instruction 'lda" + no_integer);
  expect_error("LDA -infinite", NMOS, "value in instruction 'LDA" + no_integer);
  expect_error("lda notanumber,x", NMOS, "value in instruction 'lda" + no_integer);
  expect_error("lda " + limit.get_str(), NMOS, too_large);
  // The sign makes no difference to the range check, nor to the message.
  expect_error("lda -" + limit.get_str(), NMOS, too_large);
  // Large but finite: reduced like any other number.
  const std::string largest = mpz_class(limit - 1).get_str();
  // The last case shows that integers are reduced exactly: the limit is a multiple of 65536, so
  // one less leaves 65535, whereas a detour through a double would round to a multiple of 65536
  // and give 0. Its c_str() pointer is valid only because the temporary string lives until this
  // whole call ends; moving the list into a variable would leave it dangling.
  expect_cases({{"lda huge", 0xA5, 2, num(0), 1},
                {"lda 65536.5", 0xA5, 2, num(0), 1},
                {("lda " + largest).c_str(), 0xAD, 3, num(65535), 1}},
               NMOS);
  // Operands that are not evaluated in pass 1 are not checked there.
  expect_cases({{"lda #infinite", 0xA9, 2, NONE, 2}}, NMOS);
}

TEST_F(ParseInstruction, OpcodeChoiceAmongDuplicates) {
  // When several opcodes share a mnemonic and mode, a documented one is preferred, and among
  // equals the lowest opcode wins. EveryTableEntryIsReachable checks this rule over both full
  // tables; these cases pin concrete results.
  expect_cases(
      {
          {"nop", 0xEA, 1, NONE, 0},
          {"sbc #1", 0xE9, 2, NONE, 2},
          {"jam", 0x02, 1, NONE, 0},
          {"anc #1", 0x0B, 2, NONE, 2},
          {"dop #1", 0x80, 2, NONE, 2},
          {"dop 5", 0x04, 2, num(5), 1},
          {"dop 5,x", 0x14, 2, num(5), 3},
          {"top 5,x", 0x1C, 3, num(5), 3},
          {"sax 5,y", 0x97, 2, num(5), 3},
      },
      NMOS);
  // The same source lines as above can give other opcodes here: "dop 5" is 0x04 on the 6502 but
  // 0x44 on the 65C02.
  expect_cases(
      {
          {"nop", 0xEA, 1, NONE, 0},
          {"dop #1", 0x02, 2, NONE, 2},
          {"dop 5", 0x44, 2, num(5), 1},
          {"dop 5,x", 0x54, 2, num(5), 3},
          {"top $1234", 0x5C, 3, num(0x1234), 1},
      },
      CMOS);
}

TEST_F(ParseInstruction, ModesThatOneProcessorLacks) {
  // "inc" with and without the "a" must select the same opcode, 0x1A. Only the step differs,
  // because the bare form has no operand token to consume.
  expect_cases(
      {
          {"lda (zp)", 0xB2, 2, NONE, 3},
          {"jmp (table,x)", 0x7C, 3, NONE, 5},
          {"bit #1", 0x89, 2, NONE, 2},
          {"inc a", 0x1A, 1, NONE, 1},
          {"inc", 0x1A, 1, NONE, 0},
          {"dec", 0x3A, 1, NONE, 0},
          {"bra later", 0x80, 2, NONE, 1},
          {"stz zp,x", 0x74, 2, num(0x70), 3},
      },
      CMOS);
  expect_error("lda (zp)", NMOS, NO_SUCH + "lda'");
  // Read as a plain expression, the undefined "base" would have given the absolute form and
  // succeeded. The error shows that an operand opening with a parenthesis is not treated that way,
  // even when more follows the closing one.
  expect_error("lda (base+1)*2", NMOS, NO_SUCH + "lda'");
  expect_error("jmp (table,x)", NMOS, NO_SUCH + "jmp'");
  expect_error("bit #1", NMOS, NO_SUCH + "bit'");
  expect_error("inc a", NMOS, NO_SUCH + "inc'");
  expect_error("inc", NMOS, NO_SUCH + "inc'");
}

TEST_F(ParseInstruction, ErrorsNameTheMnemonicAsWritten) {
  for (CPU cpu : {NMOS, CMOS}) {
    expect_error("lda a", cpu, NO_SUCH + "lda'");
    expect_error("LDA a", cpu, NO_SUCH + "LDA'");
    expect_error("bne a", cpu, NO_SUCH + "bne'");
    expect_error("lda", cpu, NO_SUCH + "lda'");
    expect_error("Bne", cpu, NO_SUCH + "Bne'");
    expect_error("rts 5", cpu, NO_SUCH + "rts'");
    // Indexed by y, "stx" exists in zero page only, so a known value of 256 or more has nowhere to
    // go.
    expect_error("stx 256,y", cpu, NO_SUCH + "stx'");
    // Forcing the absolute form of a known value fails, whereas "stx !later,y" with an unresolved
    // operand is accepted in UnresolvedOperands.
    expect_error("stx !5,y", cpu, NO_SUCH + "stx'");
    expect_error("StX !5,y", cpu, NO_SUCH + "StX'");
    // This fails earlier than the cases above: the shape of the operand matches no addressing mode
    // on either processor, so there is no mode to look up and the message differs.
    expect_error("jmp (vector,y)", cpu,
                 "unable to determine addressing mode for instruction 'jmp'");
    expect_error("LDA (zp,y)", cpu, "unable to determine addressing mode for instruction 'LDA'");
    expect_error("lda #", cpu, "bad expression");
  }
  expect_error("dop 256", NMOS, NO_SUCH + "dop'");
  expect_error("DOP !5", NMOS, NO_SUCH + "DOP'");
}

TEST_F(ParseInstruction, CountersAdvanceByTheLength) {
  struct Counters {
    const char* source;
    int length;
  };
  // Covers lengths of one, two and three bytes. "lda 5" and "lda 300" share a mnemonic, so their
  // different advances come from the zero-page choice alone.
  for (const Counters& c : std::vector<Counters>{{"rts", 1},
                                                 {"asl a", 1},
                                                 {"lda #1", 2},
                                                 {"lda 5", 2},
                                                 {"lda (zp),y", 2},
                                                 {"bne later", 2},
                                                 {"lda 300", 3},
                                                 {"jmp (later)", 3}}) {
    SCOPED_TRACE(c.source);
    frame_state.PC = 100;
    frame_state.LPC = 200;
    ASSERT_EQ(parse(c.source, NMOS).outcome.status, 0);
    EXPECT_EQ(frame_state.PC, 100 + c.length);
    EXPECT_EQ(frame_state.LPC, 200 + c.length);
  }
}

TEST_F(ParseInstruction, LogicalCounterBound) {
  const std::string out_of_bounds =
      "*** error in pass 1: file t.asm, line 3: logical PC out of bounds (check 'org' directive)\n";
  // An instruction may end exactly at the top of memory: its last byte at
  // &ffff leaves the counters at 65536.
  struct AtTheTop {
    const char* source;
    int length;
  };
  for (const AtTheTop& c : {AtTheTop{"lda 300", 3}, AtTheTop{"lda #1", 2}, AtTheTop{"nop", 1}}) {
    SCOPED_TRACE(c.source);
    // Starts the instruction so that it ends exactly at the top: "lda 300" starts at 65533 and
    // fills 65533 to 65535.
    frame_state.PC = frame_state.LPC = 65536 - c.length;
    ASSERT_EQ(parse(c.source, NMOS).outcome.status, 0);
    EXPECT_EQ(frame_state.PC, 65536);
    EXPECT_EQ(frame_state.LPC, 65536);
  }
  // One byte further, the last operand byte would lie at 65536: refused, and
  // PC has already moved.
  frame_state.PC = frame_state.LPC = 65534;
  // PC goes from 65534 to 65537 before the logical counter is checked, and LPC keeps its old
  // value. This is the error that leaves PC changed, so expect_error cannot be used.
  Result r = parse("lda 300", NMOS);
  EXPECT_EQ(r.outcome.status, 1);
  EXPECT_EQ(r.outcome.err, out_of_bounds);
  EXPECT_EQ(frame_state.PC, 65537);
  EXPECT_EQ(frame_state.LPC, 65534);
  // At 65536 even one byte is refused.
  frame_state.PC = frame_state.LPC = 65536;
  r = parse("nop", NMOS);
  EXPECT_EQ(r.outcome.err, out_of_bounds);
  // PC itself is not range-checked.
  frame_state.PC = 65535;
  // LPC is set low so that only PC passes the top. The parse succeeds and PC simply runs on to
  // 65538.
  frame_state.LPC = 0;
  ASSERT_EQ(parse("lda 300", NMOS).outcome.status, 0);
  EXPECT_EQ(frame_state.PC, 65538);
  EXPECT_EQ(frame_state.LPC, 3);
}

TEST_F(ParseInstruction, ReadsOperandsInTheStatementScope) {
  // A scope below the root. The symbol is added there only, so the two parses below can tell
  // whether the scope argument is used for the lookup.
  ScopeId inner = scope_from_numbers({0, 1});
  add_to_nametable("ptr", inner, inner, Value(mpz_class(0x80)));
  // Set by hand, because this test calls parse_instruction directly: the parse helper always
  // passes the root scope.
  frame_state.cpu_type = NMOS;
  TokenisedLine line = tokenise("lda ptr", intern("t.asm"), 3);
  ParsedInstruction in_scope =
      parse_instruction(line.tokens[0], TokenView(line.tokens, 1), inner, line.fname, 3, false);
  EXPECT_EQ(in_scope.opcode, 0xA5);
  // The same tokens are parsed a second time with only the scope changed, so the different opcode
  // can come from nothing else.
  ParsedInstruction at_root = parse_instruction(line.tokens[0], TokenView(line.tokens, 1),
                                                ROOT_SCOPE, line.fname, 3, false);
  EXPECT_EQ(at_root.opcode, 0xAD);  // unknown at the root: absolute
  EXPECT_FALSE(at_root.val.has_value());
}

// ---- Cross-check against the published opcode matrix ------------------------

// One operand written in each mode.
const char* operand_for(MODE mode) {
  switch (mode) {
    case MODE::IMPLIED:
      return "";
    case MODE::ACCUMULATOR:
      return " a";
    case MODE::IMMEDIATE:
      return " #$12";
    case MODE::ZEROPAGE:
      return " $12";
    case MODE::ZEROPAGE_X:
      return " $12,x";
    case MODE::ZEROPAGE_Y:
      return " $12,y";
    case MODE::ABSOLUTE:
      return " $1234";
    case MODE::ABSOLUTE_X:
      return " $1234,x";
    case MODE::ABSOLUTE_Y:
      return " $1234,y";
    case MODE::INDIRECT_ABS:
      return " ($1234)";
    case MODE::INDIRECT_ABS_X:
      return " ($1234,x)";
    case MODE::INDIRECT_ZP:
      return " ($12)";
    case MODE::INDIRECT_ZP_X:
      return " ($12,x)";
    case MODE::INDIRECT_ZP_Y:
      return " ($12),y";
    case MODE::RELATIVE:
      // An undefined name will do, since branch operands are not evaluated in pass 1.
      return " target";
    // A mode not listed gets no operand, just like the implied mode.
    default:
      return "";
  }
}

struct Published {
  const char* mnemonic;
  MODE mode;
  int opcode;
};

// The documented NMOS 6502 instruction set, written out from the data sheet.
std::vector<Published> documented_6502() {
  using M = MODE;
  std::vector<Published> set;
  // The eight-mode arithmetic/logic group: #, zp, zp,x, abs, abs,x, abs,y,
  // (zp,x), (zp),y.
  const M group1[] = {M::IMMEDIATE,  M::ZEROPAGE,   M::ZEROPAGE_X,    M::ABSOLUTE,
                      M::ABSOLUTE_X, M::ABSOLUTE_Y, M::INDIRECT_ZP_X, M::INDIRECT_ZP_Y};
  // The codes run parallel to group1, so both must keep the same order. A code of -1 marks a mode
  // that the mnemonic lacks.
  struct Group1 {
    const char* m;
    int codes[8];
  };
  for (const Group1& g : {Group1{"ora", {0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11}},
                          Group1{"and", {0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31}},
                          Group1{"eor", {0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51}},
                          Group1{"adc", {0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71}},
                          Group1{"lda", {0xA9, 0xA5, 0xB5, 0xAD, 0xBD, 0xB9, 0xA1, 0xB1}},
                          Group1{"cmp", {0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1}},
                          Group1{"sbc", {0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1}},
                          Group1{"sta", {-1, 0x85, 0x95, 0x8D, 0x9D, 0x99, 0x81, 0x91}}})
    for (int i = 0; i < 8; ++i)
      if (g.codes[i] >= 0) set.push_back({g.m, group1[i], g.codes[i]});
  // Shifts and rotates: a, zp, zp,x, abs, abs,x.
  const M shift[] = {M::ACCUMULATOR, M::ZEROPAGE, M::ZEROPAGE_X, M::ABSOLUTE, M::ABSOLUTE_X};
  struct Group2 {
    const char* m;
    int codes[5];
  };
  // "dec" and "inc" have no accumulator form in this set, hence the -1. additions_65c02 supplies
  // those two forms.
  for (const Group2& g :
       {Group2{"asl", {0x0A, 0x06, 0x16, 0x0E, 0x1E}},
        Group2{"rol", {0x2A, 0x26, 0x36, 0x2E, 0x3E}},
        Group2{"lsr", {0x4A, 0x46, 0x56, 0x4E, 0x5E}},
        Group2{"ror", {0x6A, 0x66, 0x76, 0x6E, 0x7E}}, Group2{"dec", {-1, 0xC6, 0xD6, 0xCE, 0xDE}},
        Group2{"inc", {-1, 0xE6, 0xF6, 0xEE, 0xFE}}})
    for (int i = 0; i < 5; ++i)
      if (g.codes[i] >= 0) set.push_back({g.m, shift[i], g.codes[i]});
  const std::vector<Published> rest = {
      {"ldx", M::IMMEDIATE, 0xA2},  {"ldx", M::ZEROPAGE, 0xA6},     {"ldx", M::ZEROPAGE_Y, 0xB6},
      {"ldx", M::ABSOLUTE, 0xAE},   {"ldx", M::ABSOLUTE_Y, 0xBE},   {"ldy", M::IMMEDIATE, 0xA0},
      {"ldy", M::ZEROPAGE, 0xA4},   {"ldy", M::ZEROPAGE_X, 0xB4},   {"ldy", M::ABSOLUTE, 0xAC},
      {"ldy", M::ABSOLUTE_X, 0xBC}, {"stx", M::ZEROPAGE, 0x86},     {"stx", M::ZEROPAGE_Y, 0x96},
      {"stx", M::ABSOLUTE, 0x8E},   {"sty", M::ZEROPAGE, 0x84},     {"sty", M::ZEROPAGE_X, 0x94},
      {"sty", M::ABSOLUTE, 0x8C},   {"cpx", M::IMMEDIATE, 0xE0},    {"cpx", M::ZEROPAGE, 0xE4},
      {"cpx", M::ABSOLUTE, 0xEC},   {"cpy", M::IMMEDIATE, 0xC0},    {"cpy", M::ZEROPAGE, 0xC4},
      {"cpy", M::ABSOLUTE, 0xCC},   {"bit", M::ZEROPAGE, 0x24},     {"bit", M::ABSOLUTE, 0x2C},
      {"jmp", M::ABSOLUTE, 0x4C},   {"jmp", M::INDIRECT_ABS, 0x6C}, {"jsr", M::ABSOLUTE, 0x20},
      {"bpl", M::RELATIVE, 0x10},   {"bmi", M::RELATIVE, 0x30},     {"bvc", M::RELATIVE, 0x50},
      {"bvs", M::RELATIVE, 0x70},   {"bcc", M::RELATIVE, 0x90},     {"bcs", M::RELATIVE, 0xB0},
      {"bne", M::RELATIVE, 0xD0},   {"beq", M::RELATIVE, 0xF0},     {"brk", M::IMPLIED, 0x00},
      {"php", M::IMPLIED, 0x08},    {"clc", M::IMPLIED, 0x18},      {"plp", M::IMPLIED, 0x28},
      {"sec", M::IMPLIED, 0x38},    {"rti", M::IMPLIED, 0x40},      {"pha", M::IMPLIED, 0x48},
      {"cli", M::IMPLIED, 0x58},    {"rts", M::IMPLIED, 0x60},      {"pla", M::IMPLIED, 0x68},
      {"sei", M::IMPLIED, 0x78},    {"dey", M::IMPLIED, 0x88},      {"txa", M::IMPLIED, 0x8A},
      {"tya", M::IMPLIED, 0x98},    {"txs", M::IMPLIED, 0x9A},      {"tay", M::IMPLIED, 0xA8},
      {"tax", M::IMPLIED, 0xAA},    {"clv", M::IMPLIED, 0xB8},      {"tsx", M::IMPLIED, 0xBA},
      {"iny", M::IMPLIED, 0xC8},    {"dex", M::IMPLIED, 0xCA},      {"cld", M::IMPLIED, 0xD8},
      {"inx", M::IMPLIED, 0xE8},    {"nop", M::IMPLIED, 0xEA},      {"sed", M::IMPLIED, 0xF8},
  };
  set.insert(set.end(), rest.begin(), rest.end());
  return set;
}

// The 65C02's additions to the documented set.
std::vector<Published> additions_65c02() {
  using M = MODE;
  return {
      {"ora", M::INDIRECT_ZP, 0x12}, {"and", M::INDIRECT_ZP, 0x32},
      {"eor", M::INDIRECT_ZP, 0x52}, {"adc", M::INDIRECT_ZP, 0x72},
      {"sta", M::INDIRECT_ZP, 0x92}, {"lda", M::INDIRECT_ZP, 0xB2},
      {"cmp", M::INDIRECT_ZP, 0xD2}, {"sbc", M::INDIRECT_ZP, 0xF2},
      {"bit", M::IMMEDIATE, 0x89},   {"bit", M::ZEROPAGE_X, 0x34},
      {"bit", M::ABSOLUTE_X, 0x3C},  {"inc", M::ACCUMULATOR, 0x1A},
      {"dec", M::ACCUMULATOR, 0x3A}, {"jmp", M::INDIRECT_ABS_X, 0x7C},
      {"bra", M::RELATIVE, 0x80},    {"phy", M::IMPLIED, 0x5A},
      {"ply", M::IMPLIED, 0x7A},     {"phx", M::IMPLIED, 0xDA},
      {"plx", M::IMPLIED, 0xFA},     {"stz", M::ZEROPAGE, 0x64},
      {"stz", M::ZEROPAGE_X, 0x74},  {"stz", M::ABSOLUTE, 0x9C},
      {"stz", M::ABSOLUTE_X, 0x9E},  {"tsb", M::ZEROPAGE, 0x04},
      {"tsb", M::ABSOLUTE, 0x0C},    {"trb", M::ZEROPAGE, 0x14},
      {"trb", M::ABSOLUTE, 0x1C},
  };
}

TEST_F(ParseInstruction, DocumentedSetsMatchThePublishedMatrix) {
  std::vector<Published> nmos = documented_6502();
  // Guards against a row lost or added by mistake: 63 entries from the first group (8 × 8 less the
  // missing "sta" immediate), 28 from the shifts (6 × 5 less two) and 60 written out singly. The
  // 27 additions bring the 65C02 to 178.
  ASSERT_EQ(nmos.size(), 151u);
  std::vector<Published> cmos = nmos;
  std::vector<Published> extra = additions_65c02();
  cmos.insert(cmos.end(), extra.begin(), extra.end());
  ASSERT_EQ(cmos.size(), 178u);
  // The whole 6502 set is checked again on the 65C02, because documented instructions must keep
  // their opcodes there. The pairs hold pointers, so the vectors are not copied.
  for (auto [set, cpu] : {std::pair{&nmos, NMOS}, std::pair{&cmos, CMOS}}) {
    for (const Published& p : *set) {
      std::string source = std::string(p.mnemonic) + operand_for(p.mode);
      SCOPED_TRACE(source + (cpu == NMOS ? " on 6502" : " on 65C02"));
      frame_state.PC = frame_state.LPC = 0x1000;
      Result r = parse(source, cpu);
      ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
      EXPECT_EQ(r.parsed.opcode, p.opcode);
    }
  }
}

// Every table entry is reachable: its mnemonic written in its mode selects
// an entry of that mnemonic and mode, documented wherever one exists, and
// the counters move by the mode's length.
TEST_F(ParseInstruction, EveryTableEntryIsReachable) {
  for (CPU cpu : {NMOS, CMOS}) {
    const InstructionTable& table = instruction_table(cpu);
    for (int op = 0; op < 256; ++op) {
      const Instruction& e = table[op];
      std::string source = std::string(e.mnemonic) + operand_for(e.mode);
      SCOPED_TRACE(source + (cpu == NMOS ? " on 6502" : " on 65C02"));
      frame_state.PC = frame_state.LPC = 0x1000;
      Result r = parse(source, cpu);
      ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
      // With duplicates the parser may pick another opcode than op, so the entry it picked is
      // compared by mnemonic and mode instead of by number.
      const Instruction& got = table[r.parsed.opcode];
      EXPECT_EQ(got.mnemonic, e.mnemonic);
      EXPECT_EQ(got.mode, e.mode);
      // The check runs one way only: an undocumented entry may well resolve to a documented twin,
      // but a documented one must never resolve to an undocumented one.
      if (e.type == TYPE::DOCUMENTED) {
        EXPECT_EQ(got.type, TYPE::DOCUMENTED);
      }
      if (got.type == e.type) {  // lowest position
        EXPECT_LE(r.parsed.opcode, op);
      }
      EXPECT_EQ(frame_state.PC, 0x1000 + instruction_length(e.mode));
    }
  }
}

}  // namespace
}  // namespace vorel
