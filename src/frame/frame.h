// The program frame's interface: enumerations, program constants, the shared
// Value type, interned names, the message functions and the fixed tables
// (token texts, statement ends, directive words, opcode and operator tables)
// with their queries. The mutable assembler state lives in frame/state.h.
#pragma once

#include <gmpxx.h>

#include <array>
#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#ifndef VOREL_SHOW_DEBUG_INFO
#define VOREL_SHOW_DEBUG_INFO 0
#endif

namespace vorel {

// ---------------------------------------------------------------------------
// Enumerations. Members count from 1 in declaration order; they are only ever
// compared for equality.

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
// texts) by this many bits, so that each of its inputs ends within moments
// and within memory; the checks themselves are the same.
#ifdef VOREL_FUZZ
inline constexpr int LIMIT_SHIFT = 10;
#else
inline constexpr int LIMIT_SHIFT = 0;
#endif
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
const Value* intern_value(Value v);

// What the fixed tables make of a name, worked out on the first request and
// kept with the interned name: classifying an identifier then costs neither
// lower-casing nor a text lookup. `name` must come from intern().
struct NameTraits {
  Name lower = nullptr;     // to_lower of the name, interned
  int operator_index = -1;  // operator_index of `lower`
  bool directive = false;   // is_directive of `lower`
};
const NameTraits& name_traits(Name name);

// ---------------------------------------------------------------------------
// The driver: one whole run of the assembler; returns the exit status.
int run(int argc, char** argv);

// Gives GMP free lists for its one- and two-limb blocks (see gmp_memory.cpp);
// safe to call at any time and more than once. The driver calls it first.
void install_gmp_memory();

// ---------------------------------------------------------------------------
// Command line.

// The parsed command line, one field per option (-h excepted). Values are
// the texts as given; an absent option is none (for -D: no sequence).
struct Arguments {
  std::string infile;
  std::optional<std::vector<std::string>> D;  // one value per -D, in order
  std::optional<std::string> l;
  bool O = false;
  std::optional<std::string> s;
  bool v = false;
};

// Parses the process's arguments (argv[0], the program's own name, is not
// read). -h prints the help and ends the run with status 0; a command line
// the parser rejects ends it with the parser's report and status 1.
Arguments parse_arguments(int argc, const char* const* argv, const std::string& prog_name,
                          const std::string& prog_desc);

// The absolute path of a file name: relative to the working directory,
// symbolic links followed, "." and ".." removed, no trailing separator but a
// root's, "/" as separator. None stays none. Never fails: a path that cannot
// be resolved keeps its lexically normal absolute form.
std::optional<std::string> normalize_path(const std::optional<std::string>& p);
std::string normalize_path(const std::string& p);
// The text form of a resolved path: on Windows (`windows`) the drive part (a
// drive letter, or the server and share of a network path) in lower case;
// then every backslash a forward slash.
std::string path_text(std::string_view resolved, bool windows);

// Enters one -D value (<sym>=<expr>) into the root scope as an unevaluated
// expression; every fault ends the run in the command-line shape.
void enter_predefinition(std::string_view value);

// ---------------------------------------------------------------------------
// Messages. Reports are written in one write, never flushed here; the
// standard streams are flushed once at the end of the run.

// Thrown by `exit` to end the run. Only main (and tests) catch it; it is
// deliberately not a std::exception so that nothing else can swallow it.
struct ExitRequest {
  int status;
};

void print_message(std::string_view message, std::FILE* file = stderr, std::string_view end = "\n");
[[noreturn]] void exit(const std::string* message = nullptr, int status = 1);
[[noreturn]] void error(std::string_view message, Name fname = nullptr, int line_nr = 0);
[[noreturn]] void error(std::string_view message, const std::string& fname, int line_nr);
void warning(std::string_view message, Name fname = nullptr, int line_nr = 0);
void warning(std::string_view message, const std::string& fname, int line_nr);
void info_msg(std::string_view message, Name fname = nullptr, int line_nr = 0);
void info_msg(std::string_view message, const std::string& fname, int line_nr);

// The report text without writing it (kind is "error", "warning" or "info").
std::string compose_report(std::string_view kind, std::string_view message,
                           const std::string* fname, int line_nr);

// Keyboard interrupt: the handler only notes the signal; the main loops call
// poll_interrupt(), which reports "assembler interrupted by user".
extern volatile std::sig_atomic_t interrupt_pending;
void signal_handler(int signal);
void install_signal_handler();
[[noreturn]] void report_interrupt();
inline void poll_interrupt() {
  if (interrupt_pending) report_interrupt();
}

// ---------------------------------------------------------------------------
// Token texts, statement ends and directive words.

// The fixed display text of a token kind; empty for the seven kinds without
// one (LABELDEF, IDENTIFIER, INTEGER, FLOAT, STRING, ASSIGNMENT, UNSUPPORTED).
std::string_view token2string(TOKEN kind);
bool has_token2string(TOKEN kind);
// EOI: COLON, EOL, LEFT_BRACE, RIGHT_BRACE.
inline bool is_eoi(TOKEN k) {
  return k == TOKEN::COLON || k == TOKEN::EOL || k == TOKEN::LEFT_BRACE || k == TOKEN::RIGHT_BRACE;
}
inline bool is_eoi_or_comma(TOKEN k) { return is_eoi(k) || k == TOKEN::COMMA; }
extern const std::array<std::string_view, 29> directives;
bool is_directive(std::string_view str_lower);

// ---------------------------------------------------------------------------
// Opcode tables and queries.

struct Instruction {
  std::string_view mnemonic;
  MODE mode;
  TYPE type;
  bool operator==(const Instruction&) const = default;
};
using InstructionTable = std::array<Instruction, 256>;
extern const InstructionTable instructions6502;
extern const InstructionTable instructions65C02;
const InstructionTable& instruction_table(CPU cpu_type);

// The matching entries, lowest opcode first.
std::vector<Instruction> is_instruction_mode_type(std::string_view str_lower, CPU cpu_type,
                                                  MODE mode = MODE::NOTSET,
                                                  TYPE type = TYPE::NOTSET);
// Same question, answered from the index without building the sequence.
bool has_instruction_mode_type(std::string_view str_lower, CPU cpu_type, MODE mode = MODE::NOTSET,
                               TYPE type = TYPE::NOTSET);
// Lowest opcode whose entry equals (mnemonic, mode, type); -1 when none.
int opcode_of(std::string_view mnemonic, CPU cpu_type, MODE mode, TYPE type);
// A mnemonic of either processor (the tokeniser's test).
bool is_any_mnemonic(std::string_view str_lower);
MODE zp_to_abs(MODE mode);
// Length in bytes of an instruction in this mode (opcode included).
int instruction_length(MODE mode);
// Directive words, mnemonics of both processors and unary/binary operator
// keys: the previous-token words after which the tokeniser sees an operand.
bool is_operand_position_word(std::string_view str_lower);

// ---------------------------------------------------------------------------
// Operator table.

struct Operator {
  int precedence;
  ASSOC association;
  bool operator==(const Operator&) const = default;
};
struct OperatorEntry {
  std::string_view key;
  Operator op;
};
inline constexpr int OPERATOR_COUNT = 53;
extern const std::array<OperatorEntry, OPERATOR_COUNT> operators;
// Index of key in `operators`, or -1 when the text is no key.
int operator_index(std::string_view str_lower);
// The answers of the class and operand predicates for the entry at `index`
// (0 to OPERATOR_COUNT - 1), for callers that already looked the key up.
struct OperatorTraits {
  bool unary;
  bool function;
  bool binary;
  bool needs_integers;
  bool works_on_strings;
  bool works_on_numbers;
};
const OperatorTraits& operator_traits(int index);
extern const int UNARY_PRECEDENCE;
extern const int FUNCTION_PRECEDENCE;

bool token_is_operator(std::string_view str_lower);
bool token_is_unary_operator(std::string_view str_lower);
bool token_is_function(std::string_view str_lower);
bool token_is_binary_operator(std::string_view str_lower);
int operator_precedence(std::string_view str_lower);
ASSOC operator_association(std::string_view str_lower);
bool operator_needs_integers(std::string_view str_lower);
bool operator_works_on_strings(std::string_view str_lower);
bool operator_works_on_numbers(std::string_view str_lower);

// ---------------------------------------------------------------------------
// Shared text helpers.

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

// ---------------------------------------------------------------------------
// A flat hash table, for the indexes every name, value and operand goes
// through: open addressing with linear probing over a power-of-two array of
// cells never more than half full, so a lookup is one hash and mostly one
// probe, and an insertion allocates nothing but the occasional doubling.
// A Cell's default value is the empty cell; it has `bool empty() const` and
// `uint64_t hash() const` (the hash its entry was stored under, cheap to
// read). The callers' predicates compare entries whose hashes match.
template <class Cell, size_t FIRST_SIZE = 64>
class FlatCells {
 public:
  size_t size() const { return count_; }
  void clear() {
    cells_.clear();
    count_ = 0;
  }

  // The cell of hash `h` whose entry satisfies `same`, or null.
  template <class Same>
  const Cell* find(uint64_t h, Same same) const {
    if (cells_.empty()) return nullptr;
    for (size_t i = home(h);; i = (i + 1) & (cells_.size() - 1)) {
      const Cell& c = cells_[i];
      if (c.empty()) return nullptr;
      if (c.hash() == h && same(c)) return &c;
    }
  }

  // The cell of hash `h` whose entry satisfies `same`, or else the cell
  // `make()` gives, stored where it belongs; the flag tells whether it is new.
  template <class Same, class Make>
  std::pair<Cell*, bool> find_or_add(uint64_t h, Same same, Make make) {
    if (2 * (count_ + 1) > cells_.size()) grow();
    for (size_t i = home(h);; i = (i + 1) & (cells_.size() - 1)) {
      Cell& c = cells_[i];
      if (c.empty()) {
        c = make();
        ++count_;
        return {&c, true};
      }
      if (c.hash() == h && same(c)) return {&c, false};
    }
  }

 private:
  // The top bits of the product depend on every bit of the hash.
  size_t home(uint64_t h) const {
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void grow() {
    std::vector<Cell> old = std::move(cells_);
    cells_.clear();
    cells_.resize(old.empty() ? FIRST_SIZE : 2 * old.size());
    shift_ = 64 - std::countr_zero(cells_.size());
    for (Cell& c : old) {
      if (c.empty()) continue;
      size_t i = home(c.hash());
      while (!cells_[i].empty()) i = (i + 1) & (cells_.size() - 1);
      cells_[i] = std::move(c);
    }
  }

  std::vector<Cell> cells_;
  size_t count_ = 0;
  int shift_ = 64;  // 64 - log2 of the number of cells
};

}  // namespace vorel
