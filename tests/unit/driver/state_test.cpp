// The one assembler state's reset: a run after other runs gives what it gave
// first, and each layer's part comes back as a fresh one wherever the two
// compare.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "expr/expr.h"
#include "frame/state.h"
#include "output/output.h"
#include "parser/parser.h"
#include "passes/passes.h"
#include "records/records.h"
#include "support.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

// A program that leaves something in every part of the state: labels,
// constants, a macro, loops, conditionals, scopes, data, a processor and
// canvas change, guards, warnings off, a seed, an include, a save and an
// export.
std::string busy_program(const test::TempDir& dir) {
  dir.write("inc.asm", "included = 3\n.inc_label nop\n");
  return "macro twice v\n  equb v, v\nendmacro\n"
         "org &1000\n"
         ".start\n"
         "  cpu 1 : canvas &ea : guard &4000\n"
         "  include \"" +
         dir.at("inc.asm") +
         "\"\n"
         "  for i, 1, 3\n"
         "    twice i : lda #i : .l : bne l\n"
         "    if i = 2 : equw i * 3 : else : equd i : endif\n"
         "  next\n"
         "  { .inner equs \"ab\" : jmp inner }\n"
         "  warn 0 : randomize 7 : print \"r\", rnd(100)\n"
         "  k *= 5\n"
         ".end\n"
         "save \"" +
         dir.at("out.bin") + "\", start, end\n" + "export \"" + dir.at("out.exp") +
         "\", start, k\n";
}

// A program that ends the run with a loop, a conditional and a macro
// definition still open.
const char* const UNFINISHED = "for i, 1, 2\nif 1\nmacro m\nnop\n";

struct RunOutput {
  int status = 0;
  test::Outcome streams;
  std::vector<std::string> files;  // the bytes of each file named below
};

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One whole run of the program in `source` with every report asked for.
RunOutput run_program(const test::TempDir& dir, const std::string& source) {
  const std::string in = dir.write("main.asm", source);
  const std::string lst = dir.at("main.lst"), map = dir.at("main.map");
  const char* argv[] = {"vorel", "-v", "-O", "-l", lst.c_str(), "-s", map.c_str(), in.c_str()};
  RunOutput r;
  r.streams = test::capture([&] { r.status = run(8, const_cast<char**>(argv)); });
  for (const char* f : {"out.bin", "out.bin.inf", "out.exp", "main.lst", "main.map"})
    r.files.push_back(bytes_of(dir.at(f)));
  return r;
}

TEST(AssemblerState, ARunAfterOtherRunsGivesWhatItGaveFirst) {
  test::TempDir dir;
  const std::string busy = busy_program(dir);
  const RunOutput first = run_program(dir, busy);
  ASSERT_EQ(first.status, 0) << first.streams.err;
  ASSERT_NE(first.files[0], "");
  // Another program in between: a failed one that leaves things open.
  test::TempDir other;
  EXPECT_EQ(run_program(other, UNFINISHED).status, 1);
  // The random draw differs from run to run only through its seed, which
  // the program sets itself.
  const RunOutput again = run_program(dir, busy);
  EXPECT_EQ(again.status, first.status);
  EXPECT_EQ(again.streams.out, first.streams.out);
  EXPECT_EQ(again.streams.err, first.streams.err);
  EXPECT_EQ(again.files, first.files);
}

// Every part, after runs that left it busy, equals a part made fresh in every
// field that a fresh one can be compared in; the caches a reset keeps on
// purpose are named where they are kept.
TEST(AssemblerState, EachPartAfterAResetEqualsAFreshOne) {
  test::TempDir dir;
  ASSERT_EQ(run_program(dir, busy_program(dir)).status, 0);
  test::TempDir other;
  ASSERT_EQ(run_program(other, UNFINISHED).status, 1);
  ASSERT_FALSE(parser_state.for_stack.empty());  // the parts are busy
  parser_state.unmarked_directive = Directive::EQUB;
  frame_state.stdout_error = 5;
  frame_state.ending_signal = 15;
  const TokeniserContext context = tokeniser_state.context;

  reset_state();

  {
    const FrameState fresh;
    const FrameState& s = frame_state;
    EXPECT_EQ(s.current_pass, fresh.current_pass);
    EXPECT_EQ(s.PC, fresh.PC);
    EXPECT_EQ(s.LPC, fresh.LPC);
    EXPECT_EQ(s.cpu_type, fresh.cpu_type);
    EXPECT_EQ(s.verbose_output, fresh.verbose_output);
    EXPECT_EQ(s.show_optimisations, fresh.show_optimisations);
    EXPECT_EQ(s.warn_state, fresh.warn_state);
    EXPECT_EQ(s.prev_warn_state, fresh.prev_warn_state);
    EXPECT_EQ(s.stdout_line_open, fresh.stdout_line_open);
    EXPECT_EQ(s.stderr_line_open, fresh.stderr_line_open);
    EXPECT_EQ(s.stdout_error, fresh.stdout_error);
    EXPECT_EQ(s.stdout_held, fresh.stdout_held);
    EXPECT_EQ(s.ending_signal, fresh.ending_signal);
    EXPECT_EQ(s.name_pool.size(), fresh.name_pool.size());
    EXPECT_EQ(s.name_index.size(), fresh.name_index.size());
    EXPECT_EQ(s.value_pool.size(), fresh.value_pool.size());
    EXPECT_EQ(s.held_value_bytes, fresh.held_value_bytes);
    EXPECT_NE(s.datetime_asmstart, 0);  // the new run's start
    EXPECT_EQ(pending_signal, 0);
    EXPECT_EQ(termination_signal, 0);
  }
  {
    const TokeniserState fresh;
    const TokeniserState& s = tokeniser_state;
    EXPECT_EQ(s.early_macro_defs, fresh.early_macro_defs);
    EXPECT_EQ(s.anon_label_counter, fresh.anon_label_counter);
    EXPECT_EQ(s.source_files, fresh.source_files);
    EXPECT_EQ(s.source_files_set, fresh.source_files_set);
    EXPECT_EQ(s.source_ids, fresh.source_ids);
    // Kept: the words the driver taught it.
    EXPECT_EQ(s.context.is_operand_position_word, context.is_operand_position_word);
    EXPECT_EQ(s.context.is_function_key, context.is_function_key);
  }
  {
    const SymbolsState fresh;
    const SymbolsState& s = symbols_state;
    EXPECT_EQ(s.nametable.entry_count(), fresh.nametable.entry_count());
    EXPECT_EQ(s.nametable.slots.size(), fresh.nametable.slots.size());
    EXPECT_EQ(s.scopes.nodes.size(), fresh.scopes.nodes.size());
    EXPECT_EQ(s.rpn_pool.size(), fresh.rpn_pool.size());
    EXPECT_EQ(s.global_constants, fresh.global_constants);
    EXPECT_EQ(s.global_constants_set, fresh.global_constants_set);
    EXPECT_EQ(s.labels.size(), fresh.labels.size());
    EXPECT_EQ(s.labels_indexed, fresh.labels_indexed);
    EXPECT_EQ(s.all_labels_pc.size(), fresh.all_labels_pc.size());
    EXPECT_EQ(s.all_labels_lpc.size(), fresh.all_labels_lpc.size());
    // A new run starts with the next number of every scope depth at 0.
    EXPECT_EQ(s.nametable_next_level, std::vector<int64_t>(MAX_SCOPE + 10, 0));
  }
  {
    const ExprState& s = expr_state;
    EXPECT_EQ(s.random.gen, nullptr);
    EXPECT_TRUE(s.op_stack.empty());
    EXPECT_TRUE(s.rpn_output.empty());
    EXPECT_TRUE(s.folded.empty());
    EXPECT_TRUE(s.flat_rpn.empty());
    EXPECT_TRUE(s.stack.empty());
    EXPECT_TRUE(s.flattener.levels.empty());
    EXPECT_TRUE(s.flattener.memo.empty());
  }
  {
    const OutputState fresh;
    const OutputState& s = output_state;
    EXPECT_EQ(s.guard_addresses, fresh.guard_addresses);
    EXPECT_EQ(s.canvas_value, fresh.canvas_value);
    EXPECT_EQ(s.unit_files, fresh.unit_files);
    EXPECT_EQ(s.unit_file_index, fresh.unit_file_index);
    EXPECT_EQ(s.last_unit_name, fresh.last_unit_name);
    EXPECT_EQ(s.last_unit_file, fresh.last_unit_file);
    EXPECT_EQ(s.image_taken, fresh.image_taken);
    EXPECT_EQ(s.code_lists, fresh.code_lists);
    EXPECT_EQ(s.clears, fresh.clears);
    EXPECT_EQ(s.last_walk.list, fresh.last_walk.list);
    EXPECT_EQ(s.last_walk.clears, fresh.last_walk.clears);
    EXPECT_EQ(s.last_walk.units, fresh.last_walk.units);
    EXPECT_EQ(s.last_walk.total_bytes, fresh.last_walk.total_bytes);
    EXPECT_EQ(s.last_walk.data_bytes, fresh.last_walk.data_bytes);
    EXPECT_EQ(s.last_walk.canvas, fresh.last_walk.canvas);
    EXPECT_NE(s.image, nullptr);  // kept: the image buffer, for the next build
  }
  EXPECT_TRUE(records_state.boxes.empty());
  {
    const ParserState& s = parser_state;
    EXPECT_TRUE(s.if_stack.empty());
    EXPECT_EQ(s.if_env, ENV_TYPE::TRUE_BLOCK);
    EXPECT_TRUE(s.for_stack.empty());
    EXPECT_EQ(s.loop_iterations, 0);
    EXPECT_EQ(s.stored_records, 0);
    EXPECT_EQ(s.in_macro_def, "");
    for (const LineBuffers& b : s.line_buffers) {
      EXPECT_TRUE(b.tokens.empty());
      EXPECT_TRUE(b.open.empty());
    }
    EXPECT_TRUE(s.macro_args.empty());
    EXPECT_EQ(s.unmarked_directive, std::nullopt);
    // Kept: the record lists, which every parse empties before use.
  }
  EXPECT_FALSE(passes_state.save_found);
  EXPECT_EQ(driver_state.command_lines.size(), 0u);
  EXPECT_TRUE(driver_state.assembled_code.units.empty());
  EXPECT_TRUE(driver_state.linear_code.records.empty());
  EXPECT_TRUE(driver_state.linear_code.label_names.empty());
}

}  // namespace
}  // namespace vorel
