// Source text decoding: UTF-8 to code points and back. Bytes that are not
// valid UTF-8 are read as the Latin-1 character of that byte, so legacy
// 8-bit sources still assemble and keep their byte values.
#include <unicode/utf8.h>

#include <algorithm>

#include "tokeniser/tokeniser.h"

namespace vorel {

Utf8Char decode_utf8_char(std::string_view bytes, size_t i) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + i);
  if (p[0] < 0x80) return {p[0], 1};
  // ICU's decoder rejects what is no valid sequence (overlong forms,
  // surrogates, values above U+10FFFF, a sequence cut short). It counts in
  // int32_t: no character is longer than four bytes.
  const auto available = static_cast<int32_t>(std::min<size_t>(bytes.size() - i, U8_MAX_LENGTH));
  int32_t length = 0;
  UChar32 c;
  U8_NEXT(p, length, available, c);
  if (c < 0) return {p[0], 1};  // the byte's Latin-1 character
  return {static_cast<char32_t>(c), static_cast<uint32_t>(length)};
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
