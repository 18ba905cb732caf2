// Shared by the statement parser's sources: the state of one parse of one
// line, the working line with its in-place macro splices, and the statement
// handlers that the loop dispatches to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expr/expr.h"
#include "frame/state.h"
#include "isa/isa.h"
#include "parser/parser.h"

namespace vorel {

// What a loop keeps of its body (parser/line_templates.h).
struct KeptConversion;
struct LineTemplate;

// The line being parsed. Until the first macro call it reads the stored line
// itself (no copy). A splice turns it into a gap buffer: the tokens before
// the gap are parsed, those from `hi` on are the rest of the line, so every
// expansion is placed in front of the rest without moving it, and a chain of
// expansions costs time linear in their length.
//
// Only a loop reads a line again. While no loop of the file is open, the
// stored line is left as it is: the first splice copies the rest of the line
// after the call into the buffer, the tokens parsed before a splice are
// dropped instead of kept in front of the gap, and the buffer is emptied
// when the parse ends, so a call costs no stored tokens and a long chain of
// expansions holds only what is still to be parsed. Once a `for` opens (or
// when one is open from the start), the line keeps every token from there
// on, and positions in the stored line count from the first token kept
// (`stored_position`). `store_back` is the one place where the stored line
// changes: it writes the kept tokens, gap closed, into the file's lines.
class WorkingLine {
 public:
  // Line `index` of `lines`. `buffers` are kept from parse to parse; what
  // they hold does not matter.
  WorkingLine(SourceLines& lines, size_t index, LineBuffers& buffers, bool keep_parsed)
      : lines_(lines),
        index_(index),
        stored_(lines.tokens(index)),
        buf_(buffers.tokens),
        open_(buffers.open),
        keep_(keep_parsed),
        view_(stored_.data),
        view_size_(stored_.size) {}

  // The token at logical position i (an EOL past the end). Positions below
  // the last splice point must not be read again.
  const Token& at(size_t i) const {
    size_t p = i + view_shift_;
    return p < view_size_ ? view_[p] : eol_token();
  }
  // The tokens from position i to the end of the line.
  TokenView from(size_t i) const {
    size_t p = i + view_shift_;
    return p < view_size_ ? TokenView(view_ + p, view_size_ - p) : TokenView(view_ + view_size_, 0);
  }
  // Logical length of the line (its tokens without padding): the logical
  // position of the end of the view, which every parse's statement loop asks
  // for at each statement.
  size_t length() const { return view_size_ - view_shift_; }
  // Tokens held apart from the stored line (the buffer of a spliced line).
  size_t held() const { return spliced_ ? buf_.size() : 0; }
  // The expansions spliced in whose last token the parse has not passed.
  size_t open_expansions() const { return open_.size(); }

  // Replaces the `count` tokens from position i by `n` tokens, which the
  // caller writes into the room returned (valid until the next splice).
  Token* splice(size_t i, size_t count, size_t n);
  // Whether a splice made the line read from the buffer instead of the
  // stored line.
  bool spliced() const { return spliced_; }
  // Whether the tokens parsed are kept for a later parse of the line.
  bool keeps_parsed() const { return keep_; }
  // From now on every token is kept for a later parse of the line.
  void keep_parsed() { keep_ = true; }
  // Where logical position i, kept, stands in the line once stored back.
  size_t stored_position(size_t i) const { return i - dropped_; }
  // Writes the kept tokens of a spliced line back to its place (no-op
  // without a splice or when nothing is kept); gives the number of tokens
  // the stored line grew by.
  size_t store_back() { return spliced_ ? store_spliced() : 0; }

 private:
  size_t physical(size_t i) const { return spliced_ ? hi_ + (i - dropped_ - lo_) : i; }
  const Token* data() const { return spliced_ ? buf_.data() : stored_.data; }
  size_t size() const { return spliced_ ? buf_.size() : stored_.size; }
  Token* splice_apart(size_t i, size_t count, size_t n);
  size_t store_spliced();
  // Sets the view below to what the line reads now: after every change of
  // the splice state or the buffer.
  void refresh_view() {
    view_ = data();
    view_size_ = size();
    view_shift_ = physical(0);
  }

  SourceLines& lines_;
  size_t index_;
  TokenView stored_;  // the stored line, which no parse changes until store_back
  std::vector<Token>& buf_;
  // The open expansions, innermost last, each as the number of tokens after
  // its last one: splices happen before that token, so the count stays.
  std::vector<size_t>& open_;
  bool spliced_ = false;
  bool keep_;
  size_t dropped_ = 0;  // tokens parsed and dropped, all before the kept ones
  size_t lo_ = 0;       // tokens kept in front of the gap
  size_t hi_ = 0;       // physical index of the first token after the gap
  // The tokens the line reads from, as physical() and data() give them, kept
  // apart because every token read goes through them: logical position i is
  // view_[i + view_shift_] (modulo 2^64, as physical() counts) while below
  // view_size_.
  const Token* view_;
  size_t view_size_;
  size_t view_shift_ = 0;
};

// Outcome of a statement handler that may end the parse (`next` that loops).
struct LoopBack {
  bool loops = false;
  int next_i = -1;
  int next_t = 0;
};

// One call of parse_to_commands.
struct LineParse {
  // Line `index` of `lines` from position `at`. Fields are set one by one:
  // an aggregate's braces clear the whole object first, on every parse.
  LineParse(Pass1Func func, SourceLines& lines, size_t index, int depth, size_t at, ScopeId d,
            std::vector<Command>& records, LineBuffers& buffers, bool keep_parsed)
      : pass1_func(func),
        tokenised_lines(lines),
        current_i(static_cast<int>(index)),
        inc_depth(depth),
        fname(lines.fname),
        line_nr(lines.line_nr(index)),
        line(lines, index, buffers, keep_parsed),
        i(at),
        dir(d),
        commands(records) {}

  Pass1Func pass1_func;
  SourceLines& tokenised_lines;
  int current_i;
  int inc_depth;
  Name fname;
  int line_nr;
  WorkingLine line;
  size_t i;  // the position
  ScopeId dir;
  // The records so far, in a list reused from parse to parse (see
  // parse_to_commands); the result is a view of them.
  std::vector<Command>& commands;
  LoopBack loop_back{};  // set by a `next` that loops: the parse ends there
  // The template this parse is recording (see line_templates.h), or null.
  LineTemplate* recording = nullptr;
  // While a template is replayed: its conversions not yet taken.
  KeptConversion* const* replay_next = nullptr;
  KeptConversion* const* replay_end = nullptr;

  const Token& tok(size_t k) const { return line.at(k); }
  const Token& cur() const { return line.at(i); }
  TokenView from(size_t k) const { return line.from(k); }
  [[noreturn]] void fail(std::string_view message) const { error(message, fname, line_nr); }
  template <class Shape>
  void emit(Shape shape) {
    commands.emplace_back(std::move(shape));
  }
  // A new scope inside the current one ("{", a loop iteration, a macro
  // call), or back to the enclosing one, recorded for pass 2.
  void enter_scope() {
    dir = nametable_level_down(dir);
    emit(DirLevelCmd{dir});
  }
  void leave_scope() {
    dir = nametable_level_up(dir);
    emit(DirLevelCmd{dir});
  }
};

// The four conditional words and the two macro words, recognised in any
// letter case without allocating (only ASCII letters can spell them); none
// for any other token.
std::optional<Directive> special_word(const Token& token);

// Bounds on the work of pass 1, far above what any real program needs, so
// that a runaway program ends with a clear message while the machine still
// has memory to spare (lowered in the fuzzing build, see LIMIT_SHIFT).
// Most macro expansions open at once in one line: a body with unbalanced
// braces can call itself at a constant scope depth without end, leaving the
// rest of every expansion still to be parsed. (A body with balanced braces
// opens a scope per open expansion and meets the scope limit long before.)
inline constexpr size_t MAX_MACRO_DEPTH = size_t{131072} >> LIMIT_SHIFT;
// Most iterations of one for loop.
inline constexpr int64_t MAX_FOR_ITERATIONS = int64_t{16777216} >> LIMIT_SHIFT;
// Most iterations of all loops of a run: nested loops multiply their counts.
inline constexpr int64_t MAX_TOTAL_ITERATIONS = 2 * MAX_FOR_ITERATIONS;
// Most records that pass 1 keeps in a run: the entries of the command
// lines, their records, the name-table slots and the expansion tokens kept in
// stored lines (see check_stored_records); a few dozen bytes each.
inline constexpr int64_t MAX_STORED_RECORDS = 2 * MAX_FOR_ITERATIONS;

// Statement handlers. Each starts with the position on its first token and
// leaves it on the token after its last operand.
void define_label(LineParse& p, const Token& label);
void parse_assignment(LineParse& p);
void parse_macro_directive(LineParse& p);
void record_macro_tokens(LineParse& p);
// The macro that the identifier `name` calls, or null.
const MacroInfo* find_macro(Name name);
// expand_macro for the macro `info` that find_macro gave for tokens[0].
MacroExpansion expand_macro(const MacroInfo& info, TokenView tokens, Name fname, int line_nr);
// Reads and converts the arguments of the call of `info` at the start of
// `tokens` into `args`, one per parameter in order, with expand_macro's
// checks and messages; gives the number of tokens of the call.
int convert_macro_arguments(const MacroInfo& info, TokenView tokens, Name fname, int line_nr,
                            std::vector<RpnList>& args);
// Runs the pass-1 handler of directive `d` (not a conditional word, which
// handle_if takes); a `next` that loops sets p.loop_back.
void parse_directive(LineParse& p, Directive d);
void parse_for(LineParse& p);
LoopBack parse_next(LineParse& p);
void parse_include(LineParse& p);
void parse_incbin(LineParse& p);

// What the innermost open loop of the parse's file keeps of its body, or
// null when no loop of the file is open (the line is then never parsed
// again) or the loop keeps nothing.
// Inline: every parse of a body line asks.
inline ConversionCache* body_cache(const LineParse& p) {
  const std::vector<ForInfo>& loops = parser_state.for_stack;
  if (loops.empty() || loops.back().file_id != &p.tokenised_lines) return nullptr;
  return loops.back().conversions.get();
}
// The key of a place in a body line (see ConversionCache).
inline uint64_t body_key(int line, size_t position) {
  return static_cast<uint64_t>(line) << 32 | static_cast<uint64_t>(position);
}

// Operand conversion (see conversions.cpp): while a loop of the file is
// open, each conversion is made once per place in the body and reused.
// An expression converted and interned, with the tokens it took (as
// shunting_yard's step).
struct ConvertedRpn {
  SharedRpn rpn;
  int step = 0;
};
// The expression that starts at position k.
ConvertedRpn convert_expression(LineParse& p, size_t k);
// The same as a list of its own, for a caller that changes it.
RpnStep convert_own_expression(LineParse& p, size_t k);
// The expression at position k and its value in scope `dir`; the value is
// none unless it is a number or, with `string_allowed`, a text.
struct EvaluatedRpn {
  SharedRpn rpn;
  std::optional<Value> val;
  int step = 0;
};
EvaluatedRpn evaluate_expression(LineParse& p, size_t k, ScopeId dir, bool string_allowed = false);
// The instruction whose mnemonic is at position `at` and whose operand starts
// at `operand` (after the "!" of `force_absmode`), as parse_instruction
// gives it, with the operand interned.
struct InstructionOperand {
  int opcode = 0;
  SharedRpn rpn;
  std::optional<Value> val;
  std::optional<uint16_t> word;  // as InstructionChoice's
  int step = 0;                  // counted from `operand`
};
// `ops` is mnemonic_opcodes of the mnemonic's lower-case form `lower`, which
// the statement loop has found already.
InstructionOperand parse_instruction_operand(LineParse& p, size_t at, size_t operand,
                                             bool force_absmode, const MnemonicOpcodes* ops,
                                             const std::string& lower);

// <mnemonic> ["!"] <operand>: the addressing mode and opcode are chosen now
// and the counters advance by the instruction's length.
// `ops` and `lower` as for parse_instruction_operand; `mnem` is the token at
// the position and `after` the one after it, which the statement loop has
// read already. Inline: the statement loop and a template's replay run it
// for every instruction.
[[gnu::always_inline]] inline void parse_instruction_statement(LineParse& p,
                                                               const MnemonicOpcodes* ops,
                                                               const std::string& lower,
                                                               const Token& mnem,
                                                               const Token& after) {
  const size_t at = p.i;
  const bool force_absmode = after.kind == TOKEN::EXCLAMATION_MARK;
  const size_t operand = at + (force_absmode ? 2 : 1);
  InstructionOperand pi = parse_instruction_operand(p, at, operand, force_absmode, ops, lower);
  InstructionCmd cmd;
  cmd.opcode = pi.opcode;
  cmd.rpn = std::move(pi.rpn);
  cmd.pass1_val = pi.word ? RecordedWord::of_word(*pi.word) : RecordedWord(pi.val);
  cmd.eval_scope = p.dir;
  cmd.force_absmode = force_absmode;
  cmd.cpu_type = frame_state.cpu_type;
  cmd.column = mnem.column;
  p.emit(std::move(cmd));
  p.i = operand + static_cast<size_t>(pi.step);
}
[[gnu::always_inline]] inline void parse_instruction_statement(LineParse& p,
                                                               const MnemonicOpcodes* ops,
                                                               const std::string& lower) {
  parse_instruction_statement(p, ops, lower, p.cur(), p.tok(p.i + 1));
}

// handle_if at the position of the parse, its condition converted as above.
IfResult handle_if(LineParse& p);

// Shared operand helpers.
// An integer from an operand value: integers as they are, doubles truncated
// toward zero; a double without integer value ends the run with
// "<what> must be a finite number".
mpz_class integer_part(const Value& v, std::string_view what, const LineParse& p);

}  // namespace vorel
