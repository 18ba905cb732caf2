// include and incbin: the statements that read other files in pass 1.
#include <algorithm>
#include <cstdint>

#include "expr/expr.h"
#include "frame/state.h"
#include "output/output.h"
#include "parser/parser_internal.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

// The file-name operand at position k: a text, resolved to the path that
// opens and names its file (see opened_path).
struct FileOperand {
  SharedRpn rpn;
  std::string path;
  size_t step;
};
FileOperand read_file_operand(const LineParse& p, size_t k, std::string_view word) {
  const std::string w(word);
  EvaluatedOperand e =
      fully_evaluated_rpn_or_error(p.from(k), p.dir, p.fname, p.line_nr,
                                   "unable to evaluate expression in '" + w + "' directive", true);
  if (isnumber(e.val)) p.fail("need a string with a filename after '" + w + "' directive");
  std::string path = opened_path(std::get<std::string>(e.val));
  return FileOperand{share_rpn(std::move(e.rpn)), std::move(path), static_cast<size_t>(e.step)};
}

[[noreturn]] void binary_file_failure(const LineParse& p, const std::string& path,
                                      const std::string& reason) {
  p.fail("failed to open binary file '" + text_for_message(path) + "': " + reason);
}

// No slice longer than the address space passes the counter check, so no
// more of a file than one byte beyond that is ever read.
constexpr size_t WINDOW = 65536 + 1;
// Offsets beyond this are past the end of any file.
constexpr int64_t MAX_OFFSET = INT64_MAX - static_cast<int64_t>(WINDOW);

// What an incbin takes from its file: the bytes from the start offset on (at
// most WINDOW) and the file's size as far as the slice rules need it.
struct BinaryWindow {
  std::string bytes;
  int64_t size = 0;
};
BinaryWindow read_window(const LineParse& p, const std::string& path, const InputFile& file,
                         int64_t start) {
  BinaryWindow w;
  std::string reason;
  if (!read_input(file, start, WINDOW, w.bytes, reason)) binary_file_failure(p, path, reason);
  const int64_t end = start + static_cast<int64_t>(w.bytes.size());
  // Read to its end, the file's size is exact, pseudo-files included; past
  // the window only the file system can tell, and a larger size than the
  // window reaches only decides which error a slice too long gets.
  w.size = w.bytes.size() < WINDOW ? end : std::max(end, file.size_hint);
  return w;
}

}  // namespace

// include <file name>: the file runs through a nested pass 1 at once, in the
// current scope, and its command lines go into the record.
void parse_include(LineParse& p) {
  if (p.inc_depth >= MAX_INCLUDE)
    p.fail("maximum depth for source inclusion reached (circular 'include' directives?)");
  FileOperand f = read_file_operand(p, p.i + 1, "include");
  if (tokeniser_state.source_files_set.insert(f.path).second)
    tokeniser_state.source_files.push_back(f.path);
  p.i += 1 + f.step;
  CommandLines lines = p.pass1_func(f.path, p.dir, p.inc_depth + 1);
  IncludeCmd cmd;
  cmd.rpn = std::move(f.rpn);
  cmd.inc_path = intern(f.path);
  cmd.inc_commands = std::make_shared<const CommandLines>(std::move(lines));
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

// incbin <file name> [, <start> [, <length>]]: the slice of the file is read
// now and placed at PC; the bytes travel to pass 2 in the record.
void parse_incbin(LineParse& p) {
  FileOperand f = read_file_operand(p, p.i + 1, "incbin");
  p.i += 1 + f.step;
  InputFile file;
  std::string reason;
  if (!open_input(file, f.path, reason)) binary_file_failure(p, f.path, reason);
  // Data of the run: no report may replace it.
  note_data_file(file.id);

  // One optional numeric operand after a comma, as an integer.
  auto numeric = [&](const std::string& what) {
    EvaluatedOperand e = fully_evaluated_rpn_or_error(p.from(p.i + 1), p.dir, p.fname, p.line_nr,
                                                      what + " must be a number");
    mpz_class v = integer_part(e.val, what, p);
    p.i += 1 + static_cast<size_t>(e.step);
    return std::make_pair(share_rpn(std::move(e.rpn)), std::move(v));
  };
  // <start> and then <length>, each after a comma; omitted, they stand as
  // their values in hexadecimal.
  auto default_rpn = [](int64_t v) {
    return share_rpn(RpnList{make_integer(static_cast<long long>(v), INT_TYPE::HEXADECIMAL)});
  };
  int64_t start = 0;
  SharedRpn rpn_start, rpn_length;
  const std::string start_what = "start offset for 'incbin' directive";
  const bool has_start = p.cur().kind == TOKEN::COMMA;
  if (has_start) {
    auto [rpn, v] = numeric(start_what);
    if (v < 0 || v > MAX_OFFSET) p.fail(start_what + " is invalid");
    start = v.get_si();
    rpn_start = std::move(rpn);
  }
  const BinaryWindow window = read_window(p, f.path, file, start);
  if (has_start && start >= window.size) p.fail(start_what + " is invalid");
  int64_t length = window.size - start;
  if (p.cur().kind == TOKEN::COMMA) {  // only after a start, which took the first comma
    const std::string what = "length value for 'incbin' directive";
    auto [rpn, v] = numeric(what);
    if (v < 0 || start + v > window.size) p.fail(what + " is invalid");
    length = v.get_si();
    rpn_length = std::move(rpn);
  }
  if (!rpn_start) rpn_start = default_rpn(start);
  if (!rpn_length) rpn_length = default_rpn(length);

  // A slice that fits the address space lies within the window.
  frame_state.PC += length;
  set_LPC(frame_state.LPC + length, p.fname, p.line_nr);
  // The slice is kept until pass 2 has placed it: a loop that includes a
  // file on every turn keeps a copy per turn, which counts toward the bound
  // on bytes held.
  check_held_values(p.fname, p.line_nr, length);
  IncbinCmd cmd;
  cmd.data = std::make_shared<const std::vector<uint8_t>>(
      window.bytes.begin(), window.bytes.begin() + static_cast<ptrdiff_t>(length));
  note_bytes_kept(length);
  cmd.rpn = std::move(f.rpn);
  cmd.binfile = intern(f.path);
  cmd.rpn_incbin_start = std::move(rpn_start);
  cmd.val_incbin_start = start;
  cmd.rpn_incbin_length = std::move(rpn_length);
  cmd.val_incbin_length = length;
  cmd.eval_scope = p.dir;
  p.emit(std::move(cmd));
}

}  // namespace vorel
