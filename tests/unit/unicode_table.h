// The table of Unicode answers, made once from a build known to be right
// (tests/unicode/unicode_table.txt, written by make_unicode_table): for
// every code point, the tokeniser's character classes and what lower$ and
// upper$ give for the character alone. The unit tests hold each build to it,
// so that a change of the Unicode library or of how it is linked cannot
// change an answer unseen.
//
// One line per run of code points with equal answers:
//   FIRST COUNT[/STEP] CLASSES LOWER UPPER
// The run is FIRST (hexadecimal), FIRST+STEP, ... (COUNT code points, STEP 1
// when absent). CLASSES is five characters: "S" (name start), "N" (name
// character), "#" (numeric value), "W" (white space), each or ".", then the
// decimal digit value or "."; in a run of digits the value counts up from
// the first code point's. LOWER and UPPER are "=" for the character
// unchanged, +D or -D (hexadecimal) for the one code point that far from it,
// else the result's code points in hexadecimal joined by ".". Lines that
// start with "#" are comments.
#pragma once

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::test {

inline constexpr char32_t UNICODE_LAST = 0x10FFFF;

// The UTF-8 bytes of `c`; a surrogate gets its three-byte form, which is
// ill-formed UTF-8 that case mapping must leave as it is.
inline std::string utf8_bytes_of(char32_t c) {
  uint8_t buf[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
  return std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

inline std::string hex_of(uint32_t v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

inline std::string class_field(bool name_start, bool name_char, bool numeric, bool white_space,
                               int digit) {
  std::string f = {name_start ? 'S' : '.', name_char ? 'N' : '.', numeric ? '#' : '.',
                   white_space ? 'W' : '.'};
  f += digit >= 0 && digit <= 9 ? static_cast<char>('0' + digit) : digit < 0 ? '.' : '?';
  return f;
}

// The field for `mapped`, the case mapping of the UTF-8 text `in` of `c`.
inline std::string case_field(char32_t c, std::string_view in, std::string_view mapped) {
  if (mapped == in) return "=";
  std::vector<UChar32> cps;
  for (int32_t k = 0, n = static_cast<int32_t>(mapped.size()); k < n;) {
    UChar32 cp;
    U8_NEXT(reinterpret_cast<const uint8_t*>(mapped.data()), k, n, cp);
    if (cp < 0) return "?";  // ill-formed output: never right
    cps.push_back(cp);
  }
  if (cps.size() == 1) {
    const int64_t d = static_cast<int64_t>(cps[0]) - static_cast<int64_t>(c);
    return (d < 0 ? "-" : "+") + hex_of(static_cast<uint32_t>(d < 0 ? -d : d));
  }
  std::string f;
  for (UChar32 cp : cps) f += (f.empty() ? "" : ".") + hex_of(static_cast<uint32_t>(cp));
  return f;
}

struct UnicodeRun {
  char32_t first = 0;
  uint32_t count = 0;
  uint32_t step = 1;
  std::string classes, lower, upper;
};

// The runs of the table at `path`; `error` is set when the file cannot be
// read, a line is malformed, or the runs do not cover every code point
// exactly once.
inline std::vector<UnicodeRun> read_unicode_table(const std::string& path, std::string& error) {
  std::vector<UnicodeRun> runs;
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return runs;
  }
  std::vector<bool> seen(UNICODE_LAST + 1);
  std::string line;
  for (int nr = 1; std::getline(in, line); ++nr) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first, count;
    UnicodeRun r;
    fields >> first >> count >> r.classes >> r.lower >> r.upper;
    const size_t slash = count.find('/');
    try {
      r.first = static_cast<char32_t>(std::stoul(first, nullptr, 16));
      r.count = static_cast<uint32_t>(std::stoul(count.substr(0, slash)));
      if (slash != std::string::npos)
        r.step = static_cast<uint32_t>(std::stoul(count.substr(slash + 1)));
    } catch (const std::exception&) {
      r.count = 0;
    }
    const uint64_t last = r.first + uint64_t{r.count - 1} * r.step;
    const bool digits = r.classes.size() == 5 && r.classes[4] != '.';
    if (!fields || r.count == 0 || r.step == 0 || last > UNICODE_LAST || r.classes.size() != 5 ||
        (digits && (r.step != 1 || r.classes[4] < '0' || r.classes[4] + r.count - 1 > '9'))) {
      error = path + ":" + std::to_string(nr) + ": malformed line";
      return runs;
    }
    for (uint64_t c = r.first; c <= last; c += r.step) {
      if (seen[c]) {
        error = path + ":" + std::to_string(nr) + ": U+" + hex_of(static_cast<uint32_t>(c)) +
                " given twice";
        return runs;
      }
      seen[c] = true;
    }
    runs.push_back(std::move(r));
  }
  for (char32_t c = 0; c <= UNICODE_LAST; ++c)
    if (!seen[c]) {
      error = path + ": U+" + hex_of(c) + " missing";
      break;
    }
  return runs;
}

// The classes of the run's k-th code point: a digit's value counts up.
inline std::string classes_at(const UnicodeRun& r, uint32_t k) {
  std::string f = r.classes;
  if (f[4] != '.') f[4] = static_cast<char>(f[4] + k);
  return f;
}

// Compares `answer(c)` with the table's `field(run, k)` for every code point
// and returns the first few differences, one line each ("" when none).
template <class Field, class Answer>
std::string unicode_table_differences(const std::vector<UnicodeRun>& runs, Field field,
                                      Answer answer) {
  std::string out;
  int shown = 0, total = 0;
  for (const UnicodeRun& r : runs) {
    for (uint32_t k = 0; k < r.count; ++k) {
      const char32_t c = r.first + k * r.step;
      const std::string want = field(r, k);
      const std::string got = answer(c);
      if (got == want) continue;
      if (++total > 20) continue;
      ++shown;
      out += "U+" + hex_of(c) + ": table " + want + ", now " + got + "\n";
    }
  }
  if (total > shown) out += std::to_string(total - shown) + " more\n";
  return out;
}

}  // namespace vorel::test
