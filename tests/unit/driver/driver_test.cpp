// One whole run: a shortage of memory is reported as "out of memory" with
// status 1, even when the report itself finds no memory left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "driver/driver.h"
#include "frame/state.h"
#include "support.h"

// The allocation functions of this test program, every form of them (so
// that none pairs with another's block): malloc and free, and every request
// refused while `refuse_allocation` is set, as a system out of memory
// refuses them.
namespace {
bool refuse_allocation = false;
void* allocate(std::size_t bytes) noexcept {
  return refuse_allocation ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
}
void* allocate_or_throw(std::size_t bytes) {
  void* block = allocate(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
}  // namespace

void* operator new(std::size_t bytes) { return allocate_or_throw(bytes); }
void* operator new[](std::size_t bytes) { return allocate_or_throw(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace vorel {
namespace {

// With no memory at all the run cannot even compose its report: the same
// line is written from a buffer of the driver's own, and the status is 1.
TEST(Driver, ARunWithNoMemoryLeftStillReportsTheShortage) {
  test::TempDir dir;
  const std::string source = dir.write("main.asm", "nop\n");
  const char* argv[] = {"vorel", source.c_str()};
  reset_state();
  int status = 0;
  const test::Outcome o = test::capture([&] {
    refuse_allocation = true;
    status = run(2, const_cast<char**>(argv));
    refuse_allocation = false;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(o.err, "*** error in pass 1: out of memory\n");
  EXPECT_EQ(o.out, "");
}

}  // namespace
}  // namespace vorel
