// Line templates: the recording of what a body line holds, and the check
// that keeps a template only when its statements account for the whole
// parse (see line_templates.h).
#include "parser/line_templates.h"

namespace vorel {

namespace {

// Whether nothing but ":" stands from position `from` up to `to`: statements
// separated so leave nothing in between for the statement loop to do.
bool only_separators(const LineParse& p, size_t from, size_t to) {
  if (from > to) return false;
  for (size_t k = from; k < to; ++k)
    if (p.tok(k).kind != TOKEN::COLON) return false;
  return true;
}

}  // namespace

void start_recording(LineParse& p, LineTemplate& t) {
  ++t.found_out;
  // A parse that starts in a branch not taken or inside a macro definition
  // reads its statements otherwise: it records nothing, and what the
  // template holds stays for a later parse.
  if (parser_state.if_env != ENV_TYPE::TRUE_BLOCK || !parser_state.in_macro_def.empty()) return;
  t.rewrites = LineTemplate::NOT_KEPT;  // until the parse ends with every statement marked
  t.statements.clear();
  t.conversions.clear();
  t.from = t.covered = static_cast<LinePosition>(p.i);
  p.recording = &t;
}

void mark_statement(LineParse& p, TemplateStatement s) {
  // Test hook: a directive that forgets its mark, as a new kind might.
  if (parser_state.unmarked_directive == s.directive && !s.ops) return;
  LineTemplate& t = *p.recording;
  // Something that did not mark ran since the last statement marked: the
  // line can no longer be kept, and recording stops early.
  if (!only_separators(p, t.covered, s.at)) {
    p.recording = nullptr;
    return;
  }
  s.end = static_cast<LinePosition>(p.i);
  t.statements.push_back(s);
  t.covered = s.end;
}

void end_recording(LineParse& p) {
  LineTemplate& t = *p.recording;
  p.recording = nullptr;
  // A splice moved the line's tokens (a replay reads the stored line), or
  // something after the last statement marked did not mark.
  if (p.line.spliced() || !only_separators(p, t.covered, p.i)) return;
  t.rewrites = p.tokenised_lines.rewrites;
  t.cpu = frame_state.cpu_type;
}

}  // namespace vorel
