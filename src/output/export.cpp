// The body of an export file: the exported macros, global constants and
// global labels as source text, one section each.
#include <algorithm>

#include "expr/expr.h"
#include "frame/state.h"
#include "output/output.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

static void put(std::FILE* f, std::string_view text) { print_message(text, f, ""); }

// "\n; ########## 2 MACROS ##########\n\n": the header stands between two
// empty lines.
static void section_header(std::FILE* f, size_t count, std::string_view word) {
  std::string text = "\n; ########## " + std::to_string(count);
  text.append(word);
  if (count >= 2) text += "S";
  text += " ##########\n\n";
  put(f, text);
}

// Sorting and writing a million names takes seconds, so a signal is taken
// up at each comparison and at each name: the test is a load and a branch,
// nothing measurable beside the work it interrupts.

// Names sort by code point; UTF-8 byte order is code point order.
static void sort_names(std::vector<std::string_view>& names) {
  std::sort(names.begin(), names.end(), [](std::string_view a, std::string_view b) {
    poll_interrupt();
    return a < b;
  });
}

static const Entry* root_entry(std::string_view name) {
  return lookup_in_nametable(name, ROOT_SCOPE).entry;
}

static bool is_integer_entry(const Entry* e) {
  if (!e) return false;
  const Value* v = std::get_if<Value>(e);
  return v && is_int(*v);
}

// "macro name p1, p2: <body tokens> endmacro"
static void write_macro(std::FILE* f, std::string_view name) {
  const Entry* e = root_entry("@" + std::string(name));
  const auto* macro = e ? std::get_if<std::shared_ptr<MacroInfo>>(e) : nullptr;
  std::string line = "macro ";
  line.append(name);
  if (macro && *macro) {
    const MacroInfo& info = **macro;
    for (size_t i = 0; i < info.macro_params.size(); ++i) {
      if (i > 0) line += ",";
      line += " " + *info.macro_params[i];
    }
    line += rpn_to_string(info.macro_body);
  }
  line += "endmacro\n";
  put(f, line);
}

// One constant: "name=value ; &hex" for a non-negative integer, "name=value"
// for any other number, name="text" for a text.
static void write_constant(std::FILE* f, std::string_view name, Name fname, int line_nr) {
  const Entry* e = root_entry(name);
  EvalResult val = RpnList{};  // stands for "neither a number nor a text"
  if (e) {
    if (const auto* stored = std::get_if<ScopedRpn>(e))
      val =
          rpn_evaluate(stored->rpn ? *stored->rpn : RpnView{}, stored->eval_scope, fname, line_nr);
    else if (const auto* plain = std::get_if<Value>(e))
      val = to_result(*plain);
  }
  if (!isnumber(val, fname, line_nr) && !is_text(val))
    error("symbol '" + text_for_message(name) +
              "' in 'export' directive must evaluate to a number or string",
          fname, line_nr);
  std::string line(name);
  line += "=";
  if (is_int(val)) {
    const mpz_class& z = std::get<mpz_class>(val);
    line += z.get_str();
    if (z >= 0) line += " ; &" + hex(z, 1);
  } else if (is_float(val)) {
    line += format_double(std::get<double>(val));
  } else {
    line += "\"" + std::get<std::string>(val) + "\"";
  }
  line += "\n";
  put(f, line);
}

void write_export(std::FILE* f, const std::vector<Name>& glob, Name fname, int line_nr) {
  std::vector<std::string_view> macros, constants, labels;
  for (Name g : glob) {
    poll_interrupt();
    std::string_view name = *g;
    if (!name.empty() && name[0] == '@') macros.push_back(name.substr(1));
    if (symbols_state.global_constants_set.count(g))
      constants.push_back(name);
    else if (is_integer_entry(root_entry(name)))
      labels.push_back(name);
  }
  sort_names(macros);
  sort_names(constants);
  sort_names(labels);

  if (!macros.empty()) {
    section_header(f, macros.size(), " MACRO");
    for (std::string_view m : macros) {
      poll_interrupt();
      write_macro(f, m);
    }
  }
  if (!constants.empty()) {
    section_header(f, constants.size(), " GLOBAL CONSTANT");
    for (std::string_view c : constants) {
      poll_interrupt();
      write_constant(f, c, fname, line_nr);
    }
  }
  if (!labels.empty()) {
    section_header(f, labels.size(), " GLOBAL LABEL");
    for (std::string_view l : labels) {
      poll_interrupt();
      const mpz_class& v = std::get<mpz_class>(std::get<Value>(*root_entry(l)));
      // Only a -D predefinition can reach here negative; its sign goes
      // before the "&" so that the line still reads back as source.
      const std::string text = v < 0 ? "-&" + hex(mpz_class(-v), 4) : "&" + hex(v, 4);
      put(f, std::string(l) + "=" + text + "\n");
    }
  }
}

}  // namespace vorel
