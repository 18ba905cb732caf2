// The statement loop of pass 1: walks one tokenised line statement by
// statement, skipping untaken conditional branches, handling the statement
// prefixes (labels, ":", "{", "}"), and dispatching identifiers to
// assignments, instructions, directives and macro calls.
#include <algorithm>
#include <array>

#include "expr/expr.h"
#include "frame/state.h"
#include "isa/isa.h"
#include "parser/line_templates.h"
#include "parser/parser.h"
#include "parser/parser_internal.h"
#include "symbols/symbols.h"

namespace vorel {

// ---- The working line --------------------------------------------------------

Token* WorkingLine::splice(size_t i, size_t count, size_t n) {
  // The list of open expansions is a buffer of an earlier parse until now.
  if (!spliced_) open_.clear();
  // The expansions that end before position i are closed.
  while (!open_.empty() && length() - i <= open_.back()) open_.pop_back();
  open_.push_back(length() - i - count);
  if (!spliced_) {
    if (!keep_) return splice_apart(i, count, n);
    // The first splice copies the stored line; store_back writes it back.
    buf_.assign(stored_.data, stored_.data + stored_.size);
    spliced_ = true;
    lo_ = hi_ = 0;
  }
  // Close the gap up to position i: the tokens parsed since the last splice
  // move in front of it when they are kept, else they join the gap.
  size_t target = physical(i);
  if (!keep_) {
    dropped_ += target - hi_;
  } else if (lo_ != hi_) {
    for (size_t k = hi_; k < target; ++k) buf_[lo_++] = std::move(buf_[k]);
  } else {
    lo_ = target;
  }
  hi_ = target + count;  // the call's tokens fall into the gap
  // Make room for the expansion; doubling keeps a chain of splices linear.
  if (hi_ - lo_ < n) {
    size_t after = buf_.size() - hi_;
    size_t gap = std::max(n, lo_ + after) + 16;
    std::vector<Token> grown(lo_ + gap + after);
    std::move(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(lo_), grown.begin());
    std::move(buf_.begin() + static_cast<std::ptrdiff_t>(hi_), buf_.end(),
              grown.begin() + static_cast<std::ptrdiff_t>(lo_ + gap));
    buf_ = std::move(grown);
    hi_ = lo_ + gap;
  }
  hi_ -= n;
  refresh_view();
  return buf_.data() + hi_;
}

// The first splice of a line that keeps nothing: the stored line stays as it
// is, and the buffer holds the room for the expansion and a copy of the rest
// of the line after the call.
Token* WorkingLine::splice_apart(size_t i, size_t count, size_t n) {
  buf_.clear();
  buf_.resize(n);
  buf_.insert(buf_.end(), stored_.data + i + count, stored_.data + stored_.size);
  spliced_ = true;
  dropped_ = i;
  lo_ = hi_ = 0;
  refresh_view();
  return buf_.data();
}

size_t WorkingLine::store_spliced() {
  spliced_ = false;
  if (!keep_) {
    // Nothing of the line was kept: the stored line is still the original.
    buf_.clear();
    dropped_ = lo_ = hi_ = 0;
    refresh_view();
    return 0;
  }
  buf_.erase(buf_.begin() + static_cast<std::ptrdiff_t>(lo_),
             buf_.begin() + static_cast<std::ptrdiff_t>(hi_));
  const size_t grown = buf_.size() > stored_.size ? buf_.size() - stored_.size : 0;
  // The line is stored at its exact size; the buffer keeps its room for
  // the next parse.
  lines_.rewrite(index_, std::vector<Token>(std::make_move_iterator(buf_.begin()),
                                            std::make_move_iterator(buf_.end())));
  stored_ = lines_.tokens(index_);
  buf_.clear();
  dropped_ = lo_ = hi_ = 0;
  refresh_view();
  return grown;
}

// ---- Words -------------------------------------------------------------------

// ASCII case-insensitive equality with a lower-case word.
static bool equals_word(const std::string& name, std::string_view word) {
  if (name.size() != word.size()) return false;
  for (size_t k = 0; k < name.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(name[k]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(word[k])) return false;
  }
  return true;
}

// The directive `d` when `name` spells its word in any ASCII letter case.
static std::optional<Directive> word_if(const std::string& name, Directive d) {
  if (equals_word(name, directive_word(d))) return d;
  return std::nullopt;
}

std::optional<Directive> special_word(const Token& token) {
  if (token.kind != TOKEN::IDENTIFIER) return std::nullopt;
  const std::string& n = *token.v.name;
  switch (n.size()) {
    case 2:
      return word_if(n, Directive::IF);
    case 4:
      if (std::optional<Directive> d = word_if(n, Directive::ELIF)) return d;
      return word_if(n, Directive::ELSE);
    case 5:
      if (std::optional<Directive> d = word_if(n, Directive::ENDIF)) return d;
      return word_if(n, Directive::MACRO);
    case 8:
      return word_if(n, Directive::ENDMACRO);
    default:
      return std::nullopt;
  }
}

mpz_class integer_part(const Value& v, std::string_view what, const LineParse& p) {
  if (is_int(v)) return std::get<mpz_class>(v);
  std::optional<mpz_class> n = finite_integer_part(std::get<double>(v));
  if (!n) p.fail(std::string(what) + " must be a finite number");
  return std::move(*n);
}

// ---- Statement pieces of the loop itself ---------------------------------------

// A label definition: the label takes LPC in its target scope and is noted
// by address for the listing and the sourcemap.
void define_label(LineParse& p, const Token& label) {
  Name name = label.v.name;
  const ScopeId dir = p.dir;
  auto already = [&] { p.fail("symbol '" + text_for_message(*name) + "' already exists"); };
  // The value is handed over where it is entered last: a copy of an
  // integer costs an allocation.
  Value lpc = mpz_class(static_cast<long>(frame_state.LPC));
  switch (token_scope(label)) {
    case SCOPE::ROOT:
      if (exists_in_nametable(name, ROOT_SCOPE)) already();
      add_to_nametable(name, ROOT_SCOPE, ROOT_SCOPE, std::move(lpc));
      break;
    case SCOPE::PARENT: {
      const ScopeId up = nametable_level_up(dir);
      if (exists_in_nametable(name, dir) || exists_in_nametable(name, up)) already();
      if (dir == ROOT_SCOPE) {
        add_to_nametable(name, dir, dir, std::move(lpc));
      } else {
        add_to_nametable(name, dir, dir, lpc);
        add_to_nametable(name, up, up, std::move(lpc));
      }
      break;
    }
    default:
      if (exists_in_nametable(name, dir)) already();
      add_to_nametable(name, dir, dir, std::move(lpc));
      break;
  }
  note_label(name, frame_state.PC, frame_state.LPC, p.fname);
}

static void add_global_constant(Name sym) {
  if (symbols_state.global_constants_set.insert(sym).second)
    symbols_state.global_constants.push_back(sym);
}

// The program counters are set by directives, never by an assignment.
static void check_assignable(const LineParse& p, Name sym) {
  if (!sym->starts_with('$')) return;  // both counters' names start so
  if (*sym == "$PC") p.fail("cannot assign a value to *");
  if (*sym == "$LPC") p.fail("cannot assign a value to @");
}

// A macro parameter bound to its argument, as the parameter assignment in
// the call's new scope does it (which holds no names yet, and the
// parameters differ, so none already exists there).
static void bind_parameter(LineParse& p, Name param, RpnList&& argument) {
  check_assignable(p, param);
  add_to_nametable(param, p.dir, nametable_level_up(p.dir), std::move(argument));
}

// <identifier> ("=" | "*=" | "^=" | param-binding) <expression>: binds the
// unevaluated expression; only the program counters in it are fixed now.
void parse_assignment(LineParse& p) {
  const Token& ident = p.cur();
  Name sym = ident.v.name;
  const SCOPE scope = token_scope(p.tok(p.i + 1));
  check_assignable(p, sym);
  const ScopeId dir = p.dir;
  const ScopeId up = nametable_level_up(dir);
  auto already = [&] { p.fail("symbol '" + text_for_message(*sym) + "' already exists"); };
  auto expression = [&] {
    RpnStep rs = convert_own_expression(p, p.i + 2);
    p.i += 2 + static_cast<size_t>(rs.step);
    return std::move(*rs.rpn);
  };
  switch (scope) {
    case SCOPE::ROOT: {
      if (exists_in_nametable(sym, ROOT_SCOPE)) already();
      RpnList rpn = expression();
      add_to_nametable(sym, ROOT_SCOPE, dir, rpn);
      add_global_constant(sym);
      break;
    }
    case SCOPE::PARENT: {
      if (exists_in_nametable(sym, dir) || exists_in_nametable(sym, up)) already();
      RpnList rpn = expression();
      add_to_nametable(sym, dir, dir, rpn);  // fixes the counters in `rpn` too
      if (dir == ROOT_SCOPE) {
        add_global_constant(sym);
      } else {
        add_to_nametable(sym, up, dir, rpn);
        if (up == ROOT_SCOPE) add_global_constant(sym);
      }
      break;
    }
    case SCOPE::PARAM: {
      if (exists_in_nametable(sym, dir)) already();
      add_to_nametable(sym, dir, up, expression());
      break;
    }
    default: {
      if (exists_in_nametable(sym, dir)) already();
      RpnList rpn = expression();
      add_to_nametable(sym, dir, dir, rpn);
      if (dir == ROOT_SCOPE) add_global_constant(sym);
      break;
    }
  }
}

// ---- Bounds on the work of pass 1 -------------------------------------------------

// Pass 1 keeps, for the rest of the run, one entry of the command lines per
// parse of a line, the records in it, the name-table entries and the tokens
// that macro expansions add to the stored lines. Their number is checked
// after every parse of a line and every expansion within one, so between two
// checks no more than one line or one macro body can be added. `pending`:
// what the parse under way holds beyond the count so far.
static bool over_stored_records(size_t pending) {
  const int64_t kept = parser_state.stored_records +
                       static_cast<int64_t>(symbols_state.nametable.entry_count()) +
                       static_cast<int64_t>(pending);
  return kept > MAX_STORED_RECORDS;
}
[[noreturn]] static void too_many_stored_records(Name fname, int line_nr) {
  error("more than " + std::to_string(MAX_STORED_RECORDS) +
            " records kept in pass 1 (runaway loop or macro?)",
        fname, line_nr);
}
// Inline, like the count below: every parse ends with the check, and a loop
// iteration with the count as well.
[[gnu::always_inline]] static inline void check_stored_records(const LineParse& p, size_t pending) {
  if (over_stored_records(pending)) too_many_stored_records(p.fname, p.line_nr);
}
// A parse of line `line` that finds nothing keeps its entry alone.
[[gnu::always_inline]] static inline void count_parse_of_nothing(const SourceLines& lines,
                                                                 size_t line) {
  ++parser_state.stored_records;
  if (over_stored_records(0)) too_many_stored_records(lines.fname, lines.line_nr(line));
}
// Whether a parse of line `line` from position t finds nothing: it starts at
// the end of the line, and no macro being defined takes that end in.
static bool finds_nothing(const SourceLines& lines, size_t line, size_t t) {
  return parser_state.in_macro_def.empty() && t == lines.tokens(line).size;
}

// The checks after a call's expansion has been spliced in.
static void check_expansion(const LineParse& p) {
  if (p.line.open_expansions() > MAX_MACRO_DEPTH)
    p.fail("maximum macro expansion depth reached (runaway recursion?)");
  check_stored_records(p, p.commands.size() + p.line.held());
}

// A macro call: the call's tokens are replaced, in the line itself, by the
// expansion, "{", the parameter bindings, the body and "}", which the loop
// then parses from its opening brace. When no loop reads the line again,
// only the body and "}" are spliced in, and the brace's scope and the
// bindings are made here at once: the effects are those of parsing them,
// without copying and converting the arguments a second time.
static void parse_macro_call(LineParse& p, const MacroInfo& macro) {
  // One line can expand for a long time: the keyboard is heard meanwhile.
  poll_interrupt();
  if (p.line.keeps_parsed()) {
    MacroExpansion mx = expand_macro(macro, p.from(p.i), p.fname, p.line_nr);
    Token* room = p.line.splice(p.i, static_cast<size_t>(mx.step), mx.tokens.size());
    std::move(mx.tokens.begin(), mx.tokens.end(), room);
    check_expansion(p);
    return;
  }
  std::vector<RpnList>& args = parser_state.macro_args;
  const int step = convert_macro_arguments(macro, p.from(p.i), p.fname, p.line_nr, args);
  const std::vector<Token>& body = macro.macro_body;
  Token* room = p.line.splice(p.i, static_cast<size_t>(step), body.size() + 1);
  std::copy(body.begin(), body.end(), room);
  room[body.size()] = make_token(TOKEN::RIGHT_BRACE);
  check_expansion(p);
  p.enter_scope();
  for (size_t k = 0; k < args.size(); ++k)
    bind_parameter(p, macro.macro_params[k], std::move(args[k]));
  // The position is on the body's first token, a statement end (the body
  // starts with the token that ended the `macro` statement).
}

// ---- The loop ------------------------------------------------------------------

[[gnu::always_inline]] inline ParseResult finish(LineParse& p, int next_i, int next_t) {
  // A line whose statements all marked themselves keeps its template.
  if (p.recording) end_recording(p);
  // The entry pass 1 makes of this parse, its records and the tokens the
  // stored line gained.
  parser_state.stored_records += static_cast<int64_t>(1 + p.commands.size() + p.line.store_back());
  check_stored_records(p, 0);
  return ParseResult{p.commands, p.dir, next_i, next_t, p.line_nr};
}

// finds_nothing for the rest of the line of `loop`, which is looping: the
// line's length is read again only after a line of the file was rewritten,
// not on every iteration.
static bool rest_finds_nothing(const SourceLines& lines, ForInfo& loop) {
  if (loop.rest_rewrites != lines.rewrites) {
    const size_t line = static_cast<size_t>(loop.line_i);
    loop.rest_empty = lines.tokens(line).size == static_cast<size_t>(loop.token_t);
    loop.rest_rewrites = lines.rewrites;
  }
  return parser_state.in_macro_def.empty() && loop.rest_empty;
}

// The end of a parse at a `next` that loops. Pass 1 goes on with the rest of
// the `for` line, which most loops end; that parse would find nothing, so it
// is counted here, after the interrupt poll that pass 1 makes before every
// parse, and pass 1 adds its entry without it. Inline, like finish: it ends
// the parse of every looping `next`.
[[gnu::always_inline]] inline ParseResult finish_loop_back(LineParse& p) {
  ParseResult r = finish(p, p.loop_back.next_i, p.loop_back.next_t);
  ForInfo& loop = parser_state.for_stack.back();
  if (rest_finds_nothing(p.tokenised_lines, loop)) {
    poll_interrupt();
    count_parse_of_nothing(p.tokenised_lines, static_cast<size_t>(r.next_i));
    r.rest_counted = true;
    r.rest_line_nr = loop.line_nr;
  }
  return r;
}

// The statement loop from the position of `p` to the end of the line or a
// `next` that loops.
static ParseResult parse_statements(LineParse& p) {
  // The virtual padding ends every line in EOL tokens; a position beyond it
  // means a handler ran past the end of the line.
  constexpr size_t EOL_PADDING = 10;

  for (;;) {
    if (p.i >= p.line.length() + EOL_PADDING) p.fail("unexpected end of line");
    if (!parser_state.in_macro_def.empty()) record_macro_tokens(p);
    // The token at the position, read again only once the position moves.
    const Token* t = &p.cur();
    if (t->kind == TOKEN::EOL) return finish(p, -1, 0);

    // Inside a block opened in a skipped branch only nested if/endif count:
    // handle_if opens and closes them without evaluating anything.
    if (parser_state.if_env == ENV_TYPE::DUMMY_BLOCK) {
      const std::optional<Directive> w = special_word(p.cur());
      if (w == Directive::IF || w == Directive::ENDIF)
        handle_if(p.from(p.i), p.dir, p.fname, p.line_nr);
      ++p.i;
      continue;
    }

    // In an untaken branch every position is offered to handle_if.
    if (parser_state.if_env == ENV_TYPE::FALSE_BLOCK) {
      IfResult r = handle_if(p);
      p.i += r.step != 0 ? static_cast<size_t>(r.step) : 1;
      if (r.cmd) p.commands.push_back(std::move(*r.cmd));
      continue;
    }

    // Assembled: a conditional word at the start of a statement. Any other
    // token leaves handle_if nothing to do, and most statements start so.
    if (special_word(*t)) {
      IfResult r = handle_if(p);
      p.i += static_cast<size_t>(r.step);
      if (r.cmd) p.commands.push_back(std::move(*r.cmd));
      if (parser_state.if_env != ENV_TYPE::TRUE_BLOCK) continue;
      t = &p.cur();
    }

    // Statement prefixes: labels, colons and braces.
    for (;; t = &p.cur()) {
      if (t->kind == TOKEN::LABELDEF) {
        define_label(p, *t);
      } else if (t->kind == TOKEN::LEFT_BRACE) {
        p.enter_scope();
      } else if (t->kind == TOKEN::RIGHT_BRACE) {
        if (p.dir == ROOT_SCOPE) p.fail("unmatched curly braces {}");
        p.leave_scope();
      } else if (t->kind != TOKEN::COLON) {
        break;
      }
      ++p.i;
    }

    if (t->kind == TOKEN::IDENTIFIER) {
      const Token& after = p.tok(p.i + 1);
      if (after.kind == TOKEN::ASSIGNMENT) {
        parse_assignment(p);
      } else {
        const NameTraits& word = name_traits(t->v.name);
        // The statements a line template may hold mark themselves once they
        // have run (see line_templates.h); nothing else does.
        const size_t at = p.i;
        // The mnemonic's modes, looked up once for the shape and the opcode.
        if (const MnemonicOpcodes* ops = mnemonic_opcodes(*word.lower, frame_state.cpu_type)) {
          parse_instruction_statement(p, ops, *word.lower, *t, after);
          mark_instruction(p, at, ops, word.lower);
        } else if (const std::optional<Directive> d = word.directive) {
          // A conditional word after a prefix goes to handle_if next turn.
          if (d == Directive::IF || d == Directive::ELIF || d == Directive::ELSE ||
              d == Directive::ENDIF)
            continue;
          parse_directive(p, *d);
          mark_directive(p, at, *d);
          if (p.loop_back.loops) return finish_loop_back(p);
        } else if (const MacroInfo* macro = find_macro(t->v.name)) {
          parse_macro_call(p, *macro);
        } else {
          p.fail("unexpected identifier '" + text_for_message(*t->v.name) + "'");
        }
      }
    }

    // Statement end check.
    const Token& end = p.cur();
    if (!is_eoi(end.kind)) p.fail("unexpected token '" + token_text_for_message(end) + "'");
  }
}

ParseResult parse_to_commands(Pass1Func pass1_func, SourceLines& tokenised_lines, int current_i,
                              int i, ScopeId dir, int inc_depth) {
  const size_t line = static_cast<size_t>(current_i);
  // A parse that starts at the end of its line, after a `for` that ends it,
  // finds nothing, and only its entry counts, so it is answered before any
  // set-up (pass 1 itself mostly skips it, see finish_loop_back). A parse
  // from the start never starts there: only lines with tokens are kept.
  if (i != 0 && finds_nothing(tokenised_lines, line, static_cast<size_t>(i))) {
    count_parse_of_nothing(tokenised_lines, line);
    return ParseResult{CommandSpan(), dir, -1, 0, tokenised_lines.line_nr(line)};
  }
  // The records are collected in a list kept from parse to parse, so that a
  // line costs no allocation for its records. One list per include depth:
  // only an include starts a parse while another is under way, and it does
  // so one depth further down.
  std::vector<Command>& commands = parser_state.scratch.at(static_cast<size_t>(inc_depth));
  commands.clear();
  // The line is read again only by a loop of this file that is open.
  const bool loop_open =
      !parser_state.for_stack.empty() && parser_state.for_stack.back().file_id == &tokenised_lines;
  LineParse p(pass1_func, tokenised_lines, line, inc_depth, static_cast<size_t>(i), dir, commands,
              parser_state.line_buffers.at(static_cast<size_t>(inc_depth)), loop_open);
  // A line of a loop body: its template, when it holds, or else one to
  // record. A line that ends at once has nothing to find.
  if (loop_open && p.cur().kind != TOKEN::EOL) {
    if (LineTemplate* t = template_at(p)) {
      if (!replays(p, *t))
        start_recording(p, *t);
      else if (replay(p, *t))
        return finish_loop_back(p);
      // A replay that ran to the end of the line ends the parse: the
      // statement loop's checks there held when the line was recorded.
      else if (p.cur().kind == TOKEN::EOL)
        return finish(p, -1, 0);
    }
  }
  return parse_statements(p);
}

}  // namespace vorel
