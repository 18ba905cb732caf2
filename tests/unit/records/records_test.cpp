// The command records' shared readers: each shape's kind, directive word and
// scope, and cheap copies that share their expressions.
#include <gtest/gtest.h>

#include "pass1_support.h"

namespace vorel {
namespace {

class CommandRecordsTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(CommandRecordsTest, KindWordAndScopeOfEveryShape) {
  const ScopeId s = scope_from_numbers({0, 4});
  const SharedRpn rpn = share_rpn({});
  struct Case {
    Command cmd;
    CMD_TYPE kind;
    std::string_view word;
  };
  const Case cases[] = {
      {InstructionCmd{0xea, false, CPU::_6502, 1, rpn, std::nullopt, s}, CMD_TYPE::INSTRUCTION, ""},
      {DirLevelCmd{s}, CMD_TYPE::DIR_LEVEL, ""},
      {IntCmd{Directive::SKIP, rpn, 3, s}, CMD_TYPE::DIRECTIVE, "skip"},
      {OrgCmd{rpn, 1, rpn, 1, s}, CMD_TYPE::DIRECTIVE, "org"},
      {ByteDataCmd{Directive::EQUS, rpn, std::nullopt, s}, CMD_TYPE::DIRECTIVE, "equs"},
      {ExprCmd{Directive::GUARD, rpn, s}, CMD_TYPE::DIRECTIVE, "guard"},
      {PrintCmd{Directive::ERROR, rpn, stderr, s}, CMD_TYPE::DIRECTIVE, "error"},
      {CondCmd{Directive::ELIF, rpn, Value(mpz_class(1)), s}, CMD_TYPE::DIRECTIVE, "elif"},
      {ForCmd{rpn, Value(), rpn, Value(), rpn, Value(), s}, CMD_TYPE::DIRECTIVE, "for"},
      {IncludeCmd{rpn, nullptr, nullptr, s}, CMD_TYPE::DIRECTIVE, "include"},
      {IncbinCmd{rpn, nullptr, nullptr, rpn, 0, rpn, 0, s}, CMD_TYPE::DIRECTIVE, "incbin"},
      {ExportCmd{rpn, nullptr, s}, CMD_TYPE::DIRECTIVE, "export"},
      {SaveCmd{rpn, rpn, rpn, rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "save"},
      {CopyblockCmd{rpn, rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "copyblock"},
      {ClearCmd{rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "clear"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cmd.kind(), c.kind) << c.word;
    EXPECT_EQ(directive_word(c.cmd), c.word);
    EXPECT_EQ(command_scope(c.cmd), s) << c.word;
  }
}

// Large shapes are boxed, small ones held in place; either way a record is
// read back as the shape it was made from, and as no other.
TEST_F(CommandRecordsTest, ShapesReadBackBoxedOrNot) {
  const SharedRpn rpn = share_rpn({});
  const Command for_cmd =
      ForCmd{rpn, Value(mpz_class(1)), rpn, Value(mpz_class(9)), rpn, Value(2.5), ROOT_SCOPE};
  const Command data_cmd = ByteDataCmd{Directive::EQUB, rpn, Value(mpz_class(7)), ROOT_SCOPE};
  static_assert(std::is_same_v<stored_shape_t<ForCmd>, Boxed<ForCmd>>);
  static_assert(std::is_same_v<stored_shape_t<ByteDataCmd>, ByteDataCmd>);
  ASSERT_NE(command_shape<ForCmd>(for_cmd), nullptr);
  EXPECT_EQ(command_shape<ForCmd>(for_cmd)->for_end, Value(mpz_class(9)));
  EXPECT_EQ(command_shape<ForCmd>(for_cmd)->for_step, Value(2.5));
  EXPECT_EQ(command_shape<ByteDataCmd>(for_cmd), nullptr);
  EXPECT_EQ(command_shape<ForCmd>(data_cmd), nullptr);
  ASSERT_NE(command_shape<ByteDataCmd>(data_cmd), nullptr);
  EXPECT_EQ(command_shape<ByteDataCmd>(data_cmd)->pass1_val, Value(mpz_class(7)));
  auto start = [](const Command& c) {
    return visit_command(
        [](const auto& shape) -> Value {
          if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, ForCmd>)
            return shape.for_start;
          else
            return Value(0.0);
        },
        c);
  };
  EXPECT_EQ(start(for_cmd), Value(mpz_class(1)));
  EXPECT_EQ(start(data_cmd), Value(0.0));
  // A copy of a boxed record shares the box.
  const Command copy = for_cmd;
  EXPECT_EQ(command_shape<ForCmd>(copy), command_shape<ForCmd>(for_cmd));
}

// A record's tag shares a byte with the shapes held in place: the fields
// around it read back whole, at their extreme values, and the record is
// still the shape it was made from.
TEST_F(CommandRecordsTest, FieldsBesideTheTagReadBack) {
  const SharedRpn rpn = share_rpn({});
  const Command ins = InstructionCmd{0xff, true, CPU::_65C02, INT32_MAX, rpn, std::nullopt, 7};
  const Command level = DirLevelCmd{UINT32_MAX, true};
  const Command skip = IntCmd{Directive::SKIP, rpn, INT64_MIN, UINT32_MAX};
  const Command clear = ClearCmd{rpn, rpn, 9};
  ASSERT_NE(command_shape<InstructionCmd>(ins), nullptr);
  EXPECT_EQ(command_shape<InstructionCmd>(ins)->opcode, 0xff);
  EXPECT_TRUE(command_shape<InstructionCmd>(ins)->force_absmode);
  EXPECT_EQ(command_shape<InstructionCmd>(ins)->cpu_type, CPU::_65C02);
  EXPECT_EQ(command_shape<InstructionCmd>(ins)->column, INT32_MAX);
  ASSERT_NE(command_shape<DirLevelCmd>(level), nullptr);
  EXPECT_EQ(command_shape<DirLevelCmd>(level)->dir, UINT32_MAX);
  EXPECT_TRUE(command_shape<DirLevelCmd>(level)->from_parent);
  ASSERT_NE(command_shape<IntCmd>(skip), nullptr);
  EXPECT_EQ(command_shape<IntCmd>(skip)->directive, Directive::SKIP);
  EXPECT_EQ(command_shape<IntCmd>(skip)->eval_scope, UINT32_MAX);
  EXPECT_EQ(command_shape<IntCmd>(skip)->pass1_val, INT64_MIN);
  ASSERT_NE(command_shape<ClearCmd>(clear), nullptr);
  EXPECT_EQ(command_shape<ClearCmd>(clear)->eval_scope, 9u);
  EXPECT_EQ(sizeof(Command), 24u);
}

// A recorded value reads like an optional Value; equal values are one.
TEST_F(CommandRecordsTest, RecordedValuesReadLikeOptionalValues) {
  const RecordedValue none, also_none = std::nullopt, from_empty = std::optional<Value>();
  EXPECT_FALSE(none);
  EXPECT_FALSE(also_none.has_value());
  EXPECT_FALSE(from_empty);
  EXPECT_FALSE(none == Value(mpz_class(0)));
  const RecordedValue seven = Value(mpz_class(7));
  const RecordedValue text = std::optional<Value>(Value(std::string("hi")));
  ASSERT_TRUE(seven);
  EXPECT_EQ(*seven, Value(mpz_class(7)));
  EXPECT_TRUE(seven == Value(mpz_class(7)));
  EXPECT_FALSE(seven == Value(7.0));
  EXPECT_EQ(std::get<std::string>(*text), "hi");
  EXPECT_EQ(RecordedValue(Value(mpz_class(7))).operator->(), seven.operator->());
  EXPECT_NE(RecordedValue(Value(-0.0)).operator->(), RecordedValue(Value(0.0)).operator->());
}

// Records are plain bytes: a copy points at the same expression and box,
// which the run keeps until the state is reset.
TEST_F(CommandRecordsTest, CopiesShareTheirExpressionsAndBoxes) {
  const SharedRpn rpn = share_rpn(test::line_tokens("1 + 2"));
  Command a = ExprCmd{Directive::ASSERT, rpn, ROOT_SCOPE};
  Command b = a;
  EXPECT_EQ(command_shape<ExprCmd>(b)->rpn.get(), rpn.get());
  EXPECT_EQ(test::join(command_shape<ExprCmd>(b)->rpn), "1 + 2");
  const Command save = SaveCmd{rpn, rpn, rpn, rpn, rpn, ROOT_SCOPE};
  const Command save_copy = save;
  EXPECT_EQ(command_shape<SaveCmd>(save_copy), command_shape<SaveCmd>(save));
  EXPECT_EQ(records_state.boxes.size(), 1u);
  reset_state();
  EXPECT_TRUE(records_state.boxes.empty());
}

// An instruction's pass-1 operand is a 16-bit word, or something pass 2 can
// only find changed.
TEST_F(CommandRecordsTest, RecordedWords) {
  const RecordedWord none, also_none = std::nullopt;
  EXPECT_FALSE(none);
  EXPECT_FALSE(also_none);
  EXPECT_FALSE(RecordedWord(std::optional<Value>()));
  struct Case {
    Value v;
    bool is_word;
    uint16_t word;
  };
  const Case cases[] = {
      {Value(mpz_class(0)), true, 0},
      {Value(mpz_class(0xffff)), true, 0xffff},
      {Value(mpz_class(0x10000)), false, 0},
      {Value(mpz_class(-1)), false, 0},
      {Value(5.0), false, 0},
      {Value(std::string("a")), false, 0},
  };
  for (const Case& c : cases) {
    const RecordedWord w = std::optional<Value>(c.v);
    EXPECT_TRUE(w);
    EXPECT_EQ(w.is_word(), c.is_word) << test::value_text(c.v);
    if (c.is_word) {
      EXPECT_EQ(w.word(), c.word);
    }
  }
}

}  // namespace
}  // namespace vorel
