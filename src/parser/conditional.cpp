// Conditional assembly: `if`, `elif`, `else` and `endif` keep if_stack and
// if_env, and an evaluated condition leaves a record for pass 2.
#include "expr/expr.h"
#include "frame/state.h"
#include "parser/parser.h"
#include "parser/parser_internal.h"

namespace vorel {

namespace {

// The evaluated condition after the word: a text or an unresolved expression
// ends the run with the word's own message. `val` is what pass 1 records.
struct Condition {
  SharedRpn rpn;
  RecordedValue val;
  bool taken = false;
  int step = 0;
};
Condition condition(ConvertedRpn c, ScopeId dir, Name fname, int line_nr, Directive d) {
  // Most conditions are integers of 64 bits: recorded without a big integer.
  if (!c.rpn->empty())
    if (const std::optional<int64_t> n = evaluate_int64(c.rpn, dir))
      return Condition{std::move(c.rpn), RecordedValue::integer(*n), *n != 0, c.step};
  auto word = [d] { return std::string(directive_word(d)); };
  std::optional<Value> val =
      accepted_value(evaluate_general(*c.rpn, dir, fname, line_nr), fname, line_nr, true);
  if (!val) error("unable to evaluate expression in '" + word() + "' condition", fname, line_nr);
  if (is_text(*val)) error("condition for '" + word() + "' must be a number", fname, line_nr);
  const bool taken = number_is_true(*val);
  // The record's value is pooled for the rest of the run.
  Condition kept{std::move(c.rpn), std::move(*val), taken, c.step};
  check_held_values(fname, line_nr);
  return kept;
}

IfResult evaluated(Condition&& e, Directive d, ScopeId dir) {
  parser_state.if_env = e.taken ? ENV_TYPE::TRUE_BLOCK : ENV_TYPE::FALSE_BLOCK;
  const int step = 1 + e.step;
  return IfResult{Command(CondCmd{d, std::move(e.rpn), e.val, dir}), step};
}

// handle_if for the special word `word` at tokens[0], with `convert` giving
// the expression after it converted.
template <class Convert>
IfResult handle_if_word(Directive word, TokenView tokens, ScopeId dir, Name fname, int line_nr,
                        Convert convert) {
  auto& stack = parser_state.if_stack;
  switch (word) {
    case Directive::IF: {
      if (parser_state.if_env != ENV_TYPE::TRUE_BLOCK) {
        // Inside an untaken branch: the whole block is skipped unseen.
        stack.push_back(IfInfo{BLK_TYPE::IF_BLOCK, parser_state.if_env, false});
        parser_state.if_env = ENV_TYPE::DUMMY_BLOCK;
        return IfResult{std::nullopt, 1};
      }
      Condition e = condition(convert(), dir, fname, line_nr, Directive::IF);
      stack.push_back(IfInfo{BLK_TYPE::IF_BLOCK, ENV_TYPE::TRUE_BLOCK, e.taken});
      return evaluated(std::move(e), Directive::IF, dir);
    }
    case Directive::ELIF: {
      if (stack.empty() || stack.back().kind == BLK_TYPE::ELSE_BLOCK)
        error("elif without matching if or elif", fname, line_nr);
      const ENV_TYPE saved = stack.back().saved_env;
      if (stack.back().branch_taken) {
        stack.back() = IfInfo{BLK_TYPE::ELIF_BLOCK, saved, true};
        parser_state.if_env = ENV_TYPE::FALSE_BLOCK;
        return IfResult{std::nullopt, 1};
      }
      Condition e = condition(convert(), dir, fname, line_nr, Directive::ELIF);
      stack.back() = IfInfo{BLK_TYPE::ELIF_BLOCK, saved, e.taken};
      return evaluated(std::move(e), Directive::ELIF, dir);
    }
    case Directive::ELSE: {
      if (stack.empty() || stack.back().kind == BLK_TYPE::ELSE_BLOCK)
        error("else without matching if or elif", fname, line_nr);
      const bool was_taken = stack.back().branch_taken;
      stack.back() = IfInfo{BLK_TYPE::ELSE_BLOCK, stack.back().saved_env, true};
      parser_state.if_env = was_taken ? ENV_TYPE::FALSE_BLOCK : ENV_TYPE::TRUE_BLOCK;
      return IfResult{std::nullopt, 1};
    }
    case Directive::ENDIF: {
      if (stack.empty()) error("endif without matching if, elif or else", fname, line_nr);
      parser_state.if_env = stack.back().saved_env;
      stack.pop_back();
      if (parser_state.if_env == ENV_TYPE::TRUE_BLOCK && !is_eoi(tokens[1].kind))
        error("unexpected token '" + token_text_for_message(tokens[1]) + "'", fname, line_nr);
      return IfResult{std::nullopt, 1};
    }
    default:
      return IfResult{};
  }
}

}  // namespace

IfResult handle_if(TokenView tokens, ScopeId dir, Name fname, int line_nr) {
  const std::optional<Directive> word = special_word(tokens[0]);
  if (!word) return IfResult{};
  return handle_if_word(*word, tokens, dir, fname, line_nr, [&] {
    RpnStep rs = shunting_yard(tokens.sub(1), fname, line_nr);
    return ConvertedRpn{intern_rpn(std::move(*rs.rpn)), rs.step};
  });
}

IfResult handle_if(LineParse& p) {
  const std::optional<Directive> word = special_word(p.cur());
  if (!word) return IfResult{};
  return handle_if_word(*word, p.from(p.i), p.dir, p.fname, p.line_nr,
                        [&] { return convert_expression(p, p.i + 1); });
}

}  // namespace vorel
