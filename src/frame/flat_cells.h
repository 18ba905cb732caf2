// A flat hash table: the index under the name pool, the value pool, the
// name table and the expression pool.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "frame/frame.h"

namespace vorel {

// A flat hash table, for the indexes every name, value and operand goes
// through: open addressing with linear probing over a power-of-two array of
// cells never more than half full, so a lookup is one hash and mostly one
// probe, and an insertion allocates nothing but the occasional doubling.
// A Cell's default value is the empty cell; it has `bool empty() const` and
// `uint64_t hash() const` (the hash its entry was stored under, cheap to
// read). The callers' predicates compare entries whose hashes match.
template <class Cell, size_t FIRST_SIZE = 64>
class FlatCells {
 public:
  size_t size() const { return count_; }
  void clear() {
    cells_.clear();
    count_ = 0;
  }

  // The cell of hash `h` whose entry satisfies `same`, or null.
  template <class Same>
  const Cell* find(uint64_t h, Same same) const {
    if (cells_.empty()) return nullptr;
    for (size_t i = home(h);; i = (i + 1) & (cells_.size() - 1)) {
      const Cell& c = cells_[i];
      if (c.empty()) return nullptr;
      if (c.hash() == h && same(c)) return &c;
    }
  }

  // The cell of hash `h` whose entry satisfies `same`, or else the cell
  // `make()` gives, stored where it belongs; the flag tells whether it is new.
  template <class Same, class Make>
  std::pair<Cell*, bool> find_or_add(uint64_t h, Same same, Make make) {
    if (2 * (count_ + 1) > cells_.size()) grow();
    for (size_t i = home(h);; i = (i + 1) & (cells_.size() - 1)) {
      Cell& c = cells_[i];
      if (c.empty()) {
        c = make();
        ++count_;
        return {&c, true};
      }
      if (c.hash() == h && same(c)) return {&c, false};
    }
  }

 private:
  // The top bits of the product depend on every bit of the hash.
  size_t home(uint64_t h) const {
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  // The new cells are made before the old ones are touched: a shortage
  // leaves the table as it was, its count true to its cells. Out of line:
  // it runs a few dozen times in a run, and the lookups it would sit in
  // run for every name.
  [[gnu::noinline]] void grow() {
    std::vector<Cell, BulkAllocator<Cell>> grown(cells_.empty() ? FIRST_SIZE : 2 * cells_.size());
    std::vector<Cell, BulkAllocator<Cell>> old = std::exchange(cells_, std::move(grown));
    shift_ = 64 - std::countr_zero(cells_.size());
    for (Cell& c : old) {
      if (c.empty()) continue;
      size_t i = home(c.hash());
      while (!cells_[i].empty()) i = (i + 1) & (cells_.size() - 1);
      cells_[i] = std::move(c);
    }
  }

  // In bulk memory: a table of a large program takes megabytes, and the
  // room of the table it outgrew serves the stores' next blocks.
  std::vector<Cell, BulkAllocator<Cell>> cells_;
  size_t count_ = 0;
  int shift_ = 64;  // 64 - log2 of the number of cells
};

}  // namespace vorel
