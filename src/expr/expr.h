// The expression engine's interface: the operator table, conversion to
// reverse Polish order, symbol substitution, evaluation and the calculator.
#pragma once

#include <gmpxx.h>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "frame/frame.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// ---- Operator table ----------------------------------------------------------

// Flags of an operator: its class (exactly one of the first three) and the
// operands it accepts.
enum OPERATOR_FLAG : uint8_t {
  OP_UNARY = 1,
  OP_BINARY = 2,
  OP_FUNCTION = 4,
  OP_NUMBERS = 8,    // accepts a number
  OP_TEXTS = 16,     // accepts a text
  OP_INTEGERS = 32,  // truncates numeric operands to integers first
};

// One row per operator key: its operation, how tightly it binds (a higher
// precedence binds tighter), how it groups and its flags.
struct Operator {
  std::string_view key;
  CALC_OP op;
  int precedence;
  ASSOC association;
  uint8_t flags;
  // Whether any of `f` is set.
  constexpr bool has(uint8_t f) const { return (flags & f) != 0; }
};
inline constexpr int OPERATOR_COUNT = 53;
// From the loosest binding to the tightest, in the order of CALC_OP. The
// prefix keys are the display texts of the LOBYTE, HIBYTE and NEG tokens: a
// backquote and the character of the source operator.
extern const std::array<Operator, OPERATOR_COUNT> operators;
// The row of an operation.
constexpr int operator_row(CALC_OP op) { return static_cast<int>(op) - 1; }
// Index of key in `operators`, or -1 when the text is no key.
int operator_index(std::string_view str_lower);
// A key of a built-in function ("sin(", "str$~(" ...); the tokeniser reaches
// it through its TokeniserContext.
bool token_is_function(std::string_view str_lower);

// ---- Conversion to reverse Polish order ------------------------------------

// A converted list with each constant subexpression (integer literals of 64
// bits under operators told by their kind, which the integer walk computes
// exactly as the calculator does) replaced by one integer literal of its
// value. Words, names, doubles, texts and functions are never folded, nor is
// any operation the walk refuses, so every value and message stays as the
// unfolded list gives it. `rpn` itself when nothing folds, else a view of
// the state's list, valid until the next fold.
RpnView fold_constants(RpnView rpn);

// The result of one conversion. `rpn` is the expression in reverse Polish
// order (empty for an empty token sequence), or nullopt when a closing
// bracket found nothing to close while matching was not required. `step` is
// the position of the token that ended the expression (a COMMA or a
// statement end), which the conversion neither counts nor consumes.
struct RpnStep {
  std::optional<RpnList> rpn;
  int step = 0;
};

// Converts the expression at the start of `expression` into reverse Polish
// order, checking its syntax; every fault ends the run through `error` with
// fname and line_nr. The view is a tail of a line: reads past its end yield
// EOL, so an empty view is a statement that ends where the expression should
// begin ("bad expression"). The tokens are never changed or copied.
RpnStep shunting_yard(TokenView expression, Name fname, int line_nr,
                      bool parentheses_must_match = true);
// The same over a whole sequence, which may be empty: an empty sequence gives
// an empty RpnList and step 0 without a message.
RpnStep shunting_yard(const std::vector<Token>& expression, Name fname, int line_nr,
                      bool parentheses_must_match = true);

// shunting_yard without copying the result out: `rpn` points at the
// conversion's own output list in the state (null where shunting_yard gives
// nullopt), valid until the next conversion. For callers that only look the
// list up in the pool or copy it where it must stay.
struct ScratchRpnStep {
  const RpnList* rpn = nullptr;
  int step = 0;
};
ScratchRpnStep shunting_yard_in_place(TokenView expression, Name fname, int line_nr,
                                      bool parentheses_must_match = true);

// One step of the syntax state machine: `new_state` when `state` equals
// `expected_state`, else the run ends with "syntax error near '<token>'".
STATE check_syntax_error(STATE state, STATE expected_state, STATE new_state, const Token& token,
                         Name fname, int line_nr);
// The same step for an operator token: a binary operator needs a completed
// operand before it, a unary operator or a function an operand position.
STATE check_syntax_error_unary_binary(STATE state, const Token& token, Name fname, int line_nr);

// Index in `operators` of the operator a token stands for in an expression
// (by kind; identifiers by their lower-case name), or -1 for an operand,
// bracket, terminator or any other token.
int token_operator_index(const Token& token);

// ---- Values and results ----------------------------------------------------

// A one-token RpnList for a Value: INTEGER in DECIMAL notation, FLOAT or
// STRING. literal_token is that one token.
RpnList literal_to_rpn(const Value& val);
Token literal_token(const Value& val);

// True for an integer or a double; ends the run for an integer whose
// magnitude is 2^1024 - 2^970 or more.
bool isnumber(const Value& n);
// The same, reporting that limit at the statement's location.
bool isnumber(const Value& n, Name fname, int line_nr);
// The number of the longest leading part of a text that reads as a number;
// 0 for anything else.
Value string_to_number(const Value& s);

// An integer as the nearest double (ties to even); +-inf beyond the largest
// double. Unlike mpz_get_d, which truncates.
double integer_to_double(const mpz_class& z);
// The integer part of a double, truncated toward zero exactly; none for an
// infinity or a NaN, which have none. Every caller reports that case in its
// own words.
std::optional<mpz_class> finite_integer_part(double d);
// A number (integer or double) as a double: an integer by integer_to_double,
// a double as it is.
double number_to_double(const Value& number);
// A number's truth: not equal to zero (NaN is true).
bool number_is_true(const Value& number);
// The number of characters (code points) of a text.
std::size_t text_length(std::string_view text);

// What an evaluation yields: a Value (integer, double or text) or, while a
// symbol is undefined, the partly substituted expression. The alternatives
// are told apart by index only, and the first three match Value's.
using EvalResult = std::variant<mpz_class, double, std::string, RpnList>;
inline bool is_int(const EvalResult& r) { return r.index() == 0; }
inline bool is_float(const EvalResult& r) { return r.index() == 1; }
inline bool is_text(const EvalResult& r) { return r.index() == 2; }
inline bool is_unresolved(const EvalResult& r) { return r.index() == 3; }
// True for an integer or a double (with isnumber's limit), false for a text
// and for an unresolved result.
bool isnumber(const EvalResult& n);
bool isnumber(const EvalResult& n, Name fname, int line_nr);
// The Value of a result that is not unresolved (the unresolved result gives
// the integer 0; callers test is_unresolved first).
Value to_value(const EvalResult& r);
Value to_value(EvalResult&& r);
EvalResult to_result(Value v);
// The value of a result that a statement can use: a number, or a text where
// `string_allowed`; none for anything else. The number test comes first, so
// an integer too large for any use is reported at the statement.
std::optional<Value> accepted_value(EvalResult&& r, Name fname, int line_nr, bool string_allowed);

// ---- Substitution and evaluation -------------------------------------------

// Substitutes every symbol of `rpn` as seen from `dir` at nesting `depth`:
// the flat list with SUCCESS, the partly substituted list with
// FAIL_UNRESOLVED, or FAIL_MAXEVALDEPTH at MAX_EVAL levels. `rpn` and the
// stored expressions are never changed; in pass 2 each stored expression
// computed here is replaced in the name table by its Value.
std::pair<RpnList, RPN> rpn_flatten(RpnView rpn, ScopeId dir, int depth, Name fname, int line_nr);

// The Value of `rpn` in scope `dir` (the integer 0 for an empty list), or the
// partly substituted list while a symbol is undefined. Ends the run with
// "maximum expression evaluation depth reached (circular symbol reference?)"
// for nesting at MAX_EVAL, and with the calculator's messages.
EvalResult rpn_evaluate(RpnView rpn, ScopeId dir, Name fname, int line_nr);

// The two paths of rpn_evaluate, for a caller that takes the common case
// without building an EvalResult. The integer walk: the value of a non-empty
// expression when every operand is an integer literal of 64 bits, a program
// counter, a symbol holding such an integer or a short stored expression of
// that kind, and every operator one the calculator computes in 64 bits;
// none as soon as anything else appears. Like substitution it makes each
// stored expression it computes in pass 2 the symbol's Value, and changes
// nothing else, so the general path can always take over and give what it
// would have given alone.
std::optional<int64_t> evaluate_int64(RpnView rpn, ScopeId dir);

// evaluate_int64 for a pooled list, which keeps what the walk learns of its
// form (in RpnHead::walk_form) so that later evaluations test less: the way
// for lists evaluated again and again (a loop's body, both passes).
std::optional<int64_t> evaluate_int64(StoredRpn rpn, ScopeId dir);
// The general path: substitution through the name table, then the
// calculator, with every result kind and message of an evaluation.
EvalResult evaluate_general(RpnView rpn, ScopeId dir, Name fname, int line_nr);

// An operand that pass 1 needs at once: converted, evaluated in `dir`, and
// the run ended with `error_str` unless the Value is a number or (with
// `string_allowed`) a text. `step` is as shunting_yard's.
struct EvaluatedOperand {
  RpnList rpn;
  Value val;
  int step = 0;
};
EvaluatedOperand fully_evaluated_rpn_or_error(TokenView tokens, ScopeId dir, Name fname,
                                              int line_nr, std::string_view error_str,
                                              bool string_allowed = false);
// The same over a whole sequence, which may be empty (empty RpnList, 0, 0).
EvaluatedOperand fully_evaluated_rpn_or_error(const std::vector<Token>& tokens, ScopeId dir,
                                              Name fname, int line_nr, std::string_view error_str,
                                              bool string_allowed = false);

// ---- Calculator -----------------------------------------------------------

// The one Value of a fully substituted expression in reverse Polish order.
// Every fault ends the run through `error` with fname and line_nr.
// `list_bytes`: what the values substituted into the list hold (see
// Flattener::bytes), which counts with the values on the operand stack
// toward the bound on one evaluation's values (MAX_EXPRESSION_BYTES).
Value rpn_calculate(RpnView flat_rpn, ScopeId eval_scope, Name fname, int line_nr,
                    int64_t list_bytes = 0);

// The pseudo-random generator of `rnd(` and `randomize`. A run that draws
// nothing pays nothing: seeding costs more than assembling a small program,
// so the system's seed is taken at the first draw that finds no generator.
struct RandomGenerator {
  std::unique_ptr<gmp_randclass> gen;  // none: seed from the system when drawn
  void seed_from_system();
  void seed_from_value(const Value& v);  // same value, same sequence
  double draw_double();                  // uniform in [0, 1), 53 random bits
  mpz_class draw_int(const mpz_class& lo, const mpz_class& hi);  // closed range
};

// ---------------------------------------------------------------------------
// Working data of the conversion, substitution and calculation, kept in the
// state from call to call so that they grow no lists (none of them nests).

// A pending entry of the operator stack: an operator (with its index) or an
// open bracket (index -1).
struct Pending {
  Token token;
  int op;
};

// One entry of the operand stack: a 64-bit integer held as such, or any
// Value. With a Value, `small` is the bytes it holds (value_held_bytes),
// counted when it was pushed and given back when it is taken.
struct Operand {
  int64_t small = 0;
  std::optional<Value> value;  // none: the integer `small`
  // Constructors rather than aggregate initialisation, so that a plain
  // integer can be made in place by emplace_back with every compiler.
  Operand() = default;
  explicit Operand(int64_t s) : small(s) {}
  Operand(int64_t s, std::optional<Value> v) : small(s), value(std::move(v)) {}
};

// A stored expression is known by its token list and the scope it is
// evaluated in; the pool keeps the list, at its address, for the whole run.
struct MemoKey {
  const RpnHead* rpn;
  ScopeId scope;
  bool operator==(const MemoKey&) const = default;
};
struct MemoKeyHash {
  size_t operator()(const MemoKey& k) const noexcept {
    return std::hash<const void*>()(k.rpn) * 31u + k.scope;
  }
};
// The computed Value and the nesting that computing it needed: a stored
// expression at depth d succeeds exactly when d + height < MAX_EVAL.
struct MemoEntry {
  Value value;
  int height;
};

// The working data of one top-level substitution. The name table cannot
// change during it except by the pass-2 replacement of a stored expression
// by its own Value, so a stored expression that draws no random number has
// the same Value at every reference: it is computed once (without this a
// chain like a1 = a0 + a0, a2 = a1 + a1, ... costs 2^n computations).
struct Flattener {
  Name fname;
  int line_nr;
  // One output list per nesting level, made on first use (most expressions
  // name no stored expression); boxed so that references survive growth.
  std::vector<std::unique_ptr<RpnList>> levels;
  std::unordered_map<MemoKey, MemoEntry, MemoKeyHash> memo;
  // What the values substituted so far hold (see value_held_bytes): a name
  // used many times copies its value as often, so one line can make copies
  // of a large text by the million.
  int64_t bytes = 0;

  RpnList& level(int depth) {
    if (levels.size() <= static_cast<size_t>(depth)) levels.resize(depth + 1);
    if (!levels[depth]) levels[depth] = std::make_unique<RpnList>();
    RpnList& out = *levels[depth];
    out.clear();
    return out;
  }
};

// The expression layer's part of the assembler state: the random generator
// and the working lists.
struct ExprState {
  RandomGenerator random;
  std::vector<Pending> op_stack;  // shunting_yard
  RpnList rpn_output;             // shunting_yard
  RpnList folded;                 // fold_constants
  Flattener flattener;            // rpn_flatten, rpn_evaluate
  RpnList flat_rpn;               // rpn_evaluate
  std::vector<Operand> stack;     // rpn_calculate

  // Back to the state of a new run: the generator is seeded from the system
  // at its first draw, unless `randomize` comes first.
  void reset() { *this = ExprState{}; }
};
extern ExprState& expr_state;

}  // namespace vorel
