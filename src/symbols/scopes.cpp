// Scope paths: the interned arena of paths, the per-length counters that
// give every opened scope a path of its own, and the paths' text form.

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

static const ScopeNode& node(ScopeId scope) { return symbols_state.scopes.nodes[scope]; }

// The path's last number, wide or not.
static int64_t last_number(ScopeId scope) {
  const uint32_t last = node(scope).last;
  if (last != WIDE_NUMBER) [[likely]]
    return last;
  return symbols_state.scopes.wide.at(scope);
}

// Keeps the last number of node `id`, which does not fit in the node. Out
// of line: opening a scope never hands out such a number.
[[gnu::noinline]] static uint32_t keep_wide(ScopeId id, int64_t number) {
  symbols_state.scopes.wide.emplace(id, number);
  return WIDE_NUMBER;
}

// A new node at the end of the arena: `dir` followed by `number`.
static ScopeId push_node(ScopeId dir, int64_t number) {
  ScopeArena& arena = symbols_state.scopes;
  const auto id = static_cast<ScopeId>(arena.nodes.size());
  // Negative numbers (named paths only) wrap to wide ones.
  const bool fits = static_cast<uint64_t>(number) < WIDE_NUMBER;
  arena.nodes.push_back(
      ScopeNode{dir, fits ? static_cast<uint32_t>(number) : keep_wide(id, number)});
  return id;
}

ScopeId scope_child(ScopeId parent, int64_t number) {
  ScopeArena& arena = symbols_state.scopes;
  // Index the paths opened since the last call.
  for (; arena.indexed < arena.nodes.size(); ++arena.indexed) {
    const auto id = static_cast<ScopeId>(arena.indexed);
    arena.children.try_emplace(ScopeChildKey{node(id).parent, last_number(id)}, id);
  }
  auto [it, fresh] = arena.children.try_emplace(ScopeChildKey{parent, number},
                                                static_cast<ScopeId>(arena.nodes.size()));
  // A path is made once; every later request for it gets the same id.
  if (fresh) {
    push_node(parent, number);
    arena.indexed = arena.nodes.size();
  }
  return it->second;
}

ScopeId scope_from_numbers(const std::vector<int64_t>& numbers) {
  ScopeId scope = ROOT_SCOPE;
  for (size_t i = 1; i < numbers.size(); ++i) scope = scope_child(scope, numbers[i]);
  return scope;
}

// Opening a scope where the common path below does not hold: the depth
// limit reached, the counters not sized yet, or the paths indexed for
// scope_child. Out of line, so that the common path keeps no registers.
[[gnu::noinline]] static ScopeId level_down_rarely(ScopeId dir, size_t newlen) {
  // The limit is checked before any counter moves.
  if (newlen >= static_cast<size_t>(MAX_SCOPE))
    error("maximum scope depth reached (runaway recursion?)");
  std::vector<int64_t>& counters = symbols_state.nametable_next_level;
  if (counters.size() <= newlen) counters.resize(MAX_SCOPE + 10, 0);
  int64_t m = counters[newlen]++;
  // No other opened path of this length ends in m, so the path is new unless
  // scope_child named it: only once scope_child has built its index can the
  // path exist already.
  if (!symbols_state.scopes.children.empty()) return scope_child(dir, m);
  return push_node(dir, m);
}

// The length of a path not counted last: one per step to the root (a
// parent is always made before its children, so the walk ends).
[[gnu::noinline]] static uint32_t count_length(ScopeId scope) {
  uint32_t length = 1;
  for (ScopeId s = scope; s != ROOT_SCOPE; s = node(s).parent) ++length;
  ScopeArena& arena = symbols_state.scopes;
  arena.counted = scope;
  arena.counted_length = length;
  return length;
}

uint32_t scope_length(ScopeId scope) {
  const ScopeArena& arena = symbols_state.scopes;
  if (scope == arena.counted) [[likely]]
    return arena.counted_length;
  return count_length(scope);
}

ScopeId nametable_level_down(ScopeId dir) {
  const size_t newlen = size_t{scope_length(dir)} + 1;
  std::vector<int64_t>& counters = symbols_state.nametable_next_level;
  ScopeArena& arena = symbols_state.scopes;
  if (newlen >= static_cast<size_t>(MAX_SCOPE) || newlen >= counters.size() ||
      !arena.children.empty()) [[unlikely]]
    return level_down_rarely(dir, newlen);
  // A new path, pushed (see level_down_rarely).
  return push_node(dir, counters[newlen]++);
}

ScopeId nametable_level_up(ScopeId dir) { return node(dir).parent; }

std::vector<int64_t> scope_numbers(ScopeId scope) {
  std::vector<int64_t> numbers(scope_length(scope));
  // Walk to the root, filling from the back; the root's 0 is the first.
  for (size_t i = numbers.size(); i-- > 0; scope = node(scope).parent)
    numbers[i] = last_number(scope);
  return numbers;
}

std::string scope_to_string(ScopeId scope) {
  std::vector<int64_t> numbers = scope_numbers(scope);
  std::string text = "(";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(numbers[i]);
  }
  // A one-number path reads like a one-element tuple: "(0,)".
  if (numbers.size() == 1) text += ",";
  return text + ")";
}

}  // namespace vorel
