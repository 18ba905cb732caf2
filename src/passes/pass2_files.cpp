// The directives that write files in pass 2: save (a memory block and its
// .inf description) and export (a header, then the symbols' source text).
#include <cerrno>
#include <cstring>

#include "frame/state.h"
#include "passes/pass2_internal.h"
#include "passes/passes.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel::pass2_detail {

// Six upper-case hexadecimal digits, as the .inf file writes its fields.
static std::string hex6(int64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06llX", static_cast<unsigned long long>(v));
  return buf;
}

// ---- save ----------------------------------------------------------------------

// Writes one whole file up to the point where only putting it in place
// remains; false with `out.reason` set when creating or writing it fails,
// the previous file then left as it was.
static bool finish_whole_file(OutputFile& out, const std::string& path, const std::string& given,
                              std::string_view data) {
  return open_output(out, path, given) && write_output(out, data) && finish_output(out);
}

void assemble_save(const SaveCmd& c, const LineContext& ctx) {
  EvalResult name = evaluate(c.save_fname, c.eval_scope, ctx);
  if (!is_text(name))
    error("filename in 'save' directive must evaluate to a string", ctx.fname, ctx.line_nr);
  const std::string& given = std::get<std::string>(name);
  const std::string path = normalize_path(given);

  const auto [start, end] =
      read_block(c.start_addr, c.end_addr, c.eval_scope, SaveCmd::directive, ctx);
  // 0..&ffff, or &ff0000..&ffffff.
  const int64_t exec = read_address(c.exec_addr, c.eval_scope, "exec", SaveCmd::directive,
                                    {{0, 65535}, {0xff0000, 0xffffff}}, ctx);
  const int64_t reload = read_address(c.reload_addr, c.eval_scope, "reload", SaveCmd::directive,
                                      {{0, 65535}, {0xff0000, 0xffffff}}, ctx);
  const int64_t length = end - start;

  // The image of the code so far: the earlier lines' units, then this line's.
  MemoryImage image = list_to_memory_map(ctx.code, ctx.code_list);
  std::vector<uint8_t> block(static_cast<size_t>(length));
  for (int64_t i = 0; i < length; ++i)
    block[static_cast<size_t>(i)] = static_cast<uint8_t>(image.memmap[start + i]);
  const std::string base = path.substr(path.rfind('/') + 1);
  const std::string fields = hex6(reload) + " " + hex6(exec) + " " + hex6(length);
  const std::string inf = "$." + base + " " + fields;

  // The two files are placed as one: both are complete before either takes
  // its place, and a failure to place either leaves both previous files as
  // they were.
  auto block_failure = [&](const OutputFile& out) {
    error("failed to write to target file '" + text_for_message(path) + "': " + out.reason,
          ctx.fname, ctx.line_nr);
  };
  auto inf_failure = [&](const OutputFile& out) {
    error("failed to write to target .INF file '" + text_for_message(path + ".inf") +
              "': " + out.reason,
          ctx.fname, ctx.line_nr);
  };
  OutputFile block_out, inf_out;
  const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
  if (!finish_whole_file(block_out, path, given, bytes)) block_failure(block_out);
  // The description file's name is the resolved one: through a link, it
  // goes beside the link's target.
  if (!finish_whole_file(inf_out, path + ".inf", path + ".inf", inf)) inf_failure(inf_out);
  OutputFile* pair[] = {&block_out, &inf_out};
  const size_t failed = place_outputs(pair);
  if (failed == 0) block_failure(block_out);
  if (failed == 1) inf_failure(inf_out);

  if (frame_state.verbose_output) {
    print_message("  >> Saving memory block [&" + hex(start, 4) + ", &" + hex(end, 4) + ") = &" +
                      hex(length, 4) + " (" + std::to_string(length) + ") bytes to \"" +
                      text_for_message(path) + "\"",
                  stdout);
    print_message("     Saving \"" + text_for_message(path + ".inf") + "\": $." +
                      text_for_message(base) + " " + fields,
                  stdout);
  }
  passes_state.save_found = true;
}

// ---- export ----------------------------------------------------------------------

// The names that an export list may not give: the built-in symbols and P%.
static bool is_reserved(std::string_view name) { return is_builtin_symbol(name) || name == "$PC"; }

// Every root-scope name in the order the entries were made, without the
// built-in symbols and the anonymous labels.
static std::vector<Name> all_globals() {
  std::vector<Name> names;
  for (const NameSlot& slot : symbols_state.nametable.slots) {
    if (slot.key.scope != ROOT_SCOPE) continue;
    std::string_view n = *slot.key.name;
    if (is_builtin_symbol(n)) continue;
    if (is_anon_label_name(n)) continue;
    names.push_back(slot.key.name);
  }
  return names;
}

void assemble_export(const ExportCmd& c, const LineContext& ctx) {
  EvalResult name = evaluate(c.rpn_fname, c.eval_scope, ctx);
  if (!is_text(name))
    error("filename in 'export' directive must evaluate to a string", ctx.fname, ctx.line_nr);
  const std::string& given = std::get<std::string>(name);
  const std::string path = normalize_path(given);

  // Any error from here on, a check of the names included, leaves the
  // previous file of that name as it was.
  OutputFile out;
  auto open_failure = [&](const std::string& reason) {
    error("failed to open file '" + text_for_message(path) + "' for export: " + reason, ctx.fname,
          ctx.line_nr);
  };
  if (!open_output(out, path, given)) open_failure(out.reason);
  const std::string rule = "; -------------------------------\n";
  const std::string header = rule + "; Export generated by " + PROG_NAME + " " + PROG_VERSION_STR +
                             "\n; From source file: " + *ctx.fname + "\n" + rule;
  // Written through at once, so a refused header shows here.
  if (!write_output(out, header)) open_failure(out.reason);
  if (std::fflush(out.stream) != 0) open_failure(std::strerror(errno));

  std::vector<Name> names;
  if (c.exports && !c.exports->empty()) {
    for (Name n : *c.exports) {
      if (is_reserved(*n))
        error("cannot export '" + (*n == "$PC" ? std::string("P%") : text_for_message(*n)) +
                  "' (reserved)",
              ctx.fname, ctx.line_nr);
      if (!exists_in_nametable(n, ROOT_SCOPE))
        error("cannot export '" + text_for_message(*n) + "' (not a global)", ctx.fname,
              ctx.line_nr);
      names.push_back(n);
    }
  } else {
    names = all_globals();
  }
  write_export(out.stream, names, ctx.fname, ctx.line_nr);
  if (!place_output(out))
    error("failed to write export file '" + text_for_message(path) + "': " + out.reason, ctx.fname,
          ctx.line_nr);
}

}  // namespace vorel::pass2_detail
