// Shared text helpers: case mapping, the text of a double, hexadecimal text,
// user text in messages.
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "frame/frame.h"

// ICU's own string case mappers, the functions that u_strToLower and
// u_strToUpper run once they know the locale's rules, and the function that
// gives a locale's rules (the root locale's for ""): ICU exports them, and
// UStringCaseMapper, their type, is public. The public entry points are
// avoided because each also looks up locales, and that lookup links ICU's
// locale and resource-bundle code and its whole data library (30 MB) into
// the program, though case mapping never reads it: the mappings themselves,
// full and context-sensitive ones included, are compiled into ICU's code.
extern "C" UStringCaseMapper ustrcase_internalToLower, ustrcase_internalToUpper;
extern "C" int32_t ucase_getCaseLocale(const char* locale);

namespace vorel {

namespace {

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Appends UTF-16 text (well-formed) to `out` as UTF-8.
void append_as_utf8(std::string& out, std::u16string_view units) {
  for (size_t k = 0; k < units.size();) {
    UChar32 c;
    U16_NEXT_UNSAFE(units.data(), k, c);
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t len = 0;
    U8_APPEND_UNSAFE(bytes, len, c);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(len));
  }
}

// Appends the case mapping of the well-formed UTF-16 text `in` to `out` as
// UTF-8, by the root locale's rules: the process locale and ICU's default
// locale (both follow LANG) must not change how a mnemonic or a directive
// word is recognised.
void append_mapped(std::string& out, std::u16string_view in, UStringCaseMapper* mapper) {
  // ICU counts in int32_t: a text too long for that stays as it is.
  if (in.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 3)) {
    append_as_utf8(out, in);
    return;
  }
  // Room for the longest full mappings, three units of one, on the stack for
  // a name's length; a longer result is measured by the first call and
  // mapped again.
  char16_t small[96];
  std::u16string large;
  const auto room = [&](size_t units) {
    if (units <= std::size(small)) return small;
    large.resize(units);
    return large.data();
  };
  size_t capacity = in.size() * 3;
  char16_t* mapped = room(capacity);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        mapper(ucase_getCaseLocale(""), 0, nullptr, mapped, static_cast<int32_t>(capacity),
               in.data(), static_cast<int32_t>(in.size()), nullptr, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = static_cast<size_t>(n);
      mapped = room(capacity);
      continue;
    }
    // A text that ICU refuses stays as it is.
    append_as_utf8(out,
                   U_FAILURE(status) ? in : std::u16string_view(mapped, static_cast<size_t>(n)));
    return;
  }
}

// Full case mapping of UTF-8 text; the result may differ in length ("ß" → "SS").
// ASCII text maps letter by letter, from the range starting at `first` (an
// upper- or lower-case "a") to the one starting at `target`, without ICU.
// Otherwise each stretch of well-formed text is mapped as a whole, so that a
// character's context (a final sigma's) is seen; ill-formed bytes stay as
// they are and end the context, as they would for ICU's UTF-8 functions.
std::string map_case(std::string_view s, UStringCaseMapper* mapper, char first, char target) {
  std::string out;
  if (is_ascii(s)) {
    out = s;
    for (char& c : out)
      if (c >= first && c <= first + 25) c = static_cast<char>(c - first + target);
    return out;
  }
  // ICU counts in int32_t: a text too long for that stays as it is.
  if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return out = s;
  out.reserve(s.size() + 8);
  std::u16string stretch;
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  for (int32_t k = 0; k < length;) {
    const int32_t start = k;
    UChar32 c;
    U8_NEXT(bytes, k, length, c);
    if (c >= 0) {
      char16_t units[2];
      int32_t n = 0;
      U16_APPEND_UNSAFE(units, n, c);
      stretch.append(units, static_cast<size_t>(n));
      continue;
    }
    if (!stretch.empty()) append_mapped(out, stretch, mapper);
    stretch.clear();
    out.append(s.substr(static_cast<size_t>(start), static_cast<size_t>(k - start)));
  }
  if (!stretch.empty()) append_mapped(out, stretch, mapper);
  return out;
}

}  // namespace

std::string to_lower(std::string_view utf8) {
  return map_case(utf8, ustrcase_internalToLower, 'A', 'a');
}

std::string to_upper(std::string_view utf8) {
  return map_case(utf8, ustrcase_internalToUpper, 'a', 'A');
}

// The shortest digits that read back as `d` come from to_chars in scientific
// form; they are then laid out positionally for decimal exponents -4..15 and
// in exponent form otherwise, with at least two exponent digits.
std::string format_double(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";

  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  size_t e_pos = sci.find('e');
  std::string digits;
  digits.reserve(17);
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits += c;
  int exp = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  const int n = static_cast<int>(digits.size());

  std::string out = d < 0 ? "-" : "";
  if (exp >= -4 && exp <= 15) {
    if (exp >= 0) {
      // Digits before the point, zeros where they run out, then the rest.
      if (n > exp + 1) {
        out.append(digits, 0, static_cast<size_t>(exp + 1)).append(".");
        out.append(digits, static_cast<size_t>(exp + 1), std::string::npos);
      } else {
        out.append(digits).append(static_cast<size_t>(exp + 1 - n), '0').append(".0");
      }
    } else {
      out.append("0.").append(static_cast<size_t>(-exp - 1), '0').append(digits);
    }
    return out;
  }
  out += digits[0];
  if (n > 1) out.append(".").append(digits, 1, std::string::npos);
  out += exp < 0 ? "e-" : "e+";
  int mag = std::abs(exp);
  if (mag < 10) out += '0';
  out += std::to_string(mag);
  return out;
}

namespace {

// "-" for a negative value, then the magnitude's digits zero-padded to `width`.
std::string signed_hex(bool negative, std::string_view digits, int width) {
  std::string out = negative ? "-" : "";
  if (static_cast<int>(digits.size()) < width)
    out.append(static_cast<size_t>(width) - digits.size(), '0');
  return out.append(digits);
}

}  // namespace

std::string hex(const mpz_class& value, int width) {
  return signed_hex(value < 0, mpz_class(abs(value)).get_str(16), width);
}

std::string hex(long long value, int width) {
  unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, mag, 16);
  return signed_hex(value < 0, std::string_view(buf, static_cast<size_t>(res.ptr - buf)), width);
}

namespace {

void append_byte_escape(std::string& out, unsigned char byte) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  out.append("\\x").append(1, DIGITS[byte >> 4]).append(1, DIGITS[byte & 15]);
}

// The escape of a one-byte character, or null when it shows as it is.
const char* named_escape(unsigned char c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}

bool is_control(int32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

}  // namespace

std::string text_for_message(std::string_view text, size_t max_chars) {
  std::string out;
  out.reserve(std::min(text.size(), max_chars) + 3);
  size_t k = 0;
  for (size_t chars = 0; k < text.size() && chars < max_chars; ++chars) {
    // One character: a valid UTF-8 sequence, or the ill-formed bytes that
    // U8_NEXT steps over (a negative code point).
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data() + k);
    const int32_t available = static_cast<int32_t>(std::min<size_t>(text.size() - k, 4));
    int32_t length = 0;
    UChar32 c;
    U8_NEXT(bytes, length, available, c);
    const std::string_view sequence = text.substr(k, static_cast<size_t>(length));
    k += static_cast<size_t>(length);
    if (c >= 0 && !is_control(c)) {
      out.append(sequence);
      continue;
    }
    const char* named = c >= 0 ? named_escape(static_cast<unsigned char>(c)) : nullptr;
    if (named) {
      out.append(named);
    } else {
      for (char b : sequence) append_byte_escape(out, static_cast<unsigned char>(b));
    }
  }
  if (k < text.size()) out.append("...");
  return out;
}

}  // namespace vorel
