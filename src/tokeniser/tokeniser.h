// The tokeniser's interface: tokens, tokenised lines, display texts and the
// line tokeniser.
#pragma once

#include <array>
#include <climits>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Makers. An integer that fits 64 bits is always kept inline, so equal
// values have equal representations and equality never has to mix the two.
// Those without a payload are inline: the tokeniser makes one per token.
inline Token make_token(TOKEN kind) {
  Token t;
  t.kind = kind;
  return t;
}
inline Token make_identifier(Name name, int column = 0) {
  Token t;
  t.kind = TOKEN::IDENTIFIER;
  t.column = column;
  t.v.name = name;
  return t;
}
inline Token make_labeldef(Name name, SCOPE scope) {
  Token t;
  t.kind = TOKEN::LABELDEF;
  t.sub = static_cast<uint8_t>(scope);
  t.v.name = name;
  return t;
}
inline Token make_integer(long long value, INT_TYPE notation = INT_TYPE::DECIMAL) {
  Token t;
  t.kind = TOKEN::INTEGER;
  t.sub = static_cast<uint8_t>(notation);
  t.v.i = value;
  return t;
}
Token make_integer(const mpz_class& value, INT_TYPE notation = INT_TYPE::DECIMAL);
inline Token make_float(double value) {
  Token t;
  t.kind = TOKEN::FLOAT;
  t.v.f = value;
  return t;
}
Token make_string(std::string text);
inline Token make_assignment(SCOPE scope) {
  Token t;
  t.kind = TOKEN::ASSIGNMENT;
  t.sub = static_cast<uint8_t>(scope);
  return t;
}
inline Token make_unsupported(char32_t ch) {
  Token t;
  t.kind = TOKEN::UNSUPPORTED;
  t.v.i = static_cast<int64_t>(ch);
  return t;
}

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
// The EOL token is a constant: reading past a line's end, which the parser
// does at the end of every statement, costs no call.
extern constinit const Token EOL_TOKEN;
inline const Token& eol_token() { return EOL_TOKEN; }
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
// The same, appending the line's tokens to `out` (whose earlier tokens
// belong to other lines and take no part). `known_ascii` tells that the
// caller has seen no byte above 0x7F in the line (a file's text is checked
// a piece at a time), which spares the line a check of its own.
void tokenise_into(std::string_view line, Name fname, int line_nr, std::vector<Token>& out,
                   bool known_ascii = false);
// (length in characters, name) of the identifier at the start of `line`.
std::pair<int, std::string> scan_identifier(std::u32string_view line);
// Whether a name may start with `c`: a letter (general category Lu, Ll, Lt,
// Lm or Lo) or "_". scan_identifier leaves its first character to this test.
bool is_name_start_char(char32_t c);
// Whether a name may go on with `c`: a letter, "_", or a character with a
// Unicode numeric value (Numeric_Type Decimal, Digit or Numeric).
bool is_name_char(char32_t c);
// Whether `c` has a Unicode numeric value: digits of any script,
// superscripts, vulgar fractions, Roman numerals.
bool has_numeric_value(char32_t c);
// The value of a decimal digit of any script (general category Nd), or -1.
int decimal_digit_value(char32_t c);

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

// ---------------------------------------------------------------------------
// A source file's tokenised lines.

// A chunk's tokens as they wait to be read: eight bytes a token where a
// Token takes 16. A word holds the kind and `sub` in its low two bytes, the
// column in the next two and a value of 32 bits in its high four, which
// gives the token's value sign-extended: an integer, a character's code,
// no value, or for a name its distance from `name_base` (names are interned
// into a few blocks, so the names of a chunk lie close together). A token
// whose fields do not fit (a payload, a larger value or column) is kept
// whole in `held`, its word holding kind 0 and its index there.
struct PackedLines {
  std::vector<uint64_t, BulkAllocator<uint64_t>> words;
  std::vector<Token> held;
  uintptr_t name_base = 0;  // the chunk's first name, once `has_name_base`
  bool has_name_base = false;
};

// Bulk memory for a chunk's unpacked tokens, where resize() leaves the new
// tokens unmade: unpacking makes every one of them in place right after,
// and making each one twice would cost a fifth of the unpacking.
template <class T>
struct UnmadeAllocator : BulkAllocator<T> {
  template <class U>
  struct rebind {
    using other = UnmadeAllocator<U>;
  };
  UnmadeAllocator() = default;
  template <class U>
  UnmadeAllocator(const UnmadeAllocator<U>&) {}
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using UnpackedTokens = std::vector<Token, UnmadeAllocator<Token>>;

// Consecutive lines stored together: a line costs eight bytes and its
// packed tokens, where a block of its own would cost a heap block and a
// record of its own. The tokens of a packed chunk (see PACKED_FROM) stay
// packed until a line of it is first asked for; then the whole chunk is
// unpacked into `tokens`, which stay until the chunk is dropped, so a view
// of a line lasts as long as its chunk and a loop that comes back to its
// lines unpacks them once. The blocks are bulk memory: the room the chunks
// free as pass 1 goes serves the records.
struct LineChunk {
  struct Line {
    uint32_t end;  // one past the line's last token in `tokens`
    int32_t line_nr;
  };
  std::vector<Line, BulkAllocator<Line>> lines;
  // Unpacked on the first read, which may come through a const SourceLines.
  mutable PackedLines packed;  // emptied once unpacked
  mutable UnpackedTokens tokens;
  mutable bool unpacked = false;
  // Unpacked, and no line rewritten: a line reads its place in `tokens`.
  mutable bool reads_stored = false;
  // The lines a macro splice rewrote, by index in the chunk: a new line
  // rarely fits where the old one was.
  std::unordered_map<uint32_t, std::vector<Token>> rewritten;
};

// The words of a file's last chunk while its lines are appended: the room
// grows as a whole, `used` words hold tokens.
struct LinePacker {
  static constexpr size_t NONE = SIZE_MAX;
  std::vector<uint64_t> room;
  size_t used = 0;
  size_t chunk = NONE;  // the chunk whose words `room` holds
};

// The lines of a file that have tokens, indexed from 0 in file order, in
// chunks of LINES_PER_CHUNK lines. A file is tokenised whole before its
// first line is parsed (an error anywhere in it comes first, and a macro
// defined late still shapes how earlier lines read), so a large file's
// lines wait packed, and pass 1 drops each chunk as soon as no open loop
// can return to its lines: the file then never holds much more than the packed lines
// still ahead of it and the unpacked ones a loop may return to.
struct SourceLines {
  static constexpr size_t LINES_PER_CHUNK = 1024;
  // Packing pays only for the memory of a large file, and pass 1 reads and
  // drops a file's first chunks first: those of a file of a few thousand
  // lines go unpacked, which spares the packing and unpacking of every one
  // of its tokens.
  static constexpr size_t PACKED_FROM = 32;
  Name fname = nullptr;
  size_t packed_from = PACKED_FROM;  // the first chunk that is packed
  size_t count = 0;
  std::vector<LineChunk> chunks;  // chunk k holds the lines from k * LINES_PER_CHUNK
  size_t released = 0;            // chunks dropped, all at the front
  // Lines rewritten so far: a line's tokens change nowhere else, so an
  // unchanged count shows that every line still holds what it held.
  uint64_t rewrites = 0;
  // Packing the last chunk as lines are appended; a read of that chunk
  // finishes it.
  mutable LinePacker packer;
  // The unpacked tokens' block of the last chunk dropped, for the next
  // chunk unpacked: flat code then unpacks chunk after chunk into one room.
  mutable UnpackedTokens spare_tokens;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  // Line i must not have been released.
  int line_nr(size_t i) const {
    return chunks[i / LINES_PER_CHUNK].lines[i % LINES_PER_CHUNK].line_nr;
  }
  TokenView tokens(size_t i) const {
    const LineChunk& c = chunks[i / LINES_PER_CHUNK];
    const size_t k = i % LINES_PER_CHUNK;
    // Only a loop's macro calls rewrite lines, and a chunk is unpacked
    // once: most reads take neither turn.
    if (!c.reads_stored) [[unlikely]]
      return unpacked_tokens(c, k);
    return stored_tokens(c, k);
  }
  // Line i from now on reads `tokens`.
  void rewrite(size_t i, std::vector<Token> tokens);
  // Whether release_before(i) may drop a chunk: line i lies past the first
  // chunk still held.
  bool can_release_before(size_t i) const { return i >= (released + 1) * LINES_PER_CHUNK; }
  // Drops the chunks whose lines all lie before line i.
  void release_before(size_t i);
  // Ends the packing of the last chunk and frees the room it took: when no
  // line follows for a while (the end of a file). Lines may still follow.
  void finish_packing();

 private:
  // Line k of chunk c, which may be packed still or rewritten.
  TokenView unpacked_tokens(const LineChunk& c, size_t k) const;
  void unpack(const LineChunk& c) const;
  static TokenView stored_tokens(const LineChunk& c, size_t k) {
    const uint32_t begin = k == 0 ? 0 : c.lines[k - 1].end;
    return TokenView(c.tokens.data() + begin, c.lines[k].end - begin);
  }
};

// Appends line `line_nr` with a copy of `tokens` to `lines`.
void append_line(SourceLines& lines, int line_nr, TokenView tokens);
// Appends lines whose tokens lie in one run, in order: line j has the
// tokens of `tokens` from where line j - 1 ends up to ends[j].end, and
// number ends[j].line_nr. Lines given at once cost less than one by one.
void append_lines(SourceLines& lines, TokenView tokens, std::span<const LineChunk::Line> ends);

// Debug dump of a file's tokenised lines.
void tokeniser_pretty_print(const SourceLines& lines);

// ---------------------------------------------------------------------------
// Source loading: the first stage of pass 1 for every source file.

// The file is read in pieces of this many bytes, so that its text is never
// held whole beside its tokens.
inline constexpr size_t SOURCE_READ_PIECE = size_t{1} << 18;
// The most bytes a source line may hold, its line end not counted: far
// beyond any real program, and a bound on what one line may cost. A line
// is held whole while it is parsed, as its tokens, the lists its statements
// are converted into and what their evaluation makes: up to about 90 bytes
// a source byte (a byte a token, as in "x = ---...-1"), so a line at the
// bound takes some 750 MB at most, within the bound on bytes held; 256 MiB
// needed more memory than most machines have. It also bounds what a large
// file without line ends (a disk image, a sparse file) makes the loader read
// before the run ends.
inline constexpr size_t MAX_SOURCE_LINE = (size_t{1} << 23) >> LIMIT_SHIFT;
// The most lines a source file may have: a line's number is an int wherever
// it is kept and shown.
inline constexpr int MAX_SOURCE_LINES = INT_MAX;

// Reads the file at the normalised path `input_file` (announced first with
// -v) and returns the tokenised lines of its lines that have tokens. Lines
// end at LF, CRLF or a lone CR; trailing white space is dropped, and one
// leading byte-order mark. A file that cannot be read, or that is no
// regular file, ends the run with "failed to open source file '<path>':
// <reason>"; a line of more than `max_line` bytes ends it with "source line
// longer than <max_line> bytes" at that line, as soon as that much of it is
// read; a file of more than `max_lines` lines ends it with "source file
// longer than <max_lines> lines" at the file, at its first line past them.
// `piece`, `max_line` and `max_lines` are smaller only in tests.
SourceLines load_source_file(const std::string& input_file, size_t piece = SOURCE_READ_PIECE,
                             size_t max_line = MAX_SOURCE_LINE, int max_lines = MAX_SOURCE_LINES);

// The tokenised lines of a file's text, read as load_source_file reads it.
SourceLines tokenise_source(std::string_view text, Name fname);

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
  // The answer of is_operand_position_word for each kind of token with a
  // fixed text, asked once per kind. Part of the context, as it follows
  // from its functions alone: a new context starts with nothing asked.
  enum : uint8_t { NOT_ASKED, NO, YES };
  std::array<uint8_t, TOKEN_COUNT + 1> kind_takes_operand{};
};

// The tokeniser's part of the assembler state: its context, the macro names
// it has seen defined (so that a call before the definition still tokenises
// as a call), the anonymous-label counter and the source files read so far,
// by name and by the identity of each file opened (so that no output of the
// run, under any name, replaces one).
struct TokeniserState {
  TokeniserContext context;
  std::unordered_set<std::string> early_macro_defs;
  int64_t anon_label_counter = 0;
  std::vector<std::string> source_files;
  std::unordered_set<std::string> source_files_set;
  std::set<FileId> source_ids;

  // Back to the state of a new run. The context stays: the driver fills it
  // once with words fixed for the process.
  void reset() {
    const TokeniserContext kept = context;
    *this = TokeniserState{};
    context = kept;
  }
};
extern TokeniserState& tokeniser_state;

}  // namespace vorel
