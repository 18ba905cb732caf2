// The symbol table's interface: scope paths, the name table and its entries,
// existence tests, lookups, updates and anonymous labels.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "frame/flat_cells.h"
#include "frame/frame.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// An expression in reverse Polish order.
using RpnList = std::vector<Token>;

// A scope path, interned: an id into the state's arena of paths. Equal paths
// are equal ids because each path is created exactly once, so comparing and
// hashing ids is comparing and hashing paths by value.
using ScopeId = uint32_t;
inline constexpr ScopeId ROOT_SCOPE = 0;  // the path (0)

// A path's node: 8 bytes, as a loop makes one per iteration. The last number
// is kept here when it fits in 32 bits (every number that opening a scope
// hands out does, as ids are 32-bit); any other is kept in the arena's map
// of wide numbers. The path's length is not kept: it is counted by walking
// to the root, which is a few steps, and opening scope after scope under the
// same path counts it once (see ScopeArena).
inline constexpr uint32_t WIDE_NUMBER = UINT32_MAX;
struct ScopeNode {
  ScopeId parent;  // the root's parent is the root
  uint32_t last;   // the path's last number, or WIDE_NUMBER
};
static_assert(sizeof(ScopeNode) == 8);

// A read-only view of an expression's tokens, in reverse Polish order: a
// stored list, or a list the caller holds.
using RpnView = std::span<const Token>;

// The head of a list in the run's pool of expressions: its length, with its
// tokens right after it.
struct alignas(uint64_t) RpnHead {
  uint32_t size;
  // Kept by the expression layer: what its evaluations have learnt of the
  // list's form (0: nothing yet), so that later ones skip the tests that the
  // form answers. The list never changes, so a form once learnt holds.
  mutable uint8_t walk_form = 0;
  const Token* tokens() const { return std::launder(reinterpret_cast<const Token*>(this + 1)); }
  Token* tokens() { return std::launder(reinterpret_cast<Token*>(this + 1)); }
};
static_assert(alignof(Token) <= alignof(RpnHead) && sizeof(Token) % sizeof(RpnHead) == 0 &&
              sizeof(RpnHead) == sizeof(uint64_t));

// A list kept in the run's pool of expressions (see RpnPool): one pointer to
// the list's head, so a record that holds it stays small and copies it for
// free. Null only in a record still being filled in; the empty list stands
// for "no expression".
class StoredRpn {
 public:
  StoredRpn() = default;
  explicit StoredRpn(const RpnHead* head) : head_(head) {}
  RpnView operator*() const { return RpnView(head_->tokens(), static_cast<size_t>(head_->size)); }
  // For reads like `rpn->size()`: the view, held for the expression.
  struct Arrow {
    RpnView view;
    const RpnView* operator->() const { return &view; }
  };
  Arrow operator->() const { return Arrow{**this}; }
  // The list's identity: equal for the same stored list only.
  const RpnHead* get() const { return head_; }
  explicit operator bool() const { return head_ != nullptr; }

 private:
  const RpnHead* head_ = nullptr;
};

// The run's pool of expressions kept for pass 2. Lists interned here are
// shared: equal token lists are one immutable list, so re-parsing a line in
// every iteration of a loop, or the same operand on many lines, keeps a
// single copy. Lists are equal when every token is equal in every field,
// texts and big integers by value and doubles by their bits (so 0.0 and -0.0
// stay apart). The lists live in the pool's own chunks, each after a head
// that holds its length: a list costs no allocation of its own, and since
// chunks never move, every list keeps its address until the pool is cleared
// with the rest of the state.
class RpnPool {
 public:
  RpnPool() = default;
  RpnPool(const RpnPool&) = delete;
  RpnPool& operator=(const RpnPool&) = delete;
  ~RpnPool() { clear(); }
  // The pooled list equal to `list`, made from it when there is none yet.
  StoredRpn intern(RpnList&& list);
  // The same for a list the caller keeps (a conversion's scratch list): it
  // is copied only when the pool has no equal list, so a list met before
  // costs nothing.
  StoredRpn intern(RpnView list);
  // `list` itself, kept unshared for the rest of the run.
  StoredRpn keep(RpnList&& list);
  StoredRpn keep(RpnView list);
  // The number of interned lists.
  size_t size() const { return cells_.size(); }
  // Releases every list (and the payloads their tokens hold).
  void clear();

 private:
  template <class List>
  StoredRpn find_or_keep(List&& list);
  // Room for a head and `count` tokens, at an address that never changes.
  uint64_t* room(size_t count);

  struct Cell {
    uint64_t h = 0;
    const RpnHead* head = nullptr;
    bool empty() const { return head == nullptr; }
    uint64_t hash() const { return h; }
  };
  // A chunk of storage in words, whose heads and tokens are made as lists
  // are stored: lists, each after its head, from `first` up to `used`.
  struct Chunk {
    uint64_t* first;
    uint64_t* used;
  };
  // Filled in order; a list too long for a chunk gets one of its own.
  std::vector<Chunk> chunks_;
  size_t open_ = 0;           // the ordinary chunk being filled, while next_ is set
  uint64_t* next_ = nullptr;  // its free room
  uint64_t* end_ = nullptr;
  FlatCells<Cell, 256> cells_;
};

// A stored expression: evaluated in `eval_scope` whenever it is used. The
// token list is shared and immutable, and lives in the run's pool of
// expressions until the state is reset (the pointer owns nothing); keep a
// copy of the ScopedRpn (not a reference into the table) while the table
// may change under you.
struct ScopedRpn {
  ScopeId eval_scope = ROOT_SCOPE;
  StoredRpn rpn;
};

// A macro definition. Shared and appendable: recording a body appends in place.
struct MacroInfo {
  std::vector<Name> macro_params;
  std::vector<Token> macro_body;
};

// A name-table entry: a stored expression, a plain value or a macro. Told
// apart by the variant's index alone (std::get_if), never by content.
using Entry = std::variant<ScopedRpn, Value, std::shared_ptr<MacroInfo>>;

// The name table: insertion-ordered slots (never moved, so a handed-out entry
// survives later insertions) plus a hash index keyed by (scope, name).
// Readers that walk the whole table (the export of root names, the dump)
// iterate `slots` in order; nothing else should be written here directly.
// A store that grows by one element at a time, in chunks of a fixed
// power-of-two count in bulk memory: an element never moves (a handed-out
// pointer stays valid), the k-th is found with a shift and a mask, and
// growing costs neither the slack of a doubling vector nor its copies. The
// stores of the name table and the scope paths grow by every iteration of a
// loop. Elements are value-made when their chunk is.
template <class T, size_t CHUNK_BITS>
class ChunkedStore {
 public:
  class const_iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using pointer = const T*;
    using iterator_category = std::forward_iterator_tag;
    const_iterator() = default;
    const_iterator(const ChunkedStore* store, size_t k) : store_(store), k_(k) {}
    const T& operator*() const { return (*store_)[k_]; }
    const T* operator->() const { return &(*store_)[k_]; }
    const_iterator& operator++() {
      ++k_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(store_, k_++); }
    bool operator==(const const_iterator& o) const { return k_ == o.k_; }

   private:
    const ChunkedStore* store_ = nullptr;
    size_t k_ = 0;
  };

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t k) { return chunks_[k >> CHUNK_BITS][k & CHUNK_MASK]; }
  const T& operator[](size_t k) const { return chunks_[k >> CHUNK_BITS][k & CHUNK_MASK]; }
  // A new element at the end, as value-made.
  T& emplace_back() {
    if ((size_ & CHUNK_MASK) == 0) [[unlikely]]
      add_chunk();
    return (*this)[size_++];
  }
  void push_back(const T& value) { emplace_back() = value; }
  // Grows to `count` elements (never shrinks).
  void grow_to(size_t count) {
    while (chunks_.size() << CHUNK_BITS < count) add_chunk();
    if (size_ < count) size_ = count;
  }
  void clear() {
    chunks_.clear();
    size_ = 0;
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

 private:
  static constexpr size_t CHUNK_COUNT = size_t{1} << CHUNK_BITS;
  static constexpr size_t CHUNK_MASK = CHUNK_COUNT - 1;
  struct FreeChunk {
    void operator()(T* chunk) const {
      std::destroy_n(chunk, CHUNK_COUNT);
      bulk_free(chunk, CHUNK_COUNT * sizeof(T));
    }
  };
  // Out of line: a store's common growth then keeps no registers.
  [[gnu::noinline]] void add_chunk() { chunks_.push_back(new_chunk()); }
  static std::unique_ptr<T[], FreeChunk> new_chunk() {
    auto* chunk = static_cast<T*>(bulk_allocate(CHUNK_COUNT * sizeof(T)));
    std::uninitialized_value_construct_n(chunk, CHUNK_COUNT);
    return std::unique_ptr<T[], FreeChunk>(chunk);
  }
  std::vector<std::unique_ptr<T[], FreeChunk>> chunks_;
  size_t size_ = 0;
};

// A key of the name table. Packed to 4-byte alignment so that a slot can
// keep it in the room the entry leaves after its tag (see NameSlot).
struct [[gnu::packed, gnu::aligned(4)]] NameKey {
  ScopeId scope;
  Name name;
  bool operator==(const NameKey& o) const { return scope == o.scope && name == o.name; }
};
// The index of the name table: (scope, name) -> position in `slots`, in
// 16-byte cells.
class NameIndex {
 public:
  // The position stored under `key`, or null.
  const uint32_t* find(const NameKey& key) const;
  // The position under `key`, storing `pos` there first when the key is
  // new; the flag tells whether it was.
  std::pair<uint32_t, bool> try_emplace(const NameKey& key, uint32_t pos);
  size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.size() == 0; }
  void clear() { cells_.clear(); }

 private:
  struct Cell {
    Name name = nullptr;
    ScopeId scope = ROOT_SCOPE;
    uint32_t pos = UINT32_MAX;  // UINT32_MAX in an empty cell
    bool empty() const { return pos == UINT32_MAX; }
    uint64_t hash() const { return key_hash(NameKey{scope, name}); }
  };
  static uint64_t key_hash(const NameKey& key) {
    // Names are pointers into the pool and scopes small counters.
    return reinterpret_cast<uintptr_t>(key.name) + uint64_t{key.scope} * 0xBF58476D1CE4E5B9ull;
  }
  FlatCells<Cell> cells_;
};
// A slot of the name table. The entry may lend the bytes after its tag to
// the next members, so the rank and the key sit there: a slot takes 56 bytes
// instead of 64, and a loop stores one per iteration.
inline constexpr uint8_t MAX_RANK = 255;
struct NameSlot {
  [[no_unique_address]] Entry entry;
  // How many slots its scope held once this one was stored, up to MAX_RANK:
  // the newest slot's rank is its scope's count, kept here for free.
  uint8_t rank = 0;
  NameKey key;
};
static_assert(sizeof(NameSlot) <= 56, "the key no longer fits after the entry's tag");
// The slots in insertion order (the k-th found with a shift and a mask:
// every lookup reads one).
using NameSlots = ChunkedStore<NameSlot, 8>;
// Per-scope sorted addresses of the anonymous labels, built on demand and
// rebuilt only when an anonymous label has been stored since. A table that
// never stored one has version 0, which the empty index matches.
struct AnonLabelIndex {
  uint64_t built_version = 0;
  std::unordered_map<ScopeId, std::vector<int64_t>> by_scope;
};
// ---------------------------------------------------------------------------
// How the name table holds a key, and the rule that keeps its routes in
// agreement.
//
// A key (scope, name) is held by a slot (NameSlot, in the order of first
// storing) or, for a loop's variable, by a binding of the scope (below).
// A key is found by five routes, declared here and in NameTable:
//  1. the name's interned record (InternedName: `holders`, `first_slot`,
//     valid while its `table_generation` is the table's `generation`): a
//     name no scope holds is answered at once, one held by a single slot
//     (most labels) from that slot;
//  2. the bindings: per scope id an integer and a one-byte tag naming the
//     bound name (`tag_names`), the tags of the last two names bound at
//     hand (`last_bound`);
//  3. a scope's list of slots (`scopes`, `next_in_scope`) while it holds at
//     most SMALL_SCOPE, else `index` (a loop iteration's or a macro call's
//     few entries are found by the list, the root's many by the index);
//  4. `last_upstream`, the slot an upstream lookup last found;
//  5. for the dump, `moved` and `binding_marks`, which put the bindings back
//     among the slots in the order entries were made.
// The holding rule, which every route relies on:
//  - a scope holds a name once, by a binding or by a slot, never both;
//  - bindings are made in the order of their scopes' ids: a scope binds
//    one name at most, only while it holds no slot and no later scope
//    binds, never in the root and never a name of the assembler's own ("$"
//    first);
//  - storing under a bound name in its scope moves the binding into a slot
//    (its tag cleared, `moved` naming the slot), which holds the name from
//    then on and stands in the binding's place in the order;
//  - a record counts each scope that holds its name once (a binding and the
//    slot it moved into are one holder), and its `first_slot` is NO_SLOT
//    while its one holder is a binding;
//  - the newest slot of a scope counts its slots (`rank`, up to MAX_RANK),
//    and `index` holds the keys of exactly the scopes with more than
//    SMALL_SCOPE;
//  - a new holder of a name forgets `last_upstream` if it is that name's.
// One function keeps the rule: every store (an entry, a loop's variable, a
// pass-2 update) asks `hold` (symbols.cpp) how the key is held, and builds
// with assertions (the tests' copy, the sanitizer build) check the rule
// there for the key stored.
inline constexpr uint32_t NO_SLOT = UINT32_MAX;
inline constexpr uint32_t SMALL_SCOPE = 8;  // most entries of a scope found by its list
struct ScopeSlots {
  uint32_t first = NO_SLOT;  // the newest slot of the scope (its rank counts them)
};
// The last slot holding a stored expression that an upstream lookup found,
// with what it was asked: pass 2 replaces such an entry by its value right
// after looking it up, and the same name is often looked up again from the
// same scope.
struct UpstreamHit {
  Name sym = nullptr;
  ScopeId dir = ROOT_SCOPE;
  NameSlot* slot = nullptr;
};
// A loop variable of 64 bits, kept as a binding of its iteration's scope
// instead of a slot: a loop opens a scope and stores its variable there in
// every iteration, and a binding costs 9 bytes (its value, and a one-byte
// tag naming the bound name, per scope id) where a slot, its link and its
// scope's list cost 64. Which scopes bind, and what becomes of a binding
// when an entry is stored over it, is the holding rule's (above).
struct ScopeBinding {
  int64_t value;
};
// A binding's tag: NO_TAG for a scope that binds nothing (or no longer),
// else the bound name's index in `tag_names`. The first MAX_TAG names bound
// since the table was cleared get one each; a later name is never bound (it
// is stored as an entry, which reads the same).
inline constexpr uint8_t NO_TAG = 0;
inline constexpr uint8_t MAX_TAG = UINT8_MAX;
// The bindings and their tags per scope id, in blocks that hold both for
// the same scopes, so that one look-up finds the block of either.
class BindingStore {
 public:
  // One past the last scope id with room: the last binding's.
  size_t size() const { return size_; }
  ScopeBinding& value(size_t scope) { return block(scope).values[scope & BLOCK_MASK]; }
  const ScopeBinding& value(size_t scope) const { return block(scope).values[scope & BLOCK_MASK]; }
  uint8_t& tag(size_t scope) { return block(scope).tags[scope & BLOCK_MASK]; }
  uint8_t tag(size_t scope) const { return block(scope).tags[scope & BLOCK_MASK]; }
  // Room up to `count` scopes (never shrinks); new room binds nothing.
  void grow_to(size_t count) {
    blocks_.grow_to((count + BLOCK_MASK) >> BLOCK_BITS);
    if (size_ < count) size_ = count;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr size_t BLOCK_BITS = 10;
  static constexpr size_t BLOCK_MASK = (size_t{1} << BLOCK_BITS) - 1;
  // Only the tags are cleared when a block is made: a value is read only
  // where a tag says it was written.
  struct Block {
    ScopeBinding values[BLOCK_MASK + 1];
    uint8_t tags[BLOCK_MASK + 1];
    Block() : tags{} {}
  };
  Block& block(size_t scope) { return blocks_[scope >> BLOCK_BITS]; }
  const Block& block(size_t scope) const { return blocks_[scope >> BLOCK_BITS]; }
  ChunkedStore<Block, 0> blocks_;
  size_t size_ = 0;
};
// Where the bindings sit among the slots in the order entries were made,
// run-length coded: binding number `bindings` and those after it, up to the
// next mark, came when the table held `slots` slots. A mark is added only
// when slots were stored since the last binding, so a loop whose body
// stores no names costs one mark in all.
struct BindingMark {
  uint32_t slots;
  uint32_t bindings;
};
struct NameTable {
  NameSlots slots;
  ChunkedStore<uint32_t, 10> next_in_scope;  // per slot: the next older slot of its scope
  ChunkedStore<ScopeSlots, 9> scopes;        // per scope id, made on first use
  NameIndex index;
  uint64_t anon_version = 0;  // bumped whenever a "$ANON" entry is stored
  AnonLabelIndex anon;
  uint32_t generation = 0;  // the interned records' holder counts of this table
  UpstreamHit last_upstream;
  BindingStore bindings;  // per scope id, made up to the last binding's
  // By tag; NO_TAG names nothing. In place, so that a lookup reads a name
  // with one load.
  std::array<Name, size_t{MAX_TAG} + 1> tag_names{};
  size_t tags_given = 0;
  std::unordered_map<Name, uint8_t> tag_of;  // the reverse, for the names that have one
  // The tags of the last two names bound: a loop binds the same name in
  // every iteration, nested loops two names in turn (null: none yet).
  Name last_bound[2] = {nullptr, nullptr};
  uint8_t last_tag[2] = {NO_TAG, NO_TAG};
  uint32_t binding_count = 0;  // bindings made, moved ones included
  std::vector<BindingMark> binding_marks;
  // The bindings moved into slots: scope id -> the slot that holds the
  // entry now, and stands in the binding's place in the order.
  std::unordered_map<ScopeId, uint32_t> moved;
  void clear() {
    slots.clear();
    next_in_scope.clear();
    scopes.clear();
    index.clear();
    anon_version = 0;
    anon = AnonLabelIndex{};
    ++generation;
    last_upstream = UpstreamHit{};
    bindings.clear();
    tag_names.fill(nullptr);
    tags_given = 0;
    tag_of.clear();
    last_bound[0] = last_bound[1] = nullptr;
    last_tag[0] = last_tag[1] = NO_TAG;
    binding_count = 0;
    binding_marks.clear();
    moved.clear();
  }
  // The entries held, each slot and each binding counted once: what the
  // bound on the records kept by pass 1 counts.
  size_t entry_count() const { return slots.size() + binding_count - moved.size(); }
};

// Scope arena: node 0 is the root path (0). `children` finds a path by
// (parent, last number) for scope_child. Only callers that name a known path
// need it, and nametable_level_down makes paths that cannot exist yet, so the
// index is built on the first scope_child call (over the nodes [1, indexed))
// and kept up to date from then on; until then opening a scope is a push.
struct ScopeChildKey {
  ScopeId parent;
  int64_t last;
  bool operator==(const ScopeChildKey&) const = default;
};
struct ScopeChildKeyHash {
  size_t operator()(const ScopeChildKey& k) const noexcept {
    return std::hash<int64_t>()(k.last) * 1000003u ^ k.parent;
  }
};
struct ScopeArena {
  ChunkedStore<ScopeNode, 9> nodes = root_only();  // one per iteration of a loop
  std::unordered_map<ScopeId, int64_t> wide;       // the last numbers of WIDE_NUMBER nodes
  std::unordered_map<ScopeChildKey, ScopeId, ScopeChildKeyHash> children;
  size_t indexed = 1;
  // The path whose length was counted last, and that length: a loop opens
  // every iteration's scope under the same path.
  ScopeId counted = ROOT_SCOPE;
  uint32_t counted_length = 1;
  static ChunkedStore<ScopeNode, 9> root_only() {
    ChunkedStore<ScopeNode, 9> nodes;
    nodes.push_back(ScopeNode{ROOT_SCOPE, 0});
    return nodes;
  }
  void clear() {
    nodes = root_only();
    wide.clear();
    children.clear();
    indexed = 1;
    counted = ROOT_SCOPE;
    counted_length = 1;
  }
};

// ---------------------------------------------------------------------------
// Scope paths.

// A new child scope of `dir`: `dir` followed by the counter of
// symbols_state.nametable_next_level for the new length, which then goes up by one.
// A path of MAX_SCOPE numbers or more ends the run with "maximum scope depth
// reached (runaway recursion?)" before any counter changes.
ScopeId nametable_level_down(ScopeId dir);
// The parent path; the root's parent is the root. Changes nothing.
ScopeId nametable_level_up(ScopeId dir);

// Number of numbers in the path (the root has 1).
uint32_t scope_length(ScopeId scope);
// The path's numbers, the root's 0 first.
std::vector<int64_t> scope_numbers(ScopeId scope);
// Debug text form: "(0,)" for the root, "(0, 3, 1)" otherwise.
std::string scope_to_string(ScopeId scope);
// The interned path `parent` followed by `number` (made when new). Touches
// no counter; for callers that name a known path.
ScopeId scope_child(ScopeId parent, int64_t number);
// The interned path of these numbers; numbers[0] is the root's 0 and is not
// read. An empty sequence gives the root.
ScopeId scope_from_numbers(const std::vector<int64_t>& numbers);

// ---------------------------------------------------------------------------
// Entering entries. A present key keeps its place and gets the new entry.
// A plain value counts toward the bound on values held (frame/state.h) for
// as long as an entry holds it; the callers check the bound.

// Stores a ScopedRpn (eval_scope, val). "$PC"/"$LPC" identifiers in `val`
// are first replaced, in `val` itself, by hexadecimal INTEGER tokens holding
// the current PC/LPC.
void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId eval_scope, RpnList& val);
void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId eval_scope, RpnList&& val);
// Stores a plain value or a macro unchanged (eval_scope is not used).
void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId eval_scope, Value val);
void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId eval_scope,
                      std::shared_ptr<MacroInfo> val);
// Stores a plain integer value (a loop's variable): as a binding of
// `sym_scope` when the scope can take one (the holding rule, above), else
// as an entry. Either reads as an entry holding that integer.
void add_integer_to_nametable(Name sym, ScopeId sym_scope, int64_t val);
// The same, interning `sym`.
void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope, RpnList& val);
void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope, RpnList&& val);
void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope, Value val);
void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope,
                      std::shared_ptr<MacroInfo> val);

// The built-in symbols PI, FALSE, TRUE and VERSION, each a plain value in the
// root scope, entered in this order (the driver does so before pass 1).
void enter_builtin_symbols();
// Whether `name` is one of them.
bool is_builtin_symbol(std::string_view name);

// ---------------------------------------------------------------------------
// Existence tests. "$PC" and "$LPC" exist everywhere. The text overloads
// intern nothing: a text never interned is in no scope.

// Whether (dir, sym) is a key of the table.
bool exists_in_nametable(Name sym, ScopeId dir);
bool exists_in_nametable(std::string_view sym, ScopeId dir);
// Whether dir or one of its ancestors (the root last) holds sym.
bool exists_in_nametable_upstream(Name sym, ScopeId dir);
bool exists_in_nametable_upstream(std::string_view sym, ScopeId dir);

// ---------------------------------------------------------------------------
// Lookups. For "$PC"/"$LPC": the counter's value at the call. For a loop
// variable kept as a binding: its integer, which reads exactly as an entry
// holding that integer Value would. Otherwise the stored entry itself (never
// a copy; the pointer stays valid for the whole run, and a replacement of
// the entry shows through it), or none.
struct SymbolLookup {
  const Entry* entry = nullptr;
  std::optional<int64_t> counter;
  std::optional<int64_t> integer;
  bool found() const { return entry != nullptr || counter.has_value() || integer.has_value(); }
  explicit operator bool() const { return found(); }
  // The counter or the bound integer: either is a plain integer operand.
  std::optional<int64_t> number() const { return counter ? counter : integer; }
};

// The entry of exactly (dir, sym) (inline below).
inline SymbolLookup lookup_in_nametable(Name sym, ScopeId dir);
SymbolLookup lookup_in_nametable(std::string_view sym, ScopeId dir);
// The entry of the innermost of dir and its ancestors that holds sym
// (inline below).
inline SymbolLookup lookup_in_nametable_upstream(Name sym, ScopeId dir);
SymbolLookup lookup_in_nametable_upstream(std::string_view sym, ScopeId dir);
// The same two lookups by the table's own walk, for a name that dir does
// not bind.
SymbolLookup lookup_in_nametable_walked(Name sym, ScopeId dir);
SymbolLookup lookup_in_nametable_upstream_walked(Name sym, ScopeId dir);

// ---------------------------------------------------------------------------
// Updates (pass 2): replace a present entry in place; never create one. The
// new value is held in place of the old one, as when entering entries.

// Replaces the entry of exactly (dir, sym) when present.
void update_in_nametable(Name sym, ScopeId dir, Value val);
void update_in_nametable(std::string_view sym, ScopeId dir, Value val);
// Replaces the entry of the innermost of dir and its ancestors holding sym.
void update_in_nametable_upstream(Name sym, ScopeId dir, Value val);
void update_in_nametable_upstream(std::string_view sym, ScopeId dir, Value val);

// ---------------------------------------------------------------------------
// Anonymous labels.

// Reads a run of MINUS (or of PLUS) tokens at the start of a branch operand:
// ("--", 2), ("+", 1), or ("", 0) when the operand starts with neither.
std::pair<std::string, int> get_anon_label(TokenView tokens);

// The address of the anonymous label that reference `s` ("-"*n or "+"*n)
// names among the anonymous labels stored under exactly `scope`, measured
// from LPC + 2. Every failure ends the run through `error(…, fname, line_nr)`.
int64_t find_anon_label(std::string_view s, ScopeId scope, Name fname, int line_nr);

// ---------------------------------------------------------------------------
// Debug dump of the whole table to the standard output stream.
void nametable_pretty_print();

struct LabelAtPC {
  Name name;
  int64_t lpc;
  Name fname;
};
struct LabelAtLPC {
  Name name;
  int64_t pc;
};
struct DefinedLabel {
  Name name;
  int64_t pc;
  int64_t lpc;
  Name fname;
};

// The symbol layer's part of the assembler state: the name table, the
// scopes, the expression pool, the global constants and the labels by
// address (the listing and the sourcemap read them, the parser enters them).
struct SymbolsState {
  NameTable nametable;
  std::vector<int64_t> nametable_next_level;
  ScopeArena scopes;
  RpnPool rpn_pool;
  std::vector<Name> global_constants;
  std::unordered_set<Name> global_constants_set;
  // Every label definition in order; the maps by address are filled from
  // it, up to `labels_indexed`, only when a reader asks (labels_by_pc and
  // labels_by_lpc), as most runs never read them. A deque grows in small
  // blocks of bulk memory, without the copies of a doubling vector.
  std::deque<DefinedLabel, BulkAllocator<DefinedLabel>> labels;
  size_t labels_indexed = 0;
  std::unordered_map<int64_t, std::vector<LabelAtPC>> all_labels_pc;
  std::unordered_map<int64_t, std::vector<LabelAtLPC>> all_labels_lpc;

  // Back to the state of a new run, store by store: the expression pool
  // never moves (its lists keep their addresses), so the part is not made
  // anew. A field added above is reset here.
  void reset() {
    nametable.clear();
    nametable_next_level.assign(MAX_SCOPE + 10, 0);
    labels.clear();
    labels_indexed = 0;
    all_labels_pc.clear();
    all_labels_lpc.clear();
    global_constants.clear();
    global_constants_set.clear();
    scopes.clear();
    rpn_pool.clear();
  }
};
extern SymbolsState& symbols_state;

// The binding of sym by exactly dir, or null. When there is one it answers
// both lookups at once: dir is the first scope they try, and holds no slot
// of sym (the holding rule). Inline, as a loop's body reads its variable
// from the iteration's scope in both passes.
inline const ScopeBinding* binding_in(Name sym, ScopeId dir) {
  const NameTable& table = symbols_state.nametable;
  if (dir >= table.bindings.size()) return nullptr;
  const uint8_t tag = table.bindings.tag(dir);
  if (tag == NO_TAG || table.tag_names[tag] != sym) return nullptr;
  return &table.bindings.value(dir);
}

inline SymbolLookup lookup_in_nametable(Name sym, ScopeId dir) {
  if (const ScopeBinding* b = binding_in(sym, dir)) return SymbolLookup{nullptr, {}, b->value};
  return lookup_in_nametable_walked(sym, dir);
}

inline SymbolLookup lookup_in_nametable_upstream(Name sym, ScopeId dir) {
  if (const ScopeBinding* b = binding_in(sym, dir)) return SymbolLookup{nullptr, {}, b->value};
  return lookup_in_nametable_upstream_walked(sym, dir);
}

// Notes a label definition: `name` at physical address `pc` and logical
// address `lpc`, in file `fname`.
void note_label(Name name, int64_t pc, int64_t lpc, Name fname);
// The labels by physical and by logical address, each address's labels in
// order of definition; every label noted so far is in them.
const std::unordered_map<int64_t, std::vector<LabelAtPC>>& labels_by_pc();
const std::unordered_map<int64_t, std::vector<LabelAtLPC>>& labels_by_lpc();

}  // namespace vorel
