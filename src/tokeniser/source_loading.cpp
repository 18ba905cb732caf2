// Source file loading: the first stage of pass 1 for every source file.
#include <algorithm>
#include <cstring>

#include "frame/state.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

// Whether `b` is an ASCII byte that is no white space.
bool is_plain_ascii(unsigned char b) { return b > ' ' && b < 0x80; }

// The line without its trailing white space, as a view of its bytes. An
// ASCII byte is always a character of its own, so trailing ASCII white space
// is dropped byte by byte; only a line that then ends in a non-ASCII
// character is read from its start, since where such a character begins
// shows only going forward (a stray byte reads as its Latin-1 character,
// U+00A0 and U+0085 included).
std::string_view strip_white_space_end(std::string_view line) {
  size_t n = line.size();
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) < 0x80 &&
         is_source_white_space(static_cast<unsigned char>(line[n - 1])))
    --n;
  if (n == 0 || static_cast<unsigned char>(line[n - 1]) < 0x80) return line.substr(0, n);
  size_t end = 0;
  for (size_t k = 0; k < n;) {
    const Utf8Char ch = decode_utf8_char(line, k);
    k += ch.len;
    if (!is_source_white_space(ch.c)) end = k;
  }
  return line.substr(0, end);
}

// The same, where most lines end in a character that is no white space:
// those take no call.
inline std::string_view strip_trailing_white_space(std::string_view line) {
  if (!line.empty() && is_plain_ascii(static_cast<unsigned char>(line.back()))) return line;
  return strip_white_space_end(line);
}

// Calls `f` with each line of a file's text, trailing white space removed,
// in order, and whether the whole text is ASCII. A line ends at LF, CRLF or
// a lone CR. The ends are found with string_view::find (memchr), which
// passes over a line far faster than a test of each byte; a CR, which few
// files have, is looked for in each line only when the text has one.
template <class F>
void for_each_source_line(std::string_view text, F f) {
  const bool has_cr = text.find('\r') != std::string_view::npos;
  const bool ascii = is_ascii_text(text);
  while (!text.empty()) {
    const size_t lf = std::min(text.find('\n'), text.size());
    const size_t end = has_cr ? std::min(text.substr(0, lf).find('\r'), lf) : lf;
    f(strip_trailing_white_space(text.substr(0, end)), ascii);
    const bool crlf = end + 1 == lf && lf < text.size();
    text.remove_prefix(std::min(end + (crlf ? 2 : 1), text.size()));
  }
}

// One byte-order mark at the start of a file is no part of its text.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The number of LFs in `text`, for sizing a list of its lines.
size_t count_line_feeds(std::string_view text) {
  size_t n = 0;
  for (size_t k = text.find('\n'); k != std::string_view::npos; k = text.find('\n', k + 1)) ++n;
  return n;
}

[[noreturn]] void source_failure(const std::string& path, const std::string& reason) {
  error("failed to open source file '" + text_for_message(path) + "': " + reason);
}

[[noreturn]] void long_line_failure(const std::string& path, int line_nr, size_t max_line) {
  error("source line longer than " + std::to_string(max_line) + " bytes", path, line_nr);
}

[[noreturn]] void many_lines_failure(const std::string& path, int max_lines) {
  error("source file longer than " + std::to_string(max_lines) + " lines", path, 0);
}

// The length of the complete lines at the start of `text`, a piece of a
// file with more to come whose first `searched` bytes hold no line end: up
// to its last LF, or its last CR but the piece's last byte (which may begin
// a CRLF). Only the bytes after `searched` are looked at, so a line that
// spans many pieces is searched once; memrchr passes over it far faster
// than a test of each byte.
size_t complete_lines_length(std::string_view text, size_t searched) {
  std::string_view fresh = text.substr(searched);
  if (fresh.ends_with('\r')) fresh.remove_suffix(1);
  // The last LF, then a CR after it.
  const char* begin = fresh.data();
  const char* end = begin + fresh.size();
  const auto* lf = static_cast<const char*>(memrchr(begin, '\n', fresh.size()));
  const char* from = lf ? lf + 1 : begin;
  const auto* cr = static_cast<const char*>(memrchr(from, '\r', static_cast<size_t>(end - from)));
  const char* last = cr ? cr : lf;
  return last ? static_cast<size_t>(last + 1 - text.data()) : 0;
}

// The position of the first line end in `text`, LF or CR, or its size.
size_t first_line_end(std::string_view text) {
  const char* p = text.data();
  const auto* lf = static_cast<const char*>(std::memchr(p, '\n', text.size()));
  const size_t before_lf = lf ? static_cast<size_t>(lf - p) : text.size();
  const auto* cr = static_cast<const char*>(std::memchr(p, '\r', before_lf));
  return cr ? static_cast<size_t>(cr - p) : before_lf;
}

// The number of bytes of the file from `offset` on that come before the
// first line end (or the end of the file), or a number past `limit` once
// that many have come without one: read `piece` bytes at a time into
// `scratch` and dropped, so that a long line is measured before its bytes
// are held, and a file without line ends is turned down without being held.
size_t bytes_before_line_end(const std::string& path, const InputFile& file, int64_t offset,
                             size_t limit, size_t piece, std::string& scratch) {
  std::string reason;
  size_t n = 0;
  while (n <= limit) {
    scratch.clear();
    if (!read_input(file, offset + static_cast<int64_t>(n), piece, scratch, reason))
      source_failure(path, reason);
    const size_t end = first_line_end(scratch);
    n += end;
    if (end < scratch.size() || scratch.size() < piece) break;
  }
  return n;
}

// Calls `f` with each line of the file at `path` as for_each_source_line
// does with its text, which is read `piece` bytes at a time: the text of
// the lines passed on is not kept while the rest is read, and a line of
// more than `max_line` bytes ends the run once that much of it is read. Only
// a regular file is read: a FIFO or a device could block the run or never
// end.
template <class F>
void for_each_file_line(const std::string& path, size_t piece, size_t max_line, int max_lines,
                        F f) {
  InputFile file;
  std::string reason;
  if (!open_input(file, path, reason)) source_failure(path, reason);
  tokeniser_state.source_ids.insert(file.id);
  std::string text;  // a piece of the file, after what is left of the last
  // The first bytes of `text`, the start of a line, that hold no line end.
  size_t searched = 0;
  int lines_passed = 0;
  // The number of the line after those passed on, which a file of more
  // than `max_lines` lines does not have: the run ends there, before any
  // count passes what a line number holds.
  auto next_line_nr = [&] {
    if (lines_passed == max_lines) [[unlikely]]
      many_lines_failure(path, max_lines);
    return lines_passed + 1;
  };
  auto each = [&](std::string_view line, bool ascii) {
    ++lines_passed;
    f(line, ascii);
  };
  auto each_counted = [&](std::string_view line, bool ascii) {
    lines_passed = next_line_nr();
    f(line, ascii);
  };
  // Passes on the lines of `part`. A line takes a byte at least, so a part
  // of fewer bytes than the lines still allowed needs no test of each line,
  // which nearly every part is.
  auto pass_lines = [&](std::string_view part) {
    if (static_cast<int64_t>(part.size()) > int64_t{max_lines} - lines_passed) [[unlikely]]
      return for_each_source_line(part, each_counted);
    for_each_source_line(part, each);
  };
  // No piece is longer than a line may be, so that only a line that began
  // in an earlier piece can run past the bound.
  piece = std::max<size_t>(std::min(piece, max_line), 1);
  bool mark_checked = false;
  int64_t measured_to = 0;  // where the line measured last ends
  std::string scratch;      // the pieces read to measure a line
  for (int64_t offset = 0;;) {
    const size_t left = text.size();
    // Room for the piece, or for the rest of the file when shorter.
    const int64_t rest = std::max<int64_t>(file.size_hint - offset, 0);
    text.reserve(left + std::min(piece, static_cast<size_t>(rest)));
    if (!read_input(file, offset, piece, text, reason)) source_failure(path, reason);
    const size_t read = text.size() - left;
    offset += static_cast<int64_t>(read);
    const bool more = read == piece;  // else the end of the file
    // A byte-order mark, looked for once the file's first bytes are in.
    if (!mark_checked && (offset >= 3 || !more)) {
      if (std::string_view(text).starts_with(BYTE_ORDER_MARK)) text.erase(0, 3);
      mark_checked = true;
    }
    if (!mark_checked) continue;
    // The line that began in an earlier piece, as far as it is read.
    if (searched + first_line_end(std::string_view(text).substr(searched)) > max_line)
      long_line_failure(path, next_line_nr(), max_line);
    // The complete lines go on; what is left is the start of one line,
    // without a line end but perhaps the CR that ends it.
    const size_t complete = complete_lines_length(text, searched);
    pass_lines(std::string_view(text).substr(0, complete));
    text.erase(0, complete);
    searched = text.size() - (text.ends_with('\r') ? 1 : 0);
    // The room a long line took goes once the line has been passed on.
    if (complete > 0 && text.capacity() > 2 * piece) text.shrink_to_fit();
    // A line that spans a piece is measured before it is read on: one too
    // long ends the run, one that is not gets room for all of it at once.
    if (more && searched >= piece && searched == text.size() && offset >= measured_to) {
      const size_t n =
          bytes_before_line_end(path, file, offset, max_line - searched, piece, scratch);
      if (searched + n > max_line) long_line_failure(path, next_line_nr(), max_line);
      text.reserve(text.size() + n + piece);
      measured_to = offset + static_cast<int64_t>(n);
    }
    if (!more) break;
  }
  pass_lines(text);
}

// Gathers a file's tokenised lines line by line, and hands them to the
// file's lines a chunk at a time: packing them all at once costs less.
struct LineGatherer {
  SourceLines lines;
  std::vector<Token> buffer;  // the tokens of the lines gathered
  std::vector<LineChunk::Line> ends;
  int line_nr = 0;

  void add(std::string_view source_line, bool ascii) {
    poll_interrupt();  // a large file answers the keyboard interrupt at once
    const size_t before = buffer.size();
    tokenise_into(source_line, lines.fname, ++line_nr, buffer, ascii);
    if (buffer.size() == before) return;  // only lines with tokens are kept
    ends.push_back(LineChunk::Line{static_cast<uint32_t>(buffer.size()), line_nr});
    if (ends.size() == SourceLines::LINES_PER_CHUNK) hand_over();
  }

  void hand_over() {
    append_lines(lines, buffer, ends);
    buffer.clear();
    ends.clear();
  }

  SourceLines finish() {
    if (!ends.empty()) hand_over();
    lines.finish_packing();
    return std::move(lines);
  }
};

}  // namespace

std::vector<std::string> split_source_lines(std::string_view text) {
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(3);
  std::vector<std::string> lines;
  lines.reserve(count_line_feeds(text) + 1);
  // Each line as valid UTF-8, as the tokeniser reads it.
  for_each_source_line(
      text, [&](std::string_view line, bool) { append_valid_utf8(lines.emplace_back(), line); });
  return lines;
}

SourceLines tokenise_source(std::string_view text, Name fname) {
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(3);
  LineGatherer gather;
  gather.lines.fname = fname;
  for_each_source_line(text, [&](std::string_view line, bool ascii) { gather.add(line, ascii); });
  return gather.finish();
}

SourceLines load_source_file(const std::string& input_file, size_t piece, size_t max_line,
                             int max_lines) {
  if (frame_state.verbose_output)
    print_message("Parsing \"" + text_for_message(input_file) + "\"", stdout);
  LineGatherer gather;
  gather.lines.fname = intern(input_file);
  for_each_file_line(input_file, piece, max_line, max_lines,
                     [&](std::string_view line, bool ascii) { gather.add(line, ascii); });
  SourceLines lines = gather.finish();
  if constexpr (SHOW_DEBUG_INFO) {
    print_message("#################### TOKENISED ####################\n", stdout);
    tokeniser_pretty_print(lines);
    print_message("", stdout);
  }
  return lines;
}

}  // namespace vorel
