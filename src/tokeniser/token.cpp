// Tokens: makers, readers, equality and display text.
#include <charconv>
#include <cmath>

#include "tokeniser/tokeniser.h"

namespace vorel {

// ---------------------------------------------------------------------------
// Makers with a payload (the others are inline in the header).

// The payload is made before the token is marked as holding it: a shortage
// while it is made (the copy of a huge integer) then leaves a token without
// one, which its destructor leaves alone.
Token make_integer(const mpz_class& value, INT_TYPE notation) {
  if (value.fits_slong_p()) return make_integer(static_cast<long long>(value.get_si()), notation);
  Token t;
  t.kind = TOKEN::INTEGER;
  t.sub = static_cast<uint8_t>(notation);
  t.v.data = new TokenData{std::string(), value};
  t.big = true;
  t.held = true;
  return t;
}

Token make_string(std::string text) {
  Token t;
  t.kind = TOKEN::STRING;
  t.v.data = new TokenData{std::move(text), mpz_class()};
  t.held = true;
  return t;
}

constinit const Token EOL_TOKEN{};  // a new token is an EOL

// ---------------------------------------------------------------------------
// Readers and equality.

mpz_class token_integer(const Token& t) {
  if (t.big) return t.v.data->big;
  return mpz_class(static_cast<long>(t.v.i));
}

const std::string& token_text(const Token& t) {
  static const std::string empty;
  const TokenData* d = t.payload();
  return d ? d->text : empty;
}

bool operator==(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TOKEN::IDENTIFIER:
      return a.v.name == b.v.name && a.column == b.column;
    case TOKEN::LABELDEF:
      return a.v.name == b.v.name && a.sub == b.sub;
    case TOKEN::INTEGER:
      if (a.sub != b.sub || a.big != b.big) return false;
      return a.big ? a.v.data->big == b.v.data->big : a.v.i == b.v.i;
    case TOKEN::FLOAT:
      return a.v.f == b.v.f || (std::isnan(a.v.f) && std::isnan(b.v.f));
    case TOKEN::STRING:
      return token_text(a) == token_text(b);
    case TOKEN::ASSIGNMENT:
      return a.sub == b.sub;
    case TOKEN::UNSUPPORTED:
      return a.v.i == b.v.i;
    default:
      return true;  // the kind is the only field
  }
}

// ---------------------------------------------------------------------------
// Display text.

std::string escape_string(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  for (char c : s) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Appends an INTEGER token's value in `base` (lower-case digits, "-" first
// when negative).
static void append_integer(std::string& out, const Token& t, int base) {
  if (t.big) {
    out += t.v.data->big.get_str(base);
    return;
  }
  char buf[72];
  auto res = std::to_chars(buf, buf + sizeof buf, t.v.i, base);
  out.append(buf, res.ptr);
}

// Appends the display text of `t` to `out` (shared by the one-token and the
// sequence forms, so a sequence is built in one buffer).
static void append_token_text(std::string& out, const Token& t) {
  if (has_token_kind_text(t.kind)) {
    out += token_kind_text(t.kind);
    return;
  }
  switch (t.kind) {
    case TOKEN::IDENTIFIER:
      out += *t.v.name;
      return;
    case TOKEN::LABELDEF:
      switch (token_scope(t)) {
        case SCOPE::CURRENT:
          // An anonymous label shows as the lone period it was written as.
          out += '.';
          if (!is_anon_label_name(*t.v.name)) out += *t.v.name;
          return;
        case SCOPE::PARENT:
          out.append(".^").append(*t.v.name);
          return;
        default:
          out.append(".*").append(*t.v.name);
          return;
      }
    case TOKEN::FLOAT:
      out += format_double(t.v.f);
      return;
    case TOKEN::INTEGER:
      switch (token_int_type(t)) {
        case INT_TYPE::CHAR: {
          std::string ch;
          append_utf8(ch, static_cast<char32_t>(t.big ? 0xFFFD : t.v.i));
          out.append("'").append(escape_string(ch)).append("'");
          return;
        }
        case INT_TYPE::BINARY:
          out += '%';
          append_integer(out, t, 2);
          return;
        case INT_TYPE::HEXADECIMAL:
          out += '$';
          append_integer(out, t, 16);
          return;
        default:
          append_integer(out, t, 10);
          return;
      }
    case TOKEN::STRING:
      out.append("\"").append(escape_string(token_text(t))).append("\"");
      return;
    case TOKEN::ASSIGNMENT:
      switch (token_scope(t)) {
        case SCOPE::ROOT:
          out += "*=";
          return;
        case SCOPE::PARENT:
          out += "^=";
          return;
        default:
          out += "=";
          return;
      }
    case TOKEN::UNSUPPORTED:
      append_utf8(out, static_cast<char32_t>(t.v.i));
      return;
    default:
      return;
  }
}

std::string token_to_string(const Token& token) {
  std::string out;
  append_token_text(out, token);
  return out;
}

std::string rpn_to_string(const std::vector<Token>& rpn) {
  std::string out;
  for (const Token& t : rpn) {
    append_token_text(out, t);
    out += ' ';
  }
  if (rpn.empty()) out += ' ';
  return out;
}

std::string token_text_for_message(const Token& token) {
  std::string text = token_to_string(token);
  // The prefix operators' backquote is internal; a lone "`" is shown whole.
  if (text.size() >= 2 && text[0] == '`') text.erase(0, 1);
  return text_for_message(text);
}

}  // namespace vorel
