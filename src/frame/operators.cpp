// The operator table: precedence, association and class of every operator
// and built-in function of the expression language, and which operands each
// accepts. No other part of the program holds precedences.
#include <cstdint>

#include "frame/frame.h"

namespace vorel {

// From the loosest binding to the tightest. The prefix keys are the display
// texts of the LOBYTE, HIBYTE and NEG tokens: a backquote and the character
// of the source operator.
// clang-format off
constexpr std::array<OperatorEntry, OPERATOR_COUNT> operators = {{
    {"`<", {1, ASSOC::RIGHT}}, {"`>", {1, ASSOC::RIGHT}},
    {"or", {2, ASSOC::LEFT}},
    {"and", {3, ASSOC::LEFT}},
    {"|", {4, ASSOC::LEFT}},
    {"^", {5, ASSOC::LEFT}},
    {"&", {6, ASSOC::LEFT}},
    {"==", {7, ASSOC::LEFT}}, {"=", {7, ASSOC::LEFT}}, {"!=", {7, ASSOC::LEFT}},
    {"<", {8, ASSOC::LEFT}}, {"<=", {8, ASSOC::LEFT}}, {">", {8, ASSOC::LEFT}},
    {">=", {8, ASSOC::LEFT}},
    {"+", {9, ASSOC::LEFT}}, {"-", {9, ASSOC::LEFT}},
    {"*", {10, ASSOC::LEFT}}, {"/", {10, ASSOC::LEFT}}, {"div", {10, ASSOC::LEFT}},
    {"mod", {10, ASSOC::LEFT}},
    {"<<", {11, ASSOC::LEFT}}, {">>", {11, ASSOC::LEFT}},
    {"not", {12, ASSOC::RIGHT}}, {"~", {12, ASSOC::RIGHT}}, {"`-", {12, ASSOC::RIGHT}},
    {"lo(", {13, ASSOC::NONE}}, {"hi(", {13, ASSOC::NONE}}, {"sin(", {13, ASSOC::NONE}},
    {"cos(", {13, ASSOC::NONE}}, {"tan(", {13, ASSOC::NONE}}, {"asn(", {13, ASSOC::NONE}},
    {"acs(", {13, ASSOC::NONE}}, {"atn(", {13, ASSOC::NONE}}, {"deg(", {13, ASSOC::NONE}},
    {"rad(", {13, ASSOC::NONE}}, {"int(", {13, ASSOC::NONE}}, {"abs(", {13, ASSOC::NONE}},
    {"sqr(", {13, ASSOC::NONE}}, {"sgn(", {13, ASSOC::NONE}}, {"log(", {13, ASSOC::NONE}},
    {"ln(", {13, ASSOC::NONE}}, {"exp(", {13, ASSOC::NONE}}, {"rnd(", {13, ASSOC::NONE}},
    {"val(", {13, ASSOC::NONE}}, {"len(", {13, ASSOC::NONE}}, {"asc(", {13, ASSOC::NONE}},
    {"str$(", {13, ASSOC::NONE}}, {"str$~(", {13, ASSOC::NONE}}, {"chr$(", {13, ASSOC::NONE}},
    {"lower$(", {13, ASSOC::NONE}}, {"upper$(", {13, ASSOC::NONE}},
    {"time$(", {13, ASSOC::NONE}}, {"defined(", {13, ASSOC::NONE}},
}};
// clang-format on

namespace {

constexpr int precedence_of(std::string_view key) {
  for (const OperatorEntry& e : operators)
    if (e.key == key) return e.op.precedence;
  return 0;
}

template <size_t N>
constexpr bool among(std::string_view s, const std::array<std::string_view, N>& set) {
  for (std::string_view t : set)
    if (t == s) return true;
  return false;
}

// Operators whose numeric operands are truncated to integers first.
constexpr std::array<std::string_view, 15> needs_integers = {
    "|",   "^",   "&",    "~",     "<<",     ">>", "div", "mod",
    "lo(", "hi(", "rnd(", "chr$(", "str$~(", "`<", "`>"};
// Operators that accept a text operand.
constexpr std::array<std::string_view, 17> works_on_strings = {
    "==", "=",    "!=",   "<",    "<=",      ">",       ">=",     "+",       "<<",
    ">>", "val(", "len(", "asc(", "lower$(", "upper$(", "time$(", "defined("};
// Functions that reject a numeric operand.
constexpr std::array<std::string_view, 7> text_only = {"val(",    "len(",   "asc(",    "lower$(",
                                                       "upper$(", "time$(", "defined("};

}  // namespace

constexpr int UNARY_PRECEDENCE = precedence_of("not");
constexpr int FUNCTION_PRECEDENCE = precedence_of("lo(");

namespace {

constexpr std::array<OperatorTraits, OPERATOR_COUNT> make_traits() {
  std::array<OperatorTraits, OPERATOR_COUNT> t{};
  for (int i = 0; i < OPERATOR_COUNT; ++i) {
    const OperatorEntry& e = operators[i];
    OperatorTraits& r = t[i];
    // The byte prefixes bind loosest of all yet are unary operators.
    r.unary = e.op.precedence == UNARY_PRECEDENCE || e.key == "`<" || e.key == "`>";
    r.function = e.op.precedence == FUNCTION_PRECEDENCE;
    r.binary = !r.unary && !r.function;
    r.needs_integers = among(e.key, needs_integers);
    r.works_on_strings = among(e.key, works_on_strings);
    r.works_on_numbers = !among(e.key, text_only);
  }
  return t;
}

constexpr std::array<OperatorTraits, OPERATOR_COUNT> traits = make_traits();

// What the predicates answer for a text that is no key.
constexpr OperatorTraits NOT_A_KEY = {false, false, false, false, false, true};

const OperatorTraits& traits_of(std::string_view str_lower) {
  int i = operator_index(str_lower);
  return i < 0 ? NOT_A_KEY : traits[i];
}

}  // namespace

namespace {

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

const OperatorTraits& operator_traits(int index) { return traits[index]; }

bool token_is_operator(std::string_view str_lower) { return operator_index(str_lower) >= 0; }
bool token_is_unary_operator(std::string_view str_lower) { return traits_of(str_lower).unary; }
bool token_is_function(std::string_view str_lower) { return traits_of(str_lower).function; }
bool token_is_binary_operator(std::string_view str_lower) { return traits_of(str_lower).binary; }

// For a text that is no key (no caller passes one): precedence 0, below
// every operator, and no association.
int operator_precedence(std::string_view str_lower) {
  int i = operator_index(str_lower);
  return i < 0 ? 0 : operators[i].op.precedence;
}
ASSOC operator_association(std::string_view str_lower) {
  int i = operator_index(str_lower);
  return i < 0 ? ASSOC::NONE : operators[i].op.association;
}

bool operator_needs_integers(std::string_view str_lower) {
  return traits_of(str_lower).needs_integers;
}
bool operator_works_on_strings(std::string_view str_lower) {
  return traits_of(str_lower).works_on_strings;
}
bool operator_works_on_numbers(std::string_view str_lower) {
  return traits_of(str_lower).works_on_numbers;
}

}  // namespace vorel
