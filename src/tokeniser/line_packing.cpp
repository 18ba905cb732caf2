// A file's tokenised lines: packed as they are appended, unpacked a chunk at
// a time when first read, rewritten by macro splices and dropped by pass 1.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

// ---- Words --------------------------------------------------------------

// A token's first eight bytes (kind, sub, big, held and column, the lowest
// first) as one word, and its value as another: packing tests the fields
// at once and unpacking sets them at once, for every token of a file.
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(TokenFields, sub) == 1 && offsetof(TokenFields, big) == 2 &&
              offsetof(TokenFields, held) == 3 && offsetof(TokenFields, column) == 4 &&
              offsetof(TokenFields, v) == 8 && sizeof(TokenFields) == 16);
inline uint64_t head_of(const TokenFields& t) {
  uint64_t head;
  std::memcpy(&head, static_cast<const void*>(&t), sizeof head);
  return head;
}
inline uint64_t value_of(const TokenFields& t) {
  uint64_t v;
  std::memcpy(&v, static_cast<const void*>(&t.v), sizeof v);
  return v;
}
inline void set_fields(Token& t, uint64_t head, uint64_t v) {
  TokenFields& f = t;
  std::memcpy(static_cast<void*>(&f), &head, sizeof head);
  std::memcpy(static_cast<void*>(&f.v), &v, sizeof v);
}

// The kind of a packed word whose token is held whole: no token's kind.
constexpr uint8_t HELD = 0;
// The bits of a head that a word has no room for: the payload flags (big,
// held) and the high half of the column, which a negative column has too.
constexpr uint64_t UNPACKED_HEAD_BITS = 0xFFFF'0000'FFFF'0000;

// The word's low half: kind and sub as they are, then the column.
inline uint64_t low_word(uint64_t head) { return (head & 0xFFFF) | (head >> 32) << 16; }
// The head of a word: the low half's fields back in their places.
inline uint64_t head_of_word(uint64_t word) { return (word & 0xFFFF) | (word & 0xFFFF'0000) << 16; }

// ---- Packing ------------------------------------------------------------

// Whether a token of kind `kind` holds a name (LABELDEF or IDENTIFIER).
inline bool names_kind(uint8_t kind) {
  static_assert(static_cast<int>(TOKEN::LABELDEF) == 1 && static_cast<int>(TOKEN::IDENTIFIER) == 2);
  return kind - 1u < 2u;
}

// The word of `t` into `word`, or false when its fields do not fit one: a
// payload, a column beyond 16 bits, or a value (after a name's base is
// taken off) that is no integer of 32 bits. The tokeniser's integers and
// characters fit, and the names of a chunk mostly do; a token must come
// back as it went in, so any other is kept whole.
inline bool pack_word(PackedLines& p, const Token& t, uint64_t& word) {
  const uint64_t head = head_of(t);
  const uint8_t kind = static_cast<uint8_t>(head);
  if ((head & UNPACKED_HEAD_BITS) != 0 || kind == HELD) return false;
  uint64_t value = value_of(t);
  if (names_kind(kind)) {
    if (!p.has_name_base) [[unlikely]] {
      p.name_base = value;
      p.has_name_base = true;
    }
    value -= p.name_base;
  }
  if (static_cast<int64_t>(value) != static_cast<int32_t>(value)) return false;
  word = low_word(head) | value << 32;
  return true;
}

// Keeps `t` whole and gives its word.
[[gnu::noinline]] uint64_t hold(PackedLines& p, const Token& t) {
  p.held.push_back(t);
  return HELD | uint64_t{p.held.size() - 1} << 32;
}

// Takes up the packing of chunk k, the last, whose tokens may have been
// packed before (lines appended after a pause): its words back into the
// room.
void resume_packing(SourceLines& lines, size_t k) {
  LinePacker& pk = lines.packer;
  PackedLines& p = lines.chunks[k].packed;
  // The room first: the packer names the chunk only once it holds its words.
  if (pk.room.size() < p.words.size()) pk.room.resize(p.words.size());
  std::copy(p.words.begin(), p.words.end(), pk.room.begin());
  pk.chunk = k;
  pk.used = p.words.size();
  p.words = {};
}

// Moves the words of the chunk being packed into a block of their exact
// size, and trims its other blocks: a chunk is packed as a whole before it
// is read.
void close_packing(const SourceLines& lines) {
  LinePacker& pk = lines.packer;
  if (pk.chunk == LinePacker::NONE) return;
  PackedLines& p = lines.chunks[pk.chunk].packed;
  p.words.assign(pk.room.data(), pk.room.data() + pk.used);
  p.held.shrink_to_fit();
  pk.used = 0;
  pk.chunk = LinePacker::NONE;
}

// Packs `tokens` into chunk k, the last one, which is not unpacked, and
// gives the number of tokens the chunk had before.
size_t pack_tokens(SourceLines& lines, size_t k, TokenView tokens) {
  LinePacker& pk = lines.packer;
  if (pk.chunk != k) resume_packing(lines, k);
  PackedLines& p = lines.chunks[k].packed;
  const size_t before = pk.used;
  if (pk.room.size() < before + tokens.size)
    pk.room.resize(std::max(before + tokens.size, 2 * pk.room.size()));
  uint64_t* w = pk.room.data() + before;
  for (const Token* t = tokens.data; t != tokens.data + tokens.size; ++t, ++w)
    if (!pack_word(p, *t, *w)) *w = hold(p, *t);
  pk.used = before + tokens.size;
  return before;
}

// Appends `tokens` to chunk c, unpacked already, and gives the number of
// tokens it had before.
size_t append_unpacked(LineChunk& c, TokenView tokens) {
  const size_t before = c.tokens.size();
  c.tokens.insert(c.tokens.end(), tokens.data, tokens.data + tokens.size);
  return before;
}

// Opens chunk k, after the last one, which is full: its packing ends and
// its line table is trimmed. A chunk before `packed_from` holds its tokens
// unpacked from the start.
void open_chunk(SourceLines& lines) {
  close_packing(lines);
  if (!lines.chunks.empty()) lines.chunks.back().lines.shrink_to_fit();
  LineChunk& c = lines.chunks.emplace_back();
  if (lines.chunks.size() <= lines.packed_from) c.unpacked = c.reads_stored = true;
}

// ---- Unpacking ----------------------------------------------------------

// Makes the token of a word at `at`, room for a token. `name_base` and
// `held` are those of the word's chunk.
inline void unpack_word(uint64_t name_base, Token* held, uint64_t word, Token* at) {
  const uint8_t kind = static_cast<uint8_t>(word);
  const uint64_t value = static_cast<uint64_t>(int64_t{static_cast<int32_t>(word >> 32)});
  if (kind == HELD) [[unlikely]] {
    ::new (static_cast<void*>(at)) Token(std::move(held[value]));
    return;
  }
  Token* t = ::new (static_cast<void*>(at)) Token;
  set_fields(*t, head_of_word(word), value + (names_kind(kind) ? name_base : 0));
}

// A chunk's unpacked block goes to the spare when larger than the one
// there, so that the room of flat code's chunks is taken again and again.
void keep_spare(SourceLines& lines, LineChunk& c) {
  c.tokens.clear();  // lets go of the payloads
  if (c.tokens.capacity() > lines.spare_tokens.capacity()) lines.spare_tokens.swap(c.tokens);
}

}  // namespace

void SourceLines::unpack(const LineChunk& c) const {
  if (packer.chunk != LinePacker::NONE && &chunks[packer.chunk] == &c) close_packing(*this);
  PackedLines& p = c.packed;
  c.tokens.swap(spare_tokens);
  c.tokens.resize(p.words.size());  // room only: each token is made below
  Token* held = p.held.data();
  Token* out = c.tokens.data();
  for (const uint64_t word : p.words) unpack_word(p.name_base, held, word, out++);
  p = PackedLines{};
  c.unpacked = true;
  c.reads_stored = c.rewritten.empty();
}

TokenView SourceLines::unpacked_tokens(const LineChunk& c, size_t k) const {
  if (!c.unpacked) unpack(c);
  auto it = c.rewritten.find(static_cast<uint32_t>(k));
  return it != c.rewritten.end() ? TokenView(it->second) : stored_tokens(c, k);
}

void SourceLines::rewrite(size_t i, std::vector<Token> tokens) {
  ++rewrites;
  LineChunk& c = chunks[i / LINES_PER_CHUNK];
  c.rewritten[static_cast<uint32_t>(i % LINES_PER_CHUNK)] = std::move(tokens);
  c.reads_stored = false;
}

void SourceLines::release_before(size_t i) {
  const size_t end = std::min(i / LINES_PER_CHUNK, chunks.size());
  for (; released < end; ++released) {
    if (packer.chunk == released) close_packing(*this);
    keep_spare(*this, chunks[released]);
    chunks[released] = LineChunk{};
  }
}

void SourceLines::finish_packing() {
  close_packing(*this);
  if (!chunks.empty()) chunks.back().lines.shrink_to_fit();
  packer = LinePacker{};
}

void append_lines(SourceLines& lines, TokenView tokens, std::span<const LineChunk::Line> ends) {
  constexpr size_t LINES = SourceLines::LINES_PER_CHUNK;
  uint32_t from = 0;  // the first token of the lines still to append
  while (!ends.empty()) {
    const size_t k = lines.count / LINES;
    if (k == lines.chunks.size()) open_chunk(lines);
    LineChunk& c = lines.chunks[k];
    // The lines that go to chunk k, and their tokens.
    const size_t n = std::min(ends.size(), LINES - lines.count % LINES);
    const uint32_t to = ends[n - 1].end;
    const TokenView run(tokens.data + from, to - from);
    const size_t at = c.unpacked ? append_unpacked(c, run) : pack_tokens(lines, k, run);
    if (c.lines.empty()) c.lines.reserve(n);  // a chunk's lines mostly come at once
    for (size_t j = 0; j < n; ++j)
      c.lines.push_back(
          LineChunk::Line{static_cast<uint32_t>(at + (ends[j].end - from)), ends[j].line_nr});
    lines.count += n;
    ends = ends.subspan(n);
    from = to;
  }
}

void append_line(SourceLines& lines, int line_nr, TokenView tokens) {
  const LineChunk::Line end{static_cast<uint32_t>(tokens.size), line_nr};
  append_lines(lines, tokens, std::span(&end, 1));
}

}  // namespace vorel
