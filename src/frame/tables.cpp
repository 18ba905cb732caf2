// Token display texts and the directive words.
#include "frame/frame.h"

namespace vorel {

namespace {

// Indexed by token kind; the seven kinds whose text depends on their fields
// (LABELDEF, IDENTIFIER, INTEGER, FLOAT, STRING, ASSIGNMENT, UNSUPPORTED)
// keep the empty text. The prefix operators carry a backquote so that their
// operator keys differ from those of the binary "-", "<" and ">".
constexpr std::array<std::string_view, TOKEN_COUNT + 1> make_token_texts() {
  std::array<std::string_view, TOKEN_COUNT + 1> t{};
  auto set = [&t](TOKEN k, std::string_view s) { t[static_cast<int>(k)] = s; };
  set(TOKEN::NEG, "`-");
  set(TOKEN::LEFT_PAREN, "(");
  set(TOKEN::RIGHT_PAREN, ")");
  set(TOKEN::LEFT_BRACKET, "[");
  set(TOKEN::RIGHT_BRACKET, "]");
  set(TOKEN::LEFT_BRACE, "{");
  set(TOKEN::RIGHT_BRACE, "}");
  set(TOKEN::COMMA, ",");
  set(TOKEN::COLON, ":");
  set(TOKEN::HASH, "#");
  set(TOKEN::PERIOD, ".");
  set(TOKEN::PIPE, "|");
  set(TOKEN::CARET, "^");
  set(TOKEN::AMPERSAND, "&");
  set(TOKEN::EQUAL, "==");
  set(TOKEN::EXCLAMATION_MARK, "!");
  set(TOKEN::NOT_EQUAL, "!=");
  set(TOKEN::LESS_THAN, "<");
  set(TOKEN::LOBYTE, "`<");
  set(TOKEN::LESS_THAN_OR_EQUAL, "<=");
  set(TOKEN::GREATER_THAN, ">");
  set(TOKEN::HIBYTE, "`>");
  set(TOKEN::GREATER_THAN_OR_EQUAL, ">=");
  set(TOKEN::PLUS, "+");
  set(TOKEN::MINUS, "-");
  set(TOKEN::ASTERISK, "*");
  set(TOKEN::SLASH, "/");
  set(TOKEN::SHIFT_LEFT, "<<");
  set(TOKEN::SHIFT_RIGHT, ">>");
  set(TOKEN::TILDE, "~");
  set(TOKEN::EOL, "\\n");  // two characters: a backslash and the letter n
  return t;
}

constexpr std::array<std::string_view, TOKEN_COUNT + 1> token_texts = make_token_texts();

}  // namespace

std::string_view token_kind_text(TOKEN kind) {
  auto i = static_cast<unsigned>(kind);
  return i < token_texts.size() ? token_texts[i] : std::string_view();
}

bool has_token_kind_text(TOKEN kind) { return !token_kind_text(kind).empty(); }

std::optional<Directive> find_directive(std::string_view str_lower) {
  // Asked once per interned name (see name_traits), so a scan will do.
  for (size_t i = 0; i < DIRECTIVE_WORDS.size(); ++i)
    if (DIRECTIVE_WORDS[i] == str_lower) return static_cast<Directive>(i + 1);
  return std::nullopt;
}

}  // namespace vorel
