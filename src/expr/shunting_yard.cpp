// Conversion of an infix token expression into reverse Polish order, with the
// two-state syntax check that runs alongside it.
#include <array>
#include <iterator>

#include "expr/calc_internal.h"
#include "expr/expr.h"
#include "frame/state.h"

namespace vorel {

namespace {

// The prefix operator a "-", "<" or ">" stands for where an operand is due;
// EOL for any other kind.
TOKEN prefix_kind(TOKEN kind) {
  switch (kind) {
    case TOKEN::MINUS:
      return TOKEN::NEG;
    case TOKEN::LESS_THAN:
      return TOKEN::LOBYTE;
    case TOKEN::GREATER_THAN:
      return TOKEN::HIBYTE;
    default:
      return TOKEN::EOL;
  }
}

// The operator key a word spells in any letter case. Most words in
// expressions are labels, whose lower-case form nothing else asks for, so an
// ASCII word is lower-cased here letter by letter instead of through the
// case map and the name pool; only a word with other characters needs them.
[[gnu::noinline]] int word_operator_index(Name name) {
  constexpr size_t LONGEST_KEY = 8;
  const std::string& text = *name;
  char lower[LONGEST_KEY];
  for (size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c >= 0x80) return operator_index(*name_traits(name).lower);
    // An ASCII word longer than every key is none (its lower case is as long).
    if (k == LONGEST_KEY) return -1;
    lower[k] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return operator_index(std::string_view(lower, text.size()));
}

}  // namespace

// The first request stays out of line, so that the usual one is a load.
[[gnu::noinline]] int first_operator_index(InternedName& entry, Name name) {
  static_assert(OPERATOR_COUNT <= INT8_MAX, "an operator index is kept in one byte");
  entry.operator_index = static_cast<int8_t>(word_operator_index(name));
  return entry.operator_index;
}

namespace {

bool is_binary(int op) { return op >= 0 && operators[op].has(OP_BINARY); }
bool is_unary(int op) { return op >= 0 && operators[op].has(OP_UNARY); }

// The syntax step for an operator whose index is already known.
STATE check_operator_syntax(STATE state, int op, const Token& token, Name fname, int line_nr) {
  if (is_binary(op))
    return check_syntax_error(state, STATE::EXPECT_OPERATOR, STATE::EXPECT_OPERAND, token, fname,
                              line_nr);
  return check_syntax_error(state, STATE::EXPECT_OPERAND, STATE::EXPECT_OPERAND, token, fname,
                            line_nr);
}

// The key an unsupported character spells, if any. Out of line: its texts
// would cost every other token a stack frame.
[[gnu::noinline]] int unsupported_operator_index(const Token& token) {
  return operator_index(to_lower(token_to_string(token)));
}

// token_operator_index, inlined where a conversion asks for every token.
inline int operator_of(const Token& token) {
  switch (token.kind) {
    // Literals and label definitions never spell an operator key.
    case TOKEN::INTEGER:
    case TOKEN::FLOAT:
    case TOKEN::STRING:
    case TOKEN::LABELDEF:
      return -1;
    // Word operators and function names, in any letter case.
    case TOKEN::IDENTIFIER:
      return name_operator_index(token.v.name);
    // A single "=" compares inside an expression; "*=" and "^=" are no keys.
    case TOKEN::ASSIGNMENT: {
      SCOPE scope = token_scope(token);
      return scope == SCOPE::ROOT || scope == SCOPE::PARENT ? -1
                                                            : operator_row(CALC_OP::ASSIGN_EQUAL);
    }
    case TOKEN::UNSUPPORTED:
      return unsupported_operator_index(token);
    default: {
      auto k = static_cast<size_t>(token.kind);
      return k <= static_cast<size_t>(TOKEN_COUNT) ? fixed_kinds[k] : -1;
    }
  }
}

}  // namespace

int token_operator_index(const Token& token) { return operator_of(token); }

// Out of line, so that the test before it is small enough to be inlined
// into the conversion, which makes it for every token.
[[noreturn, gnu::noinline]] static void syntax_error_near(const Token& token, Name fname,
                                                          int line_nr) {
  error("syntax error near '" + token_text_for_message(token) + "'", fname, line_nr);
}

STATE check_syntax_error(STATE state, STATE expected_state, STATE new_state, const Token& token,
                         Name fname, int line_nr) {
  if (state == expected_state) return new_state;
  syntax_error_near(token, fname, line_nr);
}

STATE check_syntax_error_unary_binary(STATE state, const Token& token, Name fname, int line_nr) {
  return check_operator_syntax(state, token_operator_index(token), token, fname, line_nr);
}

// Accepts the tokens of one expression up to the first COMMA or statement
// end (at any bracket depth); reads past the view's end yield EOL.
ScratchRpnStep shunting_yard_in_place(TokenView expression, Name fname, int line_nr,
                                      bool parentheses_must_match) {
  // Both lists are kept from call to call (the conversion never nests), so
  // a conversion grows no list; the result is then made at its exact size.
  std::vector<Pending>& op_stack = expr_state.op_stack;
  RpnList& rpn_output = expr_state.rpn_output;
  op_stack.clear();
  rpn_output.clear();
  // The first token is read as if it followed "(".
  TOKEN prev_kind = TOKEN::LEFT_PAREN;
  int prev_op = -1;
  STATE state = STATE::EXPECT_OPERAND;
  size_t pos = 0;

  auto is_open_bracket = [](const Pending& p) { return p.op < 0; };

  for (;; ++pos) {
    const Token& token = expression[pos];
    if (is_eoi_or_comma(token.kind)) break;
    const int op = operator_of(token);

    if (op >= 0) {
      // A "-", "<" or ">" where an operand is due is a prefix operator.
      bool after_operand_start = prev_kind == TOKEN::LEFT_PAREN ||
                                 prev_kind == TOKEN::LEFT_BRACKET || is_binary(prev_op) ||
                                 is_unary(prev_op);
      const TOKEN prefix = after_operand_start ? prefix_kind(token.kind) : TOKEN::EOL;
      if (prefix != TOKEN::EOL) {
        // A prefix operator pops nothing: everything after it is its operand.
        state = check_syntax_error(state, STATE::EXPECT_OPERAND, STATE::EXPECT_OPERAND, token,
                                   fname, line_nr);
        op_stack.push_back({make_token(prefix), fixed_kinds[static_cast<size_t>(prefix)]});
      } else {
        state = check_operator_syntax(state, op, token, fname, line_nr);
        // Pop what binds tighter, and equals when this one groups from the left.
        const Operator& cur = operators[op];
        while (!op_stack.empty() && !is_open_bracket(op_stack.back())) {
          const Operator& top = operators[op_stack.back().op];
          if (!(top.precedence > cur.precedence ||
                (top.precedence == cur.precedence && cur.association == ASSOC::LEFT)))
            break;
          rpn_output.push_back(std::move(op_stack.back().token));
          op_stack.pop_back();
        }
        op_stack.push_back({token, op});
      }
    } else if (token.kind == TOKEN::INTEGER || token.kind == TOKEN::FLOAT ||
               token.kind == TOKEN::STRING || token.kind == TOKEN::IDENTIFIER) {
      // An operand completes what is due.
      state = check_syntax_error(state, STATE::EXPECT_OPERAND, STATE::EXPECT_OPERATOR, token, fname,
                                 line_nr);
      rpn_output.push_back(token);
    } else if (token.kind == TOKEN::LEFT_PAREN || token.kind == TOKEN::LEFT_BRACKET) {
      state = check_syntax_error(state, STATE::EXPECT_OPERAND, STATE::EXPECT_OPERAND, token, fname,
                                 line_nr);
      op_stack.push_back({token, -1});
    } else if (token.kind == TOKEN::RIGHT_PAREN || token.kind == TOKEN::RIGHT_BRACKET) {
      // The syntax test comes before the search for the opening bracket;
      // any closing bracket closes any opening one.
      state = check_syntax_error(state, STATE::EXPECT_OPERATOR, STATE::EXPECT_OPERATOR, token,
                                 fname, line_nr);
      while (!op_stack.empty() && !is_open_bracket(op_stack.back())) {
        rpn_output.push_back(std::move(op_stack.back().token));
        op_stack.pop_back();
      }
      if (op_stack.empty()) {
        if (parentheses_must_match) error("mismatched parentheses", fname, line_nr);
        return ScratchRpnStep{nullptr, 0};
      }
      op_stack.pop_back();
    } else {
      // Label definitions, "#", ".", "!", "*=", "^=", unsupported characters.
      error("unexpected token '" + token_text_for_message(token) + "'", fname, line_nr);
    }
    prev_kind = token.kind;
    prev_op = op;
  }

  // The expression must end on a completed operand with no bracket open.
  if (state != STATE::EXPECT_OPERATOR) error("bad expression", fname, line_nr);
  while (!op_stack.empty() && !is_open_bracket(op_stack.back())) {
    rpn_output.push_back(std::move(op_stack.back().token));
    op_stack.pop_back();
  }
  if (!op_stack.empty()) error("bad expression", fname, line_nr);
  return ScratchRpnStep{&rpn_output, static_cast<int>(pos)};
}

RpnStep shunting_yard(TokenView expression, Name fname, int line_nr, bool parentheses_must_match) {
  const ScratchRpnStep s =
      shunting_yard_in_place(expression, fname, line_nr, parentheses_must_match);
  if (!s.rpn) return RpnStep{std::nullopt, 0};
  // The result is made at its exact size, its tokens moved out of the list
  // that the next conversion clears anyway.
  RpnList& out = expr_state.rpn_output;
  return RpnStep{RpnList(std::make_move_iterator(out.begin()), std::make_move_iterator(out.end())),
                 s.step};
}

RpnStep shunting_yard(const std::vector<Token>& expression, Name fname, int line_nr,
                      bool parentheses_must_match) {
  if (expression.empty()) return RpnStep{RpnList{}, 0};
  return shunting_yard(TokenView(expression), fname, line_nr, parentheses_must_match);
}

}  // namespace vorel
