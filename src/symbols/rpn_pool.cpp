// The pool of shared expressions: equal token lists are kept once, and every
// list's tokens live in the pool's chunks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>

#include "symbols/symbols.h"

namespace vorel {

namespace {

// Words per ordinary chunk: 64 KB, so that a chunk's tail left unused when a
// list does not fit is small beside it. A head is one word.
constexpr size_t CHUNK_WORDS = 8192;
constexpr size_t TOKEN_WORDS = sizeof(Token) / sizeof(uint64_t);

inline uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// A token's fields but its value, in one word: equal words are equal fields.
inline uint64_t head_of(const Token& t) {
  static_assert(sizeof t.kind == 1 && sizeof t.sub == 1 && sizeof t.big == 1 &&
                sizeof t.column <= 4);
  return static_cast<uint64_t>(t.kind) | uint64_t{t.sub} << 8 | uint64_t{t.big} << 16 |
         static_cast<uint64_t>(static_cast<uint32_t>(t.column)) << 32;
}

// The inline value's bits; none for a token with a payload, which counts by
// its value.
inline uint64_t bits_of(const Token& t) {
  if (t.payload()) return 0;
  uint64_t bits;
  std::memcpy(&bits, &t.v, sizeof bits);
  return bits;
}

// Payloads (texts, big integers) are rare in operands: their hashing and
// comparison stay out of line, so that the common lists of plain tokens are
// hashed and compared without a call.
[[gnu::noinline]] uint64_t payload_hash(const TokenData& d) {
  return mix(std::hash<std::string>()(d.text), mpz_get_ui(d.big.get_mpz_t()));
}
[[gnu::noinline]] bool same_payload(const TokenData* x, const TokenData* y) {
  return x && y && x->text == y->text && x->big == y->big;
}

inline uint64_t hash_of(RpnView list) {
  uint64_t h = list.size();
  for (const Token& t : list) {
    h = mix(h, head_of(t));
    const TokenData* d = t.payload();
    h = mix(h, d ? payload_hash(*d) : bits_of(t));
  }
  return h;
}

// Equal in every field; the payload by value.
inline bool same_token(const Token& a, const Token& b) {
  if (head_of(a) != head_of(b) || bits_of(a) != bits_of(b)) return false;
  const TokenData *x = a.payload(), *y = b.payload();
  return x == y || same_payload(x, y);
}

inline bool same_list(RpnView a, RpnView b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!same_token(a[k], b[k])) return false;
  return true;
}

// Tokens taken from a list the pool may empty, or copied from one it may not.
inline auto first_of(RpnList&& list) { return std::make_move_iterator(list.begin()); }
inline auto first_of(RpnView list) { return list.begin(); }

}  // namespace

// Raw storage in bulk memory: a chunk's heads and tokens are made one by one
// as lists arrive, so a chunk costs nothing before it is used.
static uint64_t* word_storage(size_t words) {
  return static_cast<uint64_t*>(bulk_allocate(words * sizeof(uint64_t)));
}

uint64_t* RpnPool::room(size_t count) {
  // A head counts 2^32 - 1 tokens at most: a longer list would need 64 GB.
  if (count > UINT32_MAX) throw std::bad_alloc();
  const size_t need = 1 + count * TOKEN_WORDS;
  // A long list gets a chunk of its own, and the ordinary chunk keeps its room.
  // The list of chunks has room for a new one (made as push_back would make
  // it) before its words are taken, so that a shortage leaves the pool as it
  // was.
  const auto room_for_chunk = [this] {
    if (chunks_.size() == chunks_.capacity()) chunks_.reserve(2 * chunks_.size() + 1);
  };
  if (need > CHUNK_WORDS) {
    room_for_chunk();
    uint64_t* first = word_storage(need);
    chunks_.push_back(Chunk{first, first + need});
    return first;
  }
  if (static_cast<size_t>(end_ - next_) < need) {
    room_for_chunk();
    next_ = word_storage(CHUNK_WORDS);
    end_ = next_ + CHUNK_WORDS;
    open_ = chunks_.size();
    chunks_.push_back(Chunk{next_, next_});
  }
  uint64_t* place = next_;
  next_ += need;
  chunks_[open_].used = next_;
  return place;
}

// The tokens are copied (or moved) into place after the head, each taking
// its payload's holder with it.
template <class List>
static StoredRpn store(uint64_t* place, List&& list) {
  const size_t n = list.size();
  RpnHead* head = ::new (place) RpnHead{static_cast<uint32_t>(n)};
  std::uninitialized_copy_n(first_of(std::forward<List>(list)), n,
                            reinterpret_cast<Token*>(place + 1));
  return StoredRpn(head);
}

// Out of line: most interned lists are met before, and the probe that finds
// them stays short without the storing path inlined into it.
[[gnu::noinline]] StoredRpn RpnPool::keep(RpnList&& list) {
  return store(room(list.size()), std::move(list));
}

[[gnu::noinline]] StoredRpn RpnPool::keep(RpnView list) { return store(room(list.size()), list); }

template <class List>
StoredRpn RpnPool::find_or_keep(List&& list) {
  const uint64_t h = hash_of(list);
  return StoredRpn(cells_
                       .find_or_add(
                           h, [&](const Cell& c) { return same_list(*StoredRpn(c.head), list); },
                           [&] {
                             return Cell{h, keep(std::forward<List>(list)).get()};
                           })
                       .first->head);
}

StoredRpn RpnPool::intern(RpnList&& list) { return find_or_keep(std::move(list)); }

StoredRpn RpnPool::intern(RpnView list) { return find_or_keep(list); }

// Every stored token is destroyed, which releases the payloads the lists
// hold, before its storage goes.
void RpnPool::clear() {
  cells_.clear();
  for (const Chunk& c : chunks_) {
    for (uint64_t* place = c.first; place < c.used;) {
      RpnHead* head = std::launder(reinterpret_cast<RpnHead*>(place));
      std::destroy_n(head->tokens(), head->size);
      place += 1 + head->size * TOKEN_WORDS;
    }
    // A chunk's size: the words used, or the whole of an ordinary chunk.
    const auto words = static_cast<size_t>(c.used - c.first);
    bulk_free(c.first, std::max(words, CHUNK_WORDS) * sizeof(uint64_t));
  }
  chunks_.clear();
  next_ = end_ = nullptr;
}

}  // namespace vorel
