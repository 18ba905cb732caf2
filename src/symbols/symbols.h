// The symbol table's interface: scope paths, the name table and its entries,
// existence tests, lookups, updates and anonymous labels.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "frame/frame.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// An expression in reverse Polish order.
using RpnList = std::vector<Token>;

// A scope path, interned: an id into the state's arena of paths. Equal paths
// are equal ids because each path is created exactly once.
using ScopeId = uint32_t;
inline constexpr ScopeId ROOT_SCOPE = 0;  // the path (0)

struct ScopeNode {
  ScopeId parent;  // the root's parent is the root
  uint32_t length;  // numbers in the path; the root has 1
  int64_t last;     // the path's last number
};

// A stored expression: evaluated in `eval_scope` whenever it is used.
struct ScopedRpn {
  ScopeId eval_scope = ROOT_SCOPE;
  std::shared_ptr<const RpnList> rpn;
};

// A macro definition. Shared and appendable: recording a body appends in place.
struct MacroInfo {
  std::vector<Name> macro_params;
  std::vector<Token> macro_body;
};

// A name-table entry: a stored expression, a plain value or a macro.
using Entry = std::variant<ScopedRpn, Value, std::shared_ptr<MacroInfo>>;

// The name table: insertion-ordered slots (node-stable, so a handed-out entry
// survives later insertions) plus a hash index keyed by (scope, name).
struct NameKey {
  ScopeId scope;
  Name name;
  bool operator==(const NameKey&) const = default;
};
struct NameKeyHash {
  size_t operator()(const NameKey& k) const noexcept {
    return std::hash<const void*>()(k.name) * 31u + k.scope;
  }
};
struct NameSlot {
  NameKey key;
  Entry entry;
};
struct NameTable {
  std::deque<NameSlot> slots;
  std::unordered_map<NameKey, uint32_t, NameKeyHash> index;
  void clear() {
    slots.clear();
    index.clear();
  }
};

// Scope arena: node 0 is the root path (0).
struct ScopeArena {
  std::vector<ScopeNode> nodes;
  void clear() { nodes.assign(1, ScopeNode{ROOT_SCOPE, 1, 0}); }
};

}  // namespace vorel
