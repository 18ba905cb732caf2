// Test helpers of the expression engine's tests: token sequences written as
// blank-separated words, and reverse Polish lists shown as words again.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tokeniser/tokeniser.h"

namespace vorel::test {

// One word as a token: "12" INTEGER, "$ff" hexadecimal INTEGER, "2.5" FLOAT,
// "\"ab\"" STRING, "=" / "*=" / "^=" ASSIGNMENT of scope CURRENT / ROOT /
// PARENT, ".x" a label definition, NEG / LOBYTE / HIBYTE / EOL those kinds,
// any fixed display text its kind ("+", "(", ",", "<<" ...), any other word
// an identifier.
inline Token word_token(const std::string& w) {
  if (w == "NEG") return make_token(TOKEN::NEG);
  if (w == "LOBYTE") return make_token(TOKEN::LOBYTE);
  if (w == "HIBYTE") return make_token(TOKEN::HIBYTE);
  if (w == "EOL") return make_token(TOKEN::EOL);
  if (w == "=") return make_assignment(SCOPE::CURRENT);
  if (w == "*=") return make_assignment(SCOPE::ROOT);
  if (w == "^=") return make_assignment(SCOPE::PARENT);
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"')
    return make_string(w.substr(1, w.size() - 2));
  if (w.size() >= 2 && w[0] == '$' &&
      w.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos)
    return make_integer(mpz_class(w.substr(1), 16), INT_TYPE::HEXADECIMAL);
  if (w[0] >= '0' && w[0] <= '9') {
    if (w.find('.') != std::string::npos) return make_float(std::stod(w));
    return make_integer(mpz_class(w, 10));
  }
  for (int k = 1; k <= TOKEN_COUNT; ++k)
    if (token_kind_text(static_cast<TOKEN>(k)) == w) return make_token(static_cast<TOKEN>(k));
  if (w.size() >= 2 && w[0] == '.') return make_labeldef(intern(w.substr(1)), SCOPE::CURRENT);
  return make_identifier(intern(w), 1);
}

inline std::vector<Token> toks(const std::string& words) {
  std::vector<Token> out;
  std::istringstream in(words);
  for (std::string w; in >> w;) out.push_back(word_token(w));
  return out;
}

// The display texts of a list, blank-separated; the prefix records as NEG,
// LOBYTE and HIBYTE.
inline std::string show(std::span<const Token> rpn) {
  std::string out;
  for (const Token& t : rpn) {
    if (!out.empty()) out += ' ';
    if (t.kind == TOKEN::NEG)
      out += "NEG";
    else if (t.kind == TOKEN::LOBYTE)
      out += "LOBYTE";
    else if (t.kind == TOKEN::HIBYTE)
      out += "HIBYTE";
    else
      out += token_to_string(t);
  }
  return out;
}

}  // namespace vorel::test
