// Bulk memory: blocks cut from regions of 2 MB offered for huge pages.
//
// The stores that grow with the program touch each page of their room once,
// and with 4 KB pages that is a page fault per 4 KB: a large part of a long
// run's time. A region aligned to 2 MB and advised with MADV_HUGEPAGE can be
// backed by one huge page, so it costs one fault. Where the system keeps
// huge pages off, the advice is refused or ignored and the regions are plain
// memory; nothing else changes.
//
// A small freed block is kept with the others of its size and handed out
// again for its size. A larger one is joined with the free blocks next to
// it, and with the room when it borders on it: the stores free chunks of
// one size and ask for chunks of others (a file's token chunks, freed in
// order while pass 1 runs, and the record, entry and expression chunks that
// pass 1 keeps), and only joined room serves a chunk larger than each of
// those freed. Small blocks are cut from small rooms of their own, so that
// the many that live to the end (names, labels) never sit between larger
// chunks and keep their free room apart. Larger blocks are cut in order
// from the room: a free block (at first the rest of the current region)
// that pieces are cut from without bookkeeping for each. A block goes to
// the smallest room that holds it: the room itself, else the smallest free
// block that does, which then becomes the room while what is left of the
// old one joins the free blocks; a new region is mapped only when no free
// block holds it. So the room that pass 1 frees serves what it keeps before
// any new region is touched. The first region is mapped on the first
// request, so a run that keeps nothing maps none, and it is a small one of
// plain pages: a short run (start-up alone keeps a few blocks) then takes
// no huge page that it would barely use.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "frame/state.h"

namespace vorel {

namespace {

constexpr size_t BLOCK_ALIGN = BulkMemory::UNIT;
constexpr size_t FIRST_REGION_BYTES = size_t{128} << 10;
// A small room is twice the last, from the first size up to the last: a
// short run takes little, and a long one's small rooms, which are never
// given back, split the room that larger chunks free into few pieces.
constexpr size_t FIRST_SMALL_ROOM_BYTES = size_t{16} << 10;
constexpr size_t LAST_SMALL_ROOM_BYTES = size_t{256} << 10;

// A free block holds the link to the next one of its size.
struct FreeBlock {
  FreeBlock* next;
};
static_assert(sizeof(FreeBlock) <= BLOCK_ALIGN);

size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

char* map_plain(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(p);
}

// A mapping of `bytes` (a whole number of regions) at an address aligned to
// a region: one region more is mapped and the slack on either side unmapped.
char* map_regions(size_t bytes) {
  const size_t span = bytes + BULK_REGION_BYTES;
  char* start = map_plain(span);
  char* first = start + (round_up(reinterpret_cast<uintptr_t>(start), BULK_REGION_BYTES) -
                         reinterpret_cast<uintptr_t>(start));
  if (first > start) munmap(start, static_cast<size_t>(first - start));
  if (first + bytes < start + span)
    munmap(first + bytes, static_cast<size_t>(start + span - (first + bytes)));
#ifdef MADV_HUGEPAGE
  // Refused when the system has no huge pages: the room is then plain pages.
  madvise(first, bytes, MADV_HUGEPAGE);
#endif
  return first;
}

void* pop(void*& first) {
  auto* block = static_cast<FreeBlock*>(first);
  first = block->next;
  return block;
}

// The list of small free blocks of `bytes`, a multiple of the unit.
void*& small_list(BulkMemory& bulk, size_t bytes) {
  return bulk.small_free[bytes / BulkMemory::UNIT - 1];
}

// A larger free block leaves both indexes.
void unlist(BulkMemory& bulk, std::map<char*, size_t>::iterator at) {
  bulk.free_by_size.erase({at->second, at->first});
  bulk.free_at.erase(at);
}

// Keeps a larger free block, joined first with the free blocks right
// before and after it; one that borders on the room widens the room.
void keep_large_free(BulkMemory& bulk, char* block, size_t bytes) {
  if (const auto after = bulk.free_at.find(block + bytes); after != bulk.free_at.end()) {
    bytes += after->second;
    unlist(bulk, after);
  }
  if (auto before = bulk.free_at.lower_bound(block); before != bulk.free_at.begin()) {
    --before;
    if (before->first + before->second == block) {
      block = before->first;
      bytes += before->second;
      unlist(bulk, before);
    }
  }
  if (block + bytes == bulk.next && bulk.next != nullptr) {
    bulk.next = block;
    return;
  }
  if (block == bulk.end && bulk.end != nullptr) {
    bulk.end = block + bytes;
    return;
  }
  bulk.free_at.emplace(block, bytes);
  bulk.free_by_size.emplace(bytes, block);
}

void keep_free(BulkMemory& bulk, void* block, size_t bytes) {
  if (bytes > BulkMemory::SMALL_BYTES)
    return keep_large_free(bulk, static_cast<char*>(block), bytes);
  void*& first = small_list(bulk, bytes);
  first = ::new (block) FreeBlock{static_cast<FreeBlock*>(first)};
}

// A small free block of exactly `bytes`, or null.
char* take_small_free(BulkMemory& bulk, size_t bytes) {
  void*& small = small_list(bulk, bytes);
  return small != nullptr ? static_cast<char*>(pop(small)) : nullptr;
}

// Makes the rest of the room a free block.
void retire_room(BulkMemory& bulk) {
  char* rest = std::exchange(bulk.next, nullptr);
  const auto rest_bytes = static_cast<size_t>(std::exchange(bulk.end, nullptr) - rest);
  if (rest_bytes > 0) keep_free(bulk, rest, rest_bytes);
}

// Makes room for a block of `bytes`, unless the room is already the
// smallest free room that holds it: the smallest free block that does, or
// else a new region.
void choose_room(BulkMemory& bulk, size_t bytes) {
  const auto room = static_cast<size_t>(bulk.end - bulk.next);
  const auto fit = bulk.free_by_size.lower_bound({bytes, nullptr});
  if (fit != bulk.free_by_size.end() && (room < bytes || fit->first < room)) {
    const auto [size, block] = *fit;
    // Out of the indexes before the old room joins them, which it might
    // otherwise be joined with.
    unlist(bulk, bulk.free_at.find(block));
    retire_room(bulk);
    bulk.next = block;
    bulk.end = block + size;
    return;
  }
  if (room >= bytes) return;
  // The room is given up before a region is asked for, so that a failing
  // map leaves no room counted twice.
  retire_room(bulk);
  const bool first = bulk.regions == 0 && bytes <= FIRST_REGION_BYTES;
  const size_t size = first ? FIRST_REGION_BYTES : BULK_REGION_BYTES;
  bulk.next = first ? map_plain(size) : map_regions(size);
  bulk.end = bulk.next + size;
  ++bulk.regions;
}

// A block larger than SMALL_BYTES (a multiple of the unit), cut from the
// room.
char* cut_large(BulkMemory& bulk, size_t bytes) {
  choose_room(bulk, bytes);
  char* block = bulk.next;
  bulk.next += bytes;
  return block;
}

// A small block (a multiple of the unit) cut from the small room; what is
// left of a room too small for it joins the free blocks of its size.
char* cut_small(BulkMemory& bulk, size_t bytes) {
  if (static_cast<size_t>(bulk.small_end - bulk.small_next) < bytes) {
    const auto rest = static_cast<size_t>(bulk.small_end - bulk.small_next);
    if (rest > 0) keep_free(bulk, bulk.small_next, rest);
    const size_t size = std::max(bulk.small_room_bytes, FIRST_SMALL_ROOM_BYTES);
    bulk.small_next = bulk.small_end = nullptr;  // none while a region is asked for
    bulk.small_next = cut_large(bulk, size);
    bulk.small_end = bulk.small_next + size;
    bulk.small_room_bytes = std::min(2 * size, LAST_SMALL_ROOM_BYTES);
  }
  char* block = bulk.small_next;
  bulk.small_next += bytes;
  return block;
}

}  // namespace

void* bulk_allocate(size_t bytes) {
  if constexpr (!BULK_MEMORY_POOLED) return ::operator new(bytes);
  // A block larger than a region is a mapping of its own.
  if (bytes > BULK_REGION_BYTES) {
    if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
    return map_regions(round_up(bytes, BULK_REGION_BYTES));
  }
  bytes = bytes == 0 ? BLOCK_ALIGN : round_up(bytes, BLOCK_ALIGN);
  BulkMemory& bulk = frame_state.bulk;
  if (bytes > BulkMemory::SMALL_BYTES) return cut_large(bulk, bytes);
  if (char* block = take_small_free(bulk, bytes)) return block;
  return cut_small(bulk, bytes);
}

void bulk_free(void* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  if constexpr (!BULK_MEMORY_POOLED) return ::operator delete(block);
  if (bytes > BULK_REGION_BYTES) {
    munmap(block, round_up(bytes, BULK_REGION_BYTES));
    return;
  }
  // Listing a new size takes a little heap; without it the block is only
  // lost to reuse (destructors free blocks, and must not throw).
  try {
    keep_free(frame_state.bulk, block, bytes == 0 ? BLOCK_ALIGN : round_up(bytes, BLOCK_ALIGN));
  } catch (const std::bad_alloc&) {
  }
}

void* held_bulk_allocate(size_t bytes) {
  if (frame_state.held_value_bytes > MAX_HELD_VALUE_BYTES - static_cast<int64_t>(bytes))
    throw HeldBytesExceeded{};
  void* block = bulk_allocate(bytes);
  frame_state.held_value_bytes += static_cast<int64_t>(bytes);
  return block;
}

void held_bulk_free(void* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  frame_state.held_value_bytes -= static_cast<int64_t>(bytes);
  bulk_free(block, bytes);
}

}  // namespace vorel
