// The name table's ways of holding a name (slots, bindings, bindings moved
// into slots) against a model: seeded random runs of definitions, loop
// variables, lookups from nested and sibling scopes, pass-2 replacements,
// stores over bound names and dumps, every answer compared with a plain map
// per scope. The runs cross the limits where the table changes how it
// finds a name: more loop variables than bindings have tags, more names in
// one scope than its list holds, a cleared table whose names were held.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "frame/state.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {
namespace bindings_model {

// An integer as the dump shows it after "name=".
std::string integer_form(const mpz_class& i) {
  if (i < 0 || i > 65535) return i.get_str();
  char hex[8];
  std::snprintf(hex, sizeof hex, i <= 255 ? "$%02lx" : "$%04lx", i.get_ui());
  return std::string(hex) + " (" + i.get_str() + ")";
}

// A stored expression of one integer, as the dump shows it.
std::string expression_form(int64_t n, ScopeId eval) {
  return rpn_to_string(RpnList{make_integer(static_cast<long long>(n))}) +
         "(eval scope=" + scope_to_string(eval) + ")";
}

std::string value_form(const Value& v) {
  if (const auto* i = std::get_if<mpz_class>(&v)) return integer_form(*i);
  return "\"" + std::get<std::string>(v) + "\"";
}

constexpr const char* NONE = "<none>";
constexpr const char* MACRO = "<macro>";

// What the table answers, in the model's form.
std::string form_of(const SymbolLookup& l) {
  if (l.integer) return l.entry ? "<both>" : integer_form(mpz_class(static_cast<long>(*l.integer)));
  if (l.counter) return "<counter>";
  if (l.entry == nullptr) return NONE;
  if (const auto* e = std::get_if<ScopedRpn>(l.entry)) {
    const RpnView rpn = *e->rpn;
    return rpn_to_string(RpnList(rpn.begin(), rpn.end())) +
           "(eval scope=" + scope_to_string(e->eval_scope) + ")";
  }
  if (const auto* v = std::get_if<Value>(l.entry)) return value_form(*v);
  return MACRO;
}

// A key's entry in the model.
struct Held {
  std::string form;         // as the dump shows it after "name=" (MACRO for a macro)
  bool expression = false;  // a stored expression, which pass 2 replaces by its value
  int64_t bytes = 0;        // what the bound on values held counts for it
  bool bound = false;       // a loop's variable held by a binding of its scope
};

// The model: a plain map per scope, the keys in the order first stored,
// the scopes' parents; and which variables the table binds, as it
// promises: in the order of their scopes, each in a scope that holds no
// other entry than bindings when bound, the first MAX_TAG names only.
struct Model {
  std::map<ScopeId, std::map<std::string, Held>> scopes;
  std::vector<std::pair<ScopeId, std::string>> order;
  std::map<ScopeId, ScopeId> parent = {{ROOT_SCOPE, ROOT_SCOPE}};
  int64_t bytes = 0;
  std::optional<ScopeId> last_bound;
  std::set<std::string> tagged;

  bool can_bind(ScopeId scope, const std::string& name) const {
    if (scope == ROOT_SCOPE || name[0] == '$' || (last_bound && scope <= *last_bound)) return false;
    if (tagged.count(name) == 0 && tagged.size() == MAX_TAG) return false;
    if (const auto s = scopes.find(scope); s != scopes.end())
      for (const auto& [other, held] : s->second)
        if (!held.bound) return false;
    return true;
  }

  const Held* find(ScopeId scope, const std::string& name) const {
    const auto s = scopes.find(scope);
    if (s == scopes.end()) return nullptr;
    const auto h = s->second.find(name);
    return h == s->second.end() ? nullptr : &h->second;
  }
  // The innermost of dir and its ancestors that holds name.
  std::optional<ScopeId> holder(ScopeId dir, const std::string& name) const {
    for (ScopeId s = dir;; s = parent.at(s)) {
      if (find(s, name) != nullptr) return s;
      if (s == ROOT_SCOPE) return std::nullopt;
    }
  }
  void store_integer(ScopeId scope, const std::string& name, int64_t v) {
    const bool bound = can_bind(scope, name);
    if (bound) {
      last_bound = scope;
      tagged.insert(name);
    }
    store(scope, name, Held{integer_form(mpz_class(static_cast<long>(v))), false, 0, bound});
  }
  void store(ScopeId scope, const std::string& name, const Held& held) {
    auto [it, fresh] = scopes[scope].try_emplace(name, held);
    if (fresh) {
      order.emplace_back(scope, name);
    } else {
      bytes -= it->second.bytes;
      it->second = held;
    }
    bytes += held.bytes;
  }
  size_t depth(ScopeId scope) const {
    size_t d = 0;
    for (; scope != ROOT_SCOPE; scope = parent.at(scope)) ++d;
    return d;
  }
  std::string dump() const {
    if (order.empty()) return "<empty nametable>\n\n";
    std::string text;
    for (const auto& [scope, name] : order) {
      const Held& h = *find(scope, name);
      if (h.form == MACRO)
        text += "macro " + name.substr(1) + " endmacro\n";
      else
        text += std::string(2 * depth(scope), ' ') + name + "=" + h.form + "\n";
    }
    return text;
  }
};

// One seeded run of random operations on the table and the model.
class ModelRun {
 public:
  explicit ModelRun(uint32_t seed) : rng_(seed) {
    for (int k = 0; k < 24; ++k) defs_.push_back("d" + std::to_string(k));
    // Names of the assembler's own: never bound, stored as slots.
    defs_.push_back("$ANON000001");
    defs_.push_back("$ANON00000A");
    vars_ = {"i", "j", "k"};
    for (int k = 0; k < 300; ++k) vars_.push_back("v" + std::to_string(k));
    macros_ = {"@m1", "@m2"};
    made_.push_back(ROOT_SCOPE);
    held_base_ = frame_state.held_value_bytes;
  }

  // `steps` operations, the table cleared after `clear_at` of them; false
  // at the first answer that differs from the model's.
  bool go(int steps, int clear_at) {
    for (step_ = 0; step_ < steps && ok_; ++step_) {
      if (step_ == clear_at) clear();
      const uint32_t op = pick(100);
      if (op < 10)
        open_scope();
      else if (op < 30)
        define();
      else if (op < 48)
        loop(pick_scope(), 0);
      else if (op < 53)
        integer_anywhere();
      else if (op < 74)
        look_up();
      else if (op < 86)
        replace();
      else if (op < 91)
        store_again();
      else if (op < 96)
        shadow();
      else
        look_up_from_nowhere();
      if (step_ % 500 == 0) check_whole();
    }
    if (ok_) check_whole();
    return ok_;
  }

  const Model& model() const { return model_; }
  bool is_var(const std::string& name) const {
    return std::find(vars_.begin(), vars_.end(), name) != vars_.end();
  }

 private:
  uint32_t pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool chance(uint32_t percent) { return pick(100) < percent; }
  template <class T>
  const T& any(const std::vector<T>& v) {
    return v[pick(static_cast<uint32_t>(v.size()))];
  }

  // A scope to work in: often one just made (where loops nest), sometimes
  // one of the first (which gather many names), else any.
  ScopeId pick_scope() {
    const uint32_t r = pick(10);
    if (r < 4) return made_[made_.size() - 1 - pick(std::min<uint32_t>(8, made_.size()))];
    if (r < 6) return made_[pick(std::min<uint32_t>(3, made_.size()))];
    return any(made_);
  }
  ScopeId open(ScopeId parent) {
    const ScopeId s = nametable_level_down(parent);
    model_.parent[s] = parent;
    made_.push_back(s);
    return s;
  }
  // A loop variable: names not used yet come first, so that the run binds
  // more names than bindings have tags; else a common one or any.
  std::string pick_var() {
    if (next_var_ < vars_.size() && chance(50)) return vars_[next_var_++];
    return chance(50) ? vars_[pick(3)] : any(vars_);
  }
  std::string pick_name() {
    const uint32_t r = pick(20);
    if (r < 9) return any(defs_);
    if (r < 17) return pick_var();
    if (r < 19) return any(macros_);
    return "nowhere";  // never interned
  }
  int64_t pick_integer() {
    static const int64_t edges[] = {0, 255, 256, 65535, 65536, -1, INT64_MIN, INT64_MAX};
    return chance(10) ? edges[pick(8)] : static_cast<int64_t>(pick(70000));
  }
  // A plain value, as a label or pass 2 stores: an integer (of two limbs
  // now and then, which the bound on values held counts) or a text.
  std::pair<Value, Held> pick_value() {
    Value v;
    const uint32_t r = pick(10);
    if (r < 6)
      v = mpz_class(static_cast<long>(pick_integer()));
    else if (r < 8)
      v = mpz_class(1) << (64 + pick(64));
    else
      v = std::string(pick(40), 't');
    return {v, Held{value_form(v), false, static_cast<int64_t>(value_held_bytes(v))}};
  }

  void fail(const std::string& what) {
    ADD_FAILURE() << "step " << step_ << ": " << what;
    ok_ = false;
  }
  void expect(bool same, const std::string& what) {
    if (!same) fail(what);
  }

  // ---- operations ----

  void open_scope() { open(pick_scope()); }

  // A label, an assignment or a macro, stored as the parser stores them
  // (and over a present key now and then, as a macro body is stored again).
  void define() {
    if (chance(5)) {
      const std::string& name = any(macros_);
      add_to_nametable(name, ROOT_SCOPE, ROOT_SCOPE, std::make_shared<MacroInfo>());
      model_.store(ROOT_SCOPE, name, Held{MACRO});
      return;
    }
    const std::string name = chance(80) ? any(defs_) : pick_var();
    const ScopeId scope = pick_scope();
    define(name, scope);
  }
  void define(const std::string& name, ScopeId scope) {
    if (chance(50)) {
      const auto n = static_cast<int64_t>(pick(300));
      const ScopeId eval = pick_scope();
      if (chance(50))
        add_to_nametable(intern(name), scope, eval,
                         RpnList{make_integer(static_cast<long long>(n))});
      else
        add_to_nametable(name, scope, eval, RpnList{make_integer(static_cast<long long>(n))});
      model_.store(scope, name, Held{expression_form(n, eval), true});
    } else {
      auto [v, held] = pick_value();
      add_to_nametable(intern(name), scope, scope, std::move(v));
      model_.store(scope, name, held);
    }
  }

  // An integer stored as a loop stores its variable: bound where the model
  // says the table binds it (a fresh iteration's scope, mostly), else held
  // by a slot; either reads the same.
  void store_integer(const std::string& name, ScopeId scope, int64_t v) {
    add_integer_to_nametable(intern(name), scope, v);
    model_.store_integer(scope, name, v);
    expect(lookup_in_nametable(intern(name), scope).integer.has_value() ==
               model_.find(scope, name)->bound,
           "bound " + name + " in " + scope_to_string(scope));
  }

  // A `for` loop: a scope per iteration under `parent`, its variable stored
  // there, a body that may define names, store over the variable or run a
  // loop of its own.
  void loop(ScopeId parent, int depth) {
    const std::string var = pick_var();
    const int64_t start = pick_integer();
    const int iterations = 1 + static_cast<int>(pick(8));
    for (int k = 0; k < iterations && ok_; ++k) {
      const ScopeId s = open(parent);
      const int64_t v =
          static_cast<int64_t>(static_cast<uint64_t>(start) + static_cast<uint64_t>(k));
      store_integer(var, s, v);
      if (chance(25)) define(any(defs_), s);
      if (chance(8)) define(var, s);
      if (depth < 3 && chance(15)) loop(s, depth + 1);
      if (chance(30)) look_up(var, s);
    }
  }

  // A variable stored where a loop would not: in the root, an old scope,
  // one that holds slots; also the assembler's own names.
  void integer_anywhere() {
    const std::string var = chance(85) ? pick_var() : any(defs_);
    const ScopeId scope = chance(15) ? ROOT_SCOPE : pick_scope();
    const int64_t v = pick_integer();
    store_integer(var, scope, v);
  }

  // Every existence test and lookup of (name, dir), by name and by text.
  void look_up(const std::string& name, ScopeId dir) {
    last_name_ = name;
    last_dir_ = dir;
    const Held* here = model_.find(dir, name);
    const std::optional<ScopeId> holder = model_.holder(dir, name);
    const std::string want_here = here ? here->form : NONE;
    const std::string want_up = holder ? model_.find(*holder, name)->form : NONE;
    const std::string what = name + " from " + scope_to_string(dir);
    expect(exists_in_nametable(std::string_view(name), dir) == (here != nullptr), "exists " + what);
    expect(exists_in_nametable_upstream(std::string_view(name), dir) == holder.has_value(),
           "exists upstream " + what);
    expect(form_of(lookup_in_nametable(std::string_view(name), dir)) == want_here,
           "lookup " + what);
    const SymbolLookup up = lookup_in_nametable_upstream(std::string_view(name), dir);
    expect(form_of(up) == want_up,
           "lookup upstream " + what + ": " + form_of(up) + " for " + want_up);
    if (name == "nowhere") return;
    const Name n = intern(name);
    expect(exists_in_nametable(n, dir) == (here != nullptr), "exists (name) " + what);
    expect(exists_in_nametable_upstream(n, dir) == holder.has_value(),
           "exists upstream (name) " + what);
    const SymbolLookup l = lookup_in_nametable(n, dir);
    expect(form_of(l) == want_here, "lookup (name) " + what);
    expect(l.integer.has_value() == (here != nullptr && here->bound), "bound " + what);
    expect(form_of(lookup_in_nametable_upstream(n, dir)) == want_up,
           "lookup upstream (name) " + what);
    // A slot's entry stays where it was handed out, and shows every change.
    if (up.entry != nullptr && holder) handles_[{*holder, name}] = up.entry;
  }
  void look_up() {
    if (!last_name_.empty() && chance(30))
      look_up(last_name_, last_dir_);
    else
      look_up(pick_name(), pick_scope());
  }
  // A lookup from a path no block opened, deep below a scope in use.
  void look_up_from_nowhere() {
    std::vector<int64_t> numbers = scope_numbers(pick_scope());
    numbers.push_back(1'000'000 + pick(5));
    numbers.push_back(pick(3));
    ScopeId s = ROOT_SCOPE;
    for (size_t k = 1; k < numbers.size(); ++k) {
      const ScopeId child = scope_child(s, numbers[k]);
      model_.parent.try_emplace(child, s);
      s = child;
    }
    look_up(pick_name(), s);
  }

  // What pass 2 does with a stored expression it evaluates: the innermost
  // holder gets the value. Now and then an update of any entry, and the
  // one-scope update.
  void replace() {
    std::string name = pick_name();
    ScopeId dir = pick_scope();
    if (!last_name_.empty() && chance(50)) {
      name = last_name_;
      dir = last_dir_;
    }
    if (name == "nowhere" || name[0] == '@') return;
    auto [v, held] = pick_value();
    if (chance(25)) {
      update_in_nametable(intern(name), dir, std::move(v));
      if (model_.find(dir, name) != nullptr) model_.store(dir, name, held);
      return;
    }
    const std::optional<ScopeId> holder = model_.holder(dir, name);
    if (holder && !model_.find(*holder, name)->expression && !chance(20)) return;
    if (chance(50))
      update_in_nametable_upstream(intern(name), dir, std::move(v));
    else
      update_in_nametable_upstream(std::string_view(name), dir, std::move(v));
    if (holder) model_.store(*holder, name, held);
  }

  // A key stored again, as a body's assignment or label stores over a
  // loop's variable in its iteration's scope, or a loop stores a variable
  // where a label of its name is: what the scope held is replaced, a
  // binding moving into a slot.
  void store_again() {
    if (model_.order.empty()) return;
    const size_t recent = std::min<size_t>(model_.order.size(), 60);
    const auto [scope, name] = model_.order[model_.order.size() - 1 - pick(recent)];
    if (name[0] == '@') return;
    if (chance(40))
      store_integer(name, scope, pick_integer());
    else
      define(name, scope);
    look_up(name, chance(50) ? scope : open(scope));
  }

  // The name last looked up stored between the scope asked from and the
  // holder found, which it hides from then on: the next lookup from there
  // must not answer from what the last one found.
  void shadow() {
    if (last_name_.empty() || last_name_ == "nowhere" || last_name_[0] == '@') return;
    const std::string name = last_name_;
    const ScopeId dir = last_dir_;
    const std::optional<ScopeId> holder = model_.holder(dir, name);
    std::vector<ScopeId> between;
    for (ScopeId s = dir; !holder || s != *holder; s = model_.parent.at(s)) {
      between.push_back(s);
      if (s == ROOT_SCOPE) break;
    }
    if (between.empty()) return;
    const ScopeId at = any(between);
    if (chance(50))
      store_integer(name, at, pick_integer());
    else
      define(name, at);
    look_up(name, dir);
  }

  // A cleared table holds nothing, whatever its names' records knew.
  void clear() {
    symbols_state.nametable.clear();
    held_base_ += model_.bytes;
    model_.scopes.clear();
    model_.order.clear();
    model_.bytes = 0;
    model_.last_bound.reset();
    model_.tagged.clear();
    handles_.clear();
    next_var_ = 0;
    for (const std::string& name : {std::string("d0"), std::string("i"), std::string("v7")})
      look_up(name, pick_scope());
  }

  // The dump, the count of entries, the bytes held and every handed-out
  // entry against the model.
  void check_whole() {
    const test::Outcome o = test::capture([] { nametable_pretty_print(); });
    const std::string want = model_.dump();
    if (o.out != want) {
      size_t at = 0;
      while (at < o.out.size() && at < want.size() && o.out[at] == want[at]) ++at;
      const size_t line = static_cast<size_t>(std::count(want.begin(), want.begin() + at, '\n'));
      fail("dump differs at line " + std::to_string(line + 1) + ": got \"" +
           o.out.substr(o.out.rfind('\n', at) + 1, 60) + "\", want \"" +
           want.substr(want.rfind('\n', at) + 1, 60) + "\"");
    }
    expect(symbols_state.nametable.entry_count() == model_.order.size(), "entry count");
    expect(frame_state.held_value_bytes == held_base_ + model_.bytes, "bytes held");
    for (const auto& [key, entry] : handles_) {
      const SymbolLookup here{entry, {}, {}};
      expect(form_of(here) == model_.find(key.first, key.second)->form,
             "handed-out entry of " + key.second + " in " + scope_to_string(key.first));
    }
  }

  std::mt19937 rng_;
  Model model_;
  std::vector<std::string> defs_, vars_, macros_;
  std::vector<ScopeId> made_;
  size_t next_var_ = 0;
  std::string last_name_;
  ScopeId last_dir_ = ROOT_SCOPE;
  std::map<std::pair<ScopeId, std::string>, const Entry*> handles_;
  int64_t held_base_ = 0;
  int step_ = 0;
  bool ok_ = true;
};

class BindingsModel : public testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override { reset_state(); }
};

// Each seed's run agrees with the model at every step, and reaches the
// limits it is meant to cross.
TEST_P(BindingsModel, AgreesWithAMapPerScope) {
  ModelRun run(GetParam());
  ASSERT_TRUE(run.go(2500, 400));
  // Every tag given since the table was cleared, and more names bound.
  EXPECT_EQ(symbols_state.nametable.tags_given, size_t{MAX_TAG});
  std::set<std::string> vars;
  size_t largest = 0;
  for (const auto& [scope, names] : run.model().scopes) {
    largest = std::max(largest, names.size());
    for (const auto& [name, held] : names)
      if (run.is_var(name)) vars.insert(name);
  }
  EXPECT_GT(vars.size(), size_t{MAX_TAG});
  EXPECT_GT(largest, size_t{SMALL_SCOPE});
}

INSTANTIATE_TEST_SUITE_P(Seeds, BindingsModel, testing::Values(1u, 2u, 3u, 29u, 101u, 2024u));

}  // namespace bindings_model
}  // namespace
}  // namespace vorel
