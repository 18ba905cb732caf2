// The name table: entering entries, the existence tests, the lookups and the
// pass-2 updates. All outward operations share one walk, so they try the
// same scopes in the same order and always agree.
#include "symbols/symbols.h"

#include <algorithm>
#include <cassert>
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

// The number of scopes of this table holding sym, by a slot or a binding.
static uint32_t holders(const InternedName& n) {
  return n.table_generation == symbols_state.nametable.generation ? n.holders : 0;
}

// Counts a new scope holding sym; `slot` is its slot, or NO_SLOT for a
// binding (a name held in one scope is answered from its record only when
// that holder is a slot).
static void add_holder(InternedName& n, uint32_t slot) {
  if (holders(n) == 0) {
    n.table_generation = symbols_state.nametable.generation;
    n.holders = 1;
    n.first_slot = slot;
  } else {
    ++n.holders;
  }
}

// What a scope holds under a name: a slot, or the integer it binds (see
// ScopeBinding); neither for nothing. Two pointers, handed back in registers.
struct Held {
  NameSlot* slot = nullptr;
  const ScopeBinding* binding = nullptr;
  explicit operator bool() const { return slot != nullptr || binding != nullptr; }
};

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

// What exactly `scope` holds under a name held in several scopes (or in one
// by a binding): its binding, else its slot (the holding rule allows one).
static Held held_in_scope(Name sym, ScopeId scope) {
  if (const ScopeBinding* b = binding_in(sym, scope)) return Held{nullptr, b};
  return Held{find_in_scope(sym, scope), nullptr};
}

// What exactly `scope` holds under sym. A name held in one scope by a slot
// is answered from its record, any other from the bindings and its scope's
// list or the index.
static Held find_held(Name sym, ScopeId scope) {
  NameTable& table = symbols_state.nametable;
  const InternedName& n = interned(sym);
  const uint32_t count = holders(n);
  if (count == 0) return {};
  if (count == 1 && n.first_slot != NO_SLOT) {
    NameSlot& slot = table.slots[n.first_slot];
    return Held{slot.key.scope == scope ? &slot : nullptr, nullptr};
  }
  return held_in_scope(sym, scope);
}

// What the innermost of dir and its ancestors holding sym holds: dir first,
// the root last and once.
static Held walk_upstream(Name sym, ScopeId dir) {
  const InternedName& n = interned(sym);
  const uint32_t count = holders(n);
  if (count == 0) return {};
  if (count == 1 && n.first_slot != NO_SLOT) {
    // The one holder is found when it is dir or one of its ancestors.
    NameSlot& slot = symbols_state.nametable.slots[n.first_slot];
    for (ScopeId scope = dir;; scope = nametable_level_up(scope)) {
      if (scope == slot.key.scope) return Held{&slot, nullptr};
      if (scope == ROOT_SCOPE) return {};
    }
  }
  for (ScopeId scope = dir;; scope = nametable_level_up(scope)) {
    if (Held held = held_in_scope(sym, scope)) return held;
    if (scope == ROOT_SCOPE) return {};
  }
}

// walk_upstream through the last hit: slots never move, and a slot or a
// binding stored since forgot it (see note_new_holder). Out of line, so
// that the common answers below cost no stack frame.
[[gnu::noinline]] static Held find_upstream_walked(Name sym, ScopeId dir) {
  NameTable& table = symbols_state.nametable;
  UpstreamHit& last = table.last_upstream;
  if (last.sym == sym && last.dir == dir) return Held{last.slot, nullptr};
  const Held held = walk_upstream(sym, dir);
  // Only a stored expression is worth keeping: pass 2 replaces it next.
  if (held.slot != nullptr && std::holds_alternative<ScopedRpn>(held.slot->entry))
    last = UpstreamHit{sym, dir, held.slot};
  return held;
}

// walk_upstream, answering the common cases at once: a name that no scope
// holds (an operator word, an undefined name), a name of one scope read
// from that scope or held by the root, which every scope sees (a label),
// and a name that dir holds as its newest entry (a loop's variable stored
// as a slot, read from inside its iteration). A binding of dir itself is
// answered before the lookups get here (see binding_in), and the walk finds
// it for the other callers.
static Held find_upstream(Name sym, ScopeId dir) {
  const InternedName& n = interned(sym);
  const uint32_t count = holders(n);
  if (count == 0) return {};
  NameTable& table = symbols_state.nametable;
  if (count == 1 && n.first_slot != NO_SLOT) {
    NameSlot& slot = table.slots[n.first_slot];
    if (slot.key.scope == dir || slot.key.scope == ROOT_SCOPE) return Held{&slot, nullptr};
  } else if (dir < table.scopes.size()) {
    const uint32_t newest = table.scopes[dir].first;
    if (newest != NO_SLOT && table.slots[newest].key.name == sym)
      return Held{&table.slots[newest], nullptr};
  }
  return find_upstream_walked(sym, dir);
}

// ---------------------------------------------------------------------------
// Holding a name: where a store goes, a binding or a slot. `hold` alone
// decides it, and so keeps the holding rule (see NameTable); the steps
// below are its parts, called from it only.

// A new holder of sym: counted in its record (`slot` is its slot, or
// NO_SLOT for a binding), and the last upstream hit of sym forgotten, as
// the new holder may hide it.
static void note_new_holder(Name sym, uint32_t slot) {
  NameTable& table = symbols_state.nametable;
  if (table.last_upstream.sym == sym) table.last_upstream = UpstreamHit{};
  add_holder(interned(sym), slot);
}

// A new slot under (scope, sym) at the end of the order, linked into its
// scope's list (and the index, for a scope that outgrows its list).
[[gnu::always_inline]] inline static NameSlot& new_slot(Name sym, ScopeId scope) {
  NameTable& table = symbols_state.nametable;
  const auto pos = static_cast<uint32_t>(table.slots.size());
  NameSlot& slot = table.slots.emplace_back();
  slot.key = NameKey{scope, sym};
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
  return slot;
}

// `binding`, of sym by dir or an ancestor of dir, moved into a new slot,
// which holds its integer: the scope still holds the name, now as any slot
// holds one.
[[gnu::cold]] static NameSlot& move_binding(const ScopeBinding& binding, Name sym, ScopeId dir) {
  NameTable& table = symbols_state.nametable;
  ScopeId scope = dir;
  while (binding_in(sym, scope) != &binding) scope = nametable_level_up(scope);
  const auto pos = static_cast<uint32_t>(table.slots.size());
  NameSlot& slot = new_slot(sym, scope);
  slot.entry.emplace<1>(std::in_place_index<0>, static_cast<long>(binding.value));
  table.bindings.tag(scope) = NO_TAG;
  table.moved.emplace(scope, pos);
  InternedName& n = interned(sym);
  if (n.holders == 1) n.first_slot = pos;
  return slot;
}

// Whether `scope` can bind sym: it holds no slot and neither it nor a later
// scope binds a name, and it is not the root. A name of the assembler's own
// ("$" first: the counters, which no scope answers for, and anonymous
// labels, whose readers walk the slots) is never bound.
static bool can_bind(Name sym, ScopeId scope) {
  const NameTable& table = symbols_state.nametable;
  if (scope == ROOT_SCOPE || scope < table.bindings.size() || sym->starts_with('$')) return false;
  return scope >= table.scopes.size() || table.scopes[scope].first == NO_SLOT;
}

// Notes that the next binding comes after `slots` slots (see BindingMark).
// Out of line: a loop whose body stores no names notes one in all.
[[gnu::noinline]] static void add_binding_mark(uint32_t slots) {
  NameTable& table = symbols_state.nametable;
  table.binding_marks.push_back(BindingMark{slots, table.binding_count});
}

// The tag for bindings of sym (see MAX_TAG), given one on its first
// binding while tags remain; NO_TAG once they are all given. Out of line: a
// loop asks once.
[[gnu::noinline]] static uint8_t tag_for(Name sym) {
  NameTable& table = symbols_state.nametable;
  const auto found = table.tag_of.find(sym);
  uint8_t tag = NO_TAG;
  if (found != table.tag_of.end()) {
    tag = found->second;
  } else if (table.tags_given < MAX_TAG) {
    tag = static_cast<uint8_t>(++table.tags_given);
    table.tag_names[tag] = sym;
    table.tag_of.emplace(sym, tag);
  }
  return tag;
}

// The tag for bindings of sym: one of the last two names' at once.
static uint8_t bound_tag(Name sym) {
  NameTable& table = symbols_state.nametable;
  if (sym == table.last_bound[0]) [[likely]]
    return table.last_tag[0];
  const uint8_t tag = sym == table.last_bound[1] ? table.last_tag[1] : tag_for(sym);
  table.last_bound[1] = table.last_bound[0];
  table.last_tag[1] = table.last_tag[0];
  table.last_bound[0] = sym;
  table.last_tag[0] = tag;
  return tag;
}

// Binds the name whose tag is `tag` to `val` in `scope`, which can take it.
static void bind(uint8_t tag, ScopeId scope, int64_t val) {
  NameTable& table = symbols_state.nametable;
  const auto slots = static_cast<uint32_t>(table.slots.size());
  if (table.binding_marks.empty() || table.binding_marks.back().slots != slots) [[unlikely]]
    add_binding_mark(slots);
  ++table.binding_count;
  table.bindings.grow_to(size_t{scope} + 1);
  table.bindings.value(scope) = ScopeBinding{val};
  table.bindings.tag(scope) = tag;
}

#ifndef NDEBUG
// Whether the holding rule holds for the key (scope, sym) just stored, as
// far as a few steps of each route can tell: the scope holds the name by
// one route only, and once; the record, the list or the index, and the last
// upstream hit all agree with it.
static bool holding_rule_holds(Name sym, ScopeId scope) {
  const NameTable& table = symbols_state.nametable;
  const ScopeBinding* binding = binding_in(sym, scope);
  const NameSlot* slot = find_in_scope(sym, scope);
  if ((binding == nullptr) == (slot == nullptr)) return false;
  const Held held = find_held(sym, scope);
  if (held.slot != slot || held.binding != binding) return false;
  // A binding is checked as it is made: the last in the order of scope ids.
  if (binding != nullptr &&
      (scope == ROOT_SCOPE || sym->starts_with('$') || scope + size_t{1} != table.bindings.size()))
    return false;
  if (slot != nullptr) {
    // Indexed exactly when its scope outgrew the list; listed once.
    const uint32_t newest = table.scopes[scope].first;
    const uint32_t* pos = table.index.find(NameKey{scope, sym});
    if (table.slots[newest].rank > SMALL_SCOPE) {
      if (pos == nullptr || &table.slots[*pos] != slot) return false;
    } else {
      int listed = 0;
      for (uint32_t k = newest; k != NO_SLOT; k = table.next_in_scope[k])
        listed += table.slots[k].key.name == sym;
      if (pos != nullptr || listed != 1) return false;
    }
  }
  const UpstreamHit& last = table.last_upstream;
  return last.sym != sym || walk_upstream(sym, last.dir).slot == last.slot;
}
#endif

// Who asks `hold` for a place.
enum class Store : uint8_t {
  ENTRY,    // an entry of any kind: held by a slot
  INTEGER,  // a loop's variable: bound where the scope can bind it, else as ENTRY
  UPDATE,   // a pass-2 update of what a lookup found: the slot found, or a slot for the binding
};

[[gnu::noinline]] static void hold_integer_in_slot(Name sym, ScopeId scope, int64_t val);

// The one place that decides how (scope, sym) is held, and so keeps the
// holding rule: a loop's integer is bound where the scope can bind it; any
// other store goes to the key's slot, a binding of the key moving into one
// and a new key getting one at the end of the order. Returns the slot whose
// entry the caller replaces (null for INTEGER, which stores its integer
// here). For UPDATE, `found` is what a lookup from `scope` found, maybe a
// binding of an ancestor; ENTRY and INTEGER look in `scope` itself. Builds
// with assertions (the tests' copy, the sanitizer build) check the rule
// here for the key stored.
template <Store STORE>
[[gnu::always_inline]] inline static NameSlot* hold(Name sym, ScopeId scope, Held found = {},
                                                    int64_t integer = 0) {
  if constexpr (STORE == Store::INTEGER) {
    if (can_bind(sym, scope)) {
      if (const uint8_t tag = bound_tag(sym); tag != NO_TAG) {
        note_new_holder(sym, NO_SLOT);
        bind(tag, scope, integer);
        assert(holding_rule_holds(sym, scope));
        return nullptr;
      }
    }
    hold_integer_in_slot(sym, scope, integer);
    return nullptr;
  } else {
    if constexpr (STORE == Store::ENTRY) found = find_held(sym, scope);
    NameSlot* slot = found.slot;
    if (slot != nullptr) {
      // The caller replaces the entry: a value it held is no longer kept.
      if (const Value* old = std::get_if<Value>(&slot->entry)) note_value_dropped(*old);
    } else if (found.binding != nullptr) {
      slot = &move_binding(*found.binding, sym, scope);
    } else if constexpr (STORE == Store::ENTRY) {
      // A new key (an update replaces only what a lookup found).
      note_new_holder(sym, static_cast<uint32_t>(symbols_state.nametable.slots.size()));
      slot = &new_slot(sym, scope);
    }
    assert(slot != nullptr && holding_rule_holds(sym, slot->key.scope));
    return slot;
  }
}

// A stored anonymous label makes the index of their addresses stale.
[[gnu::always_inline]] inline static void note_store(Name sym) {
  if (is_anon_label_name(*sym)) ++symbols_state.nametable.anon_version;
}

// The entry under (scope, sym), for the caller to fill in place. Filling
// in place spares the moves of a value through the layers of the variant.
static Entry& entry_to_store(Name sym, ScopeId scope) {
  note_store(sym);
  return hold<Store::ENTRY>(sym, scope)->entry;
}

// An integer that its scope cannot bind, held by a slot as any entry. Out
// of line, so that binding, a loop's every iteration, keeps no registers.
static void hold_integer_in_slot(Name sym, ScopeId scope, int64_t val) {
  entry_to_store(sym, scope).emplace<1>(std::in_place_index<0>, static_cast<long>(val));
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
  note_value_kept(entry_to_store(sym, sym_scope).emplace<1>(std::move(val)));
}

void add_integer_to_nametable(Name sym, ScopeId sym_scope, int64_t val) {
  hold<Store::INTEGER>(sym, sym_scope, {}, val);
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
  return is_counter_name(*sym) || static_cast<bool>(find_held(sym, dir));
}

bool exists_in_nametable(std::string_view sym, ScopeId dir) {
  return is_counter_name(sym) || exists_in_nametable(find_name(sym), dir);
}

bool exists_in_nametable_upstream(Name sym, ScopeId dir) {
  if (sym == nullptr) return false;
  return is_counter_name(*sym) || static_cast<bool>(find_upstream(sym, dir));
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

static SymbolLookup held_lookup(const Held& held) {
  SymbolLookup found;
  if (held.slot != nullptr) found.entry = &held.slot->entry;
  if (held.binding != nullptr) found.integer = held.binding->value;
  return found;
}

SymbolLookup lookup_in_nametable_walked(Name sym, ScopeId dir) {
  if (sym == nullptr) return {};
  if (is_counter_name(*sym)) return counter_lookup(*sym);
  return held_lookup(find_held(sym, dir));
}

SymbolLookup lookup_in_nametable(std::string_view sym, ScopeId dir) {
  if (is_counter_name(sym)) return counter_lookup(sym);
  return lookup_in_nametable(find_name(sym), dir);
}

SymbolLookup lookup_in_nametable_upstream_walked(Name sym, ScopeId dir) {
  if (sym == nullptr) return {};
  if (is_counter_name(*sym)) return counter_lookup(*sym);
  return held_lookup(find_upstream(sym, dir));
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

// The slot's entry replaced by a value.
static void replace(NameSlot& slot, Value val) {
  note_value_kept(slot.entry.emplace<1>(std::move(val)));
  note_store(slot.key.name);
}

void update_in_nametable(Name sym, ScopeId dir, Value val) {
  if (sym == nullptr) return;
  if (const Held held = find_held(sym, dir))
    replace(*hold<Store::UPDATE>(sym, dir, held), std::move(val));
}

void update_in_nametable(std::string_view sym, ScopeId dir, Value val) {
  update_in_nametable(find_name(sym), dir, std::move(val));
}

void update_in_nametable_upstream(Name sym, ScopeId dir, Value val) {
  if (sym == nullptr) return;
  if (const Held held = find_upstream(sym, dir))
    replace(*hold<Store::UPDATE>(sym, dir, held), std::move(val));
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
