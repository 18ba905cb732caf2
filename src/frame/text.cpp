// Shared text helpers: case mapping, the text of a double, hexadecimal text,
// user text in messages.
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "frame/frame.h"
#include "frame/state.h"

namespace vorel {

void CaseMapCloser::operator()(UCaseMap* map) const { ucasemap_close(map); }

namespace {

// One case map for the whole run, opened for the root locale: the process
// locale and ICU's default locale (both follow LANG) must not change how a
// mnemonic or a directive word is recognised.
UCaseMap* root_case_map() {
  std::unique_ptr<UCaseMap, CaseMapCloser>& map = frame_state.case_map;
  if (!map) {
    UErrorCode status = U_ZERO_ERROR;
    map.reset(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) std::abort();
  }
  return map.get();
}

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

using Utf8CaseFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Full case mapping of UTF-8 text; the result may differ in length ("ß" → "SS").
// ASCII text maps letter by letter, from the range starting at `first` (an
// upper- or lower-case "a") to the one starting at `target`, without ICU.
std::string map_case(std::string_view s, Utf8CaseFn fn, char first, char target) {
  if (is_ascii(s)) {
    std::string out(s);
    for (char& c : out)
      if (c >= first && c <= first + 25) c = static_cast<char>(c - first + target);
    return out;
  }
  std::string out(s.size() + 8, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = fn(root_case_map(), out.data(), static_cast<int32_t>(out.size()), s.data(),
                   static_cast<int32_t>(s.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::string(s);
    out.resize(static_cast<size_t>(n));
    return out;
  }
}

}  // namespace

std::string to_lower(std::string_view utf8) {
  return map_case(utf8, ucasemap_utf8ToLower, 'A', 'a');
}

std::string to_upper(std::string_view utf8) {
  return map_case(utf8, ucasemap_utf8ToUpper, 'a', 'A');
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
