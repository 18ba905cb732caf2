// The name table's debug dump: one line per entry, in the table's order,
// indented by the depth of the entry's scope.
#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

// "name=" followed by a plain value's text.
static std::string value_text(const Value& v) {
  if (is_text(v)) return "\"" + escape_string(std::get<std::string>(v)) + "\"";
  if (is_float(v)) return format_double(std::get<double>(v));
  const mpz_class& i = std::get<mpz_class>(v);
  // Byte and word values also show in hexadecimal, in two or four digits.
  if (i >= 0 && i <= 65535) return "$" + hex(i, i <= 255 ? 2 : 4) + " (" + i.get_str() + ")";
  return i.get_str();
}

// A macro's one line, written in pieces: head, parameters, body, end.
static void print_macro(std::string_view name, const MacroInfo& macro) {
  // The entry's name is "@" and the macro's name.
  print_message("macro " + std::string(name.substr(name.empty() ? 0 : 1)), stdout, "");
  if (!macro.macro_params.empty()) {
    std::string params;
    for (size_t i = 0; i < macro.macro_params.size(); ++i) {
      params += i == 0 ? " " : ", ";
      params += *macro.macro_params[i];
    }
    print_message(params, stdout, "");
  }
  for (const Token& t : macro.macro_body) print_message(" " + token_to_string(t), stdout, "");
  print_message(" endmacro", stdout);
}

// "name=", indented by the depth of its scope: how a line of a value starts.
static std::string line_start(ScopeId scope, const std::string& name) {
  std::string line(2 * (scope_length(scope) - 1), ' ');
  line += name;
  line += "=";
  return line;
}

// A slot's line (a macro's in its own form).
static void print_slot(const NameSlot& slot) {
  const std::string& name = *slot.key.name;
  if (const auto* macro = std::get_if<std::shared_ptr<MacroInfo>>(&slot.entry)) {
    static const MacroInfo empty;
    print_macro(name, *macro ? **macro : empty);
    return;
  }
  std::string line = line_start(slot.key.scope, name);
  if (const auto* scoped = std::get_if<ScopedRpn>(&slot.entry)) {
    const RpnView rpn = scoped->rpn ? *scoped->rpn : RpnView{};
    line += rpn_to_string(RpnList(rpn.begin(), rpn.end()));
    line += "(eval scope=" + scope_to_string(scoped->eval_scope) + ")";
  } else {
    line += value_text(std::get<Value>(slot.entry));
  }
  print_message(line, stdout);
}

// The name that `scope` binds, or null.
static Name bound_name(ScopeId scope) {
  const NameTable& table = symbols_state.nametable;
  if (scope >= table.bindings.size()) return nullptr;
  return table.tag_names[table.bindings.tag(scope)];
}

// A binding's line: that of a slot holding its integer.
static void print_binding(ScopeId scope, const std::string& name) {
  std::string line = line_start(scope, name);
  const int64_t value = symbols_state.nametable.bindings.value(scope).value;
  line += value_text(Value(mpz_class(static_cast<long>(value))));
  print_message(line, stdout);
}

void nametable_pretty_print() {
  const NameTable& table = symbols_state.nametable;
  if (table.entry_count() == 0) {
    print_message("<empty nametable>\n", stdout);
    return;
  }
  // The slots that bindings moved into show in the bindings' places.
  std::unordered_set<uint32_t> moved_slots;
  for (const auto& [scope, slot] : table.moved) moved_slots.insert(slot);
  size_t k = 0;
  auto slots_up_to = [&](size_t end) {
    for (; k < end; ++k)
      if (!moved_slots.contains(static_cast<uint32_t>(k))) print_slot(table.slots[k]);
  };
  // The bindings come in the order of their scopes, each after the slots
  // that its mark counts.
  uint32_t binding = 0;
  size_t mark = 0;
  for (ScopeId scope = 0; scope < table.bindings.size(); ++scope) {
    const Name name = bound_name(scope);
    const auto moved = table.moved.find(scope);
    if (name == nullptr && moved == table.moved.end()) continue;
    while (mark + 1 < table.binding_marks.size() &&
           table.binding_marks[mark + 1].bindings <= binding)
      ++mark;
    slots_up_to(table.binding_marks[mark].slots);
    if (name != nullptr)
      print_binding(scope, *name);
    else
      print_slot(table.slots[moved->second]);
    ++binding;
  }
  slots_up_to(table.slots.size());
}

}  // namespace vorel
