// include and incbin: the statements that read other files in pass 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "expr/expr.h"
#include "frame/state.h"
#include "parser/parser_internal.h"

namespace vorel {

namespace {

// The file-name operand at position k: a text, resolved to a normalised path.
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
  std::string path = normalize_path(std::get<std::string>(e.val));
  return FileOperand{share_rpn(std::move(e.rpn)), std::move(path), static_cast<size_t>(e.step)};
}

// A regular file opened for reading, with its size from the file system.
// Anything else (missing, a directory, a FIFO, a device) ends the run with
// the system's reason; a FIFO is never opened, so it cannot block the run.
struct BinaryFile {
  int fd = -1;
  int64_t size = 0;
  BinaryFile() = default;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  ~BinaryFile() {
    if (fd >= 0) ::close(fd);
  }
};
[[noreturn]] void binary_file_failure(const LineParse& p, const std::string& path,
                                      const std::string& reason) {
  p.fail("failed to open binary file '" + text_for_message(path) + "': " + reason);
}
void open_binary_file(const LineParse& p, const std::string& path, BinaryFile& file) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) binary_file_failure(p, path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) binary_file_failure(p, path, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) binary_file_failure(p, path, "not a regular file");
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) binary_file_failure(p, path, std::strerror(errno));
  if (::fstat(file.fd, &st) != 0) binary_file_failure(p, path, std::strerror(errno));
  file.size = static_cast<int64_t>(st.st_size);
}
std::vector<uint8_t> read_slice(const LineParse& p, const std::string& path, BinaryFile& file,
                                int64_t start, int64_t length) {
  std::vector<uint8_t> data(static_cast<size_t>(length));
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pread(file.fd, data.data() + done, data.size() - done,
                        static_cast<off_t>(start + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      binary_file_failure(p, path, std::strerror(errno));
    }
    if (n == 0) binary_file_failure(p, path, "the file is shorter than its size");
    done += static_cast<size_t>(n);
  }
  return data;
}

}  // namespace

// include <file name>: the file runs through a nested pass 1 at once, in the
// current scope, and its command lines go into the record.
void parse_include(LineParse& p) {
  if (p.inc_depth >= MAX_INCLUDE)
    p.fail("maximum depth for source inclusion reached (circular 'include' directives?)");
  FileOperand f = read_file_operand(p, p.i + 1, "include");
  if (state.source_files_set.insert(f.path).second) state.source_files.push_back(f.path);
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
  BinaryFile file;
  open_binary_file(p, f.path, file);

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
  if (p.cur().kind == TOKEN::COMMA) {
    const std::string what = "start offset for 'incbin' directive";
    auto [rpn, v] = numeric(what);
    if (v < 0 || v >= file.size) p.fail(what + " is invalid");
    start = v.get_si();
    rpn_start = std::move(rpn);
  }
  int64_t length = file.size - start;
  if (p.cur().kind == TOKEN::COMMA) {  // only after a start, which took the first comma
    const std::string what = "length value for 'incbin' directive";
    auto [rpn, v] = numeric(what);
    if (v < 0 || start + v > file.size) p.fail(what + " is invalid");
    length = v.get_si();
    rpn_length = std::move(rpn);
  }
  if (!rpn_start) rpn_start = default_rpn(start);
  if (!rpn_length) rpn_length = default_rpn(length);

  // The counters are checked before the bytes are read: a slice that cannot
  // fit the address space is refused before it takes any memory.
  state.PC += length;
  set_LPC(state.LPC + length, p.fname, p.line_nr);
  IncbinCmd cmd;
  cmd.data =
      std::make_shared<const std::vector<uint8_t>>(read_slice(p, f.path, file, start, length));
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
