// The pool of shared expressions: equal token lists are kept once.
#include <cstring>
#include <functional>

#include "symbols/symbols.h"

namespace vorel {

namespace {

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

inline uint64_t hash_of(const RpnList& list) {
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

inline bool same_list(const RpnList& a, const RpnList& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!same_token(a[k], b[k])) return false;
  return true;
}

}  // namespace

template <class List>
const RpnList* RpnPool::find_or_keep(List&& list) {
  const uint64_t h = hash_of(list);
  return cells_
      .find_or_add(
          h, [&](const Cell& c) { return same_list(*c.list, list); },
          [&] {
            return Cell{h, keep(RpnList(std::forward<List>(list)))};
          })
      .first->list;
}

const RpnList* RpnPool::intern(RpnList&& list) { return find_or_keep(std::move(list)); }

const RpnList* RpnPool::intern(const RpnList& list) { return find_or_keep(list); }

}  // namespace vorel
