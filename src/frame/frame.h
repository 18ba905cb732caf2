// The program frame's interface: enumerations, program constants, the shared
// Value type, interned names, the message functions and the fixed tables
// that every layer reads (token texts, statement ends, directive words) with
// their queries. The opcode tables belong to isa/, the operator table to
// expr/. The mutable assembler state lives in frame/state.h.
#pragma once

#include <gmpxx.h>
#include <signal.h>

#include <array>
#include <compare>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#ifndef VOREL_SHOW_DEBUG_INFO
#define VOREL_SHOW_DEBUG_INFO 0
#endif

namespace vorel {

// ---------------------------------------------------------------------------
// Enumerations. Members count from 1 in declaration order; they are only ever
// compared for equality, except that a Directive and a CALC_OP also number
// the rows of their tables (see directive_word here and operator_row in
// expr/expr.h).

enum class SCOPE : uint8_t { ROOT = 1, PARENT, CURRENT, PARAM };

enum class TOKEN : uint8_t {
  LABELDEF = 1,
  IDENTIFIER,
  INTEGER,
  FLOAT,
  STRING,
  LEFT_PAREN,
  RIGHT_PAREN,
  LEFT_BRACKET,
  RIGHT_BRACKET,
  LEFT_BRACE,
  RIGHT_BRACE,
  COMMA,
  COLON,
  HASH,
  PERIOD,
  PIPE,
  CARET,
  AMPERSAND,
  ASSIGNMENT,
  EQUAL,
  EXCLAMATION_MARK,
  NOT_EQUAL,
  LESS_THAN,
  LOBYTE,
  LESS_THAN_OR_EQUAL,
  GREATER_THAN,
  HIBYTE,
  GREATER_THAN_OR_EQUAL,
  PLUS,
  MINUS,
  NEG,
  ASTERISK,
  SLASH,
  SHIFT_LEFT,
  SHIFT_RIGHT,
  TILDE,
  UNSUPPORTED,
  EOL,
};
inline constexpr int TOKEN_COUNT = 38;

enum class INT_TYPE : uint8_t { DECIMAL = 1, HEXADECIMAL, BINARY, CHAR };

enum class MODE : uint8_t {
  ACCUMULATOR = 1,
  IMPLIED,
  IMMEDIATE,
  ZEROPAGE,
  ZEROPAGE_X,
  ZEROPAGE_Y,
  ABSOLUTE,
  ABSOLUTE_X,
  ABSOLUTE_Y,
  INDIRECT_ABS,
  INDIRECT_ABS_X,
  INDIRECT_ZP,
  INDIRECT_ZP_X,
  INDIRECT_ZP_Y,
  RELATIVE,
  NOTSET,
};

enum class CPU : uint8_t { _6502 = 1, _65C02 };

enum class TYPE : uint8_t { DOCUMENTED = 1, UNDOCUMENTED, NOTSET };

enum class ASSOC : uint8_t { NONE = 1, LEFT, RIGHT };

enum class STATE : uint8_t { EXPECT_OPERATOR = 1, EXPECT_OPERAND };

enum class RPN : uint8_t { SUCCESS = 1, FAIL_UNRESOLVED, FAIL_MAXEVALDEPTH };

enum class CMD_TYPE : uint8_t { INSTRUCTION = 1, DIRECTIVE, DIR_LEVEL };

enum class BLK_TYPE : uint8_t { IF_BLOCK = 1, ELIF_BLOCK, ELSE_BLOCK };

enum class ENV_TYPE : uint8_t { TRUE_BLOCK = 1, FALSE_BLOCK, DUMMY_BLOCK };

// One member per directive word, in the order of DIRECTIVE_WORDS.
enum class Directive : uint8_t {
  PRINT = 1,
  ORG,
  INCLUDE,
  INCBIN,
  EQUB,
  EQUW,
  EQUD,
  EQUS,
  IF,
  ELIF,
  ELSE,
  ENDIF,
  FOR,
  NEXT,
  SKIP,
  ALIGN,
  SAVE,
  ERROR,
  MACRO,
  ENDMACRO,
  RANDOMIZE,
  ASSERT,
  GUARD,
  CANVAS,
  CPU,
  COPYBLOCK,
  CLEAR,
  EXPORT,
  WARN,
};
inline constexpr int DIRECTIVE_COUNT = 29;

// The operation behind each key of the operator table, one member per row of
// `operators` (expr/) and in its order (checked where the table is made).
enum class CALC_OP : uint8_t {
  LOBYTE = 1,
  HIBYTE,
  OR,
  AND,
  BIT_OR,
  BIT_XOR,
  BIT_AND,
  EQUAL,
  ASSIGN_EQUAL,
  NOT_EQUAL,
  LESS,
  LESS_EQUAL,
  GREATER,
  GREATER_EQUAL,
  PLUS,
  MINUS,
  TIMES,
  DIVIDE,
  DIV,
  MOD,
  SHIFT_LEFT,
  SHIFT_RIGHT,
  NOT,
  COMPLEMENT,
  NEGATE,
  // numeric functions
  LO,
  HI,
  SIN,
  COS,
  TAN,
  ASN,
  ACS,
  ATN,
  DEG,
  RAD,
  INT,
  ABS,
  SQR,
  SGN,
  LOG,
  LN,
  EXP,
  RND,
  // text functions and the symbol test, which close the table
  VAL,
  LEN,
  ASC,
  STR,
  STR_HEX,
  CHR,
  LOWER,
  UPPER,
  TIME,
  DEFINED,
};

// ---------------------------------------------------------------------------
// Program constants.

inline constexpr bool SHOW_DEBUG_INFO = VOREL_SHOW_DEBUG_INFO != 0;
inline constexpr const char* PROG_NAME = "vorel";
inline constexpr int PROG_VERSION_MAJOR = 0;
inline constexpr int PROG_VERSION_MINOR = 18;
inline constexpr int PROG_VERSION = PROG_VERSION_MAJOR * 256 + PROG_VERSION_MINOR;
inline constexpr const char* PROG_VERSION_STR = "v0.18";
inline constexpr const char* PROG_COPYRIGHT =
    "6502/65C02 macro cross-assembler; free software, no warranty";
inline constexpr const char* PROG_DESC =
    "Macro cross-assembler for 65xx CPU family, specifically targeting 8-bit Acorn computers";
inline constexpr int MAX_SCOPE = 200;
inline constexpr int MAX_EVAL = 200;
inline constexpr int MAX_INCLUDE = 200;
// The fuzzing build lowers the bounds on the work and sizes of a run (loop
// iterations, records kept, open macro expansions, sizes of integers and
// texts, bytes of values held) by this many bits, so that each of its inputs
// ends within moments and within memory; the checks themselves are the same.
#ifdef VOREL_FUZZ
inline constexpr int LIMIT_SHIFT = 10;
#else
inline constexpr int LIMIT_SHIFT = 0;
#endif
// Most bytes that the texts and big integers a run keeps may hold at once
// (see value_held_bytes and check_held_values in frame/state.h), with the
// bytes of incbin files kept for pass 2 and the code pass 2 assembles: a
// runaway loop that keeps a large value (or file, or block of code) per
// iteration ends with a clear message long before the machine runs out of
// memory, and no real program comes near it.
inline constexpr int64_t MAX_HELD_VALUE_BYTES = (int64_t{1} << 30) >> LIMIT_SHIFT;
// The language's truth values, TRUE = -1 and FALSE = 0; spelled so that no
// TRUE/FALSE macro from a C header can collide with them.
inline constexpr long TRUE_VALUE = -1;
inline constexpr long FALSE_VALUE = 0;

// ---------------------------------------------------------------------------
// Values of the expression language: an unbounded integer, a double or a
// text (UTF-8). Told apart by the variant's index only.

using Value = std::variant<mpz_class, double, std::string>;
inline bool is_int(const Value& v) { return v.index() == 0; }
inline bool is_float(const Value& v) { return v.index() == 1; }
inline bool is_text(const Value& v) { return v.index() == 2; }

// The bytes a value holds beyond its own record, as the bound on values
// held counts them: a text's length and a big integer's limbs. A double and
// an integer of one limb count nothing: they take a fixed room in whatever
// holds them, which the bound on records counts. One predictable branch for
// them.
inline size_t value_held_bytes(const Value& v) {
  if (v.index() == 0) {
    const size_t limbs = mpz_size(std::get<0>(v).get_mpz_t());
    return limbs > 1 ? limbs * sizeof(mp_limb_t) : 0;
  }
  return v.index() == 2 ? std::get<2>(v).size() : 0;
}

// The integer as 64 bits when its magnitude fits below 2^63, else none
// (-2^63 included, which the general path handles). Read through GMP's
// inline accessors: asking whether it fits and then for it costs two calls.
inline std::optional<int64_t> mpz_int64(const mpz_class& z) {
  const mpz_srcptr p = z.get_mpz_t();
  if (mpz_size(p) > 1) return std::nullopt;
  const mp_limb_t magnitude = mpz_getlimbn(p, 0);  // 0 for 0
  if (magnitude > static_cast<mp_limb_t>(INT64_MAX)) return std::nullopt;
  const auto m = static_cast<int64_t>(magnitude);
  return mpz_sgn(p) < 0 ? -m : m;
}

// Whether `z` is the integer `v` (any of 64 bits, -2^63 included), read in
// GMP's own form: the sign and size, then the magnitude in its one limb
// (none for 0).
inline bool mpz_equals_int64(const mpz_class& z, int64_t v) {
  const mpz_srcptr p = z.get_mpz_t();
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const int size = v < 0 ? -1 : v > 0 ? 1 : 0;
  static_assert(sizeof(mp_limb_t) == sizeof(uint64_t));
  return p->_mp_size == size && (size == 0 || p->_mp_d[0] == magnitude);
}

// ---------------------------------------------------------------------------
// Interned names. Symbol names, identifier texts and file names are interned
// once per run, so a name is one pointer: cheap to copy, hash and compare.
// A null Name means "none" (e.g. the file name of a -D value). The pool
// belongs to the assembler state and is emptied when the state is reset.

using Name = const std::string*;
Name intern(std::string_view text);

// Interned values: equal values (integers and texts by value, doubles by
// their bits, so 0.0 and -0.0 stay apart) are one Value, kept in the state's
// pool, like names, until the state is reset. For values that many records
// hold, such as the bytes of data directives.
const Value* intern_value(Value&& v);
// The interned integer n, the same as intern_value gives for it; a small one
// already pooled is found by its value without making a big integer.
const Value* intern_integer(int64_t n);

// What the frame's tables make of a name, worked out on the first request
// and kept with the interned name: classifying an identifier then costs
// neither lower-casing nor a text lookup. `name` must come from intern().
// The classes that only a layer above can tell (a name's operator key, an
// operand-position word) are kept beside these by that layer (see
// InternedName), so the frame needs no table of theirs.
struct NameTraits {
  Name lower = nullptr;                // to_lower of the name, interned
  std::optional<Directive> directive;  // find_directive of `lower`
};
const NameTraits& name_traits(Name name);

// ---------------------------------------------------------------------------
// Bulk memory: the room of the large stores that grow with the program
// (records, name-table slots, tokens, expressions, GMP's small blocks). It
// is cut from regions of 2 MB, aligned to 2 MB and offered to the system for
// huge pages, so that a store that grows by megabytes costs a page fault per
// region instead of one per 4 KB page. A block is freed with the size it was
// asked for; a freed block is handed out again for the same size, or cut
// for a smaller one. A block larger than a region gets a mapping of its own,
// which goes back to the system when it is freed. A shortage throws
// std::bad_alloc. Under AddressSanitizer every block comes from operator new
// instead, so that the sanitizer sees each one (BULK_MEMORY_POOLED is then
// false). The bookkeeping is the state's (FrameState::bulk).
#if defined(__SANITIZE_ADDRESS__)
#define VOREL_BULK_MEMORY_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOREL_BULK_MEMORY_POOLED 0
#endif
#endif
#ifndef VOREL_BULK_MEMORY_POOLED
#define VOREL_BULK_MEMORY_POOLED 1
#endif
inline constexpr bool BULK_MEMORY_POOLED = VOREL_BULK_MEMORY_POOLED != 0;
inline constexpr size_t BULK_REGION_BYTES = size_t{2} << 20;

// At least `bytes` of room aligned for any object (alignof(std::max_align_t)).
void* bulk_allocate(size_t bytes);
// Gives back a block of bulk_allocate(bytes).
void bulk_free(void* block, size_t bytes) noexcept;

// Frees a bulk block of `bytes`, for a std::unique_ptr that owns one.
struct BulkDeleter {
  size_t bytes = 0;
  void operator()(void* block) const noexcept { bulk_free(block, bytes); }
};

// The standard allocator interface over a pair of functions that take and
// give back blocks of bulk memory, for the containers of the stores.
template <class T, auto take, auto give_back>
struct BulkMemoryAllocator {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  using value_type = T;
  template <class U>
  struct rebind {
    using other = BulkMemoryAllocator<U, take, give_back>;
  };
  BulkMemoryAllocator() = default;
  template <class U>
  BulkMemoryAllocator(const BulkMemoryAllocator<U, take, give_back>&) {}
  T* allocate(size_t n) { return static_cast<T*>(take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { give_back(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BulkMemoryAllocator<U, take, give_back>&) const {
    return true;
  }
};
template <class T>
using BulkAllocator = BulkMemoryAllocator<T, bulk_allocate, bulk_free>;

// Bulk memory whose blocks count toward the bound on bytes held (see
// check_held_values in frame/state.h), for a store that grows with what a
// run assembles rather than with its source: the code of pass 2, a unit
// per byte, which a loop that places code over and over takes far. A block
// that would take the bytes held past MAX_HELD_VALUE_BYTES is refused with
// HeldBytesExceeded, before it is taken: the store knows no statement, so
// the code that runs the statements reports the bound at the one under way.
struct HeldBytesExceeded {};
void* held_bulk_allocate(size_t bytes);
void held_bulk_free(void* block, size_t bytes) noexcept;
template <class T>
using HeldBulkAllocator = BulkMemoryAllocator<T, held_bulk_allocate, held_bulk_free>;

// ---------------------------------------------------------------------------
// Gives GMP free lists for its one- and two-limb blocks (see gmp_memory.cpp);
// safe to call at any time and more than once. The driver calls it first.
void install_gmp_memory();

// ---------------------------------------------------------------------------
// Paths.

// The absolute path of a file name: relative to the working directory,
// symbolic links followed, "." and ".." removed, no trailing separator but a
// root's, "/" as separator. None stays none. Never fails: a path that cannot
// be resolved keeps its lexically normal absolute form; a name that
// file_name_fault refuses is only made absolute and never reaches the file
// system.
std::optional<std::string> normalize_path(const std::optional<std::string>& p);
std::string normalize_path(const std::string& p);
// Whether the file name `p` reaches its file through an open descriptor of
// a process (/dev/stdout, /dev/fd/N, /proc/self/fd/N, ...): the text such a
// link resolves to (a pipe's "pipe:[N]", a deleted file's name) need not
// name that file, so only `p` itself can be opened.
bool reaches_open_descriptor(const std::string& p);
// The text form of a resolved path: on Windows (`windows`) the drive part (a
// drive letter, or the server and share of a network path) in lower case;
// then every backslash a forward slash.
std::string path_text(std::string_view resolved, bool windows);

// ---------------------------------------------------------------------------
// Files. Every file that the source or the command line names is opened
// through file_name_fault, so a name the system would cut short never
// reaches it; files are read through InputFile (output files: output.h).
// No open for reading waits on a FIFO or a device (an output FIFO waits for
// its reader, as the shell's does), and a call that the keyboard interrupt
// cuts short ends the run with the interrupt's report.

// Why `path` cannot name a file ("invalid file name": the system would read
// it only up to a NUL byte), or null.
const char* file_name_fault(std::string_view path);

// A file's identity on this system, which every name of it shares.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// The identity of the file that `path` reaches, links followed; false when
// there is none (or the name is refused by file_name_fault).
bool file_id(const std::string& path, FileId& id);
// The identity of the file open on descriptor `fd`; false when it has none.
bool file_id(int fd, FileId& id);

// The path by which the run opens and names the file that the name `given`
// stands for: its normalised path; but when `given` reaches its file
// through an open descriptor's name and that path reaches no file or
// another one (a pipe's "pipe:[N]", a deleted file), `given` itself, made
// absolute, which alone reaches it (/dev/stdin, /dev/fd/3).
std::string opened_path(const std::string& given);

// A regular file open for reading; closed when the record goes.
struct InputFile {
  int fd = -1;
  int64_t size_hint = 0;  // the size the file system gives; 0 for pseudo-files
  FileId id;              // the identity of the file opened
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();
};

// Opens `path` for reading, a regular file only. The name is looked at
// before it is opened, since opening a FIFO or a device can wait for ever;
// false with `reason` set: "invalid file name", "not a regular file", or the
// system's description (a folder gives that of EISDIR).
bool open_input(InputFile& file, const std::string& path, std::string& reason);

// Appends to `out` the file's bytes from `offset` on, up to its end or
// until `limit` bytes were read. Reads to the end rather than trusting the
// size hint, so pseudo-files give their real content. False with `reason`
// set when a read fails.
bool read_input(const InputFile& file, int64_t offset, size_t limit, std::string& out,
                std::string& reason);

// Opens /dev/null, for reading only, on each of the standard descriptors 0
// to 2 that is closed, so that no file the run opens takes the place of one
// of them and receives its messages, and a write meant for a closed stream
// still fails as it would have ("Bad file descriptor"). Returns whether the
// standard output's descriptor was closed.
bool open_standard_descriptors();

// ---------------------------------------------------------------------------
// Messages. Reports are written in one write, never flushed here; the
// standard output stream is flushed before anything goes to the standard
// error stream, so that both keep their order when they lead to one file or
// pipe, and once at the end of the run.

// Thrown by `end_run` to end the run. Only main (and tests) catch it; it is
// deliberately not a std::exception so that nothing else can swallow it.
struct ExitRequest {
  int status;
};

// Writes `message` and `end` to `file` in one write. A write meant for the
// standard output stream, when its descriptor was closed at the start (see
// open_standard_descriptors), ends the run instead with "failed to write to
// the standard output stream: Bad file descriptor".
void print_message(std::string_view message, std::FILE* file = stderr, std::string_view end = "\n");
// Ends the run with `status`, after writing `report` (and a line end) to
// stderr, at a line's start, when there is one. The status comes first and
// the report is no pointer, so no number can pass for a missing report.
[[noreturn]] void end_run(int status, std::optional<std::string_view> report = std::nullopt);
[[noreturn]] void error(std::string_view message, Name fname = nullptr, int line_nr = 0);
[[noreturn]] void error(std::string_view message, const std::string& fname, int line_nr);
void warning(std::string_view message, Name fname = nullptr, int line_nr = 0);
void warning(std::string_view message, const std::string& fname, int line_nr);
void info_msg(std::string_view message, Name fname = nullptr, int line_nr = 0);
void info_msg(std::string_view message, const std::string& fname, int line_nr);

// The report text without writing it (kind is "error", "warning" or "info").
std::string compose_report(std::string_view kind, std::string_view message,
                           const std::string* fname, int line_nr);

// Writes out what the standard output stream holds, before something is
// written to the standard error stream (print_message does it itself);
// nothing once the stream is held (see FrameState::stdout_held).
void flush_stdout_first();
// Ends the line that the last write through print_message left open on
// each standard stream, so that a report starts at a line's start (where
// people and tools look for its "***").
void end_open_lines();
// Whether the standard output stream's descriptor takes a write at once (a
// flush may wait for ever on a full pipe that nobody reads).
bool stdout_ready();

// Signals: the keyboard interrupt (SIGINT) and the requests to terminate
// (SIGTERM, SIGHUP, and SIGPIPE: a reader gone). The handler only notes the
// signal in `pending_signal`; the main loops call poll_interrupt(), which
// takes it up on the main thread: SIGINT is reported as "assembler
// interrupted by user" (status 1); the others end the run without a report
// of our own, with status 128 + the signal, and the process is then to end
// by that signal (end_by_signal), once the run has unwound and removed its
// temporary files. A second request to terminate while the first is under
// way ends the process at once, so that a stuck run can always be killed;
// the handler then removes the temporary files noted below itself.
extern volatile std::sig_atomic_t pending_signal;      // 0, or a signal not taken up yet
extern volatile std::sig_atomic_t termination_signal;  // 0, or the first SIGTERM/SIGHUP/SIGPIPE
void signal_handler(int signal);
// Installs the handler for the four signals, without SA_RESTART; a signal
// that the process was started to ignore (nohup, a background job's SIGINT)
// stays ignored. SIGXFSZ is ignored, so that a write past the file size
// limit fails (EFBIG) like any refused write instead of killing the run.
void install_signal_handler();

// While one lives, the four signals wait (they are blocked, not lost): no
// poll point takes one up and the handler does not run, so that a step that
// must not be cut in two (an in-place rewrite from its first write to its
// cut, the placing of a pair of files) completes or fails as a whole. The
// signals that came meanwhile are noted when it goes; holds nest. Never
// around a step that can wait for ever (a pipe, a FIFO, a terminal).
struct SignalHold {
  sigset_t saved;
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

// The temporary files that exist at the moment, by name, for the handler's
// immediate end: note a file under a SignalHold together with making it, so
// that the handler sees either neither or both, and forget it only once it
// is renamed or removed. The name's text must stay as it is while noted.
// note_temp_file gives the entry, or -1 when every entry is taken (the file
// is then only removed by the unwinding); forget_temp_file(-1) does nothing.
inline constexpr size_t TEMP_FILE_ENTRIES = 8;
int note_temp_file(const char* name);
void forget_temp_file(int entry);

[[noreturn]] void report_interrupt();
inline void poll_interrupt() {
  if (pending_signal) report_interrupt();
}
// Ends the process by `signal` (its default action restored, the signal
// raised again) so that the parent sees it; does nothing for 0.
void end_by_signal(int signal);

// ---------------------------------------------------------------------------
// Token texts, statement ends and directive words.

// The fixed display text of a token kind, the whole text of every token of
// that kind (token_to_string gives the text of one token); empty for the
// seven kinds without one (LABELDEF, IDENTIFIER, INTEGER, FLOAT, STRING,
// ASSIGNMENT, UNSUPPORTED).
std::string_view token_kind_text(TOKEN kind);
bool has_token_kind_text(TOKEN kind);
// EOI: COLON, EOL, LEFT_BRACE, RIGHT_BRACE.
inline bool is_eoi(TOKEN k) {
  return k == TOKEN::COLON || k == TOKEN::EOL || k == TOKEN::LEFT_BRACE || k == TOKEN::RIGHT_BRACE;
}
inline bool is_eoi_or_comma(TOKEN k) { return is_eoi(k) || k == TOKEN::COMMA; }
// The directive words, lower case, in the order of Directive.
inline constexpr std::array<std::string_view, DIRECTIVE_COUNT> DIRECTIVE_WORDS = {
    "print", "org",       "include", "incbin",   "equb",      "equw",   "equd",  "equs",
    "if",    "elif",      "else",    "endif",    "for",       "next",   "skip",  "align",
    "save",  "error",     "macro",   "endmacro", "randomize", "assert", "guard", "canvas",
    "cpu",   "copyblock", "clear",   "export",   "warn"};
constexpr std::string_view directive_word(Directive d) {
  return DIRECTIVE_WORDS[static_cast<size_t>(d) - 1];
}
// The directive spelt exactly `str_lower` (callers lower-case first); none
// for any other text.
std::optional<Directive> find_directive(std::string_view str_lower);

// ---------------------------------------------------------------------------
// Shared text helpers.

// Whether no byte of `text` is above 0x7F: every text that a case mapping
// gets, every source file's text and every line of one that is not all
// ASCII are tested.
bool is_ascii_text(std::string_view text);

// Unicode full lower-case mapping in the root locale, ASCII fast path. Used
// for every comparison with fixed words (directives, mnemonics, operators,
// "macro", "p%"); never for the names themselves.
std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);

// Shortest round-trip text of a double: "1.0", "0.0001", "1e+16", "1.5e-05",
// "-0.0", "inf", "-inf", "nan".
std::string format_double(double d);

// Lower-case hexadecimal with at least `width` digits; a negative value is
// "-" followed by the zero-padded magnitude.
std::string hex(const mpz_class& value, int width = 4);
std::string hex(long long value, int width = 4);

// A text from the user (a file name, a name, a token) as a message quotes
// it: one message stays one line of sensible length whatever the text holds.
// After `max_chars` characters the rest is cut and "..." shown in its place;
// a line feed, carriage return and tab show as \n, \r and \t, and every
// other control character (C0, DEL and C1) and every byte that is not part
// of a valid UTF-8 character as \x and its two lower-case hexadecimal digits
// per byte. Anything else is shown as it is.
inline constexpr size_t MAX_QUOTED_CHARS = 200;
std::string text_for_message(std::string_view text, size_t max_chars = MAX_QUOTED_CHARS);

}  // namespace vorel
