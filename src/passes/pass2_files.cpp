// The directives that write files in pass 2: save (a memory block and its
// .inf description) and export (a header, then the symbols' source text).
#include <cerrno>
#include <cstring>
#include <memory>

#include "frame/state.h"
#include "passes/pass2_internal.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel::pass2_detail {

static std::string reason() { return std::strerror(errno); }

// Six upper-case hexadecimal digits, as the .inf file writes its fields.
static std::string hex6(int64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06llX", static_cast<unsigned long long>(v));
  return buf;
}

// ---- save ----------------------------------------------------------------------

// Writes `size` bytes to a new (or truncated) file; false with errno set
// when creating, writing or closing fails.
static bool write_file(const std::string& path, const char* mode, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return false;
  errno = 0;
  // An empty block writes nothing (and hands fwrite no buffer at all).
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  int saved = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written) {
    errno = saved ? saved : EIO;
    return false;
  }
  return closed;
}

void assemble_save(const SaveCmd& c, const LineContext& ctx) {
  EvalResult name = evaluate(c.save_fname, c.eval_scope, ctx);
  if (!is_text(name))
    error("filename in 'save' directive must evaluate to a string", ctx.fname, ctx.line_nr);
  const std::string path = normalize_path(std::get<std::string>(name));

  const auto [start, end] = read_block(c.start_addr, c.end_addr, c.eval_scope, SaveCmd::word, ctx);
  // 0..&ffff, or &ff0000..&ffffff.
  const int64_t exec = read_address(c.exec_addr, c.eval_scope, "exec", SaveCmd::word,
                                    {{0, 65535}, {0xff0000, 0xffffff}}, ctx);
  const int64_t reload = read_address(c.reload_addr, c.eval_scope, "reload", SaveCmd::word,
                                      {{0, 65535}, {0xff0000, 0xffffff}}, ctx);
  const int64_t length = end - start;

  // The image of the code so far: the earlier lines' units, then this line's.
  MemoryImage image = code_to_memory_map(ctx.code);
  std::vector<uint8_t> block(static_cast<size_t>(length));
  for (int64_t i = 0; i < length; ++i)
    block[static_cast<size_t>(i)] = static_cast<uint8_t>(image.memmap[start + i]);
  if (!write_file(path, "wb", block.data(), block.size()))
    error("failed to write to target file '" + text_for_message(path) + "': " + reason(), ctx.fname,
          ctx.line_nr);

  const std::string base = path.substr(path.rfind('/') + 1);
  const std::string fields = hex6(reload) + " " + hex6(exec) + " " + hex6(length);
  const std::string inf = "$." + base + " " + fields;
  if (!write_file(path + ".inf", "w", inf.data(), inf.size()))
    error("failed to write to target .INF file '" + text_for_message(path + ".inf") +
              "': " + reason(),
          ctx.fname, ctx.line_nr);

  if (state.verbose_output) {
    print_message("  >> Saving memory block [&" + hex(start, 4) + ", &" + hex(end, 4) + ") = &" +
                      hex(length, 4) + " (" + std::to_string(length) + ") bytes to \"" +
                      text_for_message(path) + "\"",
                  stdout);
    print_message("     Saving \"" + text_for_message(path + ".inf") + "\": $." +
                      text_for_message(base) + " " + fields,
                  stdout);
  }
  state.save_found = true;
}

// ---- export ----------------------------------------------------------------------

// The symbols that the driver enters before pass 1.
static bool is_builtin_symbol(std::string_view name) {
  return name == "PI" || name == "TRUE" || name == "FALSE" || name == "VERSION";
}
// The names that an export list may not give: the built-in symbols and P%.
static bool is_reserved(std::string_view name) { return is_builtin_symbol(name) || name == "$PC"; }

// Every root-scope name in the order the entries were made, without the
// built-in symbols and the anonymous labels.
static std::vector<Name> all_globals() {
  std::vector<Name> names;
  for (const NameSlot& slot : state.nametable.slots) {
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
  const std::string path = normalize_path(std::get<std::string>(name));

  // Closed on every way out; an error in the body leaves what was written.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"), std::fclose);
  if (!file)
    error("failed to open file '" + text_for_message(path) + "' for export: " + reason(), ctx.fname,
          ctx.line_nr);
  std::FILE* f = file.get();
  const std::string rule = "; -------------------------------\n";
  const std::string header = rule + "; Export generated by " + PROG_NAME + " " + PROG_VERSION_STR +
                             "\n; From source file: " + *ctx.fname + "\n" + rule;
  // Written through at once, so a refused header shows here.
  errno = 0;
  if (std::fwrite(header.data(), 1, header.size(), f) != header.size() || std::fflush(f) != 0)
    error("failed to open file '" + text_for_message(path) + "' for export: " + reason(), ctx.fname,
          ctx.line_nr);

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
  write_export(f, names, ctx.fname, ctx.line_nr);

  // A refused write of the body shows in the stream's error flag or when
  // the buffer is written out at the close.
  const bool failed = std::ferror(f) != 0;
  const int saved = errno;
  errno = 0;
  const bool closed = std::fclose(file.release()) == 0;
  if (closed && failed) errno = saved ? saved : EIO;
  if (!closed || failed)
    error("failed to write export file '" + text_for_message(path) + "': " + reason(), ctx.fname,
          ctx.line_nr);
}

}  // namespace vorel::pass2_detail
