// Source file loading: the first stage of pass 1 for every source file.
#include <algorithm>

#include "frame/state.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

// The line without its trailing white space, as a view of its bytes. An
// ASCII byte is always a character of its own, so trailing ASCII white space
// is dropped byte by byte; only a line that then ends in a non-ASCII
// character is read from its start, since where such a character begins
// shows only going forward (a stray byte reads as its Latin-1 character,
// U+00A0 and U+0085 included).
std::string_view strip_trailing_white_space(std::string_view line) {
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

// Calls `f` with each line of a file's text, trailing white space removed,
// in order. A line ends at LF, CRLF or a lone CR. The ends are found with
// string_view::find (memchr), which passes over a line far faster than a
// test of each byte; a CR, which few files have, is looked for only up to
// the line's LF.
template <class F>
void for_each_source_line(std::string_view text, F f) {
  // One byte-order mark at the start of the file is no part of its text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    const size_t lf = std::min(text.find('\n'), text.size());
    const size_t end = std::min(text.substr(0, lf).find('\r'), lf);
    f(strip_trailing_white_space(text.substr(0, end)));
    const bool crlf = end + 1 == lf && lf < text.size();
    text.remove_prefix(std::min(end + (crlf ? 2 : 1), text.size()));
  }
}

// The number of LFs in `text`, for sizing a list of its lines.
size_t count_line_feeds(std::string_view text) {
  size_t n = 0;
  for (size_t k = text.find('\n'); k != std::string_view::npos; k = text.find('\n', k + 1)) ++n;
  return n;
}

[[noreturn]] void source_failure(const std::string& path, const std::string& reason) {
  error("failed to open source file '" + text_for_message(path) + "': " + reason);
}

// The whole file. Only a regular file is read: a FIFO or a device could
// block the run or never end.
std::string read_source_file(const std::string& path) {
  InputFile file;
  std::string reason;
  if (!open_input(file, path, reason)) source_failure(path, reason);
  std::string text;
  text.reserve(static_cast<size_t>(file.size_hint));
  if (!read_input(file, 0, std::string::npos, text, reason)) source_failure(path, reason);
  return text;
}

}  // namespace

std::vector<std::string> split_source_lines(std::string_view text) {
  std::vector<std::string> lines;
  lines.reserve(count_line_feeds(text) + 1);
  // Each line as valid UTF-8, as the tokeniser reads it.
  for_each_source_line(
      text, [&](std::string_view line) { append_valid_utf8(lines.emplace_back(), line); });
  return lines;
}

// ---------------------------------------------------------------------------
// A file's tokenised lines.

TokenView SourceLines::rewritten_tokens(const LineChunk& c, size_t k) {
  auto it = c.rewritten.find(static_cast<uint32_t>(k));
  return it != c.rewritten.end() ? TokenView(it->second) : stored_tokens(c, k);
}

void SourceLines::rewrite(size_t i, std::vector<Token> tokens) {
  chunks[i / LINES_PER_CHUNK].rewritten[static_cast<uint32_t>(i % LINES_PER_CHUNK)] =
      std::move(tokens);
}

void SourceLines::release_before(size_t i) {
  const size_t end = std::min(i / LINES_PER_CHUNK, chunks.size());
  for (; released < end; ++released) chunks[released] = LineChunk{};
}

void append_line(SourceLines& lines, int line_nr, TokenView tokens) {
  if (lines.count % SourceLines::LINES_PER_CHUNK == 0) lines.chunks.emplace_back();
  LineChunk& c = lines.chunks.back();
  c.tokens.insert(c.tokens.end(), tokens.data, tokens.data + tokens.size);
  c.lines.push_back(LineChunk::Line{static_cast<uint32_t>(c.tokens.size()), line_nr});
  ++lines.count;
}

SourceLines tokenise_source(std::string_view text, Name fname) {
  SourceLines lines;
  lines.fname = fname;
  lines.chunks.reserve(count_line_feeds(text) / SourceLines::LINES_PER_CHUNK + 1);
  // A chunk's tokens gather in one buffer and move to a block of their
  // exact size when the chunk is full, so that no block keeps spare room.
  std::vector<Token> buffer;
  LineChunk open;
  auto close_chunk = [&] {
    open.tokens.assign(std::make_move_iterator(buffer.begin()),
                       std::make_move_iterator(buffer.end()));
    open.lines.shrink_to_fit();
    buffer.clear();
    lines.chunks.push_back(std::move(open));
    open = LineChunk{};
  };
  int line_nr = 0;
  for_each_source_line(text, [&](std::string_view source_line) {
    poll_interrupt();  // a large file answers the keyboard interrupt at once
    const size_t before = buffer.size();
    tokenise_into(source_line, fname, ++line_nr, buffer);
    if (buffer.size() == before) return;  // only lines with tokens are kept
    open.lines.push_back(LineChunk::Line{static_cast<uint32_t>(buffer.size()), line_nr});
    ++lines.count;
    if (open.lines.size() == SourceLines::LINES_PER_CHUNK) close_chunk();
  });
  if (!open.lines.empty()) close_chunk();
  return lines;
}

SourceLines load_source_file(const std::string& input_file) {
  if (frame_state.verbose_output)
    print_message("Parsing \"" + text_for_message(input_file) + "\"", stdout);
  const std::string text = read_source_file(input_file);
  SourceLines lines = tokenise_source(text, intern(input_file));
  if constexpr (SHOW_DEBUG_INFO) {
    print_message("#################### TOKENISED ####################\n", stdout);
    tokeniser_pretty_print(lines);
    print_message("", stdout);
  }
  return lines;
}

}  // namespace vorel
