// Bulk memory: blocks that never overlap across many regions, the reuse of
// freed blocks (for their size, cut for smaller ones, and joined for larger
// ones), blocks larger than a region, blocks that outlive a reset, and a
// shortage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
