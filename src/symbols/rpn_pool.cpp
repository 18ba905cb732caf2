// The pool of shared expressions: equal token lists are kept once.
#include <cstring>
#include <functional>

#include "symbols/symbols.h"

namespace vorel {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// The inline value's bits; none for a token with a payload, which counts by
// its value.
uint64_t bits_of(const Token& t) {
  if (t.payload()) return 0;
  uint64_t bits;
  std::memcpy(&bits, &t.v, sizeof bits);
  return bits;
}

uint64_t hash_of(const RpnList& list) {
  uint64_t h = list.size();
  for (const Token& t : list) {
    h = mix(h, static_cast<uint64_t>(t.kind) | uint64_t{t.sub} << 8 | uint64_t{t.big} << 16 |
                   static_cast<uint64_t>(static_cast<uint32_t>(t.column)) << 32);
    h = mix(h, bits_of(t));
    if (const TokenData* d = t.payload()) {
      h = mix(h, std::hash<std::string>()(d->text));
      h = mix(h, mpz_get_ui(d->big.get_mpz_t()));
    }
  }
  return h;
}

// Equal in every field; the payload by value.
bool same_token(const Token& a, const Token& b) {
  if (a.kind != b.kind || a.sub != b.sub || a.big != b.big || a.column != b.column ||
      bits_of(a) != bits_of(b))
    return false;
  const TokenData *x = a.payload(), *y = b.payload();
  if (x == y) return true;
  return x && y && x->text == y->text && x->big == y->big;
}

bool same_list(const RpnList& a, const RpnList& b) {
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
