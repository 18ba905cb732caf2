// The text functions, the start-time formatter behind "time$(" and the
// symbol test "defined(". Texts are UTF-8 and counted in code points.

#include <cstdio>
#include <ctime>
#include <string>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/state.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

// Length of the UTF-8 sequence that starts at `pos`; a byte that starts no
// well-formed sequence counts as one character on its own.
std::size_t sequence_length(std::string_view s, std::size_t pos) {
  const unsigned char c = static_cast<unsigned char>(s[pos]);
  std::size_t n;
  if (c < 0xC2 || c > 0xF4) return 1;
  n = c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4);
  if (pos + n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80) return 1;
  return n;
}

constexpr const char* DAY_NAMES[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* MONTH_NAMES[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

bool append_time(const std::tm& t, std::string_view format, std::string& out);

// One conversion of the formatter into `out`; false for a letter it does
// not offer. Names are English whatever the locale; numeric fields come
// from strftime, whose digits no locale changes.
bool convert_time(const std::tm& t, char letter, std::string& out) {
  const int wday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
  const int mon = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
  switch (letter) {
    case 'a':
      out.append(DAY_NAMES[wday], 3);
      return true;
    case 'A':
      out += DAY_NAMES[wday];
      return true;
    case 'b':
    case 'h':
      out.append(MONTH_NAMES[mon], 3);
      return true;
    case 'B':
      out += MONTH_NAMES[mon];
      return true;
    case 'p':
      out += t.tm_hour < 12 ? "AM" : "PM";
      return true;
    // The C locale's composite forms.
    case 'c':
      return append_time(t, "%a %b %e %H:%M:%S %Y", out);
    case 'x':
      return append_time(t, "%m/%d/%y", out);
    case 'X':
      return append_time(t, "%H:%M:%S", out);
    case 'r':
      return append_time(t, "%I:%M:%S %p", out);
    case 'n':
      out += '\n';
      return true;
    case 't':
      out += '\t';
      return true;
    case '%':
      out += '%';
      return true;
    case 'C':
    case 'd':
    case 'D':
    case 'e':
    case 'F':
    case 'g':
    case 'G':
    case 'H':
    case 'I':
    case 'j':
    case 'm':
    case 'M':
    case 'R':
    case 'S':
    case 'T':
    case 'u':
    case 'U':
    case 'V':
    case 'w':
    case 'W':
    case 'y':
    case 'Y': {
      const char conversion[3] = {'%', letter, '\0'};
      char buf[64];
      const std::size_t n = std::strftime(buf, sizeof buf, conversion, &t);
      out.append(buf, n);
      return true;
    }
    default:
      return false;
  }
}

// A fixed composite format, built from the conversions above.
bool append_time(const std::tm& t, std::string_view format, std::string& out) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
    } else {
      convert_time(t, format[++i], out);
    }
  }
  return true;
}

// "defined(": an optional "@", then a whole name (a letter or "_" first);
// looked up from the evaluation scope outward.
Value defined(const std::string& text, const CalcSite& site) {
  const std::u32string s = decode_utf8(text);
  std::u32string_view name = s;
  if (!name.empty() && name[0] == U'@') name.remove_prefix(1);
  if (name.empty() || !is_name_start_char(name[0]) ||
      static_cast<std::size_t>(scan_identifier(name).first) != name.size())
    calc_error(site, "string with invalid identifier in defined()");
  return truth(exists_in_nametable_upstream(std::string_view(text), site.eval_scope));
}

// "time$(": the start time of the run, in the default or the given format.
Value start_time(const std::string& format, const CalcSite& site) {
  std::tm when{};
  const std::time_t t = frame_state.datetime_asmstart;
  localtime_r(&t, &when);
  std::string out;
  switch (format_time(when, format.empty() ? "%a,%d %b %Y.%H:%M:%S" : format, out)) {
    case TIME_FORMAT::OK:
      return out;
    case TIME_FORMAT::REJECTED:
      calc_error(site, "invalid format string for time$()");
    default:
      calc_error(site, "result of time$() too large");
  }
}

}  // namespace

std::size_t text_length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += sequence_length(text, pos)) ++n;
  return n;
}

std::size_t text_offset(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (; n > 0 && pos < text.size(); --n) pos += sequence_length(text, pos);
  return pos;
}

char32_t first_code_point(std::string_view text) {
  const std::size_t n = sequence_length(text, 0);
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (n == 1) return c;
  char32_t cp = c & (0xFF >> (n + 1));
  for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return cp;
}

TIME_FORMAT format_time(const std::tm& when, std::string_view format, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\0') return TIME_FORMAT::REJECTED;  // strftime would stop there
    if (c != '%') {
      out += c;
    } else if (i + 1 == format.size() || !convert_time(when, format[++i], out)) {
      return TIME_FORMAT::REJECTED;  // a trailing "%" or a letter not offered
    }
    if (out.size() > MAX_TIME_RESULT_BYTES) return TIME_FORMAT::TOO_LARGE;
  }
  return TIME_FORMAT::OK;
}

Value calc_text(CALC_OP op, Value operand1, const CalcSite& site) {
  switch (op) {
    case CALC_OP::VAL:
      return string_to_number(operand1);
    case CALC_OP::STR:
      if (is_int(operand1)) return std::get<mpz_class>(operand1).get_str();
      return format_double(std::get<double>(operand1));
    case CALC_OP::STR_HEX: {
      // Upper-case digits of the magnitude, "-" in front of a negative value.
      return std::get<mpz_class>(operand1).get_str(-16);
    }
    case CALC_OP::CHR: {
      const mpz_class& z = std::get<mpz_class>(operand1);
      if (z < 32 || z > 126) calc_error(site, "value for chr$() out of range");
      return std::string(1, static_cast<char>(z.get_si()));
    }
    default:
      break;
  }
  const std::string& text = std::get<std::string>(operand1);
  switch (op) {
    case CALC_OP::LEN:
      return mpz_class(static_cast<unsigned long>(text_length(text)));
    case CALC_OP::ASC:
      if (text.empty()) return mpz_class(-1);
      return mpz_class(static_cast<unsigned long>(first_code_point(text)));
    case CALC_OP::LOWER:
      return to_lower(text);
    case CALC_OP::UPPER:
      return to_upper(text);
    case CALC_OP::TIME:
      return start_time(text, site);
    default:
      return defined(text, site);  // DEFINED
  }
}

}  // namespace vorel
