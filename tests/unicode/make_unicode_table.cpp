// Writes the table of Unicode answers (format in tests/unit/unicode_table.h)
// to the standard output: for every code point the tokeniser's character
// classes and what to_lower and to_upper give for the character alone, as
// runs of equal answers. Remake the table only when the answers are meant to
// change (a new version of the Unicode data), and read the difference:
//   build/make_unicode_table > tests/unicode/unicode_table.txt
#include <cstdio>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "tokeniser/tokeniser.h"
#include "unicode_table.h"

namespace {

using vorel::test::UNICODE_LAST;

struct Answer {
  std::string classes, lower, upper;  // the classes with the digit value
  int digit;
};

Answer answer_for(char32_t c) {
  const std::string in = vorel::test::utf8_bytes_of(c);
  const int digit = vorel::decimal_digit_value(c);
  return {
      vorel::test::class_field(vorel::is_name_start_char(c), vorel::is_name_char(c),
                               vorel::has_numeric_value(c), vorel::is_source_white_space(c), digit),
      vorel::test::case_field(c, in, vorel::to_lower(in)),
      vorel::test::case_field(c, in, vorel::to_upper(in)), digit};
}

// Whether the answers for `d`, n code points after `c` in a run of neighbours
// (`step` 1) or of every second code point, may share c's line: equal but
// for the digit value, which counts up along a run of neighbours.
bool same_line(const Answer& c, const Answer& d, uint32_t n, uint32_t step) {
  if (c.lower != d.lower || c.upper != d.upper || c.classes.compare(0, 4, d.classes, 0, 4) != 0)
    return false;
  if (c.digit < 0 || d.digit < 0) return c.digit == d.digit;
  return step == 1 && d.digit == c.digit + static_cast<int>(n);
}

// The number of code points from `c` on, `step` apart and not yet written,
// that share c's line.
uint32_t run_length(const std::vector<Answer>& answers, const std::vector<bool>& written,
                    char32_t c, uint32_t step) {
  uint32_t n = 1;
  for (char32_t d = c + step;
       d <= UNICODE_LAST && !written[d] && same_line(answers[c], answers[d], n, step); d += step)
    ++n;
  return n;
}

}  // namespace

int main() {
  std::vector<Answer> answers(UNICODE_LAST + 1);
  for (char32_t c = 0; c <= UNICODE_LAST; ++c) answers[c] = answer_for(c);

  std::printf(
      "# The tokeniser's character classes and the single-character results of\n"
      "# lower$ and upper$ for every code point; see tests/unit/unicode_table.h.\n"
      "# Written by make_unicode_table (tests/unicode/make_unicode_table.cpp).\n");
  // Runs of neighbours, or of every second code point where upper and lower
  // case letters alternate, whichever is longer.
  std::vector<bool> written(UNICODE_LAST + 1);
  for (char32_t c = 0; c <= UNICODE_LAST; ++c) {
    if (written[c]) continue;
    const uint32_t next = run_length(answers, written, c, 1);
    const uint32_t every_second = run_length(answers, written, c, 2);
    const uint32_t step = every_second > next && every_second > 2 ? 2 : 1;
    const uint32_t count = step == 2 ? every_second : next;
    for (uint32_t k = 0; k < count; ++k) written[c + k * step] = true;
    const Answer& a = answers[c];
    std::printf("%04X %u%s %s %s %s\n", static_cast<unsigned>(c), count, step == 2 ? "/2" : "",
                a.classes.c_str(), a.lower.c_str(), a.upper.c_str());
  }
  return 0;
}
