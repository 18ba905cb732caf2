// copyblock and clear in pass 2: both work on the code so far of the
// current run (in an included file, that file's code alone).
#include "frame/state.h"
#include "passes/pass2_internal.h"

namespace vorel::pass2_detail {

void assemble_copyblock(const CopyblockCmd& c, const LineContext& ctx) {
  const auto [start, end] =
      read_block(c.copyblock_start, c.copyblock_end, c.eval_scope, CopyblockCmd::directive, ctx);
  // The destination block must end at &10000 at the latest.
  const int64_t length = end - start;
  const int64_t dest = read_address(c.copyblock_dest, c.eval_scope, "destination",
                                    CopyblockCmd::directive, {{0, MEMORY_SIZE - length}}, ctx);

  // The image is read as it stood before the copy, so overlapping source
  // and destination ranges copy the original bytes.
  MemoryImage image = list_to_memory_map(ctx.code, ctx.code_list);
  for (int64_t a = start; a < end; ++a) {
    const int64_t d = dest + (a - start);
    guard_test(d, ctx.fname, ctx.line_nr);
    ctx.code.push_back(
        make_data_unit(d, static_cast<uint8_t>(image.memmap[a]), ctx.fname, ctx.line_nr));
  }
}

void assemble_clear(const ClearCmd& c, LineContext& ctx) {
  const auto [start, end] =
      read_block(c.clear_start, c.clear_end, c.eval_scope, ClearCmd::directive, ctx);
  if (end == start) return;
  // The earlier lines' code and this line's are cleared each in its place.
  ctx.line_start = clear_mem_block_split(ctx.code, ctx.line_start, start, end);
}

}  // namespace vorel::pass2_detail
