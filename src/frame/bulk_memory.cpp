// Bulk memory: blocks cut from regions of 2 MB offered for huge pages.
//
// The stores that grow with the program touch each page of their room once,
// and with 4 KB pages that is a page fault per 4 KB: a large part of a long
// run's time. A region aligned to 2 MB and advised with MADV_HUGEPAGE can be
// backed by one huge page, so it costs one fault. Where the system keeps
// huge pages off, the advice is refused or ignored and the regions are plain
// memory; nothing else changes.
//
// A freed block is kept with the others of its size and handed out again
// for its size (the stores use a handful of chunk sizes). Other blocks are
// cut in order from the room: a free block (at first the rest of the
// current region) that pieces are cut from without bookkeeping for each.
// A block goes to the smallest room that holds it: the room itself, else
// the smallest free block that does, which then becomes the room while what
// is left of the old one joins the free blocks; a new region is mapped only
// when no free block holds it. So a file's token chunks, freed while pass 1
// runs, give their room to the records that pass 1 keeps, before any new
// region is touched. The first region is mapped on the first request, so
// a run that keeps nothing maps none, and it is a small one of plain pages:
// a short run (start-up alone keeps a few blocks) then takes no huge page
// that it would barely use.
#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

#include "frame/state.h"

namespace vorel {

namespace {

constexpr size_t BLOCK_ALIGN = BulkMemory::UNIT;
constexpr size_t FIRST_REGION_BYTES = size_t{128} << 10;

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

// The list of free blocks of `bytes`, a multiple of the unit.
void*& free_list(BulkMemory& bulk, size_t bytes) {
  if (bytes <= BulkMemory::SMALL_BYTES) return bulk.small_free[bytes / BulkMemory::UNIT - 1];
  return bulk.free_blocks[bytes];
}

void keep_free(BulkMemory& bulk, void* block, size_t bytes) {
  void*& first = free_list(bulk, bytes);
  first = ::new (block) FreeBlock{static_cast<FreeBlock*>(first)};
}

void* pop(void*& first) {
  auto* block = static_cast<FreeBlock*>(first);
  first = block->next;
  return block;
}

// A free block of exactly `bytes`, or null.
char* take_free(BulkMemory& bulk, size_t bytes) {
  if (bytes <= BulkMemory::SMALL_BYTES) {
    void*& small = bulk.small_free[bytes / BulkMemory::UNIT - 1];
    return small != nullptr ? static_cast<char*>(pop(small)) : nullptr;
  }
  const auto list = bulk.free_blocks.find(bytes);
  if (list == bulk.free_blocks.end()) return nullptr;
  char* block = static_cast<char*>(pop(list->second));
  if (list->second == nullptr) bulk.free_blocks.erase(list);
  return block;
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
  const auto list = bulk.free_blocks.lower_bound(bytes);
  if (list != bulk.free_blocks.end() && (room < bytes || list->first < room)) {
    const size_t size = list->first;
    char* block = static_cast<char*>(pop(list->second));
    if (list->second == nullptr) bulk.free_blocks.erase(list);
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
  if (char* block = take_free(bulk, bytes)) return block;
  choose_room(bulk, bytes);
  char* block = bulk.next;
  bulk.next += bytes;
  return block;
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

}  // namespace vorel
