// Debug dump of a file's tokenised lines: one output line per source line up
// to the last one with tokens, identifiers prefixed by their column.
#include <cstdio>

#include "tokeniser/tokeniser.h"

namespace vorel {

static std::string line_number_text(int line_nr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d: ", line_nr);
  return buf;
}

void tokeniser_pretty_print(const SourceLines& lines) {
  if (lines.empty()) {
    print_message("<empty file>\n", stdout);
    return;
  }
  print_message("Source file: " + (lines.fname ? *lines.fname : std::string()) + "\n", stdout);
  int line_nr = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Source lines without tokens show their number alone.
    for (; line_nr < lines.line_nr(i); ++line_nr) print_message(line_number_text(line_nr), stdout);
    std::string text = line_number_text(line_nr);
    const TokenView tokens = lines.tokens(i);
    for (size_t k = 0; k < tokens.size; ++k) {
      const Token& t = tokens[k];
      if (t.kind == TOKEN::IDENTIFIER) text += std::to_string(t.column) + ":";
      text += token_to_string(t);
      text += ' ';
    }
    print_message(text, stdout);
    ++line_nr;
  }
}

}  // namespace vorel
