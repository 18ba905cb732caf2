// The frame's share of the assembler state. Every mutable value of a run
// lives in the one assembler state, made of one part per layer: each layer
// declares its part in its own header and reaches it through a reference
// (here `frame_state`); the whole is made in the driver, so a run can be
// repeated in one process by resetting it.
#pragma once

#include <gmpxx.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/flat_cells.h"
#include "frame/frame.h"

namespace vorel {

// One interned name. A Name points at `text`, the first member of this
// standard-layout record, so interned() finds the record without a lookup.
struct InternedName {
  std::string text;
  NameTraits traits;
  // Kept by the parser: the interned key of the macro this name calls ("@"
  // and the name), once a key of that text exists; null until then.
  Name macro_key = nullptr;
  // Kept by the name table (symbols.cpp): the number of scopes holding the
  // name and the slot of the first, so that a name held in one scope (most
  // labels) is found without the table's index. Valid only while
  // `table_generation` is the table's; a cleared table starts a new one.
  uint32_t table_generation = 0;
  uint32_t holders = 0;
  uint32_t first_slot = 0;
  // Kept by the layers that know the words of the lower-case form, on their
  // first request (NOT_ASKED until then): expr's operator index (-1 for no
  // key) and the tokeniser's operand-position test (0 or 1). Each answer
  // lives with the name like the frame's traits, so the frame includes no
  // table of theirs and needs none installed.
  static constexpr int8_t NOT_ASKED = -2;
  int8_t operator_index = NOT_ASKED;
  int8_t operand_position = NOT_ASKED;
  // Whether `traits` holds the answer (with the other small fields, so that
  // a program's many names cost no padding).
  bool traits_known = false;
};
static_assert(sizeof(InternedName) <= sizeof(std::string) + 40);
// The hash the names are indexed by: FNV-1a over the UTF-8 bytes, one byte
// at a time, so that the tokeniser can compute it while it scans a name and
// intern it without a second pass over the text.
inline constexpr uint64_t NAME_HASH_SEED = 0xcbf29ce484222325ull;
inline uint64_t name_hash_step(uint64_t h, unsigned char b) { return (h ^ b) * 0x100000001b3ull; }
inline uint64_t name_hash(std::string_view text) {
  uint64_t h = NAME_HASH_SEED;
  for (char c : text) h = name_hash_step(h, static_cast<unsigned char>(c));
  return h;
}

// The index of the interned names by text: a lookup compares texts only on
// a full hash match.
class NameLookup {
 public:
  // The name with this text, or null.
  Name find(std::string_view text) const { return find(text, name_hash(text)); }
  Name find(std::string_view text, uint64_t hash) const;
  // The name with this text, or else the one `make()` gives for it, entered
  // with one probe of the index.
  template <class Make>
  Name find_or_add(std::string_view text, uint64_t hash, Make make) {
    return cells_
        .find_or_add(
            hash, [&](const Cell& c) { return same_text(*c.name, text); },
            [&] {
              return Cell{hash, make()};
            })
        .first->name;
  }
  size_t size() const { return cells_.size(); }
  void clear() { cells_.clear(); }
  // Equal texts; a hash match almost always means a short name that is
  // equal, which a loop compares faster than a call.
  static bool same_text(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (b.size() > 16) return std::memcmp(a.data(), b.data(), b.size()) == 0;
    for (size_t k = 0; k < b.size(); ++k)
      if (a[k] != b[k]) return false;
    return true;
  }

 private:
  struct Cell {
    uint64_t h = 0;
    Name name = nullptr;
    bool empty() const { return name == nullptr; }
    uint64_t hash() const { return h; }
  };
  FlatCells<Cell, 1024> cells_;
};

// The pool of interned values (see intern_value): the values, never moved,
// and their index.
class ValuePool {
 public:
  // The pooled value equal to `v`, made from it when there is none yet.
  const Value* intern(Value&& v);
  // The same for an integer, made into a Value only when not pooled yet.
  // Inline: a small integer pooled already, the commonest case, is one
  // index away.
  const Value* intern_integer(int64_t n) {
    // Unsigned, so that no integer overflows and those below SMALL_FIRST
    // fall beyond the end.
    const uint64_t k = static_cast<uint64_t>(n) - static_cast<uint64_t>(SMALL_FIRST);
    if (k < small_.size() && small_[k] != nullptr) return small_[k];
    return intern_new_integer(n);
  }
  size_t size() const { return values_.size(); }
  void clear() {
    values_.clear();
    cells_.clear();
    small_.clear();
  }

 private:
  // The small integers, the values recorded most (bytes, flags), are found
  // by their value: SMALL_FIRST and the SMALL_COUNT - 1 after it.
  static constexpr int64_t SMALL_FIRST = -1;
  static constexpr size_t SMALL_COUNT = 1024;
  // The slot of integer `n` when it is a small one, else null.
  const Value** small_slot(int64_t n);
  const Value* intern_hashed(Value&& v);
  const Value* intern_new_integer(int64_t n);
  struct Cell {
    uint64_t h = 0;
    const Value* value = nullptr;
    bool empty() const { return value == nullptr; }
    uint64_t hash() const { return h; }
  };
  std::deque<Value, BulkAllocator<Value>> values_;
  FlatCells<Cell, 256> cells_;
  std::vector<const Value*> small_;  // by value - SMALL_FIRST; empty until needed
};

// The pool record of an interned name.
inline InternedName& interned(Name name) {
  static_assert(std::is_standard_layout_v<InternedName>);
  // A pointer to the first member of a standard-layout object converts to a
  // pointer to the object itself.
  return const_cast<InternedName&>(*reinterpret_cast<const InternedName*>(name));
}

// The bookkeeping of bulk memory (see bulk_allocate): the free room of the
// region being cut, the number of regions mapped, and the freed blocks.
// Small blocks (a container's first steps of growth, a deque's blocks) come
// and go often: each size has a list, each block holding the link to the
// next one. A larger block is joined with the free blocks on either side of
// it, so that the room of many freed chunks serves chunks of other sizes:
// such blocks are known by address, to find a block's neighbours, and by
// size, to find the smallest that holds a new block.
struct BulkMemory {
  static constexpr size_t UNIT = alignof(std::max_align_t);
  static constexpr size_t SMALL_BYTES = 4096;
  char* next = nullptr;
  char* end = nullptr;
  size_t regions = 0;
  std::array<void*, SMALL_BYTES / UNIT> small_free{};  // by size / UNIT - 1
  // Small blocks are cut from rooms of their own, each twice the last up to
  // a bound (see bulk_memory.cpp): those that live long (names, labels) then
  // lie between no larger chunks that are freed, which stay free room in one
  // piece.
  char* small_next = nullptr;
  char* small_end = nullptr;
  size_t small_room_bytes = 0;
  // Larger than SMALL_BYTES: size by first byte, and (size, first byte).
  std::map<char*, size_t> free_at;
  std::set<std::pair<size_t, char*>> free_by_size;
};

// The frame's part: the pass, the counters, the options and the pools of
// interned names and values.
struct FrameState {
  // A source of memory like the heap, so reset_state leaves it alone: a
  // block may outlive a run (a shared pointer kept by its caller), and the
  // next run reuses the blocks the last one freed. First, so that it is made
  // before the members below that take bulk memory as they are made (an
  // empty deque already holds a block).
  BulkMemory bulk;
  int current_pass = 1;
  int64_t PC = 0;
  int64_t LPC = 0;
  CPU cpu_type = CPU::_6502;
  std::time_t datetime_asmstart = 0;
  bool verbose_output = false;
  bool show_optimisations = false;
  int warn_state = 1;
  int prev_warn_state = 1;
  // Whether the last write through print_message to the standard output or
  // error stream left a line open (a `print` or `error` whose later operand
  // failed), which a report must end first.
  bool stdout_line_open = false;
  bool stderr_line_open = false;
  // The system's error number of the first write to the standard output
  // stream that failed (0: none), for the report at the end of the run: the
  // stream discards what it could not write, so a later flush may succeed.
  int stdout_error = 0;
  // Set when a signal ends the run while the standard output stream could
  // not take its buffer at once (a full pipe that nobody reads): from then
  // on nothing flushes it before a write to the standard error stream, so
  // the ending never waits for a reader that may not come.
  bool stdout_held = false;
  // The standard output's descriptor was closed when the process started:
  // the run's first write meant for it (the banner) ends the run, as a
  // write to the closed descriptor would fail.
  bool stdout_closed = false;
  // SIGTERM, SIGHUP or SIGPIPE when a request to terminate ended the run (0: none);
  // the process then ends by it (end_by_signal).
  int ending_signal = 0;
  // Where the run stood when memory ran out (none: not known), for the
  // report: the innermost statement under way, noted as the shortage
  // unwinds through it (see note_shortage_at).
  Name shortage_fname = nullptr;
  int shortage_line_nr = 0;
  // The names of the temporary files that exist (null: a free entry), which
  // the signal handler reads (see note_temp_file): lock-free pointers, so
  // that it sees an entry either as it was or as it is.
  std::array<std::atomic<const char*>, TEMP_FILE_ENTRIES> temp_files{};
  // Bulk memory, like the values: a large program has names by the ten thousand.
  std::deque<InternedName, BulkAllocator<InternedName>> name_pool;
  NameLookup name_index;
  ValuePool value_pool;
  // The bytes of the values the run keeps (see value_held_bytes): those in
  // the name table, the value pool, loop records and open loops; and those
  // of the incbin files kept for pass 2 and of the code that pass 2
  // assembles (HeldBulkAllocator). Each layer that keeps or drops such
  // bytes counts them here.
  int64_t held_value_bytes = 0;

  // Back to the state of a new run, field by field: `bulk` stays, and a new
  // run's start time is taken. A field added above is reset here. The pools
  // of names and values are emptied, so the frame's part goes last (see
  // reset_state).
  void reset();
};

// Never destroyed: tearing down millions of names, scopes and entries at
// process exit costs as much as a large part of the run and serves nothing.
// reset_state() still gives a fresh state within one process.
extern FrameState& frame_state;

// The bound on values held. A layer that keeps a value beyond the statement
// that made it counts it when it keeps it and again when it drops or
// replaces it, so a value replaced many times counts once; a statement that
// may have kept one then checks the bound with its own location, since the
// stores below it know none.
inline void note_value_kept(const Value& v) {
  frame_state.held_value_bytes += static_cast<int64_t>(value_held_bytes(v));
}
inline void note_value_dropped(const Value& v) {
  frame_state.held_value_bytes -= static_cast<int64_t>(value_held_bytes(v));
}
// The same for bytes kept that are no value (an incbin file's slice).
inline void note_bytes_kept(int64_t bytes) { frame_state.held_value_bytes += bytes; }
// Ends the run with "values held exceed <MAX_HELD_VALUE_BYTES> bytes
// (runaway loop?)" at the statement in `fname`, line `line_nr`.
[[noreturn]] void too_many_held_value_bytes(Name fname, int line_nr);
// Notes the statement in `fname`, line `line_nr` (0: the file alone) as
// where memory ran out, unless a statement inside it was noted first: the
// loops over a file's statements call it as a std::bad_alloc passes, then
// let it go on to the driver, which reports "out of memory" there. Takes no
// memory.
inline void note_shortage_at(Name fname, int line_nr) {
  if (frame_state.shortage_fname != nullptr) return;
  frame_state.shortage_fname = fname;
  frame_state.shortage_line_nr = line_nr;
}
// Checks the bound with `more` bytes still to be kept: a store that would
// pass it is refused before it takes the room.
inline void check_held_values(Name fname, int line_nr, int64_t more = 0) {
  if (frame_state.held_value_bytes > MAX_HELD_VALUE_BYTES - more) [[unlikely]]
    too_many_held_value_bytes(fname, line_nr);
}

// Enters a name that is not interned yet into the pool (not the index).
Name add_to_name_pool(std::string_view text);

// intern() of a text whose name_hash is known: the tokeniser's path for
// every name it reads, so inline.
inline Name intern(std::string_view text, uint64_t hash) {
  return frame_state.name_index.find_or_add(text, hash, [&] { return add_to_name_pool(text); });
}

// Gives every part of the state its initial value (the built-in symbols are
// entered by the driver, which owns that step). Also empties the name pool.
// Defined with the whole state, in the driver.
void reset_state();

// The highest value of the program counters after an advance: they may
// stand just past the last memory cell once a byte has been placed there.
inline constexpr int64_t COUNTER_TOP = 65536;

// Sets LPC after a range check: outside 0..COUNTER_TOP the run ends with
// "logical PC out of bounds (check 'org' directive)". Since the value is
// LPC plus the bytes just emitted, this refuses any byte at 65536 or beyond.
// The 64-bit form is inline: pass 2 advances LPC for every byte it emits.
[[noreturn]] void lpc_out_of_bounds(Name fname, int line_nr);
void set_LPC(const mpz_class& lpc, Name fname, int line_nr);
inline void set_LPC(int64_t lpc, Name fname, int line_nr) {
  if (lpc < 0 || lpc > COUNTER_TOP) [[unlikely]]
    lpc_out_of_bounds(fname, line_nr);
  frame_state.LPC = lpc;
}

}  // namespace vorel
