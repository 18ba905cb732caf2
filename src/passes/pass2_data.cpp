// The data directives in pass 2: equb and equs (a byte per number or per
// character), equw and equd (two or four bytes, low byte first).
#include "frame/state.h"
#include "passes/pass2_internal.h"
#include "tokeniser/tokeniser.h"

namespace vorel::pass2_detail {

// A data unit holds 0..255 only, so a character code above 255 ends the run
// before any byte of the text is emitted.
static void check_byte_codes(const std::u32string& chars, std::string_view word,
                             const LineContext& ctx) {
  for (char32_t ch : chars)
    if (ch > 255)
      error("character code above 255 in text of '" + std::string(word) + "' directive", ctx.fname,
            ctx.line_nr);
}

// The low 8 bits of an integer, two's complement for a negative one.
static uint8_t low_byte(const mpz_class& z) {
  mpz_class r;
  mpz_fdiv_r_2exp(r.get_mpz_t(), z.get_mpz_t(), 8);
  return static_cast<uint8_t>(r.get_ui());
}

[[noreturn, gnu::noinline]] void byte_value_changed(const ByteDataCmd& c, const LineContext& ctx) {
  error("value for '" + std::string(directive_word(c.directive)) +
            "' directive has changed between passes",
        ctx.fname, ctx.line_nr);
}

// Any other value: a text, a double, a wider integer or an unresolved
// operand. Out of line, so that the common case costs no stack frame of its size.
[[gnu::noinline]] void emit_general_byte(const ByteDataCmd& c, const LineContext& ctx) {
  const std::string word(directive_word(c.directive));
  EvalResult val = evaluate_rest(c.rpn, c.eval_scope, ctx);
  require_resolved(val, c.directive, ctx);
  // An integer is its own integer part; only a double is truncated.
  if (isnumber(val, ctx.fname, ctx.line_nr) && is_float(val))
    val = integer_part(val, "value in '" + word + "' directive", ctx);

  if (c.pass1_val) {
    // Plain form: integer parts or texts must be equal; a text never
    // equals a number.
    const Value& recorded = *c.pass1_val;
    const bool same = (is_text(recorded) && is_text(val) &&
                       std::get<std::string>(recorded) == std::get<std::string>(val)) ||
                      (is_int(recorded) && is_int(val) &&
                       std::get<mpz_class>(recorded) == std::get<mpz_class>(val));
    if (!same) byte_value_changed(c, ctx);
  }

  if (!is_text(val)) {
    emit_data_byte(low_byte(std::get<mpz_class>(val)), ctx);
    return;
  }
  const std::u32string chars = decode_utf8(std::get<std::string>(val));
  // Pass 1 could not evaluate the operand and reserved one byte.
  if (!c.pass1_val && chars.size() != 1)
    error("only string of length 1 allowed here for '" + word +
              "' directive because 1 byte was reserved in pass 1",
          ctx.fname, ctx.line_nr);
  check_byte_codes(chars, word, ctx);
  for (char32_t ch : chars) emit_data_byte(static_cast<uint8_t>(ch), ctx);
}

[[gnu::noinline]] void assemble_other_byte(const InlineDataByte& data, std::optional<int64_t> v,
                                           const LineContext& ctx) {
  const ByteDataCmd c = data.record();
  if (v) return emit_small_byte(c, *v, ctx);
  emit_general_byte(c, ctx);
}

// equw and equd: the low 16 or 32 bits of two's complement, low byte first.
static void emit_word_bits(const ExprCmd& c, uint64_t bits, const LineContext& ctx) {
  const int count = c.directive == Directive::EQUD ? 4 : 2;
  for (int k = 0; k < count; ++k, bits >>= 8)
    emit_data_byte(static_cast<uint8_t>(bits & 0xff), ctx);
}

void assemble_word_data(const ExprCmd& c, const LineContext& ctx) {
  if (std::optional<int64_t> v = evaluate_small(c.rpn, c.eval_scope))
    return emit_word_bits(c, static_cast<uint64_t>(*v), ctx);
  EvalResult val = evaluate_rest(c.rpn, c.eval_scope, ctx);
  require_resolved(val, c.directive, ctx);
  reject_text(val, c.directive, ctx);
  // An integer is its own integer part (taken over, not copied); only a
  // double is truncated, and only its failure needs the message.
  mpz_class z =
      is_int(val)
          ? std::move(std::get<mpz_class>(val))
          : integer_part(
                val, "value in '" + std::string(directive_word(c.directive)) + "' directive", ctx);
  // The low bits of the two's-complement form; higher bits are dropped.
  mpz_fdiv_r_2exp(z.get_mpz_t(), z.get_mpz_t(), 32);
  emit_word_bits(c, z.get_ui(), ctx);
}

}  // namespace vorel::pass2_detail
