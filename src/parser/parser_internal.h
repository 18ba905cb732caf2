// Shared by the statement parser's sources: the state of one parse of one
// line, the working line with its in-place macro splices, and the statement
// handlers that the loop dispatches to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parser.h"

namespace vorel {

// The line being parsed. Until the first macro call it reads the stored line
// itself (no copy). A splice turns it into a gap buffer: the tokens before
// the gap are parsed, those from `hi` on are the rest of the line, so every
// expansion is placed in front of the rest without moving it, and a chain of
// expansions costs time linear in their length. `store_back` writes the
// line, gap closed, into its place in the file's lines once per parse.
class WorkingLine {
 public:
  explicit WorkingLine(std::vector<Token>& stored) : stored_(stored) {}

  // The token at logical position i (an EOL past the end). Positions below
  // the last splice point must not be read again.
  const Token& at(size_t i) const {
    size_t p = physical(i);
    return p < size() ? data()[p] : eol_token();
  }
  // The tokens from position i to the end of the line.
  TokenView from(size_t i) const {
    size_t p = physical(i);
    return p < size() ? TokenView(data() + p, size() - p) : TokenView(data() + size(), 0);
  }
  // Logical length of the line (its tokens without padding).
  size_t length() const { return spliced_ ? lo_ + (buf_.size() - hi_) : stored_.size(); }

  // Replaces the `count` tokens from position i by `expansion`.
  void splice(size_t i, size_t count, std::vector<Token>&& expansion);
  // Writes the spliced line back to its place (no-op without a splice).
  void store_back();

 private:
  size_t physical(size_t i) const { return spliced_ ? hi_ + (i - lo_) : i; }
  const Token* data() const { return spliced_ ? buf_.data() : stored_.data(); }
  size_t size() const { return spliced_ ? buf_.size() : stored_.size(); }

  std::vector<Token>& stored_;
  std::vector<Token> buf_;
  bool spliced_ = false;
  size_t lo_ = 0;  // logical length of the part before the gap
  size_t hi_ = 0;  // physical index of the first token after the gap
};

// Outcome of a statement handler that may end the parse (`next` that loops).
struct LoopBack {
  bool loops = false;
  int next_i = -1;
  int next_t = 0;
};

// One call of parse_to_commands.
struct LineParse {
  Pass1Func pass1_func;
  std::vector<TokenisedLine>& tokenised_lines;
  int current_i;
  int inc_depth;
  Name fname;
  int line_nr;
  WorkingLine line;
  size_t i;  // the position
  ScopeId dir;
  // The records so far, in a list reused from parse to parse (see
  // parse_to_commands); the result gets them in a list of their exact size.
  std::vector<Command>& commands;
  long macro_expansions = 0;
  LoopBack loop_back{};  // set by a `next` that loops: the parse ends there

  const Token& tok(size_t k) const { return line.at(k); }
  const Token& cur() const { return line.at(i); }
  TokenView from(size_t k) const { return line.from(k); }
  [[noreturn]] void fail(std::string_view message) const { error(message, fname, line_nr); }
  template <class Shape>
  void emit(Shape shape) {
    commands.emplace_back(std::move(shape));
  }
};

// The four conditional words and the two macro words, recognised in any
// letter case without allocating (only ASCII letters can spell them); none
// for any other token.
std::optional<Directive> special_word(const Token& token);

// Most macro expansions in one parse of a line: a body with unbalanced braces
// can call itself at a constant scope depth without end.
inline constexpr long MAX_MACRO_EXPANSIONS = 1000000;
// Most iterations of one for loop.
inline constexpr int64_t MAX_FOR_ITERATIONS = 16777216;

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
// Runs the pass-1 handler of directive `d` (not a conditional word, which
// handle_if takes); a `next` that loops sets p.loop_back.
void parse_directive(LineParse& p, Directive d);
void parse_for(LineParse& p);
LoopBack parse_next(LineParse& p);
void parse_include(LineParse& p);
void parse_incbin(LineParse& p);

// Shared operand helpers.
// An integer from an operand value: integers as they are, doubles truncated
// toward zero; a double without integer value ends the run with
// "<what> must be a finite number".
mpz_class integer_part(const Value& v, std::string_view what, const LineParse& p);

}  // namespace vorel
