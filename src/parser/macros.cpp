// Macros: the `macro` directive, the recording of a body token by token,
// and the expansion of a call into parameter bindings and the body.
#include <algorithm>

#include "expr/expr.h"
#include "frame/state.h"
#include "parser/parser.h"
#include "parser/parser_internal.h"

namespace vorel {

namespace {

MacroInfo& macro_info_of(std::string_view fullname) {
  SymbolLookup found = lookup_in_nametable(fullname, ROOT_SCOPE);
  return *std::get<std::shared_ptr<MacroInfo>>(*found.entry);
}

}  // namespace

// macro <name> [<param> {, <param>}]: stores the macro with an empty body
// and starts recording at the token that ends the statement.
void parse_macro_directive(LineParse& p) {
  ++p.i;
  const Token& name_token = p.cur();
  if (name_token.kind != TOKEN::IDENTIFIER) p.fail("directive 'macro' needs a name");
  const std::string& macro_name = *name_token.v.name;
  parser_state.in_macro_def = "@" + macro_name;
  ++p.i;
  if (exists_in_nametable(parser_state.in_macro_def, ROOT_SCOPE))
    p.fail("macro '" + text_for_message(macro_name) + "' already exists");
  auto info = std::make_shared<MacroInfo>();
  if (p.cur().kind == TOKEN::IDENTIFIER) {
    info->macro_params.push_back(p.cur().v.name);
    ++p.i;
    while (p.cur().kind == TOKEN::COMMA) {
      ++p.i;
      const Token& param = p.cur();
      if (param.kind != TOKEN::IDENTIFIER) p.fail("macro parameter expected");
      auto& params = info->macro_params;
      if (std::find(params.begin(), params.end(), param.v.name) != params.end())
        p.fail("duplicate macro parameter name");
      params.push_back(param.v.name);
      ++p.i;
    }
  }
  add_to_nametable(intern(parser_state.in_macro_def), ROOT_SCOPE, ROOT_SCOPE, std::move(info));
}

// While a macro is recorded: every token up to `endmacro` or the end of the
// line is appended, in place, to the stored body; a line the definition
// continues past adds a COLON.
void record_macro_tokens(LineParse& p) {
  MacroInfo& info = macro_info_of(parser_state.in_macro_def);
  for (;;) {
    const Token& t = p.cur();
    if (t.kind == TOKEN::EOL) break;
    const std::optional<Directive> w = special_word(t);
    if (w == Directive::MACRO) p.fail("macro definition within macro definition is not allowed");
    ++p.i;
    if (w == Directive::ENDMACRO) {
      parser_state.in_macro_def.clear();
      return;
    }
    info.macro_body.push_back(t);
  }
  info.macro_body.push_back(make_token(TOKEN::COLON));
}

// The key of the macro that `name` calls, kept with the name once its text
// is interned: a call then builds no text to find it.
static Name macro_key(Name name) {
  InternedName& n = interned(name);
  if (n.macro_key == nullptr) n.macro_key = frame_state.name_index.find("@" + *name);
  return n.macro_key;
}

const MacroInfo* find_macro(Name name) {
  SymbolLookup found = lookup_in_nametable(macro_key(name), ROOT_SCOPE);
  return found.entry ? std::get<std::shared_ptr<MacroInfo>>(*found.entry).get() : nullptr;
}

MacroExpansion expand_macro(TokenView tokens, Name fname, int line_nr) {
  return expand_macro(macro_info_of("@" + *tokens[0].v.name), tokens, fname, line_nr);
}

// Reads the arguments of a call of `info` from `tokens` (the macro's name
// first): one per parameter, the first after the name and each further one
// after a comma, each as far as its conversion reaches; none is evaluated.
// Hands each to `take` with its first position, its length and its
// conversion (the converter's own list, valid during the call only: an
// expansion needs none of it, so nothing is copied for it), and gives the
// number of tokens of the call.
template <class Take>
static int read_arguments(const MacroInfo& info, TokenView tokens, Name fname, int line_nr,
                          Take take) {
  const size_t nparams = info.macro_params.size();
  // Without parameters nothing after the name is examined.
  if (nparams == 0) return 1;
  const std::string& macro_name = *tokens[0].v.name;
  size_t i = 0;
  size_t bound = 0;
  do {
    if (bound >= nparams)
      error("too many arguments in call to macro '" + text_for_message(macro_name) + "'", fname,
            line_nr);
    ++i;
    // With matching required the conversion always yields a list.
    const ScratchRpnStep rs = shunting_yard_in_place(tokens.sub(i), fname, line_nr);
    const size_t step = static_cast<size_t>(rs.step);
    take(i, step, *rs.rpn);
    i += step;
    ++bound;
  } while (tokens[i].kind == TOKEN::COMMA);
  if (bound != nparams)
    error("too few arguments in call to macro '" + text_for_message(macro_name) + "'", fname,
          line_nr);
  return static_cast<int>(i);
}

MacroExpansion expand_macro(const MacroInfo& info, TokenView tokens, Name fname, int line_nr) {
  MacroExpansion mx;
  auto& out = mx.tokens;
  out.reserve(info.macro_body.size() + 2 + info.macro_params.size() * 4 + 8);
  out.push_back(make_token(TOKEN::LEFT_BRACE));
  // Each binding is an assignment of the argument's tokens, as written, to
  // the parameter.
  size_t bound = 0;
  mx.step =
      read_arguments(info, tokens, fname, line_nr, [&](size_t at, size_t len, const RpnList&) {
        out.push_back(make_identifier(info.macro_params[bound++]));
        out.push_back(make_assignment(SCOPE::PARAM));
        for (size_t k = 0; k < len; ++k) out.push_back(tokens[at + k]);
        out.push_back(make_token(TOKEN::COLON));
      });
  out.insert(out.end(), info.macro_body.begin(), info.macro_body.end());
  out.push_back(make_token(TOKEN::RIGHT_BRACE));
  return mx;
}

int convert_macro_arguments(const MacroInfo& info, TokenView tokens, Name fname, int line_nr,
                            std::vector<RpnList>& args) {
  args.clear();
  return read_arguments(info, tokens, fname, line_nr,
                        [&](size_t, size_t, const RpnList& rpn) { args.push_back(rpn); });
}

}  // namespace vorel
