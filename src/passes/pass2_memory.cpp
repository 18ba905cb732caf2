// copyblock and clear in pass 2: both work on the code so far of the
// current run (in an included file, that file's code alone).
#include "frame/state.h"
#include "passes/pass2_internal.h"

namespace vorel::pass2_detail {

// One address: a number, truncated toward zero, range-checked before any
// narrowing. `low`..`high` is the accepted range.
static int64_t read_address(const SharedRpn& rpn, ScopeId eval_scope, const std::string& what,
                            int64_t low, int64_t high, const LineContext& ctx) {
  EvalResult val = evaluate(rpn, eval_scope, ctx);
  if (!isnumber(val, ctx.fname, ctx.line_nr))
    error(what + " must evaluate to a number", ctx.fname, ctx.line_nr);
  mpz_class a = integer_part(val, what, ctx);
  if (a < low || a > high) error(what + " is out of range", ctx.fname, ctx.line_nr);
  return a.get_si();
}

void assemble_copyblock(const CopyblockCmd& c, const LineContext& ctx) {
  const std::string dir = "' directive";
  const int64_t start = read_address(c.copyblock_start, c.eval_scope,
                                     "start address in 'copyblock" + dir, 0, 65535, ctx);
  const int64_t end =
      read_address(c.copyblock_end, c.eval_scope, "end address in 'copyblock" + dir, 0, 65536, ctx);
  if (start > end)
    error("start address in 'copyblock' directive must be less than or equal to end address",
          ctx.fname, ctx.line_nr);
  // The destination block must end at &10000 at the latest.
  const int64_t length = end - start;
  const int64_t dest =
      read_address(c.copyblock_dest, c.eval_scope, "destination address in 'copyblock" + dir, 0,
                   MEMORY_SIZE - length, ctx);

  // The image is read as it stood before the copy, so overlapping source
  // and destination ranges copy the original bytes.
  MemoryImage image = code_to_memory_map(ctx.code);
  for (int64_t a = start; a < end; ++a) {
    const int64_t d = dest + (a - start);
    guard_test(d, ctx.fname, ctx.line_nr);
    ctx.code.push_back(
        make_data_unit(d, static_cast<uint8_t>(image.memmap[a]), ctx.fname, ctx.line_nr));
  }
}

void assemble_clear(const ClearCmd& c, LineContext& ctx) {
  const int64_t start = read_address(c.clear_start, c.eval_scope,
                                     "start address in 'clear' directive", 0, 65535, ctx);
  const int64_t end =
      read_address(c.clear_end, c.eval_scope, "end address in 'clear' directive", 0, 65536, ctx);
  if (start > end)
    error("start address in 'clear' directive must be less than or equal to end address", ctx.fname,
          ctx.line_nr);
  if (end == start) return;
  // The earlier lines' code and this line's are cleared each in its place.
  ctx.line_start = clear_mem_block_split(ctx.code, ctx.line_start, start, end);
}

}  // namespace vorel::pass2_detail
