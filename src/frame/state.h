// The one program-wide assembler state. Every mutable value of a run lives
// here, so a run can be repeated in one process by resetting it.
// Subsystem headers never include this file; their sources do.
#pragma once

#include <gmpxx.h>

#include <bitset>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frame/frame.h"
#include "symbols/symbols.h"

namespace vorel {

// One open conditional block.
struct IfInfo {
  BLK_TYPE kind;
  ENV_TYPE saved_env;  // the if_env in force before the block's `if`
  bool branch_taken;
  bool operator==(const IfInfo&) const = default;
};

// One open for loop. NaN compares equal to itself here, so an untouched
// entry always equals its copy.
struct ForInfo {
  int line_i;   // index of the line holding the `for` in its file's lines
  int token_t;  // position in that line of the token that ends the `for`
  Name for_var;
  Value for_end;
  Value for_step;
  const void* file_id;     // identity of the file whose lines `line_i` indexes
  int64_t iterations = 1;  // iterations begun so far; not part of equality
  bool operator==(const ForInfo& o) const;
};

struct LabelAtPC {
  Name name;
  int64_t lpc;
  Name fname;
};
struct LabelAtLPC {
  Name name;
  int64_t pc;
};

// The pseudo-random generator of `rnd(` and `randomize`.
struct RandomGenerator {
  std::unique_ptr<gmp_randclass> gen;
  void seed_from_system();
  void seed_from_value(const Value& v);  // same value, same sequence
  double draw_double();                  // uniform in [0, 1), 53 random bits
  mpz_class draw_int(const mpz_class& lo, const mpz_class& hi);  // closed range
};

// One interned name. A Name points at `text`, the first member of this
// standard-layout record, so interned() finds the record without a lookup.
struct InternedName {
  std::string text;
  NameTraits traits;
  bool traits_known = false;
  // Kept by the name table (symbols.cpp): the number of scopes holding the
  // name and the slot of the first, so that a name held in one scope (most
  // labels) is found without the table's index. Valid only while
  // `table_generation` is the table's; a cleared table starts a new one.
  uint32_t table_generation = 0;
  uint32_t holders = 0;
  uint32_t first_slot = 0;
};
// The index of the interned names by text: a lookup compares texts only on
// a full hash match.
class NameLookup {
 public:
  // The name with this text, or null.
  Name find(std::string_view text) const;
  // Enters a name whose text is not in the index yet.
  void insert(Name name);
  size_t size() const { return cells_.size(); }
  void clear() { cells_.clear(); }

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
  const Value* intern(Value v);
  size_t size() const { return values_.size(); }
  void clear() {
    values_.clear();
    cells_.clear();
  }

 private:
  struct Cell {
    uint64_t h = 0;
    const Value* value = nullptr;
    bool empty() const { return value == nullptr; }
    uint64_t hash() const { return h; }
  };
  std::deque<Value> values_;
  FlatCells<Cell, 256> cells_;
};

// The pool record of an interned name.
inline InternedName& interned(Name name) {
  static_assert(std::is_standard_layout_v<InternedName>);
  // A pointer to the first member of a standard-layout object converts to a
  // pointer to the object itself.
  return const_cast<InternedName&>(*reinterpret_cast<const InternedName*>(name));
}

struct AssemblerState {
  NameTable nametable;
  std::vector<int64_t> nametable_next_level;
  std::vector<IfInfo> if_stack;
  ENV_TYPE if_env = ENV_TYPE::TRUE_BLOCK;
  std::vector<ForInfo> for_stack;
  // Run-wide counts behind the parser's bounds on the work of pass 1: the
  // iterations begun by all loops, and the command-line entries, records and
  // stored expansion tokens made so far.
  int64_t loop_iterations = 0;
  int64_t stored_records = 0;
  std::string in_macro_def;
  std::unordered_set<std::string> early_macro_defs;
  int current_pass = 1;
  int64_t PC = 0;
  int64_t LPC = 0;
  std::time_t datetime_asmstart = 0;
  std::bitset<65536> guard_addresses;
  bool save_found = false;
  int64_t anon_label_counter = 0;
  std::unordered_map<int64_t, std::vector<LabelAtPC>> all_labels_pc;
  std::unordered_map<int64_t, std::vector<LabelAtLPC>> all_labels_lpc;
  bool verbose_output = false;
  int canvas_value = 0;
  CPU cpu_type = CPU::_6502;
  std::vector<Name> global_constants;
  std::unordered_set<Name> global_constants_set;
  bool show_optimisations = false;
  int warn_state = 1;
  int prev_warn_state = 1;
  std::vector<std::string> source_files;
  std::unordered_set<std::string> source_files_set;

  // Supporting state of the subsystems.
  RandomGenerator random;
  ScopeArena scopes;
  RpnPool rpn_pool;
  std::deque<InternedName> name_pool;
  NameLookup name_index;
  ValuePool value_pool;
};

// Never destroyed: tearing down millions of names, scopes and entries at
// process exit costs as much as a large part of the run and serves nothing.
// reset_state() still gives a fresh state within one process.
extern AssemblerState& state;

// Gives every field its initial value (the built-in symbols are entered by
// the driver, which owns that step). Also empties the name pool.
void reset_state();

// Sets LPC after a range check: outside 0..65535 the run ends with
// "logical PC out of bounds (check 'org' directive)".
void set_LPC(const mpz_class& lpc, Name fname, int line_nr);
void set_LPC(int64_t lpc, Name fname, int line_nr);

}  // namespace vorel
