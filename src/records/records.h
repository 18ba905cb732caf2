// The hand-off from pass 1 to pass 2: the command records that pass 1 leaves
// for pass 2 and the per-line entries of the command lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "frame/frame.h"
#include "symbols/symbols.h"

namespace vorel {

// An expression kept in a record: immutable and held by the run's pool of
// expressions (see RpnPool), which keeps it until the state is reset, so a
// record holds one pointer and copies it for free. Null only in a record
// still being filled in; the empty list stands for "no expression".
using SharedRpn = StoredRpn;
// The list kept for the run as it is.
SharedRpn share_rpn(RpnView rpn);
// The same list shared with every equal list interned during the run (see
// RpnPool): for the operands of records, which are often alike.
SharedRpn intern_rpn(RpnList&& rpn);
// The same for a list the caller keeps: copied only when no equal list is
// pooled yet.
SharedRpn intern_rpn(RpnView rpn);

template <class Sizes>
class BasicCommandLines;
struct CommandLineSizes;
using CommandLines = BasicCommandLines<CommandLineSizes>;

// A value that pass 1 recorded for pass 2 to compare with, or none; read
// like a std::optional<Value>. The value itself is interned (see
// intern_value), so a record holds one pointer and equal values, such as the
// bytes of data directives, are kept once.
class RecordedValue {
 public:
  RecordedValue() = default;
  RecordedValue(std::nullopt_t) {}
  RecordedValue(Value v) : value_(intern_value(std::move(v))) {}
  RecordedValue(std::optional<Value> v) : value_(v ? intern_value(std::move(*v)) : nullptr) {}
  // An integer, recorded without making a big integer when it is pooled.
  static RecordedValue integer(int64_t n);
  explicit operator bool() const { return value_ != nullptr; }
  bool has_value() const { return value_ != nullptr; }
  const Value& operator*() const { return *value_; }
  const Value* operator->() const { return value_; }
  friend bool operator==(const RecordedValue& a, const Value& b) { return a && *a == b; }

 private:
  const Value* value_ = nullptr;
};

// The operand word that pass 1 found for an instruction, or none. Pass 1
// reduces an evaluated operand to 16 bits, so a word fits in place; any other
// value (a text, which pass 2 refuses anyway) is only known to be no word.
class RecordedWord {
 public:
  RecordedWord() = default;
  RecordedWord(std::nullopt_t) {}
  RecordedWord(const Value& v) : bits_(word_bits(v)) {}
  RecordedWord(const std::optional<Value>& v) : bits_(v ? word_bits(*v) : NONE) {}
  // A word known as such, without a Value.
  static RecordedWord of_word(uint16_t w) {
    RecordedWord r;
    r.bits_ = w;
    return r;
  }
  explicit operator bool() const { return bits_ != NONE; }
  bool is_word() const { return bits_ >= 0; }
  // The word itself; only when is_word().
  uint16_t word() const { return static_cast<uint16_t>(bits_); }

 private:
  static constexpr int32_t NONE = -1;
  static constexpr int32_t NOT_A_WORD = -2;
  static int32_t word_bits(const Value& v) {
    if (!is_int(v)) return NOT_A_WORD;
    const mpz_class& z = std::get<mpz_class>(v);
    return z >= 0 && z <= 0xffff ? static_cast<int32_t>(z.get_si()) : NOT_A_WORD;
  }
  int32_t bits_ = NONE;
};

// ---------------------------------------------------------------------------
// Command records. Each shape names its CMD_TYPE in `kind`; a DIRECTIVE
// shape also carries its Directive in `directive` (a constant of the shape
// when it serves one directive only), and every shape but DirLevelCmd has
// `eval_scope`, the scope current at the statement, in which pass 2
// evaluates the record's expressions. Records are made once in pass 1 and
// only read afterwards. The common shapes keep to 24 bytes, their fields
// ordered to leave no padding but the byte where a record keeps its tag (see
// Command); those whose operands are given in another order take them
// through a constructor.

// One instruction statement.
struct InstructionCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::INSTRUCTION;
  uint8_t opcode = 0;          // chosen in pass 1, from the table of `cpu_type`
  bool force_absmode = false;  // a "!" followed the mnemonic
  CPU cpu_type = CPU::_6502;   // processor in force at the statement
  int column = 0;              // 1-based column of the mnemonic
  SharedRpn rpn;               // operand expression; empty for implied/accumulator
  RecordedWord pass1_val;      // as parse_instruction returned it
  ScopeId eval_scope = ROOT_SCOPE;
};

// A scope change: `dir` is the scope current from this record on. In the
// command lines one record may stand for two changes, to the parent of `dir`
// and then to `dir` (a `next` that loops, "} {" or "{ {"): `from_parent`
// marks it (see CommandLines).
struct DirLevelCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIR_LEVEL;
  DirLevelCmd(ScopeId d = ROOT_SCOPE, bool p = false) : from_parent(p), dir(d) {}
  bool from_parent;
  ScopeId dir;
};

// cpu (0 or 1), canvas (0..255), skip (the byte count, 0 or more) and align
// (the alignment, 1 or more; only made when pass 1 inserted bytes): one
// operand and its pass-1 integer.
struct IntCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  IntCmd(Directive d, SharedRpn r, int64_t v, ScopeId s)
      : directive(d), eval_scope(s), rpn(r), pass1_val(v) {}
  Directive directive;
  ScopeId eval_scope;
  SharedRpn rpn;
  int64_t pass1_val;
};

// org: the new PC and LPC. Without a second operand `rpn_lpc` is the very
// same list as `rpn_pc` and `val_lpc` equals `val_pc`.
struct OrgCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::ORG;
  SharedRpn rpn_pc;
  int64_t val_pc = 0;
  SharedRpn rpn_lpc;
  int64_t val_lpc = 0;
  ScopeId eval_scope = ROOT_SCOPE;
};

// equb or equs, one per operand. `pass1_val` is the text when the operand
// was a text, the integer (truncated toward zero, not reduced) when it was a
// number, none when it was unresolved and one byte was reserved.
struct ByteDataCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  ByteDataCmd(Directive d, SharedRpn r, RecordedValue v, ScopeId s)
      : directive(d), eval_scope(s), rpn(r), pass1_val(v) {}
  Directive directive;
  ScopeId eval_scope;
  SharedRpn rpn;
  RecordedValue pass1_val;
};

// One unevaluated operand: equw and equd (one per operand), randomize,
// assert (one per operand), guard (one per operand; one with an empty `rpn`
// for a guard without operands) and warn (the switch value; the INTEGER -1
// in decimal notation when the statement gives none).
struct ExprCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  Directive directive;
  SharedRpn rpn;
  ScopeId eval_scope = ROOT_SCOPE;
};

// print and error. Directive PRINT: one per operand, then the line-end
// record (`rpn` one STRING token holding "\n"); for an `error` statement these
// go to stderr and are followed by one record of directive ERROR whose `rpn`
// is one STRING token holding "user generated error".
struct PrintCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  PrintCmd(Directive d, SharedRpn r, std::FILE* out, ScopeId s)
      : directive(d), eval_scope(s), rpn(r), stream(out) {}
  Directive directive;
  ScopeId eval_scope;
  SharedRpn rpn;
  std::FILE* stream;
};

// if or elif whose condition pass 1 evaluated: the condition and its pass-1
// value (an integer or a double, never a text).
struct CondCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  CondCmd(Directive d, SharedRpn r, RecordedValue v, ScopeId s)
      : directive(d), eval_scope(s), rpn(r), pass1_val(v) {}
  Directive directive;
  ScopeId eval_scope;
  SharedRpn rpn;
  RecordedValue pass1_val;
};

// for: the three expressions with the values the loop used (all integers, or
// all doubles when any was a double; the step never 0). `eval_scope` is the
// scope outside the loop. Made once per execution of the loop.
struct ForCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::FOR;
  SharedRpn rpn_for_start;
  Value for_start;
  SharedRpn rpn_for_end;
  Value for_end;
  SharedRpn rpn_for_step;
  Value for_step;
  ScopeId eval_scope = ROOT_SCOPE;
};

// include: the file-name expression, the normalised path and the included
// file's command lines from its nested pass 1.
struct IncludeCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::INCLUDE;
  SharedRpn rpn;
  Name inc_path = nullptr;
  std::shared_ptr<const CommandLines> inc_commands;
  ScopeId eval_scope = ROOT_SCOPE;
};

// incbin: the file-name expression, the normalised path, the bytes kept
// (exactly `val_incbin_length` of them, from offset `val_incbin_start`), and
// the start and length expressions with their values. An omitted start or
// length has a one-token HEXADECIMAL INTEGER expression of its value.
struct IncbinCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::INCBIN;
  SharedRpn rpn;
  Name binfile = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> data;
  SharedRpn rpn_incbin_start;
  int64_t val_incbin_start = 0;
  SharedRpn rpn_incbin_length;
  int64_t val_incbin_length = 0;
  ScopeId eval_scope = ROOT_SCOPE;
};

// export: the file-name expression and the names to export, each once, in
// first-appearance order (a macro as "@" and its name); empty for "all".
struct ExportCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::EXPORT;
  SharedRpn rpn_fname;
  std::shared_ptr<const std::vector<Name>> exports;
  ScopeId eval_scope = ROOT_SCOPE;
};

// save: five expressions. An omitted `exec_addr` or `reload_addr` is its own
// copy of `start_addr`.
struct SaveCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::SAVE;
  SharedRpn save_fname;
  SharedRpn start_addr;
  SharedRpn end_addr;
  SharedRpn exec_addr;
  SharedRpn reload_addr;
  ScopeId eval_scope = ROOT_SCOPE;
};

// copyblock: source start, source end (exclusive) and destination.
struct CopyblockCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::COPYBLOCK;
  SharedRpn copyblock_start;
  SharedRpn copyblock_end;
  SharedRpn copyblock_dest;
  ScopeId eval_scope = ROOT_SCOPE;
};

// clear: start and end (exclusive).
struct ClearCmd {
  static constexpr CMD_TYPE kind = CMD_TYPE::DIRECTIVE;
  static constexpr Directive directive = Directive::CLEAR;
  SharedRpn clear_start;
  SharedRpn clear_end;
  ScopeId eval_scope = ROOT_SCOPE;
};

// The records' part of the assembler state: the shapes boxed during the run
// (see Boxed), kept until the state is reset, as the run's pool keeps the
// records' expressions.
struct RecordsState {
  std::vector<std::shared_ptr<const void>> boxes;

  // Back to the state of a new run.
  void reset() { *this = RecordsState{}; }
};
extern RecordsState& records_state;

// A shape held behind a pointer to its box in records_state. The few shapes
// larger than the common ones (instructions, data, scope changes) are boxed
// so that a record is no larger than those; records are immutable, so
// sharing is safe, and every record copies as plain bytes. The pointer sits
// clear of the record's tag (see Command).
template <class Shape>
struct Boxed {
  uint64_t unused = 0;
  const Shape* shape;
};
inline constexpr size_t MAX_INLINE_SHAPE = 24;
// Shapes held in place: those that fit and leave the record's tag byte free
// (see Command). A clear's first expression covers that byte; clears are
// rare.
template <class Shape>
inline constexpr bool held_in_place = sizeof(Shape) <= MAX_INLINE_SHAPE;
template <>
inline constexpr bool held_in_place<ClearCmd> = false;
template <class Shape>
using stored_shape_t = std::conditional_t<held_in_place<Shape>, Shape, Boxed<Shape>>;

// Every shape, in the order of the records' tags.
template <class... Shapes>
struct ShapeList {
  static constexpr size_t size = sizeof...(Shapes);
  static constexpr std::array<CMD_TYPE, size> kinds = {Shapes::kind...};
  template <size_t I>
  using at = std::tuple_element_t<I, std::tuple<Shapes...>>;
  template <class Shape>
  static constexpr size_t index_of() {
    // Counts the shapes before the first match; the fold stops there.
    size_t k = 0;
    (void)((std::is_same_v<Shape, Shapes> ? false : (++k, true)) && ...);
    return k;
  }
};
using CommandShapes =
    ShapeList<InstructionCmd, DirLevelCmd, IntCmd, OrgCmd, ByteDataCmd, ExprCmd, PrintCmd, CondCmd,
              ForCmd, IncludeCmd, IncbinCmd, ExportCmd, SaveCmd, CopyblockCmd, ClearCmd>;

template <class T>
inline constexpr bool is_command_shape = CommandShapes::index_of<T>() < CommandShapes::size;

// A command record: its shape, stored in place or boxed, and a tag naming
// the shape in byte TAG_AT, which is padding in every shape held in place
// (their fields are laid out to leave it), so a record is no larger than its
// largest such shape. Made only from a shape, so the tag always agrees with
// it; records are plain bytes.
class Command {
 public:
  static constexpr size_t TAG_AT = 3;

  template <class Shape>
  requires is_command_shape<Shape> Command(Shape s) {
    using Stored = stored_shape_t<Shape>;
    static_assert(sizeof(Stored) <= sizeof bytes_ && alignof(Stored) <= alignof(Command));
    std::construct_at(reinterpret_cast<Stored*>(bytes_), store(std::move(s)));
    bytes_[TAG_AT] = static_cast<unsigned char>(CommandShapes::index_of<Shape>());
  }

  // Which of CommandShapes the record holds.
  size_t index() const { return bytes_[TAG_AT]; }
  CMD_TYPE kind() const { return CommandShapes::kinds[index()]; }
  // The stored shape, when the record holds shape number I.
  template <size_t I>
  const stored_shape_t<CommandShapes::at<I>>& stored() const {
    return *std::launder(reinterpret_cast<const stored_shape_t<CommandShapes::at<I>>*>(bytes_));
  }

 private:
  template <class Shape>
  static stored_shape_t<Shape> store(Shape s) {
    if constexpr (std::is_same_v<stored_shape_t<Shape>, Shape>) {
      return s;
    } else {
      auto box = std::make_shared<const Shape>(std::move(s));
      records_state.boxes.push_back(box);
      return Boxed<Shape>{0, box.get()};
    }
  }
  alignas(8) unsigned char bytes_[MAX_INLINE_SHAPE];
};
static_assert(sizeof(Command) == MAX_INLINE_SHAPE);
// The tag's byte is padding in every shape held in place: these seven.
static_assert([]<size_t... I>(std::index_sequence<I...>) {
  return (size_t{held_in_place<CommandShapes::at<I>>} + ...);
}(std::make_index_sequence<CommandShapes::size>()) == 7);
static_assert(offsetof(InstructionCmd, cpu_type) < Command::TAG_AT &&
              offsetof(InstructionCmd, column) > Command::TAG_AT);
static_assert(offsetof(DirLevelCmd, from_parent) < Command::TAG_AT &&
              offsetof(DirLevelCmd, dir) > Command::TAG_AT);
// The fields before the tag's byte end before it, whatever their types become.
static_assert(offsetof(InstructionCmd, cpu_type) + sizeof(CPU) <= Command::TAG_AT &&
              offsetof(DirLevelCmd, from_parent) + sizeof(bool) <= Command::TAG_AT &&
              offsetof(IntCmd, directive) + sizeof(Directive) <= Command::TAG_AT &&
              offsetof(ByteDataCmd, directive) + sizeof(Directive) <= Command::TAG_AT &&
              offsetof(ExprCmd, directive) + sizeof(Directive) <= Command::TAG_AT &&
              offsetof(PrintCmd, directive) + sizeof(Directive) <= Command::TAG_AT &&
              offsetof(CondCmd, directive) + sizeof(Directive) <= Command::TAG_AT);
static_assert(offsetof(IntCmd, eval_scope) > Command::TAG_AT &&
              offsetof(ByteDataCmd, eval_scope) > Command::TAG_AT &&
              offsetof(ExprCmd, rpn) > Command::TAG_AT &&
              offsetof(PrintCmd, eval_scope) > Command::TAG_AT &&
              offsetof(CondCmd, eval_scope) > Command::TAG_AT);
static_assert(std::is_trivially_copyable_v<Command> && std::is_trivially_destructible_v<Command>);
static_assert(std::is_same_v<stored_shape_t<InstructionCmd>, InstructionCmd> &&
              std::is_same_v<stored_shape_t<ByteDataCmd>, ByteDataCmd> &&
              std::is_same_v<stored_shape_t<DirLevelCmd>, DirLevelCmd>);

// The record's shape when it is a `Shape`, else null.
template <class Shape>
const Shape* command_shape(const Command& cmd) {
  constexpr size_t I = CommandShapes::index_of<Shape>();
  if (cmd.index() != I) return nullptr;
  if constexpr (std::is_same_v<stored_shape_t<Shape>, Shape>)
    return &cmd.stored<I>();
  else
    return cmd.stored<I>().shape;
}

// Calls f with the record's shape (a boxed one unboxed), as std::visit does.
template <class Shape>
const Shape& unbox(const Shape& s) {
  return s;
}
template <class Shape>
const Shape& unbox(const Boxed<Shape>& b) {
  return *b.shape;
}
template <size_t I = 0, class F>
decltype(auto) visit_command(F&& f, const Command& cmd) {
  if constexpr (I + 1 == CommandShapes::size) {
    return f(unbox(cmd.stored<I>()));
  } else {
    if (cmd.index() == I) return f(unbox(cmd.stored<I>()));
    return visit_command<I + 1>(std::forward<F>(f), cmd);
  }
}

// The directive word of a DIRECTIVE record; empty for the other kinds.
std::string_view directive_word(const Command& cmd);
// The scope a record's expressions are evaluated in; for a DIR_LEVEL record
// the scope it makes current.
ScopeId command_scope(const Command& cmd);

// Records in order, read in place: those of one entry or of one parse.
class CommandSpan : public std::span<const Command> {
 public:
  using std::span<const Command>::span;
  // The record at `k`, checked as std::vector::at checks it.
  const Command& at(size_t k) const;
};

}  // namespace vorel

// The command lines, whose entries hold these records, are a module of
// their own; it needs the records above.
#include "records/command_lines.h"
