// GMP's memory functions with free lists for one- and two-limb blocks.
//
// Nearly every integer of a program fits one limb, and an evaluation makes
// and drops several of them; through malloc each costs more than the
// arithmetic itself. Freed one- and two-limb blocks are kept on a list per
// size and handed out again; new ones are cut from slabs, where a one-limb
// block takes 8 bytes instead of malloc's 32 (the values a program keeps are
// mostly such); larger blocks go to malloc.
//
// GMP tells every free and reallocation the block's size, so the functions
// also accept blocks that GMP allocated before they were installed (with its
// own functions, which are malloc, realloc and free): a small block freed
// here joins the list of exactly its size (it holds at least that many
// bytes), anything else goes back to free. Installing them at any time is
// therefore safe.
//
// A shortage throws std::bad_alloc, which the driver reports as "out of
// memory" with status 1 like every other shortage; GMP's own functions would
// print their message and abort. GMP's manual leaves an exception from these
// functions undefined; here it is sound: the exception unwinds only through
// GMP's C functions, which are built with unwind tables (in Debian's libgmp
// only the assembly leaf routines have none, and they never allocate); GMP
// stores a block's pointer and size in a number only after the allocation
// returned, so every number still owns a block it can free; and the run ends
// right after, so the temporaries of the interrupted call, which are lost,
// do not matter.
#include <gmp.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/frame.h"

namespace vorel {

namespace {

constexpr size_t LIMB = sizeof(mp_limb_t);

// A free block holds the link to the next one of its size.
struct FreeBlock {
  FreeBlock* next;
};
static_assert(sizeof(FreeBlock) <= LIMB);

FreeBlock* free_lists[2] = {nullptr, nullptr};  // one limb, two limbs

// The slab small blocks are cut from while the lists are empty, in bulk
// memory (a program's values take many of them). Slabs are never given
// back: their blocks only ever return to the lists.
constexpr size_t SLAB_BYTES = 65536;
char* slab_next = nullptr;
char* slab_end = nullptr;

bool installed = false;

void* checked(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// The list for a block of `size` bytes, or null for a size kept by malloc.
FreeBlock** list_for(size_t size) {
  if (size == LIMB) return &free_lists[0];
  if (size == 2 * LIMB) return &free_lists[1];
  return nullptr;
}

void* gmp_allocate(size_t size) {
  FreeBlock** list = list_for(size);
  if (list == nullptr) return checked(std::malloc(size));
  if (FreeBlock* block = *list) {
    *list = block->next;
    return block;
  }
  if (static_cast<size_t>(slab_end - slab_next) < size) {
    slab_next = static_cast<char*>(bulk_allocate(SLAB_BYTES));
    slab_end = slab_next + SLAB_BYTES;
  }
  void* block = slab_next;
  slab_next += size;
  return block;
}

void gmp_free(void* p, size_t size) {
  if (FreeBlock** list = list_for(size)) {
    *list = new (p) FreeBlock{*list};
    return;
  }
  std::free(p);
}

void* gmp_reallocate(void* p, size_t old_size, size_t new_size) {
  if (list_for(old_size) == nullptr) return checked(std::realloc(p, new_size));
  // A listed block keeps its size: move the contents to a block of the new one.
  if (new_size == old_size) return p;
  void* q = gmp_allocate(new_size);
  std::memcpy(q, p, old_size < new_size ? old_size : new_size);
  gmp_free(p, old_size);
  return q;
}

}  // namespace

void install_gmp_memory() {
  if (installed) return;
  mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
  installed = true;
}

}  // namespace vorel
