// Bulk memory: blocks cut from regions of 2 MB offered for huge pages.
//
// The stores that grow with the program touch each page of their room once,
// and with 4 KB pages that is a page fault per 4 KB: a large part of a long
// run's time. A region aligned to 2 MB and advised with MADV_HUGEPAGE can be
// backed by one huge page, so it costs one fault. Where the system keeps
// huge pages off, the advice is refused or ignored and the regions are plain
// memory; nothing else changes.
//
// Blocks are cut from the current region in order. A freed block is kept
// with the others of its size and handed out again: first for its own size
// (the stores use a handful of chunk sizes), else cut for a smaller one,
// whose rest stays free. So a file's token chunks, freed while pass 1 runs,
// give their room to the records that pass 1 keeps. When a block does not
// fit what is left of the region, the rest joins the free blocks and a new
// region is mapped. The first region is mapped on the first request, so a
// run that keeps nothing maps none, and it is a small one of plain pages: a
// short run (start-up alone keeps a few blocks) then takes no huge page that
// it would barely use.
#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

#include "frame/state.h"

namespace vorel {

namespace {

constexpr size_t BLOCK_ALIGN = alignof(std::max_align_t);
constexpr size_t FIRST_REGION_BYTES = size_t{256} << 10;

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

void keep_free(BulkMemory& bulk, void* block, size_t bytes) {
  void*& first = bulk.free_blocks[bytes];
  first = ::new (block) FreeBlock{static_cast<FreeBlock*>(first)};
}

// The free block of the smallest size that holds `bytes`, cut to that size;
// null when there is none.
char* take_free(BulkMemory& bulk, size_t bytes) {
  const auto list = bulk.free_blocks.lower_bound(bytes);
  if (list == bulk.free_blocks.end()) return nullptr;
  const size_t size = list->first;
  auto* block = static_cast<FreeBlock*>(list->second);
  if (block->next != nullptr)
    list->second = block->next;
  else
    bulk.free_blocks.erase(list);
  if (size > bytes) keep_free(bulk, reinterpret_cast<char*>(block) + bytes, size - bytes);
  return reinterpret_cast<char*>(block);
}

// The next `bytes` of the current region, in a new region when they do not
// fit in what is left.
char* cut(BulkMemory& bulk, size_t bytes) {
  if (static_cast<size_t>(bulk.end - bulk.next) < bytes) {
    // The region is given up before a new one is asked for, so that a
    // failing map leaves no room counted twice.
    char* rest = std::exchange(bulk.next, nullptr);
    const size_t rest_bytes = static_cast<size_t>(std::exchange(bulk.end, nullptr) - rest);
    if (rest_bytes > 0) keep_free(bulk, rest, rest_bytes);
    const bool first = bulk.regions == 0 && bytes <= FIRST_REGION_BYTES;
    const size_t size = first ? FIRST_REGION_BYTES : BULK_REGION_BYTES;
    bulk.next = first ? map_plain(size) : map_regions(size);
    bulk.end = bulk.next + size;
    ++bulk.regions;
  }
  char* block = bulk.next;
  bulk.next += bytes;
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
  if (char* block = take_free(bulk, bytes)) return block;
  return cut(bulk, bytes);
}

void bulk_free(void* block, size_t bytes) {
  if (block == nullptr) return;
  if constexpr (!BULK_MEMORY_POOLED) return ::operator delete(block);
  if (bytes > BULK_REGION_BYTES) {
    munmap(block, round_up(bytes, BULK_REGION_BYTES));
    return;
  }
  keep_free(frame_state.bulk, block, bytes == 0 ? BLOCK_ALIGN : round_up(bytes, BLOCK_ALIGN));
}

}  // namespace vorel
