// Source file loading: the first stage of pass 1 for every source file.
#include <algorithm>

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

// The length of the complete lines at the start of `text`, a piece of a
// file with more to come: up to its last LF, or its last CR but the piece's
// last byte (which may begin a CRLF).
size_t complete_lines_length(std::string_view text) {
  size_t p = text.find_last_of("\r\n");
  if (p != std::string_view::npos && p + 1 == text.size() && text[p] == '\r')
    p = p == 0 ? std::string_view::npos : text.find_last_of("\r\n", p - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

// Calls `f` with each line of the file at `path` as for_each_source_line
// does with its text, which is read a piece at a time: the text of the
// lines passed on is not kept while the rest is read. Only a regular file
// is read: a FIFO or a device could block the run or never end.
template <class F>
void for_each_file_line(const std::string& path, F f) {
  InputFile file;
  std::string reason;
  if (!open_input(file, path, reason)) source_failure(path, reason);
  tokeniser_state.source_ids.insert(file.id);
  std::string text;  // a piece of the file, after what is left of the last
  for (int64_t offset = 0;;) {
    const size_t left = text.size();
    // Room for the piece, or for the rest of the file when shorter.
    const int64_t rest = std::max<int64_t>(file.size_hint - offset, 0);
    text.reserve(left + std::min(SOURCE_READ_PIECE, static_cast<size_t>(rest)));
    if (!read_input(file, offset, SOURCE_READ_PIECE, text, reason)) source_failure(path, reason);
    const size_t read = text.size() - left;
    if (offset == 0 && std::string_view(text).starts_with(BYTE_ORDER_MARK)) text.erase(0, 3);
    offset += static_cast<int64_t>(read);
    if (read < SOURCE_READ_PIECE) break;  // the end of the file
    const size_t complete = complete_lines_length(text);
    for_each_source_line(std::string_view(text).substr(0, complete), f);
    text.erase(0, complete);
  }
  for_each_source_line(text, f);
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

SourceLines load_source_file(const std::string& input_file) {
  if (frame_state.verbose_output)
    print_message("Parsing \"" + text_for_message(input_file) + "\"", stdout);
  LineGatherer gather;
  gather.lines.fname = intern(input_file);
  for_each_file_line(input_file,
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
