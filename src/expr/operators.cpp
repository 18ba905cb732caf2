// The operator table: operation, precedence, association, class and
// accepted operands of every operator and built-in function of the
// expression language, one row each. No other part of the program holds
// these.
#include <cstdint>

#include "expr/expr.h"

namespace vorel {

// Each row: key, operation, precedence, association, flags. The byte
// prefixes bind loosest of all yet are unary operators; the text functions
// close the table.
// clang-format off
constexpr std::array<Operator, OPERATOR_COUNT> operators = {{
    {"`<",       CALC_OP::LOBYTE,        1,  ASSOC::RIGHT, OP_UNARY | OP_NUMBERS | OP_INTEGERS},
    {"`>",       CALC_OP::HIBYTE,        1,  ASSOC::RIGHT, OP_UNARY | OP_NUMBERS | OP_INTEGERS},
    {"or",       CALC_OP::OR,            2,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS},
    {"and",      CALC_OP::AND,           3,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS},
    {"|",        CALC_OP::BIT_OR,        4,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_INTEGERS},
    {"^",        CALC_OP::BIT_XOR,       5,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_INTEGERS},
    {"&",        CALC_OP::BIT_AND,       6,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_INTEGERS},
    {"==",       CALC_OP::EQUAL,         7,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {"=",        CALC_OP::ASSIGN_EQUAL,  7,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {"!=",       CALC_OP::NOT_EQUAL,     7,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {"<",        CALC_OP::LESS,          8,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {"<=",       CALC_OP::LESS_EQUAL,    8,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {">",        CALC_OP::GREATER,       8,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {">=",       CALC_OP::GREATER_EQUAL, 8,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {"+",        CALC_OP::PLUS,          9,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS},
    {"-",        CALC_OP::MINUS,         9,  ASSOC::LEFT,  OP_BINARY | OP_NUMBERS},
    {"*",        CALC_OP::TIMES,         10, ASSOC::LEFT,  OP_BINARY | OP_NUMBERS},
    {"/",        CALC_OP::DIVIDE,        10, ASSOC::LEFT,  OP_BINARY | OP_NUMBERS},
    {"div",      CALC_OP::DIV,           10, ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_INTEGERS},
    {"mod",      CALC_OP::MOD,           10, ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_INTEGERS},
    {"<<",       CALC_OP::SHIFT_LEFT,    11, ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS | OP_INTEGERS},
    {">>",       CALC_OP::SHIFT_RIGHT,   11, ASSOC::LEFT,  OP_BINARY | OP_NUMBERS | OP_TEXTS | OP_INTEGERS},
    {"not",      CALC_OP::NOT,           12, ASSOC::RIGHT, OP_UNARY | OP_NUMBERS},
    {"~",        CALC_OP::COMPLEMENT,    12, ASSOC::RIGHT, OP_UNARY | OP_NUMBERS | OP_INTEGERS},
    {"`-",       CALC_OP::NEGATE,        12, ASSOC::RIGHT, OP_UNARY | OP_NUMBERS},
    {"lo(",      CALC_OP::LO,            13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS | OP_INTEGERS},
    {"hi(",      CALC_OP::HI,            13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS | OP_INTEGERS},
    {"sin(",     CALC_OP::SIN,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"cos(",     CALC_OP::COS,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"tan(",     CALC_OP::TAN,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"asn(",     CALC_OP::ASN,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"acs(",     CALC_OP::ACS,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"atn(",     CALC_OP::ATN,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"deg(",     CALC_OP::DEG,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"rad(",     CALC_OP::RAD,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"int(",     CALC_OP::INT,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"abs(",     CALC_OP::ABS,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"sqr(",     CALC_OP::SQR,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"sgn(",     CALC_OP::SGN,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"log(",     CALC_OP::LOG,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"ln(",      CALC_OP::LN,            13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"exp(",     CALC_OP::EXP,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"rnd(",     CALC_OP::RND,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS | OP_INTEGERS},
    {"val(",     CALC_OP::VAL,           13, ASSOC::NONE,  OP_FUNCTION | OP_TEXTS},
    {"len(",     CALC_OP::LEN,           13, ASSOC::NONE,  OP_FUNCTION | OP_TEXTS},
    {"asc(",     CALC_OP::ASC,           13, ASSOC::NONE,  OP_FUNCTION | OP_TEXTS},
    {"str$(",    CALC_OP::STR,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS},
    {"str$~(",   CALC_OP::STR_HEX,       13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS | OP_INTEGERS},
    {"chr$(",    CALC_OP::CHR,           13, ASSOC::NONE,  OP_FUNCTION | OP_NUMBERS | OP_INTEGERS},
    {"lower$(",  CALC_OP::LOWER,         13, ASSOC::NONE,  OP_FUNCTION | OP_TEXTS},
    {"upper$(",  CALC_OP::UPPER,         13, ASSOC::NONE,  OP_FUNCTION | OP_TEXTS},
    {"time$(",   CALC_OP::TIME,          13, ASSOC::NONE,  OP_FUNCTION | OP_TEXTS},
    {"defined(", CALC_OP::DEFINED,       13, ASSOC::NONE,  OP_FUNCTION | OP_TEXTS},
}};
// clang-format on

namespace {

constexpr int FUNCTION_PRECEDENCE = 13;

// What the rows must agree on: row i is the operation CALC_OP(i + 1), the
// precedences never fall, each row has exactly one class, and the class fits
// its grouping (unary operators group from the right, binary ones from the
// left, functions not at all and bind tightest); a function key ends in "(";
// integer operands are numbers; every key is 1 to 8 bytes (see pack_key) and
// appears once.
constexpr bool rows_agree() {
  for (int i = 0; i < OPERATOR_COUNT; ++i) {
    const Operator& r = operators[i];
    if (operator_row(r.op) != i) return false;
    if (i > 0 && r.precedence < operators[i - 1].precedence) return false;
    const int classes = r.has(OP_UNARY) + r.has(OP_BINARY) + r.has(OP_FUNCTION);
    if (classes != 1) return false;
    if (r.has(OP_UNARY) && r.association != ASSOC::RIGHT) return false;
    if (r.has(OP_BINARY) && r.association != ASSOC::LEFT) return false;
    const bool function_shape =
        r.association == ASSOC::NONE && r.precedence == FUNCTION_PRECEDENCE && r.key.back() == '(';
    if (r.has(OP_FUNCTION) != function_shape) return false;
    if (r.has(OP_INTEGERS) && !r.has(OP_NUMBERS)) return false;
    if (!r.has(OP_NUMBERS | OP_TEXTS)) return false;
    if (r.key.empty() || r.key.size() > 8) return false;
    for (int k = 0; k < i; ++k)
      if (operators[k].key == r.key) return false;
  }
  return operator_row(CALC_OP::DEFINED) == OPERATOR_COUNT - 1;
}
static_assert(rows_agree(), "the operator rows disagree with CALC_OP or with each other");

// Every key is 1 to 8 bytes long, so a text packs into one 64-bit word, and
// the keys sit in a small open-addressed table hashed on that word: a lookup
// costs a multiplication and usually one comparison, never a text hash.
constexpr uint64_t pack_key(std::string_view s) {
  uint64_t w = 0;
  for (size_t k = 0; k < s.size(); ++k) w |= uint64_t{static_cast<uint8_t>(s[k])} << (8 * k);
  return w;
}
constexpr int KEY_SLOTS = 128;  // a power of two, well above OPERATOR_COUNT
constexpr size_t key_slot(uint64_t w) { return (w * 0x9E3779B97F4A7C15ull) >> (64 - 7); }

constexpr std::array<int8_t, KEY_SLOTS> make_key_table() {
  std::array<int8_t, KEY_SLOTS> t{};
  for (int8_t& e : t) e = -1;
  for (int i = 0; i < OPERATOR_COUNT; ++i) {
    size_t slot = key_slot(pack_key(operators[i].key));
    while (t[slot] >= 0) slot = (slot + 1) % KEY_SLOTS;
    t[slot] = static_cast<int8_t>(i);
  }
  return t;
}

constexpr std::array<int8_t, KEY_SLOTS> key_table = make_key_table();

}  // namespace

int operator_index(std::string_view str_lower) {
  // Every key is 1 to 8 characters long; anything else is answered at once.
  if (str_lower.empty() || str_lower.size() > 8) return -1;
  for (size_t slot = key_slot(pack_key(str_lower));; slot = (slot + 1) % KEY_SLOTS) {
    const int i = key_table[slot];
    if (i < 0 || operators[i].key == str_lower) return i;
  }
}

bool token_is_function(std::string_view str_lower) {
  const int i = operator_index(str_lower);
  return i >= 0 && operators[i].has(OP_FUNCTION);
}

}  // namespace vorel
