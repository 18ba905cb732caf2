// The pass-2 executor and the rules its handlers share: exact comparisons
// with pass-1 values, the code list threaded through the lines, clear on
// both parts of it, and include's nested run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "frame/state.h"
#include "output/output.h"
#include "passes/pass2_internal.h"
#include "support.h"

namespace vorel {
namespace {

using namespace pass2_detail;

class Pass2 : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    frame_state.current_pass = 2;
    fname = intern("main.asm");
  }
  LineContext context(CodeUnits& code) {
    return LineContext{pass2, fname, 7, code, code.size(), ROOT_SCOPE};
  }
  static SharedRpn rpn(RpnList tokens) { return share_rpn(std::move(tokens)); }
  static SharedRpn number(long v) { return rpn({make_integer(v)}); }
  Name fname = nullptr;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Numbers are compared by exact value: an integer against a double never
// through a rounded conversion.
TEST_F(Pass2, NumericFormComparesExactValues) {
  CodeUnits code;
  LineContext ctx = context(code);
  const mpz_class two53 = mpz_class(1) << 53;
  struct Case {
    const char* what;
    EvalResult v;
    Value recorded;
    bool match;
  };
  const Case cases[] = {
      {"equal integers", mpz_class(1), Value(mpz_class(1)), true},
      {"integer and equal double", mpz_class(1), Value(1.0), true},
      {"double and equal integer", 1.0, Value(mpz_class(1)), true},
      {"no truncation", 1.5, Value(mpz_class(1)), false},
      {"2^53 + 1 is not the double 2^53", mpz_class(two53 + 1), Value(9007199254740992.0), false},
      {"the double 2^53 against 2^53 + 1", 9007199254740992.0, Value(mpz_class(two53 + 1)), false},
      {"NaN equals nothing", NaN, Value(NaN), false},
      {"NaN against an integer", NaN, Value(mpz_class(0)), false},
      {"integer against NaN", mpz_class(0), Value(NaN), false},
      {"infinities", Inf, Value(Inf), true},
      {"integer against infinity", mpz_class(1) << 1000, Value(Inf), false},
      {"a text is no number", std::string("1"), Value(mpz_class(1)), false},
      {"unresolved", RpnList{make_identifier(intern("x"), 1)}, Value(mpz_class(0)), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(numeric_form_matches(c.v, c.recorded, ctx), c.match) << c.what;
}

// The integer part is compared unbounded: no wrap to 64 bits first.
TEST_F(Pass2, IntegerFormTruncatesWithoutNarrowing) {
  CodeUnits code;
  LineContext ctx = context(code);
  struct Case {
    EvalResult v;
    int64_t recorded;
    bool match;
  };
  const Case cases[] = {
      {2.7, 2, true},
      {-2.7, -2, true},
      {2.7, 3, false},
      {mpz_class(5), 5, true},
      {mpz_class((mpz_class(1) << 64) + 5), 5, false},
      {std::string("2"), 2, false},
      {RpnList{make_identifier(intern("x"), 1)}, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(integer_form_matches(c.v, c.recorded, "value", ctx), c.match);
}

TEST_F(Pass2, InfiniteOrNaNHasNoIntegerPart) {
  CodeUnits code;
  LineContext ctx = context(code);
  for (double d : {Inf, -Inf, NaN}) {
    auto o = test::capture([&] { integer_part(d, "value in 'org' directive", ctx); });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "*** error in pass 2: file main.asm, line 7: value in 'org' directive is infinite "
              "or not a number\n");
  }
}

// The number test of an integer beyond every double ends the run, reported
// at the line like every other pass-2 message.
TEST_F(Pass2, IntegerTooLargeForADoubleIsReportedAtTheLine) {
  CodeUnits code;
  LineContext ctx = context(code);
  const EvalResult huge = mpz_class(mpz_class(1) << 2000);
  const std::string report =
      "*** error in pass 2: file main.asm, line 7: integer too large to convert to a "
      "floating-point number\n";
  auto numeric = test::capture([&] { numeric_form_matches(huge, Value(mpz_class(0)), ctx); });
  EXPECT_EQ(numeric.status, 1);
  EXPECT_EQ(numeric.err, report);
  auto integer = test::capture([&] { integer_form_matches(huge, 0, "value", ctx); });
  EXPECT_EQ(integer.status, 1);
  EXPECT_EQ(integer.err, report);
}

// An address is accepted in any of its ranges, tested on the unbounded
// integer part; the messages name the operand and the directive.
TEST_F(Pass2, AddressOperandRanges) {
  CodeUnits code;
  LineContext ctx = context(code);
  const std::string out =
      "*** error in pass 2: file main.asm, line 7: exec address in 'save' "
      "directive is out of range\n";
  struct Case {
    RpnList operand;
    int64_t address;  // when accepted
    std::string err;
  };
  const Case cases[] = {
      {{make_integer(0)}, 0, ""},
      {{make_integer(0xffff)}, 0xffff, ""},
      {{make_float(65535.9)}, 0xffff, ""},
      {{make_integer(0x10000)}, 0, out},
      {{make_integer(0xfeffff)}, 0, out},
      {{make_integer(0xff0000)}, 0xff0000, ""},
      {{make_integer(0xffffff)}, 0xffffff, ""},
      {{make_integer(0x1000000)}, 0, out},
      {{make_integer(-1)}, 0, out},
      {{make_integer((mpz_class(1) << 64) + 5)}, 0, out},
      {{make_string("1")},
       0,
       "*** error in pass 2: file main.asm, line 7: exec address in 'save' directive must "
       "evaluate to a number\n"},
  };
  for (const Case& c : cases) {
    int64_t got = -1;
    auto o = test::capture([&] {
      got = read_address(rpn(c.operand), ROOT_SCOPE, "exec", Directive::SAVE,
                         {{0, 0xffff}, {0xff0000, 0xffffff}}, ctx);
    });
    EXPECT_EQ(o.err, c.err) << c.address;
    if (c.err.empty()) {
      EXPECT_EQ(got, c.address);
    }
  }
}

TEST_F(Pass2, BlockStartMayEqualButNotPassItsEnd) {
  CodeUnits code;
  LineContext ctx = context(code);
  AddressBlock b = read_block(number(0x10), number(0x10), ROOT_SCOPE, Directive::CLEAR, ctx);
  EXPECT_EQ(b.start, 0x10);
  EXPECT_EQ(b.end, 0x10);
  b = read_block(number(0xffff), number(0x10000), ROOT_SCOPE, Directive::CLEAR, ctx);
  EXPECT_EQ(b.end, 0x10000);
  auto o = test::capture(
      [&] { read_block(number(0x11), number(0x10), ROOT_SCOPE, Directive::CLEAR, ctx); });
  EXPECT_EQ(o.err,
            "*** error in pass 2: file main.asm, line 7: start address in 'clear' directive must "
            "be less than or equal to end address\n");
}

TEST_F(Pass2, PathFormNormalisesTheNewName) {
  const std::string cwd = std::filesystem::current_path().string();
  Name recorded = intern(cwd + "/inc.asm");
  EXPECT_TRUE(path_form_matches(std::string("inc.asm"), recorded));
  EXPECT_TRUE(path_form_matches(std::string("./x/../inc.asm"), recorded));
  EXPECT_FALSE(path_form_matches(std::string("other.asm"), recorded));
  EXPECT_FALSE(path_form_matches(mpz_class(1), recorded));
}

// A data byte beyond the top of memory is appended without a guard lookup
// out of range; the image reports it later.
TEST_F(Pass2, DataByteBeyondTheTopIsAppended) {
  CodeUnits code;
  LineContext ctx = context(code);
  output_state.guard_addresses.set();
  frame_state.PC = 70000;
  frame_state.LPC = 10;
  auto o = test::capture([&] { emit_data_byte(0x42, ctx); });
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(data_address(code[0]), 70000);
  EXPECT_EQ(frame_state.PC, 70001);
  EXPECT_EQ(frame_state.LPC, 11);
}

// A data byte is compared with the whole integer pass 1 recorded, at and
// beyond the edges of 64 bits, and a value of another kind never matches.
TEST_F(Pass2, DataByteComparesTheWholeRecordedInteger) {
  const mpz_class two64 = mpz_class(1) << 64;
  const mpz_class min64 = -(mpz_class(1) << 63);
  const Token minus = make_token(TOKEN::MINUS);
  struct Case {
    const char* what;
    RpnList rpn;
    Value recorded;
    int byte;  // -1: the value has changed
  };
  const Case cases[] = {
      {"largest 64-bit integer", {make_integer(INT64_MAX)}, Value(mpz_class(INT64_MAX)), 0xff},
      {"zero", {make_integer(0)}, Value(mpz_class(0)), 0x00},
      {"-1", {make_integer(-1)}, Value(mpz_class(-1)), 0xff},
      {"1 against -1", {make_integer(1)}, Value(mpz_class(-1)), -1},
      {"0 against 2^64", {make_integer(0)}, Value(two64), -1},
      {"-2^63, computed in 64 bits",
       {make_integer(INT64_MIN + 1), make_integer(1), minus},
       Value(min64),
       0x00},
      {"-2^63 against -2^63 + 1", {make_integer(INT64_MIN + 1)}, Value(min64), -1},
      {"2^64 + 1 against 1", {make_integer(1)}, Value(mpz_class(two64 + 1)), -1},
      {"2^64 - 1 against -1", {make_integer(-1)}, Value(mpz_class(two64 - 1)), -1},
      {"a text against its code", {make_integer(65)}, Value(std::string("A")), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CodeUnits code;
    LineContext ctx = context(code);
    const ByteDataCmd cmd(Directive::EQUB, rpn(c.rpn), c.recorded, ROOT_SCOPE);
    const test::Outcome o = test::capture([&] { assemble_byte_data(cmd, ctx); });
    if (c.byte < 0) {
      EXPECT_EQ(o.status, 1);
      EXPECT_NE(o.err.find("value for 'equb' directive has changed between passes"),
                std::string::npos)
          << o.err;
      EXPECT_TRUE(code.empty());
    } else {
      EXPECT_EQ(o.status, 0) << o.err;
      ASSERT_EQ(code.size(), 1u);
      EXPECT_EQ(code[0].byte, c.byte);
    }
  }
}

// A data byte kept in its entry (a small integer recorded in the current
// scope) is compared and emitted as its record would be: pass 2 over the
// command lines gives the same byte or the same message, at the entry's line,
// as the record run on its own.
TEST_F(Pass2, DataBytesKeptInTheirEntriesAsTheirRecords) {
  const int32_t MAX = CommandLines::DATA_VALUE_MAX;
  struct Case {
    const char* what;
    RpnList rpn;
    int32_t recorded;
    int byte;  // -1: the value has changed
  };
  const Case cases[] = {
      {"equal", {make_integer(5)}, 5, 5},
      {"-1", {make_integer(-1)}, -1, 0xff},
      {"the largest held", {make_integer(MAX)}, MAX, 0xff},
      {"the smallest held", {make_integer(-MAX - 1)}, -MAX - 1, 0x00},
      {"changed", {make_integer(5)}, 4, -1},
      {"changed to a wide integer", {make_integer(INT64_MAX)}, 5, -1},
      {"a double, truncated", {make_float(65.5)}, 65, 65},
      {"a double, changed", {make_float(66.5)}, 65, -1},
      {"a text against its code", {make_string("A")}, 65, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ByteDataCmd record(Directive::EQUB, rpn(c.rpn), RecordedValue::integer(c.recorded),
                             ROOT_SCOPE);
    CodeUnits alone;
    LineContext ctx = context(alone);
    const test::Outcome by_record = test::capture([&] { assemble_byte_data(record, ctx); });
    CommandLines lines;
    lines.add(fname, 6, {});
    lines.add(fname, 7, std::vector<Command>{record});
    frame_state.PC = frame_state.LPC = 0;
    CodeList code;
    const test::Outcome by_entry = test::capture([&] { code = pass2(lines, ROOT_SCOPE); });
    EXPECT_EQ(by_entry.status, by_record.status);
    EXPECT_EQ(by_entry.err, by_record.err);
    if (c.byte < 0) {
      EXPECT_EQ(by_entry.err,
                "*** error in pass 2: file main.asm, line 7: value for 'equb' directive has "
                "changed between passes\n");
      continue;
    }
    EXPECT_EQ(by_entry.status, 0) << by_entry.err;
    ASSERT_EQ(code.units.size(), 1u);
    EXPECT_EQ(code.units[0].byte, c.byte);
    EXPECT_EQ(code.units[0].line_nr, 7);
  }
}

// The logical counter may reach the top of memory with the last byte, and
// no further.
TEST_F(Pass2, DataBytesStopTheLogicalCounterAtTheTop) {
  struct Case {
    int64_t lpc;
    bool fits;
  };
  for (const Case& c : {Case{65534, true}, Case{65535, true}, Case{65536, false}}) {
    SCOPED_TRACE(c.lpc);
    CodeUnits code;
    LineContext ctx = context(code);
    frame_state.PC = 0x1000;
    frame_state.LPC = c.lpc;
    const test::Outcome o = test::capture([&] { emit_data_byte(0x42, ctx); });
    if (c.fits) {
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(frame_state.LPC, c.lpc + 1);
    } else {
      EXPECT_EQ(o.status, 1);
      EXPECT_NE(o.err.find("logical PC out of bounds (check 'org' directive)"), std::string::npos)
          << o.err;
    }
  }
}

TEST_F(Pass2, DisplayTexts) {
  EXPECT_EQ(display_text(mpz_class(-2)), "-2");
  EXPECT_EQ(display_text(2.0), "2.0");
  EXPECT_EQ(display_text(std::string("a\"b")), "a\"b");
  EXPECT_EQ(display_text(mpz_class(1) << 70), "1180591620717411303424");
}

// ---- The executor -----------------------------------------------------------------

TEST_F(Pass2, LineWithoutRecordsKeepsCodeAndScope) {
  CodeList code;
  code.units.push_back(make_data_unit(1, 1, fname, 1));
  EXPECT_EQ(assemble_commands(pass2, {}, 5, fname, 2, code), 5u);
  EXPECT_EQ(code.units.size(), 1u);
}

TEST_F(Pass2, ScopeRecordsSetTheReturnedScope) {
  ScopeId a = scope_child(ROOT_SCOPE, 1), b = scope_child(a, 1);
  CodeList code;
  std::vector<Command> line = {DirLevelCmd{a}, DirLevelCmd{b}};
  EXPECT_EQ(assemble_commands(pass2, line, ROOT_SCOPE, fname, 1, code), b);
  EXPECT_TRUE(code.units.empty());
}

// Units are appended after the earlier lines' code; a record later on the
// line sees the earlier records' units.
TEST_F(Pass2, LinesAppendInPlace) {
  CodeList code;
  frame_state.PC = frame_state.LPC = 0x10;
  std::vector<Command> first = {
      ByteDataCmd{Directive::EQUB, number(1), Value(mpz_class(1)), ROOT_SCOPE}};
  std::vector<Command> second = {
      ByteDataCmd{Directive::EQUB, number(2), Value(mpz_class(2)), ROOT_SCOPE},
      ExprCmd{Directive::EQUW, number(0x1234), ROOT_SCOPE}};
  assemble_commands(pass2, first, ROOT_SCOPE, fname, 1, code);
  assemble_commands(pass2, second, ROOT_SCOPE, fname, 2, code);
  CodeUnits want = {make_data_unit(0x10, 1, fname, 1), make_data_unit(0x11, 2, fname, 2),
                    make_data_unit(0x12, 0x34, fname, 2), make_data_unit(0x13, 0x12, fname, 2)};
  EXPECT_EQ(code.units, want);
  EXPECT_EQ(frame_state.PC, 0x14);
}

// clear works on the earlier lines' code and on this line's, each part
// keeping its new data units at its own end.
TEST_F(Pass2, ClearReachesBothPartsInPlace) {
  CodeList code;
  CodeUnit lda = make_instruction_unit(0x0f, 0xad, CPU::_6502, fname, 1, 9);
  lda.operand[0] = 0x34;
  lda.operand[1] = 0x12;
  code.units = {lda, make_data_unit(0x30, 3, fname, 1)};
  frame_state.PC = frame_state.LPC = 0x11;
  std::vector<Command> line = {
      ByteDataCmd{Directive::EQUB, number(5), Value(mpz_class(5)), ROOT_SCOPE},
      ClearCmd{number(0x10), number(0x12), ROOT_SCOPE},
      ByteDataCmd{Directive::EQUB, number(6), Value(mpz_class(6)), ROOT_SCOPE},
  };
  assemble_commands(pass2, line, ROOT_SCOPE, fname, 2, code);
  CodeUnits want = {make_data_unit(0x30, 3, fname, 1), make_data_unit(0x0f, 0xad, fname, 1),
                    make_data_unit(0x12, 6, fname, 2)};
  EXPECT_EQ(code.units, want);
}

// copyblock reads the image of the code so far: the earlier lines' units and
// this line's together, an overlap between the two included.
TEST_F(Pass2, CopyblockSeesTheEarlierLinesAndThisLine) {
  CodeList code;
  code.units = {make_data_unit(0x10, 1, fname, 1)};
  frame_state.PC = frame_state.LPC = 0x11;
  std::vector<Command> line = {
      ByteDataCmd{Directive::EQUB, number(2), Value(mpz_class(2)), ROOT_SCOPE},
      CopyblockCmd{number(0x10), number(0x12), number(0x40), ROOT_SCOPE},
  };
  assemble_commands(pass2, line, ROOT_SCOPE, fname, 2, code);
  ASSERT_EQ(code.units.size(), 4u);
  EXPECT_EQ(code.units[2], make_data_unit(0x40, 1, fname, 2));
  EXPECT_EQ(code.units[3], make_data_unit(0x41, 2, fname, 2));

  code.units = {make_data_unit(0x11, 1, fname, 1)};
  frame_state.PC = frame_state.LPC = 0x11;
  auto o = test::capture([&] { assemble_commands(pass2, line, ROOT_SCOPE, fname, 2, code); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 2: file main.asm, line 2: overwriting code/data at &0011\n");
}

// The include record runs the nested pass in the scope current at that
// point of the line and puts its code in the statement's place.
ScopeId nested_dir = 0;
CodeList fake_pass2(const CommandLines&, ScopeId dir) {
  nested_dir = dir;
  CodeList inc;
  inc.units.push_back(make_data_unit(0x100, 0xaa, intern("inc.asm"), 1));
  return inc;
}

TEST_F(Pass2, IncludeAppendsTheNestedCodeInPlace) {
  const std::string cwd = std::filesystem::current_path().string();
  ScopeId inner = scope_child(ROOT_SCOPE, 4);
  frame_state.PC = frame_state.LPC = 0x20;
  std::vector<Command> line = {
      ByteDataCmd{Directive::EQUB, number(1), Value(mpz_class(1)), ROOT_SCOPE},
      DirLevelCmd{inner},
      IncludeCmd{rpn({make_string("inc.asm")}), intern(cwd + "/inc.asm"),
                 std::make_shared<const CommandLines>(), ROOT_SCOPE},
      ByteDataCmd{Directive::EQUB, number(2), Value(mpz_class(2)), ROOT_SCOPE},
  };
  CodeList code;
  EXPECT_EQ(assemble_commands(fake_pass2, line, ROOT_SCOPE, fname, 3, code), inner);
  EXPECT_EQ(nested_dir, inner);
  ASSERT_EQ(code.units.size(), 3u);
  EXPECT_EQ(code.units[1].byte, 0xaa);
  EXPECT_EQ(data_address(code.units[2]), 0x21);
}

// The code counts toward the bound on bytes held by the room its list
// takes: a growth of the list that would pass the bound is refused before
// the room is taken, and the run ends at the line under way. Whatever
// appends the units (a data byte, an instruction, copyblock, the code of an
// included file) and however the list grows: by 16 units at first for a
// data byte, by doubling from one unit for the others, the old room still
// held while the new one is taken; an included file's list holds its room
// while it is appended. The room is given back with the list.
TEST_F(Pass2, CodeGrowthCountsTowardTheBoundOnBytesHeld) {
  const int64_t unit = sizeof(CodeUnit);
  struct Case {
    const char* what;
    Command record;
    int64_t growth;  // what the line's growth needs below the bound
    int64_t kept;    // what the line's code holds afterwards
  };
  const Case cases[] = {
      {"data byte", ByteDataCmd{Directive::EQUB, number(1), Value(mpz_class(1)), ROOT_SCOPE},
       16 * unit, 16 * unit},
      {"instruction", InstructionCmd{0xea, false, CPU::_6502, 9, {}, {}, ROOT_SCOPE}, unit, unit},
      // 32 units: the growth from 16 to 32 holds both rooms at once.
      {"copyblock", CopyblockCmd{number(0x10), number(0x30), number(0x40), ROOT_SCOPE},
       (16 + 32) * unit, 32 * unit},
      {"include",
       IncludeCmd{rpn({make_string("inc.asm")}),
                  intern(std::filesystem::current_path().string() + "/inc.asm"),
                  std::make_shared<const CommandLines>(), ROOT_SCOPE},
       2 * unit, unit},
  };
  const int64_t before = frame_state.held_value_bytes;
  for (const Case& c : cases) {
    for (const bool passes : {true, false}) {
      frame_state.held_value_bytes = MAX_HELD_VALUE_BYTES - c.growth + (passes ? 0 : 1);
      frame_state.PC = frame_state.LPC = 0x100;
      {
        CodeList code;
        const std::vector<Command> line = {c.record};
        auto o =
            test::capture([&] { assemble_commands(fake_pass2, line, ROOT_SCOPE, fname, 5, code); });
        if (passes) {
          EXPECT_EQ(o.status, 0) << c.what << ": " << o.err;
          EXPECT_EQ(frame_state.held_value_bytes, MAX_HELD_VALUE_BYTES - c.growth + c.kept)
              << c.what;
        } else {
          EXPECT_EQ(o.status, 1) << c.what;
          EXPECT_EQ(o.err, "*** error in pass 2: file main.asm, line 5: values held exceed " +
                               std::to_string(MAX_HELD_VALUE_BYTES) + " bytes (runaway loop?)\n")
              << c.what;
        }
      }
      EXPECT_EQ(frame_state.held_value_bytes, MAX_HELD_VALUE_BYTES - c.growth + (passes ? 0 : 1))
          << c.what;
    }
  }
  frame_state.held_value_bytes = before;
}

TEST_F(Pass2, EveryRecordChecksForAnInterrupt) {
  CodeList code;
  std::vector<Command> line = {ExprCmd{Directive::GUARD, number(5), ROOT_SCOPE}};
  pending_signal = SIGINT;
  auto o = test::capture([&] { assemble_commands(pass2, line, ROOT_SCOPE, fname, 3, code); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 2: assembler interrupted by user\n");
  EXPECT_FALSE(output_state.guard_addresses.test(5));
}

// The driver reads each entry in place: lines without records, lone scope
// changes and lines of several records, across the edges of both kinds of
// chunk (a line that no longer fits its record chunk starts the next one).
TEST_F(Pass2, DriverReadsEveryEntryAcrossChunkEdges) {
  const int entries = (1 << CommandLines::ENTRY_CHUNK_BITS) + 3000;
  const int records_of[] = {0, 0, 1, 3, 7};  // by line number modulo 5; the second a scope change
  CommandLines lines;
  std::vector<std::pair<int, int>> want;  // line and byte of each unit
  for (int line = 1; line <= entries; ++line) {
    std::vector<Command> records;
    if (line % 5 == 1) records.push_back(DirLevelCmd{scope_child(ROOT_SCOPE, 1)});
    for (int k = 0; k < records_of[line % 5]; ++k) {
      const int byte = (line * 7 + k) & 0xff;
      records.push_back(
          ByteDataCmd{Directive::EQUB, number(byte), Value(mpz_class(byte)), ROOT_SCOPE});
      want.emplace_back(line, byte);
    }
    lines.add(fname, line, records);
  }
  ASSERT_GT(want.size(), 4u * CommandLines::RECORD_CHUNK);
  frame_state.PC = frame_state.LPC = 0;
  const CodeList code = pass2(lines, ROOT_SCOPE);
  ASSERT_EQ(code.units.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    const CodeUnit& u = code.units[k];
    EXPECT_EQ(unit_fname(u), fname);
    EXPECT_EQ(u.line_nr, want[k].first);
    EXPECT_EQ(u.byte, want[k].second);
    EXPECT_EQ(data_address(u), static_cast<int64_t>(k));
    if (testing::Test::HasFailure()) break;
  }
}

TEST_F(Pass2, VerboseProgressLineOnlyForFilesWithEntries) {
  frame_state.verbose_output = true;
  auto empty = test::capture([] { pass2({}, ROOT_SCOPE); });
  EXPECT_EQ(empty.out, "");
  CommandLines lines;
  lines.add(fname, 1, {});
  lines.add(fname, 2, {});
  auto o = test::capture([&] { pass2(lines, ROOT_SCOPE); });
  EXPECT_EQ(o.out, "Assembling \"main.asm\"\n");
}

}  // namespace
}  // namespace vorel
