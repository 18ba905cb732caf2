// Operand conversion for the statement handlers. A loop parses the lines of
// its body again on every iteration, so the conversions made while a loop of
// the file is open are kept with it (ForInfo::conversions) and reused by the
// later iterations. The place of a conversion alone proves nothing: a macro
// call spliced into a line of the body moves what follows it, and another
// iteration can take another branch of a conditional. So every reuse first
// compares the tokens the conversion read with those now at its place; a
// conversion reads nothing but its tokens (and an instruction's operand the
// processor in force), so the same tokens give the same result.
#include <algorithm>
#include <cstring>

#include "expr/expr.h"
#include "frame/state.h"
#include "isa/isa.h"
#include "parser/line_templates.h"
#include "parser/parser_internal.h"

namespace vorel {

namespace {

// Equal in every field, a payload by identity: a kept token holds its
// payload, so the same address is the same, unchanged payload.
bool same_token(const Token& a, const Token& b) {
  return a.kind == b.kind && a.sub == b.sub && a.big == b.big && a.held == b.held &&
         a.column == b.column && std::memcmp(&a.v, &b.v, sizeof a.v) == 0;
}

// Whether a token's fields fill every byte of it: then a run of tokens
// compares, field for field, as one block of memory.
constexpr bool TOKEN_BYTES_ARE_FIELDS =
    sizeof(Token) == sizeof(TokenFields) &&
    sizeof(TokenFields) == sizeof(TokenFields::kind) + sizeof(TokenFields::sub) +
                               sizeof(TokenFields::big) + sizeof(TokenFields::held) +
                               sizeof(TokenFields::column) + sizeof(TokenFields::v);

// same_token over n tokens from a and b: a kept conversion is checked this
// way on every iteration of its loop.
bool same_run(const Token* a, const Token* b, size_t n) {
  if constexpr (TOKEN_BYTES_ARE_FIELDS) {
    return n == 0 || std::memcmp(static_cast<const void*>(a), static_cast<const void*>(b),
                                 n * sizeof(Token)) == 0;
  } else {
    for (size_t j = 0; j < n; ++j)
      if (!same_token(a[j], b[j])) return false;
    return true;
  }
}

// The place kept for the conversion that starts at position k of the line,
// or null when nothing is kept (see body_cache).
[[gnu::noinline]] KeptConversion* kept_in_body(const LineParse& p, size_t k) {
  ConversionCache* cache = body_cache(p);
  if (!cache) return nullptr;
  return &cache->operands[body_key(p.current_i, p.line.stored_position(k))];
}
// The same, answered at once for a line that keeps none of its tokens: no
// loop of its file is open (a `for` makes the line keep them), which is the
// case of most lines. A replayed template hands its conversions over in
// turn; a recorded one notes each.
inline KeptConversion* kept_at(LineParse& p, size_t k) {
  if (!p.line.keeps_parsed()) return nullptr;
  if (p.replay_next != p.replay_end) return *p.replay_next++;
  KeptConversion* kept = kept_in_body(p, k);
  if (p.recording) p.recording->conversions.push_back(kept);
  return kept;
}

// Whether the line holds from position k on the tokens `kept` read.
bool same_tokens(const LineParse& p, const KeptConversion& kept, size_t k) {
  const TokenView now = p.from(k);
  const size_t count = kept.read.size();
  const size_t within = std::min(count, now.size);
  if (!same_run(kept.read.data(), now.data, within)) return false;
  // Past the end of the line the conversion read EOL tokens.
  for (size_t j = within; j < count; ++j)
    if (!same_token(kept.read[j], eol_token())) return false;
  return true;
}

// The rewrite count a conversion's tokens are now known to be current at:
// only tokens read from the stored line itself are tied to it.
uint64_t seen_at(const LineParse& p) {
  return p.line.spliced() ? KeptConversion::NOT_SEEN_STORED : p.tokenised_lines.rewrites;
}

// The comparison of still_reads, kept out of line: a loop's later
// iterations mostly pass its first test, and a call that saves registers for
// the comparison would cost them more than the test itself.
[[gnu::noinline]] bool reads_same_tokens(const LineParse& p, KeptConversion& kept, size_t k) {
  if (!same_tokens(p, kept, k)) return false;
  kept.rewrites = seen_at(p);
  return true;
}

// Whether `kept` holds a conversion that read what the line holds now from
// position k on.
inline bool still_reads(const LineParse& p, KeptConversion& kept, size_t k) {
  if (!kept.rpn) return false;
  // Read from the stored line, and no line of the file rewritten since they
  // were last compared: the same tokens are at the same place.
  if (!p.line.spliced() && kept.rewrites == p.tokenised_lines.rewrites) return true;
  return reads_same_tokens(p, kept, k);
}

// Keeps a conversion that read `count` tokens from position k.
void keep(KeptConversion& kept, const LineParse& p, size_t k, size_t count, const SharedRpn& rpn,
          int step, MODE mode) {
  const TokenView from = p.from(k);
  kept.read.clear();
  for (size_t j = 0; j < count; ++j) kept.read.push_back(from[j]);
  kept.rpn = rpn;
  kept.step = step;
  kept.mode = mode;
  kept.cpu = frame_state.cpu_type;
  kept.rewrites = seen_at(p);
}

// The record's copy of a converted operand, pooled only where equal lists
// are common: in a line holding a macro expansion, whose lines come back
// alike call after call, and for a lone token (a value or a name repeated
// through data tables and calls), which is cheap to hash. Any other operand
// rarely equals another, and the pool's hashing and probing would cost more
// than the sharing saves.
// The list is the caller's (a conversion's own output): a pooled one met
// before costs no copy, any other is copied once, into the pool.
// Constant subexpressions are folded first, so that an operand such as
// `#0 & &FF` is kept as one pooled literal.
inline SharedRpn record_rpn(const LineParse& p, const RpnList& converted) {
  const RpnView rpn = fold_constants(converted);
  if (p.line.held() != 0 || rpn.size() == 1) return intern_rpn(rpn);
  return share_rpn(rpn);
}

// The expression at position k through `kept` (when a loop is open): a
// conversion reads its tokens up to the one that ends it.
ConvertedRpn convert_through(LineParse& p, size_t k, KeptConversion* kept) {
  if (kept && kept->mode == MODE::NOTSET && still_reads(p, *kept, k))
    return ConvertedRpn{kept->rpn, kept->step};
  ScratchRpnStep rs = shunting_yard_in_place(p.from(k), p.fname, p.line_nr);
  ConvertedRpn c{record_rpn(p, *rs.rpn), rs.step};
  if (kept) keep(*kept, p, k, static_cast<size_t>(c.step) + 1, c.rpn, c.step, MODE::NOTSET);
  return c;
}

}  // namespace

ConvertedRpn convert_expression(LineParse& p, size_t k) {
  return convert_through(p, k, kept_at(p, k));
}

RpnStep convert_own_expression(LineParse& p, size_t k) {
  KeptConversion* kept = kept_at(p, k);
  // Outside loops nothing is kept: the conversion's own list is the result.
  if (!kept) return shunting_yard(p.from(k), p.fname, p.line_nr);
  ConvertedRpn c = convert_through(p, k, kept);
  return RpnStep{RpnList(c.rpn->begin(), c.rpn->end()), c.step};
}

EvaluatedRpn evaluate_expression(LineParse& p, size_t k, ScopeId dir, bool string_allowed) {
  ConvertedRpn c = convert_expression(p, k);
  EvalResult val = rpn_evaluate(*c.rpn, dir, p.fname, p.line_nr);
  return EvaluatedRpn{std::move(c.rpn),
                      accepted_value(std::move(val), p.fname, p.line_nr, string_allowed), c.step};
}

InstructionOperand parse_instruction_operand(LineParse& p, size_t at, size_t operand,
                                             bool force_absmode, const MnemonicOpcodes* ops,
                                             const std::string& lower) {
  const Token& mnem = p.tok(at);
  KeptConversion* kept = kept_at(p, at);
  SharedRpn rpn;
  int step;
  MODE mode;
  if (kept && kept->mode != MODE::NOTSET && kept->cpu == frame_state.cpu_type &&
      still_reads(p, *kept, at)) {
    rpn = kept->rpn;
    step = kept->step;
    mode = kept->mode;
  } else {
    OperandShape shape = operand_shape(mnem, lower, ops, p.from(operand), p.fname, p.line_nr);
    rpn = record_rpn(p, shape.rpn());
    step = shape.step;
    mode = shape.mode;
    // The shape reads the mnemonic, the "!" and the operand's tokens, and at
    // most the two after them (a comma and an index register that is not).
    if (kept) keep(*kept, p, at, operand - at + static_cast<size_t>(step) + 2, rpn, step, mode);
  }
  InstructionChoice c =
      choose_instruction(mnem, lower, ops, mode, *rpn, p.dir, p.fname, p.line_nr, force_absmode);
  return InstructionOperand{c.opcode, std::move(rpn), std::move(c.val), c.word, step};
}

}  // namespace vorel
