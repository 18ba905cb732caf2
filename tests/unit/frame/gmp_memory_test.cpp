// GMP's memory functions with free lists: blocks made before installation,
// reuse of freed one- and two-limb blocks, growing and shrinking across the
// list sizes, and arithmetic on values whose limbs moved between lists.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "frame/frame.h"

namespace vorel {
namespace {

struct Functions {
  void* (*allocate)(size_t);
  void* (*reallocate)(void*, size_t, size_t);
  void (*free)(void*, size_t);
};

Functions current() {
  Functions f{};
  mp_get_memory_functions(&f.allocate, &f.reallocate, &f.free);
  return f;
}

// One test: installation is once per process, and the first part needs
// values made before it.
TEST(GmpMemory, SmallBlocksAreReusedAndEveryBlockStaysUsable) {
  // Made with GMP's own functions, freed and grown through the lists.
  mpz_class small_before(7), large_before("123456789012345678901234567890123456789");
  const Functions base = current();
  install_gmp_memory();
  install_gmp_memory();  // a second call changes nothing
  const Functions f = current();
  EXPECT_NE(f.allocate, base.allocate);
  small_before *= mpz_class("1000000000000000000000000000");  // one limb grows to two
  EXPECT_EQ(small_before.get_str(), "7000000000000000000000000000");
  large_before = 0;
  large_before = mpz_class(1) << 500;
  EXPECT_EQ(mpz_sizeinbase(large_before.get_mpz_t(), 2), 501u);

  // A freed block of one or two limbs is the next one handed out for its size.
  const size_t limb = sizeof(mp_limb_t);
  for (size_t size : {limb, 2 * limb}) {
    void* p = f.allocate(size);
    f.free(p, size);
    EXPECT_EQ(f.allocate(size), p) << size;
    f.free(p, size);
  }
  void* one = f.allocate(limb);
  void* two = f.allocate(2 * limb);
  EXPECT_NE(one, two);

  // Reallocation keeps the contents across the list sizes and beyond them.
  std::memcpy(one, "abcdefgh", limb);
  void* grown = f.reallocate(one, limb, 2 * limb);
  EXPECT_EQ(std::memcmp(grown, "abcdefgh", limb), 0);
  void* big = f.reallocate(grown, 2 * limb, 64 * limb);
  EXPECT_EQ(std::memcmp(big, "abcdefgh", limb), 0);
  void* back = f.reallocate(big, 64 * limb, limb);
  EXPECT_EQ(std::memcmp(back, "abcdefgh", limb), 0);
  f.free(back, limb);
  f.free(two, 2 * limb);

  // Blocks cut from slabs, more than one slab's worth, never overlap.
  std::vector<std::pair<uint64_t*, size_t>> blocks;
  for (size_t k = 0; k < 20000; ++k) {
    const size_t size = k % 3 == 0 ? 2 * limb : limb;
    auto* p = static_cast<uint64_t*>(f.allocate(size));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(mp_limb_t), 0u);
    for (size_t w = 0; w < size / sizeof(uint64_t); ++w) p[w] = k * 2 + w;
    blocks.emplace_back(p, size);
  }
  for (size_t k = 0; k < blocks.size(); ++k)
    for (size_t w = 0; w < blocks[k].second / sizeof(uint64_t); ++w)
      ASSERT_EQ(blocks[k].first[w], k * 2 + w) << k;
  for (const auto& [p, size] : blocks) f.free(p, size);

  // Values that take, return and reuse blocks compute as before.
  mpz_class sum = 0;
  for (long i = 1; i <= 2000; ++i) {
    mpz_class term = mpz_class(i) * i;          // one limb
    mpz_class wide = (mpz_class(i) << 70) + i;  // two limbs
    sum += term + (wide >> 70);
  }
  EXPECT_EQ(sum, mpz_class(2000L * 2001 * 4001 / 6 + 2000L * 2001 / 2));
  mpz_class huge = mpz_class(3);
  for (int i = 0; i < 8; ++i) huge *= huge;  // 3^256, grown through both lists
  EXPECT_EQ(mpz_sizeinbase(huge.get_mpz_t(), 3), 257u);
  EXPECT_EQ(mpz_class(-12345).get_str(), "-12345");
}

// AddressSanitizer ends the process on an allocation it cannot serve, before
// the functions could see the shortage.
#ifndef __SANITIZE_ADDRESS__
TEST(GmpMemory, AShortageThrowsBadAlloc) {
  install_gmp_memory();
  const Functions f = current();
  const size_t beyond = size_t{1} << 62;  // more than any address space
  EXPECT_THROW(f.allocate(beyond), std::bad_alloc);
  void* block = f.allocate(64);
  EXPECT_THROW(f.reallocate(block, 64, beyond), std::bad_alloc);
  f.free(block, 64);  // a failed reallocation leaves the block as it was
}
#endif

}  // namespace
}  // namespace vorel
