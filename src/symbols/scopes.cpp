// Scope paths: the interned arena of paths, the per-length counters that
// give every opened scope a path of its own, and the paths' text form.

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

static const ScopeNode& node(ScopeId scope) { return symbols_state.scopes.nodes[scope]; }

ScopeId scope_child(ScopeId parent, int64_t number) {
  ScopeArena& arena = symbols_state.scopes;
  // Index the paths opened since the last call.
  for (; arena.indexed < arena.nodes.size(); ++arena.indexed) {
    const ScopeNode& n = arena.nodes[arena.indexed];
    arena.children.try_emplace(ScopeChildKey{n.parent, n.last},
                               static_cast<ScopeId>(arena.indexed));
  }
  auto [it, fresh] = arena.children.try_emplace(ScopeChildKey{parent, number},
                                                static_cast<ScopeId>(arena.nodes.size()));
  // A path is made once; every later request for it gets the same id.
  if (fresh) {
    arena.nodes.push_back(ScopeNode{parent, node(parent).length + 1, number});
    arena.indexed = arena.nodes.size();
  }
  return it->second;
}

ScopeId scope_from_numbers(const std::vector<int64_t>& numbers) {
  ScopeId scope = ROOT_SCOPE;
  for (size_t i = 1; i < numbers.size(); ++i) scope = scope_child(scope, numbers[i]);
  return scope;
}

// Opening a scope where the common road below does not hold: the depth
// limit reached, the counters not sized yet, or the paths indexed for
// scope_child. Out of line, so that the common road keeps no registers.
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
  ScopeArena& arena = symbols_state.scopes;
  if (!arena.children.empty()) return scope_child(dir, m);
  arena.nodes.push_back(ScopeNode{dir, static_cast<uint32_t>(newlen), m});
  return static_cast<ScopeId>(arena.nodes.size() - 1);
}

ScopeId nametable_level_down(ScopeId dir) {
  const size_t newlen = size_t{node(dir).length} + 1;
  std::vector<int64_t>& counters = symbols_state.nametable_next_level;
  ScopeArena& arena = symbols_state.scopes;
  if (newlen >= static_cast<size_t>(MAX_SCOPE) || newlen >= counters.size() ||
      !arena.children.empty()) [[unlikely]]
    return level_down_rarely(dir, newlen);
  // A new path, pushed (see level_down_rarely).
  arena.nodes.push_back(ScopeNode{dir, static_cast<uint32_t>(newlen), counters[newlen]++});
  return static_cast<ScopeId>(arena.nodes.size() - 1);
}

ScopeId nametable_level_up(ScopeId dir) { return node(dir).parent; }

uint32_t scope_length(ScopeId scope) { return node(scope).length; }

std::vector<int64_t> scope_numbers(ScopeId scope) {
  std::vector<int64_t> numbers(node(scope).length);
  // Walk to the root, filling from the back; the root's 0 is the first.
  for (size_t i = numbers.size(); i-- > 0; scope = node(scope).parent)
    numbers[i] = node(scope).last;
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
