// What a loop keeps of its body for its later iterations: the conversions of
// its operands (made and checked in conversions.cpp) and the templates of its
// lines (line_templates.cpp).
//
// A loop parses its body lines again on every iteration. Finding out what
// each statement of a line is (the conditional words, the prefixes, the
// mnemonic or directive behind each word) gives the same answer every time
// while the line's tokens and the processor stay the same. So a parse of a
// body line records where each statement starts and what it is, and a later
// parse of the line from the same position calls the handlers at those
// places at once; the handlers, their conversions (which check their
// tokens), evaluations, records and checks run as before.
//
// Recording is opt-in and fails safe: a statement that a template may hold
// marks itself once its handler has run to its end, and a template is kept
// only when the marked statements account for every token the parse went
// over, with nothing but ":" between them. Whatever does not mark (a label,
// a brace, an assignment, a conditional word, a macro call, any directive
// not in PLAIN_DIRECTIVES, a statement kind added later) leaves tokens
// unaccounted for, and the line is parsed again the next time.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "frame/state.h"
#include "parser/parser.h"
#include "parser/parser_internal.h"

namespace vorel {

// ---- Layout ------------------------------------------------------------------

// An operand conversion made in a loop body, kept for the loop's later
// iterations: the tokens it read, from its first on, so that a reuse can
// check them against the tokens now at the place, and what it gave.
struct KeptConversion {
  std::vector<Token> read;
  SharedRpn rpn;  // interned
  int step = 0;
  // An instruction's operand (read from the mnemonic on) also keeps its
  // shape, which depends on the processor too; an expression's `mode` is
  // NOTSET.
  MODE mode = MODE::NOTSET;
  CPU cpu = CPU::_6502;
  // The file's SourceLines::rewrites when the tokens were last seen in their
  // stored line, unspliced (NOT_SEEN_STORED: never): while no line of the
  // file has been rewritten since, the stored tokens are still those read.
  uint64_t rewrites = NOT_SEEN_STORED;
  static constexpr uint64_t NOT_SEEN_STORED = UINT64_MAX;
};

// A position in a stored line, as a template keeps it (and as body_key
// takes it). A template is kept only for a line read from its stored tokens:
// those of a source line, which the file's line table counts in 32 bits,
// and those that expansions added, which pass 1's bound on what it keeps
// counts too, so every position fits.
using LinePosition = uint32_t;
static_assert(std::is_same_v<decltype(LineChunk::Line::end), LinePosition>);
static_assert(MAX_STORED_RECORDS < int64_t{UINT32_MAX});

// One statement of a line template: where it starts and ends and what it
// is.
struct TemplateStatement {
  LinePosition at = 0;   // position of its word, the mnemonic or the directive
  LinePosition end = 0;  // position where its handler stopped
  // An instruction: the mnemonic's modes for the processor in force and its
  // lower-case name; null for a directive.
  const MnemonicOpcodes* ops = nullptr;
  Name lower = nullptr;
  Directive directive = Directive::PRINT;
};
static_assert(sizeof(TemplateStatement) == 32, "four statements to a cache line and a half");

// What the statement loop found in a body line parsed from position `from`
// when every statement there marked itself (instructions, the directives of
// PLAIN_DIRECTIVES, and a `next` that loops, separated by ":" only). It
// holds while no line of the file has been rewritten since (the same tokens
// are at the same places) and the same processor is in force (a word is a
// mnemonic of one processor only); a template that holds nothing has
// rewrites NOT_KEPT.
struct LineTemplate {
  std::vector<TemplateStatement> statements;
  // The kept conversions its statements asked for, in the order they asked:
  // the same tokens in the same places ask for the same ones again, so a
  // replay takes them in turn instead of looking each up by its place.
  std::vector<KeptConversion*> conversions;
  uint64_t rewrites = NOT_KEPT;
  static constexpr uint64_t NOT_KEPT = UINT64_MAX;
  CPU cpu = CPU::_6502;
  // While recording: where the parse started, and how far the statements
  // marked so far account for the line.
  LinePosition from = 0;
  LinePosition covered = 0;
  // The parses of the line from this place that found its statements out
  // instead of replaying them (read by tests).
  uint32_t found_out = 0;
  // The template that the parse after one of this line asked for last, and
  // its key: a body's lines come in the same order iteration after
  // iteration, so the next one is found without a lookup.
  LineTemplate* next = nullptr;
  uint64_t next_key = 0;
};

// What a file's open loops keep of their body for the later iterations:
// the conversions of its operands and the templates of its lines, each by
// line index and position in the stored line (see body_key). Nested loops
// of the file share the outermost one's, which ends before the file does.
// Node-based maps: an entry stays where it is while the cache lives.
struct ConversionCache {
  std::unordered_map<uint64_t, KeptConversion> operands;
  std::unordered_map<uint64_t, LineTemplate> lines;
  // The template the last parse asked for.
  LineTemplate* last = nullptr;
};

// ---- The directives a template may hold --------------------------------------

// Their handlers read nothing but their tokens and the state they change
// themselves, and change nothing that decides how the line's statements read
// (the processor, the conditional and macro state, the scope, the loops, the
// line's tokens). parse_directives.cpp holds this list to the handlers of
// DIRECTIVE_ROWS at compile time, and a unit test runs each of them. `next`
// is no plain directive: it ends a template when it loops (see
// mark_directive).
inline constexpr Directive PLAIN_DIRECTIVES[] = {Directive::EQUB, Directive::EQUW, Directive::EQUD,
                                                 Directive::EQUS};
constexpr bool plain_directive(Directive d) {
  for (Directive p : PLAIN_DIRECTIVES)
    if (p == d) return true;
  return false;
}

// ---- Recording ---------------------------------------------------------------

// Starts recording template `t` of the parse's line, which did not hold:
// the parse finds its statements out and they mark themselves.
void start_recording(LineParse& p, LineTemplate& t);

// Marks statement `s` (its `at` set), whose handler has just run to the
// position, in the template being recorded.
void mark_statement(LineParse& p, TemplateStatement s);
// An instruction whose mnemonic stood at position `at`.
inline void mark_instruction(LineParse& p, size_t at, const MnemonicOpcodes* ops, Name lower) {
  if (p.recording)
    mark_statement(p, TemplateStatement{static_cast<LinePosition>(at), 0, ops, lower});
}
// A directive whose word stood at position `at`: one of PLAIN_DIRECTIVES,
// or a `next` that looped, which ends the parse and so the template. Any
// other leaves no mark.
inline void mark_directive(LineParse& p, size_t at, Directive d) {
  if (p.recording && (plain_directive(d) || (d == Directive::NEXT && p.loop_back.loops)))
    mark_statement(p, TemplateStatement{static_cast<LinePosition>(at), 0, nullptr, nullptr, d});
}

// At the end of a parse that recorded: keeps the template when the statements
// marked account for the whole parse, else leaves it holding nothing.
void end_recording(LineParse& p);

// ---- Replaying ---------------------------------------------------------------

// The statement loop's file is the one caller of these, once each per parse
// of a body line; static, so that each is inlined there whole, as a
// function of that file would be.

// The template of the parse's line from its start position, or null when
// nothing of the line is kept.
static inline LineTemplate* template_at(const LineParse& p) {
  ConversionCache* cache = body_cache(p);
  if (!cache) return nullptr;
  const uint64_t key = body_key(p.current_i, p.line.stored_position(p.i));
  // Most often the template that followed the last one the time before.
  LineTemplate* last = cache->last;
  LineTemplate* t = last && last->next && last->next_key == key ? last->next : &cache->lines[key];
  if (last) {
    last->next = t;
    last->next_key = key;
  }
  cache->last = t;
  return t;
}

// Whether a later parse may follow `t` instead of finding out again: the
// same tokens at the same places, the same processor, and nothing that makes
// the statement loop read statements otherwise (a branch not taken, a macro
// being recorded). The line is read from its stored tokens until a splice,
// which a template's statements never make.
static inline bool replays(const LineParse& p, const LineTemplate& t) {
  return t.rewrites == p.tokenised_lines.rewrites && t.cpu == frame_state.cpu_type &&
         parser_state.if_env == ENV_TYPE::TRUE_BLOCK && parser_state.in_macro_def.empty() &&
         !p.line.spliced();
}

// Runs the statements of a template that holds, each at its place. Gives
// true when a `next` looped (the parse ends there); false when the parse
// goes on from the position by the statement loop, to the end of the line
// or after a `next` that ended its loop (which may have taken the template
// with it).
static inline bool replay_statements(LineParse& p, const LineTemplate& t) {
  for (size_t k = 0; k < t.statements.size(); ++k) {
    const TemplateStatement s = t.statements[k];
    p.i = s.at;
    if (s.ops) {
      parse_instruction_statement(p, s.ops, *s.lower);
    } else if (s.directive == Directive::NEXT) {
      p.loop_back = parse_next(p);
      return p.loop_back.loops;
    } else {
      parse_directive(p, s.directive);
    }
    // Its tokens being the same, a handler stops where it did before; the
    // end of statement found there was checked then.
    if (p.i != s.end) return false;
  }
  return false;
}
// The same with the template's conversions handed over in turn; whatever
// the parse does after the replay looks its conversions up again.
static inline bool replay(LineParse& p, const LineTemplate& t) {
  p.replay_next = t.conversions.data();
  p.replay_end = p.replay_next + t.conversions.size();
  const bool loops = replay_statements(p, t);
  p.replay_next = p.replay_end = nullptr;
  return loops;
}

}  // namespace vorel
