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

void nametable_pretty_print() {
  const NameTable& table = symbols_state.nametable;
  if (table.slots.empty()) {
    print_message("<empty nametable>\n", stdout);
    return;
  }
  for (const NameSlot& slot : table.slots) {
    const std::string& name = *slot.key.name;
    if (const auto* macro = std::get_if<std::shared_ptr<MacroInfo>>(&slot.entry)) {
      static const MacroInfo empty;
      print_macro(name, *macro ? **macro : empty);
      continue;
    }
    std::string line(2 * (scope_length(slot.key.scope) - 1), ' ');
    line += name;
    line += "=";
    if (const auto* scoped = std::get_if<ScopedRpn>(&slot.entry)) {
      const RpnView rpn = scoped->rpn ? *scoped->rpn : RpnView{};
      line += rpn_to_string(RpnList(rpn.begin(), rpn.end()));
      line += "(eval scope=" + scope_to_string(scoped->eval_scope) + ")";
    } else {
      line += value_text(std::get<Value>(slot.entry));
    }
    print_message(line, stdout);
  }
}

}  // namespace vorel
