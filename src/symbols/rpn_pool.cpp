// The pool of shared expressions: equal token lists are kept once, and every
// list's tokens live in the pool's chunks.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "symbols/symbols.h"

namespace vorel {

namespace {

// Tokens per ordinary chunk: 64 KB, so that a chunk's tail left unused when
// a list does not fit is small beside it.
constexpr size_t CHUNK_TOKENS = 4096;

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

Token* RpnPool::room(size_t count) {
  const size_t need = count + 1;
  // A long list gets a chunk of its own, and the ordinary chunk keeps its room.
  if (need > CHUNK_TOKENS) return chunks_.emplace_back(new Token[need]).get();
  if (static_cast<size_t>(end_ - next_) < need) {
    next_ = chunks_.emplace_back(new Token[CHUNK_TOKENS]).get();
    end_ = next_ + CHUNK_TOKENS;
  }
  Token* head = next_;
  next_ += need;
  return head;
}

// The chunk's tokens are assigned over default tokens, which hold nothing, so
// the chunk's end releases exactly the payloads the lists took.
template <class List>
static StoredRpn store(Token* head, List&& list) {
  head->v.i = static_cast<int64_t>(list.size());
  std::copy_n(first_of(std::forward<List>(list)), list.size(), head + 1);
  return StoredRpn(head);
}

StoredRpn RpnPool::keep(RpnList&& list) { return store(room(list.size()), std::move(list)); }

StoredRpn RpnPool::keep(RpnView list) { return store(room(list.size()), list); }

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

void RpnPool::clear() {
  cells_.clear();
  chunks_.clear();
  next_ = end_ = nullptr;
}

}  // namespace vorel
