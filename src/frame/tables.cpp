// Token display texts and the directive words.
#include <cstdint>

#include "frame/frame.h"

namespace vorel {

namespace {

// Indexed by token kind; the seven kinds whose text depends on their fields
// (LABELDEF, IDENTIFIER, INTEGER, FLOAT, STRING, ASSIGNMENT, UNSUPPORTED)
// keep the empty text. The prefix operators carry a backquote so that their
// operator keys differ from those of the binary "-", "<" and ">".
constexpr std::array<std::string_view, TOKEN_COUNT + 1> make_token_texts() {
  std::array<std::string_view, TOKEN_COUNT + 1> t{};
  auto set = [&t](TOKEN k, std::string_view s) { t[static_cast<int>(k)] = s; };
  set(TOKEN::NEG, "`-");
  set(TOKEN::LEFT_PAREN, "(");
  set(TOKEN::RIGHT_PAREN, ")");
  set(TOKEN::LEFT_BRACKET, "[");
  set(TOKEN::RIGHT_BRACKET, "]");
  set(TOKEN::LEFT_BRACE, "{");
  set(TOKEN::RIGHT_BRACE, "}");
  set(TOKEN::COMMA, ",");
  set(TOKEN::COLON, ":");
  set(TOKEN::HASH, "#");
  set(TOKEN::PERIOD, ".");
  set(TOKEN::PIPE, "|");
  set(TOKEN::CARET, "^");
  set(TOKEN::AMPERSAND, "&");
  set(TOKEN::EQUAL, "==");
  set(TOKEN::EXCLAMATION_MARK, "!");
  set(TOKEN::NOT_EQUAL, "!=");
  set(TOKEN::LESS_THAN, "<");
  set(TOKEN::LOBYTE, "`<");
  set(TOKEN::LESS_THAN_OR_EQUAL, "<=");
  set(TOKEN::GREATER_THAN, ">");
  set(TOKEN::HIBYTE, "`>");
  set(TOKEN::GREATER_THAN_OR_EQUAL, ">=");
  set(TOKEN::PLUS, "+");
  set(TOKEN::MINUS, "-");
  set(TOKEN::ASTERISK, "*");
  set(TOKEN::SLASH, "/");
  set(TOKEN::SHIFT_LEFT, "<<");
  set(TOKEN::SHIFT_RIGHT, ">>");
  set(TOKEN::TILDE, "~");
  set(TOKEN::EOL, "\\n");  // two characters: a backslash and the letter n
  return t;
}

constexpr std::array<std::string_view, TOKEN_COUNT + 1> token_texts = make_token_texts();

}  // namespace

std::string_view token_kind_text(TOKEN kind) {
  auto i = static_cast<unsigned>(kind);
  return i < token_texts.size() ? token_texts[i] : std::string_view();
}

bool has_token_kind_text(TOKEN kind) { return !token_kind_text(kind).empty(); }

namespace {

// Every interned name is asked once (see name_traits), so the words sit in a
// small open-addressed table hashed on their text: a lookup costs one short
// hash and usually one comparison.
constexpr uint64_t word_hash(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  return h;
}
constexpr int WORD_SLOTS = 64;  // a power of two, over twice DIRECTIVE_COUNT
constexpr size_t word_slot(uint64_t h) { return (h * 0x9E3779B97F4A7C15ull) >> (64 - 6); }

// The member of each word at its slot, 0 in an empty slot.
constexpr std::array<uint8_t, WORD_SLOTS> make_word_table() {
  std::array<uint8_t, WORD_SLOTS> t{};
  for (size_t i = 0; i < DIRECTIVE_WORDS.size(); ++i) {
    size_t slot = word_slot(word_hash(DIRECTIVE_WORDS[i]));
    while (t[slot] != 0) slot = (slot + 1) % WORD_SLOTS;
    t[slot] = static_cast<uint8_t>(i + 1);
  }
  return t;
}

constexpr std::array<uint8_t, WORD_SLOTS> word_table = make_word_table();

constexpr bool word_lengths_fit() {
  for (std::string_view w : DIRECTIVE_WORDS)
    if (w.size() < 2 || w.size() > 9) return false;
  return true;
}
static_assert(word_lengths_fit(), "find_directive answers other lengths at once");

}  // namespace

std::optional<Directive> find_directive(std::string_view str_lower) {
  // The words are 2 to 9 characters long; anything else is answered at once.
  if (str_lower.size() < 2 || str_lower.size() > 9) return std::nullopt;
  for (size_t slot = word_slot(word_hash(str_lower));; slot = (slot + 1) % WORD_SLOTS) {
    const uint8_t d = word_table[slot];
    if (d == 0) return std::nullopt;
    if (DIRECTIVE_WORDS[d - 1] == str_lower) return static_cast<Directive>(d);
  }
}

}  // namespace vorel
