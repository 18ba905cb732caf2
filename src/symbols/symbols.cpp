// The name table: entering entries, the existence tests, the lookups and the
// pass-2 updates. All outward operations share one walk, so they try the
// same scopes in the same order and always agree.
#include "symbols/symbols.h"

#include <algorithm>
#include <numbers>

#include "frame/state.h"

namespace vorel {

// "$PC" and "$LPC" are answered from the counters, never from the table.
static bool is_pc_name(std::string_view s) { return s == "$PC"; }
static bool is_lpc_name(std::string_view s) { return s == "$LPC"; }
static bool is_counter_name(std::string_view s) {
  return !s.empty() && s[0] == '$' && (is_pc_name(s) || is_lpc_name(s));
}

// A text that was never interned cannot be a key; looking it up must not
// intern it either. The text overloads answer the counters (which need no
// interned name) and hand the rest to the Name overloads, null for none.
static Name find_name(std::string_view text) { return frame_state.name_index.find(text); }

// ---------------------------------------------------------------------------
// The index.

const uint32_t* NameIndex::find(const NameKey& key) const {
  const Cell* c = cells_.find(
      key_hash(key), [&](const Cell& k) { return k.name == key.name && k.scope == key.scope; });
  return c ? &c->pos : nullptr;
}

std::pair<uint32_t, bool> NameIndex::try_emplace(const NameKey& key, uint32_t pos) {
  auto [c, added] = cells_.find_or_add(
      key_hash(key), [&](const Cell& k) { return k.name == key.name && k.scope == key.scope; },
      [&] {
        return Cell{key.name, key.scope, pos};
      });
  return {c->pos, added};
}

// ---------------------------------------------------------------------------
// The table.

// The number of scopes of this table holding sym.
static uint32_t holders(const InternedName& n) {
  return n.table_generation == symbols_state.nametable.generation ? n.holders : 0;
}

// The slot of exactly (scope, sym) for a name held in several scopes, from
// the scope's list or the index.
static NameSlot* find_in_scope(Name sym, ScopeId scope) {
  NameTable& table = symbols_state.nametable;
  if (scope >= table.scopes.size()) return nullptr;
  uint32_t k = table.scopes[scope].first;
  if (k == NO_SLOT) return nullptr;
  // The newest slot's rank is the scope's count.
  NameSlot* slot = &table.slots[k];
  if (slot->rank > SMALL_SCOPE) {
    const uint32_t* pos = table.index.find(NameKey{scope, sym});
    return pos == nullptr ? nullptr : &table.slots[*pos];
  }
  for (;;) {
    if (slot->key.name == sym) return slot;
    k = table.next_in_scope[k];
    if (k == NO_SLOT) return nullptr;
    slot = &table.slots[k];
  }
}

// The slot of exactly (scope, sym), or null. A name held in one scope is
// answered from its record, any other from its scope's list or the index.
static NameSlot* find_slot(Name sym, ScopeId scope) {
  NameTable& table = symbols_state.nametable;
  const InternedName& n = interned(sym);
  switch (holders(n)) {
    case 0:
      return nullptr;
    case 1: {
      NameSlot& slot = table.slots[n.first_slot];
      return slot.key.scope == scope ? &slot : nullptr;
    }
    default:
      return find_in_scope(sym, scope);
  }
}

// The slot of the innermost of dir and its ancestors holding sym: dir first,
// the root last and once.
static NameSlot* walk_upstream(Name sym, ScopeId dir) {
  const InternedName& n = interned(sym);
  const uint32_t count = holders(n);
  if (count == 0) return nullptr;
  if (count == 1) {
    // The one holder is found when it is dir or one of its ancestors.
    NameSlot& slot = symbols_state.nametable.slots[n.first_slot];
    for (ScopeId scope = dir;; scope = nametable_level_up(scope)) {
      if (scope == slot.key.scope) return &slot;
      if (scope == ROOT_SCOPE) return nullptr;
    }
  }
  for (ScopeId scope = dir; scope != ROOT_SCOPE; scope = nametable_level_up(scope))
    if (NameSlot* slot = find_in_scope(sym, scope)) return slot;
  return find_in_scope(sym, ROOT_SCOPE);
}

// walk_upstream through the last hit: slots never move, and a slot stored
// since forgot it (see entry_to_store). Out of line, so that the common
// answers below cost no stack frame.
[[gnu::noinline]] static NameSlot* find_slot_upstream_walked(Name sym, ScopeId dir) {
  NameTable& table = symbols_state.nametable;
  UpstreamHit& last = table.last_upstream;
  if (last.sym == sym && last.dir == dir) return last.slot;
  NameSlot* slot = walk_upstream(sym, dir);
  // Only a stored expression is worth keeping: pass 2 replaces it next.
  if (slot != nullptr && std::holds_alternative<ScopedRpn>(slot->entry))
    last = UpstreamHit{sym, dir, slot};
  return slot;
}

// walk_upstream, answering the common cases at once: a name that no scope
// holds (an operator word, an undefined name), a name of one scope read
// from that scope or held by the root, which every scope sees (a label),
// and a name of several scopes that is dir's own newest entry (a loop's
// variable is the first entry of each iteration's scope, and is read from
// inside it).
static NameSlot* find_slot_upstream(Name sym, ScopeId dir) {
  const InternedName& n = interned(sym);
  const uint32_t count = holders(n);
  if (count == 0) return nullptr;
  NameTable& table = symbols_state.nametable;
  if (count == 1) {
    NameSlot& slot = table.slots[n.first_slot];
    if (slot.key.scope == dir || slot.key.scope == ROOT_SCOPE) return &slot;
  } else if (dir < table.scopes.size()) {
    const uint32_t newest = table.scopes[dir].first;
    if (newest != NO_SLOT && table.slots[newest].key.name == sym) return &table.slots[newest];
  }
  return find_slot_upstream_walked(sym, dir);
}

// The entry under (scope, sym), for the caller to fill in place: a present
// key keeps its place, a new one goes to the end of the order. Filling in
// place spares the moves of a value through the layers of the variant.
static Entry& entry_to_store(Name sym, ScopeId scope) {
  NameTable& table = symbols_state.nametable;
  if (is_anon_label_name(*sym)) ++table.anon_version;
  if (NameSlot* present = find_slot(sym, scope)) return present->entry;
  if (table.last_upstream.sym == sym) table.last_upstream = UpstreamHit{};
  const auto pos = static_cast<uint32_t>(table.slots.size());
  NameSlot& slot = table.slots.emplace_back();
  slot.key = NameKey{scope, sym};
  InternedName& n = interned(sym);
  if (holders(n) == 0) {
    n.table_generation = table.generation;
    n.holders = 1;
    n.first_slot = pos;
  } else {
    ++n.holders;
  }
  table.scopes.grow_to(size_t{scope} + 1);
  ScopeSlots& in_scope = table.scopes[scope];
  const uint32_t count =
      in_scope.first == NO_SLOT ? 1 : std::min(table.slots[in_scope.first].rank + 1, int{MAX_RANK});
  slot.rank = static_cast<uint8_t>(count);
  table.next_in_scope.push_back(in_scope.first);
  in_scope.first = pos;
  // A scope that outgrows its list has all its keys indexed from now on.
  if (count == SMALL_SCOPE + 1) {
    for (uint32_t k = pos; k != NO_SLOT; k = table.next_in_scope[k])
      table.index.try_emplace(NameKey{scope, table.slots[k].key.name}, k);
  } else if (count > SMALL_SCOPE + 1) {
    table.index.try_emplace(NameKey{scope, sym}, pos);
  }
  return slot.entry;
}

// Freezes the program counters into an expression about to be stored.
static void freeze_counters(RpnList& val) {
  for (Token& t : val) {
    if (t.kind != TOKEN::IDENTIFIER || t.v.name == nullptr || !is_counter_name(*t.v.name)) continue;
    t = make_integer(
        static_cast<long long>(is_pc_name(*t.v.name) ? frame_state.PC : frame_state.LPC),
        INT_TYPE::HEXADECIMAL);
  }
}

// A stored expression's list, taken into the run's pool of expressions,
// which keeps it until the state is reset: storing allocates nothing of its
// own, equal lists (a loop body's assignments, iteration after iteration)
// are kept once, and pass 2 frees nothing when it replaces the entry by its
// value.
static StoredRpn pooled(RpnList&& val) { return symbols_state.rpn_pool.intern(std::move(val)); }

// ---------------------------------------------------------------------------
// Entering entries.

void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId eval_scope, RpnList& val) {
  freeze_counters(val);
  // The caller keeps (and may reuse) `val`: the pool copies it only when no
  // equal list is kept yet, as in a loop body's assignments it usually is.
  entry_to_store(sym, sym_scope) =
      ScopedRpn{eval_scope, symbols_state.rpn_pool.intern(RpnView(val))};
}

void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId eval_scope, RpnList&& val) {
  freeze_counters(val);
  entry_to_store(sym, sym_scope) = ScopedRpn{eval_scope, pooled(std::move(val))};
}

void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId /*eval_scope*/, Value val) {
  entry_to_store(sym, sym_scope).emplace<1>(std::move(val));
}

// Only from GMP 6.2 on does a number with no limbs of its own (allocated
// count 0) never free or write the limb it reads: an mpz_init'ed number
// reads a shared dummy limb the same way.
static_assert(__GNU_MP_RELEASE >= 60200, "shared limbs need GMP 6.2 or later");

// The shared limb holding `magnitude`, made with its chunk on first use.
[[gnu::noinline]] static const mp_limb_t* new_shared_limb(uint64_t magnitude) {
  std::vector<std::unique_ptr<mp_limb_t[]>>& chunks = symbols_state.nametable.limbs.chunks;
  const size_t c = magnitude / SmallLimbs::CHUNK;
  if (chunks.size() <= c) chunks.resize(c + 1);
  chunks[c] = std::make_unique<mp_limb_t[]>(SmallLimbs::CHUNK);
  for (size_t k = 0; k < SmallLimbs::CHUNK; ++k) chunks[c][k] = c * SmallLimbs::CHUNK + k;
  return &chunks[c][magnitude % SmallLimbs::CHUNK];
}

// The shared limb holding `magnitude` (below SmallLimbs::LIMIT).
static const mp_limb_t* shared_limb(uint64_t magnitude) {
  const std::vector<std::unique_ptr<mp_limb_t[]>>& chunks = symbols_state.nametable.limbs.chunks;
  const size_t c = magnitude / SmallLimbs::CHUNK;
  if (c < chunks.size() && chunks[c]) return &chunks[c][magnitude % SmallLimbs::CHUNK];
  return new_shared_limb(magnitude);
}

const Entry& add_integer_to_nametable(Name sym, ScopeId sym_scope, int64_t val) {
  Entry& entry = entry_to_store(sym, sym_scope);
  const uint64_t magnitude = val < 0 ? 0 - static_cast<uint64_t>(val) : static_cast<uint64_t>(val);
  if (magnitude >= SmallLimbs::LIMIT) {
    entry.emplace<1>(std::in_place_index<0>, static_cast<long>(val));
    return entry;
  }
  // Made without limbs (no allocation), then reading a shared one.
  mpz_class& number = std::get<mpz_class>(entry.emplace<1>(std::in_place_index<0>));
  mpz_roinit_n(number.get_mpz_t(), shared_limb(magnitude), val < 0 ? -1 : 1);
  return entry;
}

void add_to_nametable(Name sym, ScopeId sym_scope, ScopeId /*eval_scope*/,
                      std::shared_ptr<MacroInfo> val) {
  entry_to_store(sym, sym_scope).emplace<2>(std::move(val));
}

void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope, RpnList& val) {
  add_to_nametable(intern(sym), sym_scope, eval_scope, val);
}

void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope, RpnList&& val) {
  add_to_nametable(intern(sym), sym_scope, eval_scope, std::move(val));
}

void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope, Value val) {
  add_to_nametable(intern(sym), sym_scope, eval_scope, std::move(val));
}

void add_to_nametable(std::string_view sym, ScopeId sym_scope, ScopeId eval_scope,
                      std::shared_ptr<MacroInfo> val) {
  add_to_nametable(intern(sym), sym_scope, eval_scope, std::move(val));
}

// ---------------------------------------------------------------------------
// Existence tests.

bool exists_in_nametable(Name sym, ScopeId dir) {
  if (sym == nullptr) return false;
  return is_counter_name(*sym) || find_slot(sym, dir) != nullptr;
}

bool exists_in_nametable(std::string_view sym, ScopeId dir) {
  return is_counter_name(sym) || exists_in_nametable(find_name(sym), dir);
}

bool exists_in_nametable_upstream(Name sym, ScopeId dir) {
  if (sym == nullptr) return false;
  return is_counter_name(*sym) || find_slot_upstream(sym, dir) != nullptr;
}

bool exists_in_nametable_upstream(std::string_view sym, ScopeId dir) {
  return is_counter_name(sym) || exists_in_nametable_upstream(find_name(sym), dir);
}

// ---------------------------------------------------------------------------
// Lookups.

static SymbolLookup counter_lookup(std::string_view sym) {
  SymbolLookup found;
  found.counter = is_pc_name(sym) ? frame_state.PC : frame_state.LPC;
  return found;
}

static SymbolLookup slot_lookup(const NameSlot* slot) {
  SymbolLookup found;
  if (slot != nullptr) found.entry = &slot->entry;
  return found;
}

SymbolLookup lookup_in_nametable(Name sym, ScopeId dir) {
  if (sym == nullptr) return {};
  if (is_counter_name(*sym)) return counter_lookup(*sym);
  return slot_lookup(find_slot(sym, dir));
}

SymbolLookup lookup_in_nametable(std::string_view sym, ScopeId dir) {
  if (is_counter_name(sym)) return counter_lookup(sym);
  return lookup_in_nametable(find_name(sym), dir);
}

SymbolLookup lookup_in_nametable_upstream(Name sym, ScopeId dir) {
  if (sym == nullptr) return {};
  if (is_counter_name(*sym)) return counter_lookup(*sym);
  return slot_lookup(find_slot_upstream(sym, dir));
}

SymbolLookup lookup_in_nametable_upstream(std::string_view sym, ScopeId dir) {
  if (is_counter_name(sym)) return counter_lookup(sym);
  return lookup_in_nametable_upstream(find_name(sym), dir);
}

// ---------------------------------------------------------------------------
// The built-in symbols: the one list of their names and values.

namespace {

struct BuiltinSymbol {
  std::string_view name;
  Value (*value)();
};
constexpr BuiltinSymbol BUILTIN_SYMBOLS[] = {
    {"PI", [] { return Value(std::numbers::pi); }},
    {"FALSE", [] { return Value(mpz_class(FALSE_VALUE)); }},
    {"TRUE", [] { return Value(mpz_class(TRUE_VALUE)); }},
    {"VERSION", [] { return Value(mpz_class(PROG_VERSION)); }},
};

}  // namespace

void enter_builtin_symbols() {
  for (const BuiltinSymbol& b : BUILTIN_SYMBOLS)
    add_to_nametable(b.name, ROOT_SCOPE, ROOT_SCOPE, b.value());
}

bool is_builtin_symbol(std::string_view name) {
  for (const BuiltinSymbol& b : BUILTIN_SYMBOLS)
    if (b.name == name) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Updates. The counters are not special here: no entry is stored under them.

static void replace(NameSlot* slot, Value val) {
  slot->entry.emplace<1>(std::move(val));
  if (is_anon_label_name(*slot->key.name)) ++symbols_state.nametable.anon_version;
}

void update_in_nametable(Name sym, ScopeId dir, Value val) {
  if (sym == nullptr) return;
  if (NameSlot* slot = find_slot(sym, dir)) replace(slot, std::move(val));
}

void update_in_nametable(std::string_view sym, ScopeId dir, Value val) {
  update_in_nametable(find_name(sym), dir, std::move(val));
}

void update_in_nametable_upstream(Name sym, ScopeId dir, Value val) {
  if (sym == nullptr) return;
  if (NameSlot* slot = find_slot_upstream(sym, dir)) replace(slot, std::move(val));
}

void update_in_nametable_upstream(std::string_view sym, ScopeId dir, Value val) {
  update_in_nametable_upstream(find_name(sym), dir, std::move(val));
}

// ---------------------------------------------------------------------------
// Labels by address.

void note_label(Name name, int64_t pc, int64_t lpc, Name fname) {
  symbols_state.labels.push_back(DefinedLabel{name, pc, lpc, fname});
}

// Enters the labels noted since the last read into both maps, in order of
// definition: filling them per label costs two hash probes and two
// allocations, which a run without a listing or sourcemap never repays.
static void index_labels() {
  SymbolsState& s = symbols_state;
  for (; s.labels_indexed < s.labels.size(); ++s.labels_indexed) {
    const DefinedLabel& l = s.labels[s.labels_indexed];
    s.all_labels_pc[l.pc].push_back(LabelAtPC{l.name, l.lpc, l.fname});
    s.all_labels_lpc[l.lpc].push_back(LabelAtLPC{l.name, l.pc});
  }
}

const std::unordered_map<int64_t, std::vector<LabelAtPC>>& labels_by_pc() {
  index_labels();
  return symbols_state.all_labels_pc;
}

const std::unordered_map<int64_t, std::vector<LabelAtLPC>>& labels_by_lpc() {
  index_labels();
  return symbols_state.all_labels_lpc;
}

}  // namespace vorel
