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

class CommandLines;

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

// One entry of the command lines as read back: the location of the parsed
// line and the records of one parse of it (possibly none). Records kept in
// the command lines are read in place; an entry that keeps its one record in
// itself (a lone scope change, a data byte in the current scope) has that
// record made when the entry is read and held here, so its span is good for
// as long as this LineCommands (a copy holds its own).
struct LineCommands {
  Name fname = nullptr;
  int line_nr = 0;
  CommandSpan commands;

  LineCommands(Name f, int n, CommandSpan records) : fname(f), line_nr(n), commands(records) {}
  LineCommands(Name f, int n, const Command& own) : fname(f), line_nr(n) { hold(own); }
  LineCommands(const LineCommands& o) : fname(o.fname), line_nr(o.line_nr), commands(o.commands) {
    if (o.holds_own()) hold(o.own_);
  }
  LineCommands& operator=(const LineCommands& o) {
    fname = o.fname;
    line_nr = o.line_nr;
    commands = o.commands;
    if (o.holds_own()) hold(o.own_);
    return *this;
  }

 private:
  bool holds_own() const { return commands.data() == &own_; }
  void hold(const Command& record) {
    std::construct_at(&own_, record);
    commands = CommandSpan(&own_, 1);
  }
  // Set only when the record is made on reading: records are plain bytes.
  union {
    Command own_;
  };
};

// A data byte whose record its entry keeps in itself (see CommandLines), as
// read back: the record's fields, its expression never empty and its pass-1
// value a small integer.
struct InlineDataByte {
  Directive directive;
  SharedRpn rpn;
  ScopeId eval_scope;
  int32_t pass1_val;
  ByteDataCmd record() const {
    return ByteDataCmd{directive, rpn, RecordedValue::integer(pass1_val), eval_scope};
  }
};

// The command lines of one source file: one entry per parse of a line, in
// parse order. Every entry names the file itself, and the records of all
// entries are numbered in one sequence, so an entry costs one word and a
// parse costs no list of its own. A scope change that enters a child of the
// scope that the record before it made current is kept in one record with
// that one (`from_parent`): every iteration of a loop leaves its scope and
// enters the next, and pass 2 only needs the second. An entry whose records
// come to that one scope change (the `next` of every iteration) keeps it in
// place of its count and has no record in the sequence.
//
// Loops make most entries, and an iteration's entries are alike but for the
// scope and the values, so a word holds an entry's line as the difference
// from the line of the entry before it and a lone scope change as the
// difference from the last one. An entry without records (the rest of a
// `for` line that the looping `next` returns to, an empty line) is kept in
// the entry before it. A line whose one record is a data byte whose pass-1
// value is a small integer, evaluated in the scope that the last lone scope
// change made current (ROOT_SCOPE before any), keeps in its entry the value
// and the number of its line, directive and expression in a table of such
// triples; the record is made again when the entry is read, and when the
// entry before it is a lone scope change like the one before that (a loop's
// `next`, iteration after iteration), its word takes that change's place and
// stands for it as well. An entry whose differences do not fit its word is
// kept whole in a table of long entries and its word holds the number there.
//
// Entries and records are kept in chunks that are never moved nor grown, so
// a long pass 1 costs no copying of what it has already kept and no room
// held in reserve beyond the last chunk. An entry's records are read as one
// span, so they never straddle two chunks: a line whose records do not fit
// in what is left of the current chunk starts the next one, and a line with
// more records than a chunk holds gets a chunk of its own size.
class CommandLines {
 public:
  // Records per chunk: a chunk takes 96 KB of bulk memory (bulk_allocate).
  // Stored entries per chunk: 64 KB, a power of two so that an entry is
  // found with a shift and a mask.
  static constexpr uint32_t RECORD_CHUNK = 4096;
  static constexpr unsigned ENTRY_CHUNK_BITS = 14;
  // Stored entries per group, whose first record's number, first entry's
  // index, last line and scope in force are kept so that an entry read by
  // index costs at most a group's entries to go through.
  static constexpr unsigned ENTRY_GROUP_BITS = 6;
  // Scope changes kept in an entry name a scope below this; one beyond it
  // is kept as a record.
  static constexpr ScopeId IN_ENTRY_SCOPES = ScopeId{1} << 29;
  // Data bytes kept in an entry: at most this many triples of line,
  // directive and expression, values from DATA_VALUE_MIN to DATA_VALUE_MAX.
  static constexpr uint32_t DATA_TRIPLES = uint32_t{1} << 12;
  static constexpr int32_t DATA_VALUE_MAX = (int32_t{1} << 16) - 1;
  static constexpr int32_t DATA_VALUE_MIN = -DATA_VALUE_MAX - 1;
  // The differences a word holds, from -(N + 1) to N: lines of an entry
  // with records (from the line before) and of a lone scope change, the
  // line of an empty entry kept in either (from that entry's line), the
  // scope of a lone scope change (from the last one) and the count of
  // records.
  static constexpr int RECORDS_LINE_REACH = 127;
  static constexpr int SCOPE_LINE_REACH = 31;
  static constexpr int FOLD_REACH = 31;
  static constexpr int64_t SCOPE_REACH = 32767;
  static constexpr uint32_t MAX_SHORT_COUNT = 32767;

 private:
  // One entry's word as read: its kind and what it holds, the line
  // difference and scope difference already added.
  struct Decoded {
    enum Kind : uint8_t { RECORDS, SCOPE, DATA } kind = RECORDS;
    bool from_parent = false;  // SCOPE
    bool folded = false;       // an empty entry is kept in it
    int line = 0;
    int folded_line = 0;
    uint32_t count = 0;          // records kept among the records
    ScopeId scope = ROOT_SCOPE;  // SCOPE: made current; DATA: evaluated in
    uint32_t triple = 0;         // DATA
    int32_t value = 0;           // DATA
    // A data byte that follows a lone scope change like the last one: that
    // change, read as an entry of its own, comes first.
    bool repeats = false;
  };
  // What reading an entry's word needs of the entries before it.
  struct Cursor {
    int line = 0;                  // the line of the last entry stored
    ScopeId scope = ROOT_SCOPE;    // made current by the last lone scope change
    uint32_t last_scope_word = 0;  // that change's word, when it was one
  };
  // The entries a stored word holds, in order: its scope change repeated,
  // the empty entry kept in that, the word's own entry and the empty entry
  // kept in it.
  enum Part : uint8_t { REPEATED, REPEATED_FOLDED, OWN, FOLDED };

 public:
  // Walks the entries in order, keeping its place in both kinds of chunk,
  // the number of the entry's first record and what its word is read
  // against, so that reading an entry costs no search.
  class const_iterator {
   public:
    using value_type = LineCommands;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const CommandLines* lines, size_t k);
    LineCommands operator*() const {
      const Decoded& e = parts_[part_] < OWN ? repeated_ : cur_;
      if (parts_[part_] == REPEATED_FOLDED || parts_[part_] == FOLDED)
        return LineCommands(lines_->fname_, e.folded_line, CommandSpan());
      switch (e.kind) {
        case Decoded::SCOPE:
          return LineCommands(lines_->fname_, e.line, DirLevelCmd{e.scope, e.from_parent});
        case Decoded::DATA:
          return LineCommands(lines_->fname_, e.line, lines_->data_byte(e).record());
        default:
          return LineCommands(lines_->fname_, e.line, {data_ + (rec_ - data_first_), e.count});
      }
    }
    const_iterator& operator++() {
      ++k_;
      // The next entry the same word holds, else the next word.
      if (++part_ < part_count_) return *this;
      rec_ += cur_.count;
      if (++slot_ < lines_->slots_) {
        if (rec_ >= next_chunk_first_) to_chunk_of(rec_);
        read(lines_->word(slot_));
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return k_ == o.k_; }

   private:
    void to_chunk_of(uint32_t first);
    // Reads the word of slot_ and lists the entries it holds.
    void read(uint32_t w) {
      cur_ = lines_->decode(w, cursor_, &repeated_);
      part_ = part_count_ = 0;
      if (cur_.repeats) {
        parts_[part_count_++] = REPEATED;
        if (repeated_.folded) parts_[part_count_++] = REPEATED_FOLDED;
      }
      parts_[part_count_++] = OWN;
      if (cur_.folded) parts_[part_count_++] = FOLDED;
    }
    const CommandLines* lines_ = nullptr;
    size_t k_ = 0;      // the entry's index
    size_t slot_ = 0;   // the stored entry that holds it
    Decoded cur_;       // its word, read
    Decoded repeated_;  // the scope change it repeats, if any
    Cursor cursor_;     // what the next word is read against
    // The entries the word holds, and which of them this is.
    std::array<Part, 3> parts_{};
    uint8_t part_count_ = 0;
    uint8_t part_ = 0;
    uint32_t rec_ = 0;  // the number of its first record
    // The record chunk of record rec_: its records and the number of the
    // first, then the number of the next chunk's first record (or the
    // largest).
    size_t chunk_ = 0;
    const Command* data_ = nullptr;
    uint32_t data_first_ = 0;
    uint32_t next_chunk_first_ = UINT32_MAX;
  };

  // Moving keeps every record where it is, so spans read before the move
  // stay good; what is moved from is left empty.
  CommandLines() = default;
  CommandLines(CommandLines&& o) noexcept { *this = std::move(o); }
  CommandLines& operator=(CommandLines&& o) noexcept {
    fname_ = o.fname_;
    size_ = std::exchange(o.size_, 0);
    slots_ = std::exchange(o.slots_, 0);
    entry_chunks_ = std::move(o.entry_chunks_);
    groups_ = std::move(o.groups_);
    record_chunks_ = std::move(o.record_chunks_);
    record_count_ = std::exchange(o.record_count_, 0);
    room_ = std::exchange(o.room_, nullptr);
    room_end_ = std::exchange(o.room_end_, nullptr);
    entries_ = std::exchange(o.entries_, nullptr);
    long_entries_ = std::move(o.long_entries_);
    triples_ = std::move(o.triples_);
    triple_cache_ = std::exchange(o.triple_cache_, {});
    last_ = std::exchange(o.last_, Cursor{});
    fold_at_ = std::exchange(o.fold_at_, NO_FOLD);
    pending_scope_ = std::exchange(o.pending_scope_, nullptr);
    pending_after_ = std::exchange(o.pending_after_, NO_PENDING);
    scope_word_before_ = std::exchange(o.scope_word_before_, 0);
    return *this;
  }

  // Appends the entry of one parse of line `line_nr` of file `fname` (the
  // file of every entry), with a copy of its records. Inline: pass 1 adds an
  // entry per parse, and most come to no record or one that is no scope
  // change, which need neither the joining of scope changes nor a new chunk.
  void add(Name fname, int line_nr, CommandSpan records) {
    fname_ = fname;
    if (records.empty() && fold_empty(line_nr)) return;
    fold_at_ = NO_FOLD;
    const bool one = records.size() == 1 && !is_scope_change(records[0]);
    uint32_t word = one ? data_word(records[0], line_nr) : 0;
    if (word != 0 && repeat_scope_change(word, line_nr)) return;
    if ((slots_ & ENTRY_GROUP_MASK) == 0) start_group();
    if (word == 0)
      word = one && room_ != room_end_ ? records_word(line_nr, keep_one(records[0]))
                                       : entry_word(line_nr, records);
    // The chunk is raw room: the word is written in it, and counted once
    // written.
    entries_[slots_ & ENTRY_MASK] = word;
    last_.line = line_nr;
    ++slots_;
    ++size_;
  }
  // Chunks need no room set aside; only the lists of chunks and groups are
  // sized.
  void reserve(size_t entries) {
    entry_chunks_.reserve((entries >> ENTRY_CHUNK_BITS) + 1);
    groups_.reserve((entries >> ENTRY_GROUP_BITS) + 1);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The file of every entry.
  Name fname() const { return fname_; }

  // Walks the entries in order for a reader of them all: on_records(line
  // number, records) for an entry with records kept among them,
  // on_data(line number, InlineDataByte) for one that keeps its data byte in
  // itself, on_scope(scope) for a lone scope change; entries without records
  // are passed over. Cheaper than the iterator, as it goes chunk by chunk,
  // looks for the record chunk only at an entry with records kept among them
  // and makes no record of an entry's own.
  template <class OnRecords, class OnData, class OnScope>
  void for_each_entry(OnRecords&& on_records, OnData&& on_data, OnScope&& on_scope) const {
    uint32_t rec = 0;  // the number of the next entry's first record
    Cursor cursor;
    // The record chunk of the records read last: its records and the number
    // of its first, then that of the next chunk's first (or the largest).
    size_t chunk = 0;
    const Command* data = nullptr;
    uint32_t first = 0, next_first = 0;
    for (size_t k = 0; k < slots_; k += ENTRY_MASK + 1) {
      const uint32_t* w = entry_chunks_[k >> ENTRY_CHUNK_BITS].get();
      const uint32_t* const end = w + std::min<size_t>(slots_ - k, ENTRY_MASK + 1);
      for (; w != end; ++w) {
        Decoded repeated;
        const Decoded e = decode(*w, cursor, &repeated);
        if (e.kind == Decoded::SCOPE) {
          on_scope(e.scope);
          continue;
        }
        if (e.kind == Decoded::DATA) {
          if (e.repeats) on_scope(repeated.scope);
          on_data(e.line, data_byte(e));
          continue;
        }
        if (e.count == 0) continue;
        // A line's records never straddle two chunks: those past the
        // current chunk's records start a later one.
        while (rec >= next_first) {
          data = record_chunks_[chunk].data.get();
          first = record_chunks_[chunk].first;
          next_first = ++chunk < record_chunks_.size() ? record_chunks_[chunk].first : UINT32_MAX;
        }
        on_records(e.line, CommandSpan(data + (rec - first), e.count));
        rec += e.count;
      }
    }
  }
  LineCommands operator[](size_t k) const { return *const_iterator(this, k); }
  LineCommands at(size_t k) const;
  LineCommands front() const { return (*this)[0]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

 private:
  static constexpr size_t ENTRY_MASK = (size_t{1} << ENTRY_CHUNK_BITS) - 1;
  static constexpr size_t ENTRY_GROUP_MASK = (size_t{1} << ENTRY_GROUP_BITS) - 1;
  static_assert(ENTRY_GROUP_BITS <= ENTRY_CHUNK_BITS, "a chunk of entries starts a group");
  // The kinds of word, in its top two bits, and their fields (the signed
  // ones in two's complement):
  //   RECORDS  FOLDED, line difference (8 bits), folded line difference (6),
  //            count (15)
  //   SCOPE    FOLDED, FROM_PARENT, line difference (6), folded line
  //            difference (6), scope difference (16)
  //   DATA     REPEAT (a lone scope change like the last one comes first),
  //            triple (12 bits), value (17)
  //   LONG     FOLDED, the number of the long entry (29 bits)
  struct Word {
    static constexpr uint32_t KIND = uint32_t{3} << 30;
    static constexpr uint32_t LONG = 0;
    static constexpr uint32_t RECORDS = uint32_t{1} << 30;
    static constexpr uint32_t SCOPE = uint32_t{2} << 30;
    static constexpr uint32_t DATA = uint32_t{3} << 30;
    static constexpr uint32_t FOLDED = uint32_t{1} << 29;       // but in DATA
    static constexpr uint32_t FROM_PARENT = uint32_t{1} << 28;  // SCOPE
    static constexpr uint32_t REPEAT = uint32_t{1} << 29;       // DATA
    static constexpr unsigned VALUE_BITS = 17;
    static constexpr uint32_t LONG_INDEX = FOLDED - 1;
  };
  // The signed field of `bits` bits at `shift`.
  static int32_t field(uint32_t word, unsigned shift, unsigned bits) {
    return static_cast<int32_t>(word << (32 - shift - bits)) >> (32 - bits);
  }
  // The difference of two lines or scopes, modulo 2^32, and whether it fits
  // a signed field of `bits` bits: read back modulo 2^32 as well, it gives
  // the line or scope exactly, however far apart the two are.
  static uint32_t difference(int to, int from) {
    return static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
  }
  static bool fits(uint32_t difference, unsigned bits) {
    const uint32_t half = uint32_t{1} << (bits - 1);
    return difference + half < 2 * half;
  }
  // A line moved by a difference read from a word.
  static int moved(int line, int32_t difference) {
    return static_cast<int>(static_cast<uint32_t>(line) + static_cast<uint32_t>(difference));
  }
  static_assert(RECORDS_LINE_REACH == 127 && SCOPE_LINE_REACH == 31 && FOLD_REACH == 31 &&
                SCOPE_REACH == 32767 && MAX_SHORT_COUNT == 32767 && DATA_TRIPLES == 1 << 12 &&
                DATA_VALUE_MAX == (1 << 16) - 1 && IN_ENTRY_SCOPES == Word::FOLDED &&
                DATA_TRIPLES << Word::VALUE_BITS == Word::REPEAT);
  // An entry whose word cannot hold it: its line, its count or its lone
  // scope change (SCOPE_CHANGE set, FROM_PARENT, the scope), and the line of
  // the empty entry kept in it, if any.
  struct LongEntry {
    static constexpr uint32_t SCOPE_CHANGE = uint32_t{1} << 31;
    static constexpr uint32_t FROM_PARENT = uint32_t{1} << 30;
    int line;
    uint32_t word;
    int folded_line;
  };
  // Consecutive records from number `first` on; records are plain bytes, so
  // a chunk is raw room that they are copied into.
  struct RecordChunk {
    std::unique_ptr<Command, BulkDeleter> data;
    uint32_t first;
  };
  // What a reader by index starts from at the first stored entry of a
  // group: the number of its first record, its index among the entries and
  // what its word is read against.
  struct Group {
    uint32_t first_record;
    uint32_t first_entry;  // the bound on what pass 1 keeps holds it far below 2^32
    Cursor cursor;
  };
  // The line, directive and expression of data bytes kept in entries.
  struct Triple {
    int line;
    Directive directive;
    SharedRpn rpn;
  };
  // Slots of the cache of triples by expression: a power of two. A slot
  // holds the triple itself, compared without reading the table.
  static constexpr size_t TRIPLE_CACHE = 256;
  struct CachedTriple {
    const RpnHead* rpn;
    int line;
    Directive directive;
    uint16_t number;
  };

  static bool is_scope_change(const Command& record) {
    return record.index() == CommandShapes::index_of<DirLevelCmd>();
  }
  uint32_t word(size_t slot) const {
    return entry_chunks_[slot >> ENTRY_CHUNK_BITS][slot & ENTRY_MASK];
  }
  // Reads an entry's word against the entries before it, and moves the
  // cursor past it; a scope change that a data byte repeats is read into
  // `repeated`. Inline: pass 2 reads every entry.
  Decoded decode(uint32_t w, Cursor& cursor, Decoded* repeated) const {
    Decoded e;
    switch (w & Word::KIND) {
      case Word::DATA: {
        if (w & Word::REPEAT) {
          decode_scope(cursor.last_scope_word, cursor, *repeated);
          repeated->folded = (cursor.last_scope_word & Word::FOLDED) != 0;
          e.repeats = true;
        }
        e.kind = Decoded::DATA;
        e.triple = (w >> Word::VALUE_BITS) & (DATA_TRIPLES - 1);
        e.value = field(w, 0, Word::VALUE_BITS);
        e.line = triples_[e.triple].line;
        e.scope = cursor.scope;
        break;
      }
      case Word::SCOPE:
        decode_scope(w, cursor, e);
        break;
      case Word::RECORDS:
        e.line = moved(cursor.line, field(w, 21, 8));
        e.folded_line = moved(e.line, field(w, 15, 6));
        e.count = w & MAX_SHORT_COUNT;
        break;
      default: {
        const LongEntry& l = long_entries_[w & Word::LONG_INDEX];
        e.line = l.line;
        e.folded_line = l.folded_line;
        if (l.word & LongEntry::SCOPE_CHANGE) {
          e.kind = Decoded::SCOPE;
          e.from_parent = (l.word & LongEntry::FROM_PARENT) != 0;
          e.scope = l.word & (IN_ENTRY_SCOPES - 1);
          cursor.scope = e.scope;
        } else {
          e.count = l.word;
        }
      }
    }
    e.folded = e.kind != Decoded::DATA && (w & Word::FOLDED) != 0;
    cursor.line = e.line;
    return e;
  }
  // The lone scope change of a SCOPE word, read into `e` but for its fold.
  static void decode_scope(uint32_t w, Cursor& cursor, Decoded& e) {
    e.kind = Decoded::SCOPE;
    e.from_parent = (w & Word::FROM_PARENT) != 0;
    e.line = moved(cursor.line, field(w, 22, 6));
    e.folded_line = moved(e.line, field(w, 16, 6));
    e.scope = cursor.scope + static_cast<ScopeId>(field(w, 0, 16));
    cursor.scope = e.scope;
    cursor.last_scope_word = w;
  }
  // The data byte of an entry read. Inline: pass 2 reads one for nearly
  // every byte of a loop.
  InlineDataByte data_byte(const Decoded& e) const {
    const Triple& t = triples_[e.triple];
    return InlineDataByte{t.directive, t.rpn, e.scope, e.value};
  }
  // The word of an entry that keeps its data byte in itself, or 0 when the
  // record must be kept among the records: no data byte, another scope, no
  // expression, a pass-1 value that is none, no integer or too wide, or no
  // triple left. Inline, as add() is: a loop keeps one for every byte.
  uint32_t data_word(const Command& record, int line_nr) {
    const ByteDataCmd* data = command_shape<ByteDataCmd>(record);
    if (!data || data->eval_scope != last_.scope || !data->pass1_val || !data->rpn ||
        data->rpn.get()->size == 0)
      return 0;
    const mpz_class* z = std::get_if<mpz_class>(&*data->pass1_val);
    if (!z) return 0;
    // Read from GMP's own form: no more than one limb (a size from -1 to 1),
    // the value within the range.
    const mpz_srcptr p = z->get_mpz_t();
    const int size = p->_mp_size;
    if (static_cast<unsigned>(size + 1) > 2) return 0;
    const uint64_t magnitude = size == 0 ? 0 : p->_mp_d[0];
    const uint64_t value = size < 0 ? 0 - magnitude : magnitude;
    if (value - static_cast<uint64_t>(int64_t{DATA_VALUE_MIN}) >
        uint64_t{DATA_VALUE_MAX} - DATA_VALUE_MIN)
      return 0;
    // The triple is most often the one the cache holds (the slots are
    // zero at first, and the expression is never null).
    CachedTriple& slot = triple_cache_[triple_slot(line_nr, data->rpn)];
    uint32_t triple = slot.number;
    if (slot.rpn != data->rpn.get() || slot.line != line_nr || slot.directive != data->directive) {
      triple = new_triple(line_nr, data->directive, data->rpn);
      if (triple == DATA_TRIPLES) return 0;
      slot = CachedTriple{data->rpn.get(), line_nr, data->directive, static_cast<uint16_t>(triple)};
    }
    const auto bits = static_cast<uint32_t>(value) & ((uint32_t{1} << Word::VALUE_BITS) - 1);
    return Word::DATA | triple << Word::VALUE_BITS | bits;
  }
  // A line's expression is most often its own.
  static size_t triple_slot(int line_nr, SharedRpn rpn) {
    const auto at = reinterpret_cast<uintptr_t>(rpn.get());
    return ((at >> 3) ^ static_cast<uint32_t>(line_nr)) & (TRIPLE_CACHE - 1);
  }
  // The word of an entry with `count` records kept among the records.
  uint32_t records_word(int line_nr, uint32_t count) {
    const uint32_t lines = difference(line_nr, last_.line);
    if (count > MAX_SHORT_COUNT || !fits(lines, 8)) return long_word(line_nr, count);
    fold_at_ = 15;
    return Word::RECORDS | (lines & 0xff) << 21 | count;
  }
  // Keeps an empty entry in the last one stored when it can hold it.
  bool fold_empty(int line_nr) {
    if (fold_at_ == NO_FOLD) return false;
    uint32_t& last = entries_[(slots_ - 1) & ENTRY_MASK];
    if (fold_at_ == LONG_FOLD) {
      long_entries_[last & Word::LONG_INDEX].folded_line = line_nr;
    } else {
      const uint32_t lines = difference(line_nr, last_.line);
      if (!fits(lines, 6)) return false;
      last |= (lines & 0x3f) << fold_at_;
    }
    last |= Word::FOLDED;
    fold_at_ = NO_FOLD;
    ++size_;
    return true;
  }
  // Keeps a data byte's word in place of the lone scope change stored just
  // before it when that change is like the last one: a loop's iterations,
  // whose `next` lines all read the same.
  bool repeat_scope_change(uint32_t word, int line_nr) {
    if (pending_after_ != slots_ || *pending_scope_ != scope_word_before_) return false;
    *pending_scope_ = word | Word::REPEAT;
    pending_scope_ = nullptr;
    pending_after_ = NO_PENDING;
    last_.line = line_nr;
    ++size_;
    return true;
  }
  uint32_t keep_one(const Command& record) {
    std::construct_at(room_++, record);
    ++record_count_;
    return 1;
  }
  Command* start_record_chunk(size_t count);
  void start_group();
  uint32_t new_triple(int line_nr, Directive directive, SharedRpn rpn);
  uint32_t long_word(int line_nr, uint32_t word);
  uint32_t scope_word(int line_nr, const DirLevelCmd& change, bool from_parent);
  uint32_t entry_word(int line_nr, CommandSpan records);
  uint32_t stored_word(int line_nr, CommandSpan records);
  uint32_t store_records(CommandSpan records);

  Name fname_ = nullptr;
  size_t size_ = 0;   // entries
  size_t slots_ = 0;  // stored entries
  std::vector<std::unique_ptr<uint32_t[], BulkDeleter>> entry_chunks_;
  std::vector<Group> groups_;
  std::vector<RecordChunk> record_chunks_;
  uint32_t record_count_ = 0;
  // Free room in the last record chunk.
  Command* room_ = nullptr;
  Command* room_end_ = nullptr;
  // The last entry chunk.
  uint32_t* entries_ = nullptr;
  std::vector<LongEntry> long_entries_;
  // The triples of data bytes kept in entries, and by a hash of the line and
  // expression the number of the triple found there last.
  std::vector<Triple> triples_;
  std::array<CachedTriple, TRIPLE_CACHE> triple_cache_{};
  // What the next word is written against.
  Cursor last_;
  // Where the last word stored keeps the line of an empty entry kept in it:
  // the shift of the field, LONG_FOLD for a long entry, NO_FOLD when it
  // cannot keep one.
  static constexpr unsigned NO_FOLD = 0;
  static constexpr unsigned LONG_FOLD = 1;
  unsigned fold_at_ = NO_FOLD;
  // The word of the last lone scope change kept as one, while it may still
  // be repeated, and that of the one before it as last written.
  uint32_t* pending_scope_ = nullptr;
  uint32_t scope_word_before_ = 0;
  // The number of stored entries just after the pending change was stored
  // (NO_PENDING for none): while it is the last one, the count is this.
  static constexpr size_t NO_PENDING = SIZE_MAX;
  size_t pending_after_ = NO_PENDING;
};

}  // namespace vorel
