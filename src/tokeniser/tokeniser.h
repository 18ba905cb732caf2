// The tokeniser's interface: tokens, tokenised lines, display texts and the
// line tokeniser.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frame/frame.h"

namespace vorel {

// Heap payload of a token: the text of a STRING, or an INTEGER that does not
// fit 64 bits. Immutable and shared by the copies of a token, which count
// its holders, so copying a token never copies it.
struct TokenData {
  std::string text;
  mpz_class big;
  mutable uint32_t holders = 1;
};

// A token: the kind, then the kind's fields, in 16 bytes, since a file's
// tokens stay in memory until its first pass ends.
//   LABELDEF     v.name, sub = SCOPE
//   IDENTIFIER   v.name, column (1-based; 0 = none, as for macro parameters)
//   INTEGER      v.i (or v.data->big when `big`), sub = INT_TYPE
//   FLOAT        v.f
//   STRING       v.data->text
//   ASSIGNMENT   sub = SCOPE
//   UNSUPPORTED  v.i = the character's code point
// `held` tells that v.data is a payload the token holds.
struct TokenFields {
  TOKEN kind = TOKEN::EOL;
  uint8_t sub = 0;
  bool big = false;
  bool held = false;
  int32_t column = 0;
  union {
    int64_t i;
    double f;
    Name name;
    const TokenData* data;
  } v{0};
};

// The fields are copied as a whole; a payload gains a holder per copy and
// goes with its last holder. Cheap to copy.
struct Token : TokenFields {
  Token() = default;
  Token(const Token& o) noexcept : TokenFields(o) { hold(); }
  Token(Token&& o) noexcept : TokenFields(o) { o.held = false; }
  Token& operator=(const Token& o) noexcept {
    o.hold();  // first, so that a token assigned to itself keeps its payload
    release();
    TokenFields::operator=(o);
    return *this;
  }
  Token& operator=(Token&& o) noexcept {
    if (this == &o) return *this;
    release();
    TokenFields::operator=(o);
    o.held = false;
    return *this;
  }
  ~Token() { release(); }

  // The payload, or null for a token without one (and for a moved-from one).
  const TokenData* payload() const { return held ? v.data : nullptr; }

 private:
  void hold() const {
    if (held) ++v.data->holders;
  }
  void release() {
    if (held && --v.data->holders == 0) delete v.data;
  }
};

// Makers.
Token make_token(TOKEN kind);
Token make_identifier(Name name, int column = 0);
Token make_labeldef(Name name, SCOPE scope);
Token make_integer(const mpz_class& value, INT_TYPE notation = INT_TYPE::DECIMAL);
Token make_integer(long long value, INT_TYPE notation = INT_TYPE::DECIMAL);
Token make_float(double value);
Token make_string(std::string text);
Token make_assignment(SCOPE scope);
Token make_unsupported(char32_t ch);

// Readers.
inline SCOPE token_scope(const Token& t) { return static_cast<SCOPE>(t.sub); }
inline INT_TYPE token_int_type(const Token& t) { return static_cast<INT_TYPE>(t.sub); }
mpz_class token_integer(const Token& t);
const std::string& token_text(const Token& t);  // STRING text
// Whole-token equality: kind and every field.
bool operator==(const Token& a, const Token& b);

// A source line's tokens with its location. `tokens` holds the tokens only:
// the token at 1-based position p of the tokenised line is tokens[p - 1].
// A line without tokens is `empty()`.
struct TokenisedLine {
  Name fname = nullptr;  // none for a -D value
  int line_nr = 0;
  std::vector<Token> tokens;
  bool empty() const { return tokens.empty(); }
};

// A read-only window over tokens whose reads past the end yield an EOL token:
// the "ten EOL padding" without copying or growing the sequence.
const Token& eol_token();
struct TokenView {
  const Token* data = nullptr;
  size_t size = 0;
  TokenView() = default;
  TokenView(const Token* d, size_t n) : data(d), size(n) {}
  TokenView(const std::vector<Token>& v, size_t from = 0)
      : data(v.data() + (from < v.size() ? from : v.size())),
        size(from < v.size() ? v.size() - from : 0) {}
  const Token& operator[](size_t i) const { return i < size ? data[i] : eol_token(); }
  TokenView sub(size_t from) const {
    return from < size ? TokenView(data + from, size - from) : TokenView(data + size, 0);
  }
};

// Display texts.
std::string token_to_string(const Token& token);
std::string rpn_to_string(const std::vector<Token>& rpn);
std::string escape_string(std::string_view s);
// A token's display text as messages quote it ("unexpected token '…'",
// "syntax error near '…'"): one leading backquote is dropped when the text
// has two or more characters, so NEG, LOBYTE and HIBYTE read "-", "<", ">";
// the rest as text_for_message shows a user's text (cut, escaped).
std::string token_text_for_message(const Token& token);

// The tokeniser names each anonymous label "$ANON" and a running number;
// the names it reads never start with "$", so the prefix tells them apart.
inline bool is_anon_label_name(std::string_view name) { return name.starts_with("$ANON"); }

// The line tokeniser. `line` is UTF-8 (invalid bytes read as Latin-1).
TokenisedLine tokenise(std::string_view line, Name fname, int line_nr);
// (length in characters, name) of the identifier at the start of `line`.
std::pair<int, std::string> scan_identifier(std::u32string_view line);
// Whether a name may start with `c`: a letter (general category Lu, Ll, Lt,
// Lm or Lo) or "_". scan_identifier leaves its first character to this test.
bool is_name_start_char(char32_t c);

// The white-space characters that separate tokens; source loading strips
// the same set from the end of every line.
bool is_source_white_space(char32_t c);

// Text decoding shared by the readers of source text.
// One character of UTF-8 text: its code point and its length in bytes. An
// ASCII byte is always a character of its own.
struct Utf8Char {
  char32_t c;
  uint32_t len;
};
// The character that starts at byte i (i < bytes.size()); a byte that starts
// no valid sequence is its Latin-1 character, one byte long.
Utf8Char decode_utf8_char(std::string_view bytes, size_t i);
// A character read from a stray byte (one that starts no valid sequence).
inline bool is_stray_byte(Utf8Char ch) { return ch.c >= 0x80 && ch.len == 1; }
std::u32string decode_utf8(std::string_view bytes);
// The same into a buffer the caller reuses (cleared first).
void decode_utf8_into(std::string_view bytes, std::u32string& out);
std::string encode_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);
// Appends `bytes` as valid UTF-8: each stray byte becomes the UTF-8 of its
// Latin-1 character, the rest is copied unchanged.
void append_valid_utf8(std::string& out, std::string_view bytes);

// Debug dump of a file's tokenised lines.
void tokeniser_pretty_print(const std::vector<TokenisedLine>& lines);

// ---------------------------------------------------------------------------
// Source loading: the first stage of pass 1 for every source file.

// Reads the file at the normalised path `input_file` (announced first with
// -v) and returns the tokenised lines of its lines that have tokens. Lines
// end at LF, CRLF or a lone CR; trailing white space is dropped, and one
// leading byte-order mark. A file that cannot be read, or that is no
// regular file, ends the run with "failed to open source file '<path>':
// <reason>".
std::vector<TokenisedLine> load_source_file(const std::string& input_file);

// Splits a file's text into its lines with trailing white space removed.
std::vector<std::string> split_source_lines(std::string_view text);

// What the tokeniser must know of the words of the layers above it, whose
// headers it may not include: the words after which an operand may follow
// (is_operand_position_word, in isa/) and the keys of the built-in
// functions (token_is_function, in expr/). Plain functions over a lower-case
// text, installed once by the driver when it makes the state; the operand
// test of an identifier is asked once per interned name and kept with it.
struct TokeniserContext {
  bool (*is_operand_position_word)(std::string_view str_lower) = nullptr;
  bool (*is_function_key)(std::string_view str_lower) = nullptr;
};

// The tokeniser's part of the assembler state: its context, the macro names
// it has seen defined (so that a call before the definition still tokenises
// as a call), the anonymous-label counter and the source files read so far.
struct TokeniserState {
  TokeniserContext context;
  std::unordered_set<std::string> early_macro_defs;
  int64_t anon_label_counter = 0;
  std::vector<std::string> source_files;
  std::unordered_set<std::string> source_files_set;
  // The working buffer of tokenise, kept from call to call (it never
  // nests): the tokens gathered.
  std::vector<Token> tokens;
};
extern TokeniserState& tokeniser_state;

}  // namespace vorel
