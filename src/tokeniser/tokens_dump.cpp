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

void tokeniser_pretty_print(const std::vector<TokenisedLine>& lines) {
  if (lines.empty()) {
    print_message("<empty file>\n", stdout);
    return;
  }
  const Name fname = lines.front().fname;
  print_message("Source file: " + (fname ? *fname : std::string()) + "\n", stdout);
  int line_nr = 1;
  for (const TokenisedLine& line : lines) {
    // Source lines without tokens show their number alone.
    for (; line_nr < line.line_nr; ++line_nr) print_message(line_number_text(line_nr), stdout);
    std::string text = line_number_text(line_nr);
    for (const Token& t : line.tokens) {
      if (t.kind == TOKEN::IDENTIFIER) text += std::to_string(t.column) + ":";
      text += token_to_string(t);
      text += ' ';
    }
    print_message(text, stdout);
    ++line_nr;
  }
}

}  // namespace vorel
