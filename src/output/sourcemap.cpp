// The sourcemap file: a JSON document that lists the run's source files and
// ties every address holding an instruction or labels to its source file,
// line and column and to the names of its labels.
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "frame/state.h"
#include "output/output.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

bool running_under_wine() {
  // Only the presence of a name counts; an empty value is present too.
  for (const char* name : {"WINELOADERNOEXEC", "WINEPREFIX", "WINEDEBUG"})
    if (std::getenv(name)) return true;
  return false;
}

std::string sourcemap_source_path(std::string_view path, bool under_wine) {
  // A Windows build under Wine lists "c:/x/y.asm" as "/x/y.asm". A native
  // build's paths have no drive, so they stay whole even when Wine is merely
  // configured on the machine.
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  return std::string(under_wine && drive ? path.substr(2) : path);
}

std::string json_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t run = 0;  // the start of the bytes to copy as they are
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      // A JSON text is UTF-8: a byte that starts no valid sequence (a file
      // name in an 8-bit character set) stands for its Latin-1 character,
      // as source text reads it; valid sequences are copied as they are.
      const Utf8Char ch = decode_utf8_char(text, i);
      i += ch.len;
      if (!is_stray_byte(ch)) continue;
      out.append(text.substr(run, i - 1 - run));
      append_utf8(out, ch.c);
    } else {
      out.append(text.substr(run, i - run));
      if (byte < 0x20) {
        out += "\\u00" + hex(byte, 2);
      } else {
        out += '\\';
        out += static_cast<char>(byte);
      }
      ++i;
    }
    run = i;
  }
  out.append(text.substr(run));
  return out;
}

std::vector<std::span<const LinearRecord>> mapped_pcs(std::span<const LinearRecord> records) {
  std::vector<std::span<const LinearRecord>> pcs;
  size_t begin = 0;
  while (begin < records.size()) {
    // The records are sorted by address: those of one address stand together.
    size_t end = begin + 1;
    while (end < records.size() && records[end].pc == records[begin].pc) ++end;
    std::span<const LinearRecord> at_pc = records.subspan(begin, end - begin);
    // Data bytes alone get no mapping.
    if (first_code_at_pc(at_pc) || first_labels_at_pc(at_pc)) pcs.push_back(at_pc);
    begin = end;
  }
  return pcs;
}

static const LinearRecord* first_of_kind(std::span<const LinearRecord> at_pc, LinearKind kind) {
  for (const LinearRecord& r : at_pc)
    if (r.kind == kind) return &r;
  return nullptr;
}

const LinearRecord* first_code_at_pc(std::span<const LinearRecord> at_pc) {
  return first_of_kind(at_pc, LinearKind::INSTRUCTION);
}

const LinearRecord* first_labels_at_pc(std::span<const LinearRecord> at_pc) {
  return first_of_kind(at_pc, LinearKind::LABELS);
}

std::span<const Name> first_label_names(const LinearCode& code,
                                        std::span<const LinearRecord> at_pc) {
  const LinearRecord* labels = first_labels_at_pc(at_pc);
  if (!labels) return {};
  return label_names(code, *labels);
}

namespace {

void put(std::FILE* f, std::string_view piece) { print_message(piece, f, ""); }
void put_line(std::FILE* f, std::string_view piece) { print_message(piece, f); }

// The position of each source file in the "sources" array, by its text.
class SourceIndex {
 public:
  SourceIndex() {
    for (size_t i = 0; i < tokeniser_state.source_files.size(); ++i)
      index_.emplace(tokeniser_state.source_files[i], i);
  }
  // Every file that a record names is a source file of the run.
  size_t of(Name fname) {
    if (fname == last_) return last_index_;
    auto it = fname ? index_.find(*fname) : index_.end();
    if (it == index_.end())
      throw std::logic_error("no source file entry for '" + (fname ? *fname : "") + "'");
    last_ = fname;
    last_index_ = it->second;
    return last_index_;
  }

 private:
  std::unordered_map<std::string_view, size_t> index_;
  Name last_ = nullptr;  // consecutive records mostly share their file
  size_t last_index_ = 0;
};

void write_sources(std::FILE* f) {
  const bool under_wine = running_under_wine();
  for (size_t i = 0; i < tokeniser_state.source_files.size(); ++i) {
    // The comma ends the line of the entry before; the last has none.
    if (i > 0) put_line(f, ",");
    put(f, "    \"" +
               json_escape(sourcemap_source_path(tokeniser_state.source_files[i], under_wine)) +
               "\"");
  }
  put_line(f, "");
}

// "1900:1:12:9:start,loop": the instruction's position, or the first
// label's file with line and column 0, then the label names if any.
std::string mapping_entry(const LinearCode& code, std::span<const LinearRecord> at_pc,
                          SourceIndex& sources) {
  const LinearRecord* instruction = first_code_at_pc(at_pc);
  const LinearRecord& where = instruction ? *instruction : *first_labels_at_pc(at_pc);
  std::string entry = hex(at_pc.front().pc, 4) + ":" + std::to_string(sources.of(where.fname));
  entry += instruction ? ":" + std::to_string(where.line_nr) + ":" + std::to_string(where.column)
                       : ":0:0";
  std::span<const Name> names = first_label_names(code, at_pc);
  for (size_t k = 0; k < names.size(); ++k) entry += (k == 0 ? ":" : ",") + json_escape(*names[k]);
  return entry;
}

}  // namespace

void write_sourcemap(const LinearCode& code, std::FILE* f) {
  put_line(f, "{");
  put_line(f, "  \"sourcemap-maker\": {");
  put_line(f, std::string("    \"name\": \"") + PROG_NAME + "\",");
  // The version without its leading "v".
  put_line(f, std::string("    \"version\": \"") + (PROG_VERSION_STR + 1) + "\"");
  put_line(f, "  },");
  put_line(f, "  \"sources\": [");
  write_sources(f);
  put_line(f, "  ],");

  put_line(f, "  \"mappings\": [");
  SourceIndex sources;
  const std::vector<std::span<const LinearRecord>> pcs = mapped_pcs(code.records);
  for (size_t i = 0; i < pcs.size(); ++i) {
    // The comma ends the line of the entry before; the last has none.
    put(f, (i > 0 ? ",\n    \"" : "    \"") + mapping_entry(code, pcs[i], sources) + "\"");
  }
  // Ends the last entry's line, or leaves an empty line when there is none.
  put_line(f, "");
  put_line(f, "  ]");
  put_line(f, "}");
}

}  // namespace vorel
