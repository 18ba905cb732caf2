// Source text decoding: UTF-8 to code points and back. Bytes that are not
// valid UTF-8 are read as the Latin-1 character of that byte, so legacy
// 8-bit sources still assemble and keep their byte values.
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

inline bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at s[i] and its code point, or 0
// when the bytes there are no valid sequence (overlong forms, surrogates and
// values above U+10FFFF included).
int decode_one(std::string_view s, size_t i, char32_t& cp) {
  const size_t left = s.size() - i;
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left < 2 || !is_cont(static_cast<unsigned char>(s[i + 1]))) return 0;
    cp = (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (!is_cont(b1) || !is_cont(b2)) return 0;
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogate
    cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    const auto b3 = static_cast<unsigned char>(s[i + 3]);
    if (!is_cont(b1) || !is_cont(b2) || !is_cont(b3)) return 0;
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
    cp = (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(b2 & 0x3F) << 6) |
         (b3 & 0x3F);
    return 4;
  }
  return 0;
}

}  // namespace

Utf8Char decode_utf8_char(std::string_view bytes, size_t i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (b < 0x80) return {b, 1};
  char32_t cp;
  const int n = decode_one(bytes, i, cp);
  if (n == 0) return {b, 1};  // the byte's Latin-1 character
  return {cp, static_cast<uint32_t>(n)};
}

void decode_utf8_into(std::string_view bytes, std::u32string& out) {
  // Never more code points than bytes: size once, write through a pointer.
  out.resize(bytes.size());
  char32_t* w = out.data();
  for (size_t i = 0; i < bytes.size();) {
    const Utf8Char ch = decode_utf8_char(bytes, i);
    *w++ = ch.c;
    i += ch.len;
  }
  out.resize(static_cast<size_t>(w - out.data()));
}

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  decode_utf8_into(bytes, out);
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // A lone surrogate has no UTF-8 form; it becomes the replacement character.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    append_utf8(out, 0xFFFD);
  }
}

void append_valid_utf8(std::string& out, std::string_view bytes) {
  size_t run = 0;  // the start of the bytes to copy as they are
  for (size_t k = 0; k < bytes.size();) {
    const Utf8Char ch = decode_utf8_char(bytes, k);
    if (is_stray_byte(ch)) {  // spelled as its Latin-1 character
      out.append(bytes.data() + run, k - run);
      append_utf8(out, ch.c);
      run = k + 1;
    }
    k += ch.len;
  }
  out.append(bytes.data() + run, bytes.size() - run);
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

}  // namespace vorel
