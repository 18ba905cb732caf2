// Bulk memory: blocks that never overlap across many regions, the reuse of
// freed blocks (for their size, cut for smaller ones, and joined for larger
// ones), blocks larger than a region, blocks that outlive a reset, and a
// shortage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "frame/state.h"

namespace vorel {
namespace {

bool bulk_aligned_to(const void* p, size_t unit) {
  return reinterpret_cast<uintptr_t>(p) % unit == 0;
}

struct BulkBlock {
  unsigned char* p;
  size_t bytes;
};

BulkBlock take_bulk(size_t bytes) {
  return BulkBlock{static_cast<unsigned char*>(bulk_allocate(bytes)), bytes};
}

// Fills a block with a byte of its own, so that an overlap shows as a block
// whose bytes another one overwrote.
void fill_bulk(const BulkBlock& b, unsigned char tag) { std::memset(b.p, tag, b.bytes); }
bool holds_bulk(const BulkBlock& b, unsigned char tag) {
  for (size_t k = 0; k < b.bytes; ++k)
    if (b.p[k] != tag) return false;
  return true;
}

TEST(BulkMemory, BlocksOfManyRegionsAreAlignedAndApart) {
  // Mixed sizes (the stores' chunk sizes, odd ones, none) over several regions.
  const size_t sizes[] = {131072, 16384, 65536, 131080, 88064, 1, 0, 24, 4093, 2u << 20};
  std::vector<BulkBlock> blocks;
  for (int round = 0; round < 12; ++round)
    for (size_t bytes : sizes) blocks.push_back(take_bulk(bytes));
  for (size_t k = 0; k < blocks.size(); ++k) {
    ASSERT_NE(blocks[k].p, nullptr);
    EXPECT_TRUE(bulk_aligned_to(blocks[k].p, alignof(std::max_align_t))) << k;
    fill_bulk(blocks[k], static_cast<unsigned char>(k));
  }
  for (size_t k = 0; k < blocks.size(); ++k)
    EXPECT_TRUE(holds_bulk(blocks[k], static_cast<unsigned char>(k))) << k;
  for (const BulkBlock& b : blocks) bulk_free(b.p, b.bytes);
}

TEST(BulkMemory, FreedBlocksAreReusedBySizeAndCutForSmallerOnes) {
  if (!BULK_MEMORY_POOLED) GTEST_SKIP() << "blocks come from operator new";
  // From no free blocks on, so that which block serves a size is known (the
  // free ones dropped are only lost to this test program), and with a whole
  // region taken first, so that the blocks below share the next region.
  frame_state.bulk = BulkMemory{};
  const BulkBlock region = take_bulk(BULK_REGION_BYTES);
  const BulkBlock a = take_bulk(65536);
  bulk_free(a.p, a.bytes);
  EXPECT_EQ(take_bulk(65536).p, a.p);
  // Sizes are rounded to the alignment, the same way when freed.
  const BulkBlock odd = take_bulk(100);
  bulk_free(odd.p, odd.bytes);
  EXPECT_EQ(take_bulk(112).p, odd.p);
  // Smaller blocks go to the smallest free room that holds them: a freed
  // block before the rest of the region.
  const BulkBlock big = take_bulk(40960);
  bulk_free(big.p, big.bytes);
  const BulkBlock first = take_bulk(16384), second = take_bulk(16384), third = take_bulk(8192);
  EXPECT_EQ(first.p, big.p);
  EXPECT_EQ(second.p, big.p + 16384);
  EXPECT_EQ(third.p, big.p + 32768);
  // Once that is used up, the rest of the region, right after it, comes next.
  const BulkBlock after = take_bulk(20000);
  EXPECT_EQ(after.p, big.p + 40960);
  fill_bulk(first, 1), fill_bulk(second, 2), fill_bulk(third, 3), fill_bulk(region, 4);
  fill_bulk(after, 5);
  EXPECT_TRUE(holds_bulk(first, 1) && holds_bulk(second, 2) && holds_bulk(third, 3) &&
              holds_bulk(region, 4) && holds_bulk(after, 5));
  for (const BulkBlock& b : {first, second, third, a, region, after}) bulk_free(b.p, b.bytes);
}

// Stores free chunks of one size and ask for larger ones: freed neighbours
// must join, in whatever order they are freed, and small blocks must not
// come between the larger ones and keep them apart.
TEST(BulkMemory, FreedNeighboursJoinToServeALargerBlock) {
  if (!BULK_MEMORY_POOLED) GTEST_SKIP() << "blocks come from operator new";
  struct Case {
    const char* name;
    std::vector<int> freed;  // of the chunks 0..3, in this order
    int first;               // the first of the joined chunks
    size_t joined;           // how many chunks lie joined after it
  };
  const Case cases[] = {
      {"in order", {0, 1}, 0, 2},
      {"backwards", {2, 1}, 1, 2},
      {"the middle last", {0, 2, 1}, 0, 3},
  };
  constexpr size_t CHUNK = 88064;  // an odd size, as a file's token chunks have
  for (const Case& c : cases) {
    frame_state.bulk = BulkMemory{};
    const BulkBlock region = take_bulk(BULK_REGION_BYTES);
    // Small blocks taken between the chunks, as names are while a file is
    // read, go to the small room, made here by the first of them.
    std::vector<BulkBlock> smalls{take_bulk(512)};
    std::vector<BulkBlock> chunks;
    for (int k = 0; k < 4; ++k) {
      chunks.push_back(take_bulk(CHUNK));
      smalls.push_back(take_bulk(512));
    }
    for (int k = 1; k < 4; ++k) EXPECT_EQ(chunks[k].p, chunks[k - 1].p + CHUNK) << c.name;
    for (int k : c.freed) bulk_free(chunks[k].p, CHUNK);
    // Larger than any one chunk, and than one chunk and a small block.
    const BulkBlock joined = take_bulk(c.joined * CHUNK);
    EXPECT_EQ(joined.p, chunks[c.first].p) << c.name;
    fill_bulk(joined, 1);
    for (int k = 0; k < 4; ++k) {
      if (std::find(c.freed.begin(), c.freed.end(), k) == c.freed.end())
        fill_bulk(chunks[k], static_cast<unsigned char>(10 + k));
    }
    for (size_t k = 0; k < smalls.size(); ++k)
      fill_bulk(smalls[k], static_cast<unsigned char>(20 + k));
    EXPECT_TRUE(holds_bulk(joined, 1)) << c.name;
    for (int k = 0; k < 4; ++k) {
      if (std::find(c.freed.begin(), c.freed.end(), k) == c.freed.end()) {
        EXPECT_TRUE(holds_bulk(chunks[k], static_cast<unsigned char>(10 + k))) << c.name;
      }
    }
    for (size_t k = 0; k < smalls.size(); ++k)
      EXPECT_TRUE(holds_bulk(smalls[k], static_cast<unsigned char>(20 + k))) << c.name;
    bulk_free(region.p, region.bytes);
  }
}

// Freed blocks that border on the room widen it, one after the other.
TEST(BulkMemory, AFreedBlockNextToTheRoomJoinsIt) {
  if (!BULK_MEMORY_POOLED) GTEST_SKIP() << "blocks come from operator new";
  frame_state.bulk = BulkMemory{};
  const BulkBlock region = take_bulk(BULK_REGION_BYTES);
  const BulkBlock a = take_bulk(65536), b = take_bulk(65536);
  bulk_free(b.p, b.bytes);  // just before the room
  bulk_free(a.p, a.bytes);  // just before b, now part of the room
  EXPECT_EQ(take_bulk(3 * 65536).p, a.p);
  bulk_free(region.p, region.bytes);
}

// The blocks held in a mixed run, by first byte, each with the room it takes
// (its size rounded to the unit) and the byte it was filled with.
struct HeldBlock {
  size_t room;
  unsigned char tag;
};
using HeldBlocks = std::map<unsigned char*, HeldBlock>;

// Whether [p, p + bytes) shares a byte with a held block.
bool overlaps_held(const HeldBlocks& held, const void* at, size_t bytes) {
  auto* p = static_cast<unsigned char*>(const_cast<void*>(at));
  auto after = held.lower_bound(p);
  if (after != held.end() && after->first < p + bytes) return true;
  if (after == held.begin()) return false;
  --after;
  return after->first + after->second.room > p;
}

// Stores take and free blocks of every size in any order. However a long run
// mixes them, no block handed out shares a byte with one still held, and
// what the bookkeeping keeps as free (the listed blocks, the rooms) is apart
// from every held block, larger free blocks known alike by address and by
// size and never side by side (they would have been joined).
TEST(BulkMemory, AMixedRunKeepsHeldBlocksApartFromEachOtherAndFromFreeRoom) {
  if (!BULK_MEMORY_POOLED) GTEST_SKIP() << "blocks come from operator new";
  frame_state.bulk = BulkMemory{};
  constexpr size_t UNIT = BulkMemory::UNIT;
  HeldBlocks held;
  std::vector<unsigned char*> order;  // the held blocks, to pick one to free
  uint64_t seed = 0x5eed;
  auto draw = [&seed](uint64_t n) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return (seed >> 33) % n;
  };
  auto release = [&](size_t k) {
    unsigned char* p = order[k];
    const HeldBlock b = held.at(p);
    ASSERT_TRUE(holds_bulk({p, b.room}, b.tag)) << "a held block was overwritten";
    bulk_free(p, b.room);
    held.erase(p);
    order[k] = order.back();
    order.pop_back();
  };
  for (int step = 0; step < 20000; ++step) {
    if (!order.empty() && draw(2) == 0) {
      release(draw(order.size()));
      continue;
    }
    // Mostly small blocks, many larger ones up to about a region's twentieth,
    // a few up to most of a region.
    const uint64_t kind = draw(100);
    const size_t bytes = kind < 60   ? 1 + draw(BulkMemory::SMALL_BYTES)
                         : kind < 98 ? BulkMemory::SMALL_BYTES + 1 + draw(100000)
                                     : 200000 + draw(BULK_REGION_BYTES - 200000);
    const size_t room = (bytes + UNIT - 1) / UNIT * UNIT;
    auto* p = static_cast<unsigned char*>(bulk_allocate(bytes));
    ASSERT_FALSE(overlaps_held(held, p, room)) << "step " << step;
    const auto tag = static_cast<unsigned char>(step);
    fill_bulk({p, room}, tag);
    held.emplace(p, HeldBlock{room, tag});
    order.push_back(p);
  }

  const BulkMemory& bulk = frame_state.bulk;
  EXPECT_FALSE(overlaps_held(held, bulk.next, static_cast<size_t>(bulk.end - bulk.next)));
  EXPECT_FALSE(
      overlaps_held(held, bulk.small_next, static_cast<size_t>(bulk.small_end - bulk.small_next)));
  EXPECT_EQ(bulk.free_at.size(), bulk.free_by_size.size());
  const char* last_end = nullptr;
  for (const auto& [at, bytes] : bulk.free_at) {
    EXPECT_EQ(bulk.free_by_size.count({bytes, at}), 1u);
    EXPECT_FALSE(overlaps_held(held, at, bytes));
    EXPECT_TRUE(last_end == nullptr || last_end < at) << "free blocks side by side or crossing";
    last_end = at + bytes;
  }
  for (size_t k = 0; k < bulk.small_free.size(); ++k) {
    for (void* f = bulk.small_free[k]; f != nullptr;) {
      EXPECT_FALSE(overlaps_held(held, f, (k + 1) * UNIT));
      std::memcpy(&f, f, sizeof f);  // a free block starts with the link to the next
    }
  }
  while (!order.empty()) release(order.size() - 1);
}

TEST(BulkMemory, BlocksLargerThanARegionAreMappingsOfTheirOwn) {
  for (size_t bytes : {BULK_REGION_BYTES + 1, 5 * BULK_REGION_BYTES / 2, 3 * BULK_REGION_BYTES}) {
    const BulkBlock b = take_bulk(bytes);
    if (BULK_MEMORY_POOLED) {
      EXPECT_TRUE(bulk_aligned_to(b.p, BULK_REGION_BYTES)) << bytes;
    }
    const BulkBlock small = take_bulk(64);
    fill_bulk(b, 7);
    fill_bulk(small, 8);
    EXPECT_TRUE(holds_bulk(b, 7)) << bytes;
    EXPECT_TRUE(holds_bulk(small, 8)) << bytes;
    bulk_free(b.p, b.bytes);
    bulk_free(small.p, small.bytes);
  }
}

TEST(BulkMemory, BlocksOutliveAResetAndAreReusedAfterIt) {
  const BulkBlock kept = take_bulk(16384);
  fill_bulk(kept, 5);
  reset_state();
  EXPECT_TRUE(holds_bulk(kept, 5));
  // Blocks taken after the reset are not the one still held.
  const BulkBlock after = take_bulk(16384);
  EXPECT_NE(after.p, kept.p);
  fill_bulk(after, 6);
  EXPECT_TRUE(holds_bulk(kept, 5));
  bulk_free(kept.p, kept.bytes);
  if (BULK_MEMORY_POOLED) {
    EXPECT_EQ(take_bulk(16384).p, kept.p);
  }
  bulk_free(after.p, after.bytes);
}

TEST(BulkMemory, AShortageThrowsBadAlloc) {
  // Under AddressSanitizer an impossible size is the sanitizer's report.
  if (!BULK_MEMORY_POOLED) GTEST_SKIP() << "blocks come from operator new";
  EXPECT_THROW(bulk_allocate(SIZE_MAX - 8), std::bad_alloc);
  EXPECT_THROW(bulk_allocate(size_t{1} << 62), std::bad_alloc);
  // Nothing was lost: the next block is still good.
  const BulkBlock b = take_bulk(256);
  fill_bulk(b, 9);
  EXPECT_TRUE(holds_bulk(b, 9));
  bulk_free(b.p, b.bytes);
}

TEST(BulkMemory, AContainerGrowsThroughTheAllocator) {
  std::vector<uint64_t, BulkAllocator<uint64_t>> values;
  for (uint64_t k = 0; k < 400000; ++k) values.push_back(k * 3);  // past a region
  for (uint64_t k = 0; k < values.size(); ++k) ASSERT_EQ(values[k], k * 3);
}

}  // namespace
}  // namespace vorel
