// Shared text helpers: case mapping, the text of a double, hexadecimal text,
// user text in messages.
#include <unicode/casemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "frame/frame.h"

namespace vorel {

namespace {

// icu::CaseMap::utf8ToLower or utf8ToUpper: they take the same arguments.
using CaseMapper = int32_t (*)(const char* locale, uint32_t options, const char* src,
                               int32_t length, char* dest, int32_t capacity, icu::Edits* edits,
                               UErrorCode& status);

// Full case mapping of UTF-8 text; the result may differ in length ("ß" → "SS").
// ASCII text maps letter by letter, from the range starting at `first` (an
// upper- or lower-case "a") to the one starting at `target`, without ICU.
// Any other text is mapped by ICU as a whole, so that a character's context
// (a final sigma's) is seen; ill-formed bytes stay as they are and end the
// context. The rules are the root locale's (locale ""): the process locale
// and ICU's default locale (both follow LANG) must not change how a
// mnemonic or a directive word is recognised. They need none of ICU's
// locale data: the mappings, full and context-sensitive ones included, are
// compiled into ICU's code, and the static program links an empty data
// package in place of the 30 MB data library.
std::string map_case(std::string_view s, CaseMapper mapper, char first, char target) {
  std::string out;
  if (is_ascii_text(s)) {
    out = s;
    for (char& c : out)
      if (c >= first && c <= first + 25) c = static_cast<char>(c - first + target);
    return out;
  }
  // ICU counts in int32_t, the result's length too (up to three times the
  // text's): a text too long for that stays as it is.
  if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 3)) return out = s;
  // Room for a few characters that map to longer ones; a longer result is
  // measured by the first call and mapped again.
  out.resize(s.size() + 16);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = mapper("", 0, s.data(), static_cast<int32_t>(s.size()), out.data(),
                             static_cast<int32_t>(out.size()), nullptr, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(n));
      continue;
    }
    // A text that ICU refuses stays as it is.
    if (U_FAILURE(status)) return out = s;
    out.resize(static_cast<size_t>(n));
    return out;
  }
}

}  // namespace

// Eight bytes at a time: the last eight overlap the ones before rather than
// being read one by one.
bool is_ascii_text(std::string_view text) {
  const size_t n = text.size();
  const char* p = text.data();
  uint64_t seen = 0;
  if (n < 8) {
    for (size_t k = 0; k < n; ++k) seen |= static_cast<unsigned char>(p[k]);
    return seen < 0x80;
  }
  auto word_at = [&](size_t k) {
    uint64_t word;
    std::memcpy(&word, p + k, sizeof word);
    return word;
  };
  for (size_t k = 0; k + 8 < n; k += 8) seen |= word_at(k);
  seen |= word_at(n - 8);
  return (seen & 0x8080808080808080ull) == 0;
}

std::string to_lower(std::string_view utf8) {
  return map_case(utf8, icu::CaseMap::utf8ToLower, 'A', 'a');
}

std::string to_upper(std::string_view utf8) {
  return map_case(utf8, icu::CaseMap::utf8ToUpper, 'a', 'A');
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
