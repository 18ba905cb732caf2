// The memory image and output interface: the code list that pass 2 builds,
// the memory image built from it, range clearing, the export file body, the
// linear code and the reports made from it (listing, sourcemap and
// optimisation report), the code list's debug dump, and the output files
// every file the run writes goes through.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/frame.h"

namespace vorel {

// ---- Code list ---------------------------------------------------------------

// One unit of the code list: an instruction (opcode, processor type and its
// operand bytes) or a data byte, opened by its position. The sign of `pc`
// tells the two apart: an instruction has the program counter of its opcode
// (0 or more), a data unit minus its address minus 1. 32 bits hold either:
// org sets both counters within 0..&FFFF, they move together, and the
// logical one never passes 65536, so the program counter stays below 2^18.
// The file is the index of its name in the run's table of unit files (see
// unit_fname), which keeps a unit at 20 bytes; a program that fills memory
// has one per byte. The number of operand bytes is not stored: it follows
// from the mode of the opcode in the table of `cpu_type`.
struct CodeUnit {
  int32_t pc = 0;
  uint32_t file = 0;
  int32_t line_nr = 0;
  int32_t column = 0;  // 1-based column of the mnemonic; 0 for data
  uint8_t byte = 0;    // the opcode, or the data byte
  CPU cpu_type = CPU::_6502;
  uint8_t operand[2] = {0, 0};
  bool operator==(const CodeUnit&) const = default;
};
static_assert(sizeof(CodeUnit) == 20);

// The code of one pass-2 run in emission order. Units are appended in place;
// only a clear removes units. In bulk memory, counted toward the bound on
// bytes held: a unit per byte of the program, and a loop that clears what
// it assembled can make millions of them before its end.
using CodeUnits = std::vector<CodeUnit, HeldBulkAllocator<CodeUnit>>;
struct CodeList {
  CodeUnits units;
  // The list's number in the run (see number_code_list), by which a walk of
  // the memory image over it is taken up where the last one stopped; 0 for
  // a list without one.
  uint32_t number = 0;
};
// Gives `code` the run's next number.
void number_code_list(CodeList& code);

inline bool is_data(const CodeUnit& u) { return u.pc < 0; }
// The address of a data unit.
inline int64_t data_address(const CodeUnit& u) { return -static_cast<int64_t>(u.pc) - 1; }
// The name of the file of a unit's line.
Name unit_fname(const CodeUnit& u);
// Pass 2 makes a unit for nearly every byte it emits: the two makers are
// inline (below the state they read).
inline CodeUnit make_data_unit(int64_t address, uint8_t byte, Name fname, int line_nr);
inline CodeUnit make_instruction_unit(int64_t pc, uint8_t opcode, CPU cpu_type, Name fname,
                                      int line_nr, int column);
// Operand bytes of an instruction unit (0, 1 or 2), from its opcode's mode.
int operand_count(const CodeUnit& u);
// The operand of an instruction unit as one number: 0 without operand
// bytes, the byte, or high * 256 + low.
uint32_t operand_value(const CodeUnit& u);
// Ends the run with "guard at &xxxx hit" at fname/line_nr when `address`, a
// byte about to enter the code list, is guarded. Addresses outside memory
// are never guarded (the image reports them). Inline, below the state it
// reads: it runs for every emitted byte.
inline void guard_test(int64_t address, Name fname, int line_nr);

// ---- Memory image --------------------------------------------------------------

inline constexpr int MEMORY_SIZE = 65536;

// A finished image: every cell holds a placed byte or the canvas value.
// `memmap` points into one buffer that every build reuses, so it is valid
// until the next call of code_to_memory_map.
struct MemoryImage {
  const uint8_t* memmap = nullptr;
  int64_t total_bytes = 0;
  int64_t data_bytes = 0;
};

// Places every byte of `code` at its address, in list order; a byte beyond
// &ffff ends the run with "PC out of bounds (>&ffff)", a byte on a taken
// cell with "overwriting code/data at &" and the address, both at the
// location of the unit being placed. Unwritten cells take canvas_value.
MemoryImage code_to_memory_map(std::span<const CodeUnit> code);

// The same tests and counts without building the image (memmap stays null),
// for a caller that reads only the counts.
MemoryImage check_memory_map(std::span<const CodeUnit> code);

// The same two walks over the units of the code list numbered `list` (0:
// none). When the last walk was over that list and no clear has been made
// since, its units are still placed as they were, and only the units
// appended since are placed: the image, the counts and the first failure
// are those of a whole walk.
MemoryImage list_to_memory_map(std::span<const CodeUnit> code, uint32_t list);
MemoryImage check_list_memory_map(std::span<const CodeUnit> code, uint32_t list);

// ---- Range clearing -------------------------------------------------------------

// Removes, in place, every data unit with its address in [start, end) and
// every instruction with a byte there; the outside bytes of a straddling
// instruction become data units (guard-tested) appended after the kept units.
// Requires 0 <= start < end.
void clear_mem_block(CodeUnits& blk, int64_t start, int64_t end);

// The same clear applied to the two parts of one list, the units before
// `split` and the units from `split` on, each keeping its new data units at
// its own end, in one compaction pass. Returns where the second part now
// starts.
size_t clear_mem_block_split(CodeUnits& blk, size_t split, int64_t start, int64_t end);

// ---- Linear code ------------------------------------------------------------------

// What a record of the linear code holds: the labels defined at its address,
// an instruction, or a data byte.
enum class LinearKind : uint8_t { LABELS = 1, INSTRUCTION, DATA };

// One record of the linear code, in the address order the reports walk.
//   LABELS       labels: the record's names in the code's label_names
//                (first, count); fname is the file of the first label;
//                line_nr and column are 0
//   INSTRUCTION  opcode, val (0, the operand byte, or high * 256 + low;
//                a branch keeps its raw displacement byte) and cpu_type;
//                the position of the opcode byte
//   DATA         byte at pc; column is 0
struct LinearRecord {
  int64_t pc = 0;
  Name fname = nullptr;
  int32_t line_nr = 0;
  int32_t column = 0;
  LinearKind kind = LinearKind::DATA;
  uint8_t opcode = 0;  // the opcode, or the data byte
  CPU cpu_type = CPU::_6502;
  uint32_t val = 0;    // the operand value; for LABELS the first name's index
  uint32_t count = 0;  // LABELS: the number of names
};

// The whole assembled program in ascending address order: at most one
// label record per address, standing before the code at that address.
struct LinearCode {
  std::vector<LinearRecord> records;
  std::vector<Name> label_names;  // every label record's names, one run each
};

inline std::span<const Name> label_names(const LinearCode& code, const LinearRecord& r) {
  return {code.label_names.data() + r.val, r.count};
}
// The sort key of the linear code.
inline int64_t linear_code_sort_key(const LinearRecord& r) { return r.pc; }

// Builds the linear code from the whole run's code list and the labels that
// pass 1 recorded by address (labels_by_pc). Checks nothing: the memory
// image has already refused addresses beyond memory and overlaps.
LinearCode create_linear_code(std::span<const CodeUnit> code);

// ---- Listing -------------------------------------------------------------------------

// Writes the listing of the whole program to `f`, which stays open: the
// header, then label lines, address lines, instruction lines and data lines
// in the order of the linear code.
void write_listing(const LinearCode& code, std::FILE* f);

// Writes the data lines of the run of data records at consecutive
// addresses at the front of `records` (the linear code from the listing's
// current record on), up to 8 bytes a line, and returns how many records
// the run took; 0 when the first record is no data record.
size_t write_data_to_listing(std::span<const LinearRecord> records, std::FILE* f);

// ---- Sourcemap -------------------------------------------------------------------------

// Writes the sourcemap document to `f`, which stays open: the program's
// name and version, the run's source files and one mapping for every
// address that holds an instruction or labels.
void write_sourcemap(const LinearCode& code, std::FILE* f);

// True when one of WINELOADERNOEXEC, WINEPREFIX and WINEDEBUG is set, with
// any value.
bool running_under_wine();

// A source path as the sourcemap lists it: under Wine a Windows path loses
// its drive letter and colon; any other path stays as it is.
std::string sourcemap_source_path(std::string_view path, bool under_wine);

// A text as a JSON string's content: `"`, `\` and the control characters
// escaped, and each byte that is not part of valid UTF-8 written as the
// UTF-8 of its Latin-1 character. Valid UTF-8 is copied unchanged.
std::string json_escape(std::string_view text);

// The addresses that get a mapping, ascending: for each, the records of the
// address-sorted `records` at that address, where an instruction or a label
// record is among them. One walk over `records`.
std::vector<std::span<const LinearRecord>> mapped_pcs(std::span<const LinearRecord> records);

// The first instruction record, and the first label record, among the
// records of one address; null when there is none.
const LinearRecord* first_code_at_pc(std::span<const LinearRecord> at_pc);
const LinearRecord* first_labels_at_pc(std::span<const LinearRecord> at_pc);

// The names of the first label record among the records of one address;
// empty when there is none.
std::span<const Name> first_label_names(const LinearCode& code,
                                        std::span<const LinearRecord> at_pc);

// ---- Code list dump -----------------------------------------------------------------

// The debug dump of a code list on the standard output stream: one line per
// instruction (address, opcode, operand bytes, debug text) or data byte.
void assemble_pretty_print(std::span<const CodeUnit> code);

// ---- Optimisation report -----------------------------------------------------------

// Writes one information line per possible optimisation in `code`, in
// record order, to the standard output stream: adjacent instruction pairs
// that may be redundant or replaceable, absolute jumps within reach of a
// branch, and immediate compares with 0 or &80. Reads and changes no state.
void write_optimisations(const LinearCode& code);

// ---- Export file body -------------------------------------------------------------

// Writes the macro, global constant and global label sections of the names
// in `glob` (name-table names, a macro as "@" and its name) to `f`, which
// stays open. A constant that is neither a number nor a text ends the run at
// fname/line_nr.
void write_export(std::FILE* f, const std::vector<Name>& glob, Name fname, int line_nr);

// ---- Output files ---------------------------------------------------------------

// Every file the run writes (a saved block, its .inf file, an export file,
// the listing, the sourcemap) is written through an OutputFile, so that
// whatever stops the run (a full disk, a failed call, an error in the middle
// of the text, a signal at any moment) leaves each target exactly as it was
// or exactly as the run meant it, never cut or spliced: the text goes to a
// temporary file beside the target, which takes the target's name only when
// it has been written and closed completely. The temporary file is named
// ".vorel-" and six random characters; the unwinding of a run that ends on
// the way removes it, and so does the signal handler when a second request
// to terminate ends the process at once (the names are noted for it, see
// note_temp_file); only a process killed outright can leave one behind.
//
//   OutputFile out;
//   if (!open_output(out, path, given))
//     error("failed to create ... '" + text_for_message(path) + "': " + out.reason);
//   print_message(line, out.stream);  // or fwrite, or any writer of a FILE*
//   if (!place_output(out))
//     error("failed to write ... '" + text_for_message(path) + "': " + out.reason);
//
// A run that ends on the way (`error` throws) abandons the file in the
// record's destructor: the temporary file is removed, the target stays as
// it was. The file's permissions are those of the target it replaces, or
// those a new file gets. Placing a file first completes its text
// (finish_output), then puts it in place.
//
// Files that must change together (a saved block and its .inf file) are
// placed as one by place_outputs: all are finished before any is placed,
// the old file of each target is kept until all are in place (open for
// reading, its bytes read only to put them back; under a second name beside
// it where it may not be read; its content in memory in place; none: the
// target did not exist), and when one cannot be placed, those placed before
// it are put back (their old bytes written back, the old file renamed back,
// or a target that did not exist removed). The signals wait (SignalHold) from the first
// placing to the last, so that no poll point and no immediate end falls
// between them. The text of a device or a standard stream cannot be taken
// back: such a file is placed after the others and outside the wait.
//
// What the name as the user gave it reaches decides how the text gets there
// (the resolved path need not name it: /dev/stdout on a pipe resolves to a
// name that cannot be opened):
// - the very file that the standard output or error stream writes: at the
//   placing, what the stream holds is written out, then the text goes
//   through the stream's descriptor, never by a rename over the file, in a
//   loop that takes a signal up between its writes (one call given the
//   whole text would retry partial writes to a stalled pipe for ever); the
//   stream stays open;
// - a FIFO, a device, or a file reached through an open descriptor's name
//   (/dev/fd/N): the name as given is opened when the file is, and gets the
//   whole text at the placing, through the same loop. A FIFO named as such
//   is opened as the shell opens it, waiting for a reader (a signal ends
//   the wait); anything else is opened without waiting (a FIFO reached
//   through a descriptor's name, whose reader may be gone for good, fails
//   at once without one);
// - any other file: through the temporary file beside the resolved path (in
//   the current folder for a path without a slash); an existing file
//   beside which none can be made because the folder may not be written is
//   rewritten in place, and one beside which none can be made for another
//   reason (a folder of the proc file system) is refused with that reason.
// A regular file rewritten in place (the last way, or a descriptor's name)
// is opened for reading as well, and its old content is read at the finish
// and kept. A signal noted by then is taken up before the rewrite starts;
// from the reservation of the room for the whole text (posix_fallocate)
// through the writes to the cut (ftruncate) and the close, the signals
// wait; any of these steps that fails puts the old content back (written
// over the start, the file cut to its old size) and reports the failure.
// No target may be a file that the run read as source text. Each regular
// file placed is noted as written by the run (see report_target_fault).
struct OutputFile {
  // How the text reaches the target (see above).
  enum class Way : uint8_t { NONE, REPLACE, IN_PLACE, DEVICE, STANDARD_STREAM };
  std::string path;             // the target, resolved
  std::FILE* stream = nullptr;  // where the writer writes, while open
  std::string reason;           // why the last failed step failed
  Way way = Way::NONE;
  std::string temp_path;                 // REPLACE: the temporary file
  int temp_entry = -1;                   // its entry among the noted temporary files
  int target_fd = -1;                    // IN_PLACE, DEVICE: the target, open
  std::FILE* standard_stream = nullptr;  // STANDARD_STREAM: stdout or stderr
  char* text = nullptr;                  // the text the stream kept in memory
  size_t text_size = 0;                  // (all ways but REPLACE)
  bool finished = false;                 // finish_output has succeeded
  // The target's old content, to put back, IN_PLACE from the finish on;
  // `had_old` is false for a target that did not exist (any way).
  std::string old_text;
  bool had_old = false;
  // REPLACE in a group: the old target, kept to put back should the group
  // fail: open for reading, or, where it may not be read, under a second
  // name beside it (".vorel-XXXXXX.old"), which then takes its name back.
  int old_fd = -1;
  std::string backup_path;
  int backup_entry = -1;  // its entry among the noted temporary files
  // In place, once the text is placed but its group is not yet: the
  // target, open, through which the old content can be put back.
  int spare_fd = -1;
  bool placed = false;  // in place, and its group not yet complete
  // The identity of the regular file that the text becomes: the temporary
  // file (the rename keeps it) or the target rewritten in place; none for
  // a device or a stream.
  std::optional<FileId> regular_id;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();
};

// Opens `file` with an empty text for the target `given` (the name as the
// user wrote it), whose normalised path is `path`. False with `reason` set
// when it cannot be created: the name is refused ("invalid file name"), the
// target is a source file of the run ("it is a source file of this run"),
// the folder is missing or may not be written, the target is read-only or a
// folder (or, to be rewritten in place, cannot be read), the folder of an
// existing target takes no temporary file ("its folder '<folder>' does not
// take a temporary file: " and the system's reason). A FIFO is waited for
// until it has a reader; a signal that ends the wait is taken up (its
// report thrown).
bool open_output(OutputFile& file, const std::string& path, const std::string& given);
inline bool open_output(OutputFile& file, const std::string& path) {
  return open_output(file, path, path);
}

// Why a target may not be written by this run: "it is a source file of
// this run" when `given` or `path` reaches a file that the run read as
// source text (by identity, so a link or another spelling is caught); null
// otherwise.
const char* output_target_fault(const std::string& path, const std::string& given);

// Why a report (the listing, the sourcemap) may not be written to a
// target, the first that holds: output_target_fault's reason; "it is a data
// file of this run" when the target is a file that the run read with
// incbin (see note_data_file); "it is also written by this run" when it is
// a regular file that the run has placed (a save's block or .inf file, an
// export file). By identity, under any name; null otherwise. A save or an
// export may replace a data file: a program may rewrite its own data.
const char* report_target_fault(const std::string& path, const std::string& given);

// Notes the identity of a file that the run read as data (incbin): no
// report may replace it.
void note_data_file(const FileId& id);

// Whether two targets reach one file that a text written to either would
// replace: their normalised paths are equal or both names reach the same
// file, and that file is a regular file or none yet. Never for the file of
// a standard stream, a FIFO or a device, which takes one text after the
// other.
bool same_replaced_file(const std::string& path_a, const std::string& given_a,
                        const std::string& path_b, const std::string& given_b);

// Writes `data` to the stream of an open file; false with `reason` set,
// and the file abandoned, when the write fails. (Writers that print to the
// stream directly learn of a failed write from finish_output.)
bool write_output(OutputFile& file, std::string_view data);

// Completes the text: writes out what the stream holds and closes it; in
// place, reads the target's old content. False with `reason` set, and the
// file abandoned with the target as it was, when any of it fails.
bool finish_output(OutputFile& file);

// Puts the files in their targets' places as one (finishing them first if
// need be; see above). Returns files.size() when all are placed, each then
// done with; otherwise the index of the file that failed, with its
// `reason` set, every file abandoned and every target as it was (but a
// device's or a standard stream's, whose text is gone). A signal noted
// before the placing begins is taken up there (its report thrown).
size_t place_outputs(std::span<OutputFile* const> files);

// place_outputs of the one file (finishing it first if need be): the one
// step for a file on its own. False with `reason` set when it fails.
bool place_output(OutputFile& file);

// Closes the stream and removes the temporary file; a file placed whose
// group is not complete is put back. The target is left as it was.
// Harmless on a file that is not open.
void abandon_output(OutputFile& file);

// The output layer's part of the assembler state: the guarded addresses,
// the value of unwritten memory and the file names of code units.
struct OutputState {
  std::bitset<65536> guard_addresses;
  int canvas_value = 0;
  // The names that code units refer to by index, the index of each name,
  // and the name last asked for with its index, which nearly every new unit
  // repeats (meaningful once the table holds a name).
  std::vector<Name> unit_files;
  std::unordered_map<Name, uint32_t> unit_file_index;
  Name last_unit_name = nullptr;
  uint32_t last_unit_file = 0;
  // The one 64 KB image buffer that code_to_memory_map builds in (see
  // memory.cpp), allocated on first use, and the cells a build has taken.
  std::unique_ptr<uint8_t[]> image;
  std::bitset<MEMORY_SIZE> image_taken;
  // The numbers given to code lists, and the clears made, in the run.
  uint32_t code_lists = 0;
  uint64_t clears = 0;
  // The identities of the files the run read with incbin and of the
  // regular files it placed, which no report may replace (see
  // report_target_fault).
  std::set<FileId> data_file_ids;
  std::set<FileId> written_file_ids;
  // The last walk, which the next walk over the same list takes up: the
  // list (0: none, also after a walk that failed), the clears made by then,
  // the units placed and their byte counts, and the canvas value of the
  // image it built (-1: it built none).
  struct LastWalk {
    uint32_t list = 0;
    uint64_t clears = 0;
    size_t units = 0;
    int64_t total_bytes = 0;
    int64_t data_bytes = 0;
    int canvas = -1;
  } last_walk;

  // Back to the state of a new run. The image buffer stays for the next
  // build, which lays every cell down anew (a reset forgets the last walk).
  void reset() {
    std::unique_ptr<uint8_t[]> kept = std::move(image);
    *this = OutputState{};
    image = std::move(kept);
  }
};
extern OutputState& output_state;

// ---- The code list's inline parts -------------------------------------------

// The index of `fname` in the table of unit files: the last name asked for
// is answered at once, any other by add_unit_file, through the index of
// names, adding the name on first use.
uint32_t add_unit_file(Name fname);
inline uint32_t unit_file(Name fname) {
  const OutputState& s = output_state;
  if (fname == s.last_unit_name && !s.unit_files.empty()) return s.last_unit_file;
  return add_unit_file(fname);
}

inline CodeUnit make_data_unit(int64_t address, uint8_t byte, Name fname, int line_nr) {
  CodeUnit u;
  u.pc = static_cast<int32_t>(-address - 1);
  u.file = unit_file(fname);
  u.line_nr = line_nr;
  u.byte = byte;
  return u;
}

inline CodeUnit make_instruction_unit(int64_t pc, uint8_t opcode, CPU cpu_type, Name fname,
                                      int line_nr, int column) {
  CodeUnit u;
  u.pc = static_cast<int32_t>(pc);
  u.file = unit_file(fname);
  u.line_nr = line_nr;
  u.column = column;
  u.byte = opcode;
  u.cpu_type = cpu_type;
  return u;
}

// The report of a guard test, kept out of the test itself.
[[noreturn]] void guard_hit(int64_t address, Name fname, int line_nr);
inline void guard_test(int64_t address, Name fname, int line_nr) {
  if (address >= 0 && address < MEMORY_SIZE &&
      output_state.guard_addresses.test(static_cast<size_t>(address)))
    guard_hit(address, fname, line_nr);
}

}  // namespace vorel
