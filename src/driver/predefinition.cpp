// The -D predefinitions: a symbol entered into the root scope as an
// unevaluated expression.
#include "driver/driver.h"
#include "expr/expr.h"
#include "frame/state.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// Reports a fault of a -D value in the command-line shape.
[[noreturn]] static void predefinition_error(std::string_view message) {
  error(message, nullptr, -1);
}

void enter_predefinition(std::string_view value) {
  std::u32string text = decode_utf8(value);
  size_t first = 0;
  while (first < text.size() && is_source_white_space(text[first])) ++first;
  std::u32string_view predef = std::u32string_view(text).substr(first);

  // The name: a letter or "_" first.
  if (predef.empty() || !is_name_start_char(predef[0]))
    predefinition_error("invalid identifier in '-D' option");
  auto [ident_step, ident] = scan_identifier(predef);
  const size_t step = static_cast<size_t>(ident_step);
  // Directly followed by "=".
  if (step >= predef.size() || predef[step] != U'=')
    predefinition_error("invalid format in '-D' option; should be <sym>=<expr>");

  // The expression: tokenised like a source line, up to the first stop token.
  TokenisedLine tokens = tokenise(encode_utf8(predef.substr(step + 1)), nullptr, -1);
  if (tokens.empty()) predefinition_error("no expression found in '-D' option");
  RpnStep converted = shunting_yard(tokens.tokens, nullptr, -1);
  RpnList rpn = converted.rpn ? std::move(*converted.rpn) : RpnList{};

  Name name = intern(ident);
  if (exists_in_nametable(name, ROOT_SCOPE))
    predefinition_error("symbol '" + text_for_message(ident) + "' in '-D' option already exists");
  add_to_nametable(name, ROOT_SCOPE, ROOT_SCOPE, std::move(rpn));
}

}  // namespace vorel
