// The pass-1 driver: one entry per parse, the end-of-file checks with their
// order and messages, included files' own checks, and the progress line.
#include <gtest/gtest.h>

#include "frame/state.h"
#include "pass1_support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

using Lines = std::vector<std::string>;

class Pass1Test : public test::Pass1FileTest {
 protected:
  std::string quoted(const std::string& name) const { return "\"" + dir.path + "/" + name + "\""; }
  // The end-of-file report of a file, as `error` writes it.
  static std::string end_of_file(const std::string& path, const std::string& message) {
    return "*** error in pass 1: file " + normalize_path(path) + ": " + message + "\n";
  }
};

TEST_F(Pass1Test, FileWithoutTokensGivesNoEntries) {
  for (const char* source : {"", "\n\n", "  ; comment\n\\ other comment\n\t\n"}) {
    SetUp();
    run = test::run_pass1(dir, source);
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(run.outcome.out, "");
  }
}

TEST_F(Pass1Test, EveryParseGivesAnEntryWithItsLocation) {
  run = test::run_pass1(dir, "x = 1\n\n.label\nif 0\nnop\nendif\nmacro m\nnop\nendmacro\nrts");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(test::describe(run.lines),
            (Lines{"1:", "3:", "4: if 0 =0", "5:", "6:", "7:", "8:", "9:", "10: rts#60 col 1"}));
  for (const LineCommands& l : run.lines) EXPECT_EQ(*l.fname, run.path);
}

TEST_F(Pass1Test, EndOfFileChecksInTheirOrder) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"for i, 1, 2", "missing next(s) at end of file"},
      {"{", "unmatched curly braces {} at end of file"},
      {"if 1", "missing endif(s) at end of file"},
      {"if 0\nif 1\nelse", "missing endif(s) at end of file"},
      {"macro m\nnop", "missing endmacro at end of file"},
      // The loop test comes first, then the scope, then the blocks.
      {"{ for i, 1, 2", "missing next(s) at end of file"},
      {"{ if 1", "unmatched curly braces {} at end of file"},
      {"if 1 : macro m", "missing endif(s) at end of file"},
  };
  for (const Case& c : cases) {
    SetUp();
    run = test::run_pass1(dir, c.source);
    EXPECT_EQ(run.outcome.status, 1) << c.source;
    EXPECT_EQ(run.outcome.err, end_of_file(run.path, c.message)) << c.source;
  }
}

TEST_F(Pass1Test, IncludedFilesAreCheckedOnTheirOwn) {
  struct Case {
    const char* main;
    const char* included;
    const char* message;  // about the included file; "" when accepted
  };
  const Case cases[] = {
      // Balanced files inside open blocks of the including file pass.
      {"if 1\n{\nfor i, 1, 1\n@\nnext\n}\nendif", "nop\nif 0\nendif\n{ }\n", ""},
      // Conditional words acting on the including file's block.
      {"if 1\n@\nendif", "elif 0", "missing endif(s) at end of file"},
      {"if 1\n@\nendif", "else", "missing endif(s) at end of file"},
      {"if 1\n@", "endif", "missing endif(s) at end of file"},
      {"if 0\nelif 1\n@\nendif", "elif 1", ""},
      // Blocks of its own left open.
      {"@", "if 1", "missing endif(s) at end of file"},
      {"@", "for i, 1, 2", "missing next(s) at end of file"},
      {"@", "macro m", "missing endmacro at end of file"},
      // A brace that leaves the including file's scope.
      {"{\n@\n}", "}", "unmatched curly braces {} at end of file"},
      {"@", "{", "unmatched curly braces {} at end of file"},
  };
  for (const Case& c : cases) {
    SetUp();
    dir.write("inc.asm", c.included);
    std::string main = c.main;
    main.replace(main.find('@'), 1, "include " + quoted("inc.asm"));
    run = test::run_pass1(dir, main);
    if (*c.message == '\0') {
      EXPECT_EQ(run.outcome.status, 0) << c.main << " / " << c.included << "\n" << run.outcome.err;
    } else {
      EXPECT_EQ(run.outcome.err, end_of_file(dir.path + "/inc.asm", c.message))
          << c.main << " / " << c.included;
    }
  }
}

TEST_F(Pass1Test, InnermostFileIsCheckedFirst) {
  dir.write("inner.asm", "if 1\n");
  dir.write("outer.asm", "include " + quoted("inner.asm") + "\n{\n");
  run = test::run_pass1(dir, "include " + quoted("outer.asm") + "\nfor i, 1, 2");
  EXPECT_EQ(run.outcome.err,
            end_of_file(dir.path + "/inner.asm", "missing endif(s) at end of file"));
}

TEST_F(Pass1Test, ProgressLineWithVerboseOutput) {
  frame_state.verbose_output = true;
  run = test::run_pass1(dir, "nop");
  EXPECT_EQ(run.outcome.out, "Parsing \"" + run.path + "\"\n");
  SetUp();
  frame_state.verbose_output = true;
  test::Outcome o = test::capture([&] { pass1(dir.path + "/none.asm", ROOT_SCOPE, 0); });
  EXPECT_EQ(o.out, "Parsing \"" + dir.path + "/none.asm\"\n");
  EXPECT_EQ(o.err, "*** error in pass 1: failed to open source file '" + dir.path +
                       "/none.asm': No such file or directory\n");
}

TEST_F(Pass1Test, NestedIncludeAnnouncesEachFile) {
  dir.write("inc.asm", "nop\n");
  frame_state.verbose_output = true;
  run = test::run_pass1(dir, "include " + quoted("inc.asm"));
  EXPECT_EQ(run.outcome.out, "Parsing \"" + run.path + "\"\nParsing \"" +
                                 normalize_path(dir.path + "/inc.asm") + "\"\n");
}

TEST_F(Pass1Test, WholeFileIsTokenisedBeforeItsFirstStatement) {
  run = test::run_pass1(dir, "nop\n\nfoo bar\n\"unterminated");
  EXPECT_EQ(run.outcome.err, test::error_at(run.path, 4, "unterminated string"));
}

TEST_F(Pass1Test, AnonymousLabelsAreNumberedInLoadingOrder) {
  dir.write("inc.asm", ".\n");
  run = test::run_pass1(dir, ".\ninclude " + quoted("inc.asm") + "\n.");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_TRUE(exists_in_nametable("$ANON000000", ROOT_SCOPE));
  EXPECT_TRUE(exists_in_nametable("$ANON000001", ROOT_SCOPE));
  EXPECT_TRUE(exists_in_nametable("$ANON000002", ROOT_SCOPE));
  // The included file's label is the third one tokenised, placed second.
  EXPECT_EQ(*labels_by_pc().at(0).at(1).name, "$ANON000002");
}

// A file's lines are held in chunks of a thousand or so, and pass 1 drops
// each chunk once no open loop can return to it: loops, and the macro calls
// a loop splices into its lines, reach back across chunk boundaries.
TEST_F(Pass1Test, LoopsReturnAcrossChunksOfLines) {
  auto repeat = [](const std::string& line, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += line + "\n";
    return out;
  };
  // The entries of line `line_nr`, in order.
  auto entries_of = [&](int line_nr) {
    Lines out;
    const std::string prefix = std::to_string(line_nr) + ":";
    for (const std::string& e : test::describe(run.lines))
      if (e.starts_with(prefix)) out.push_back(e);
    return out;
  };
  struct Case {
    std::string source;
    int line_nr;  // of a line whose entries show every iteration
    Lines entries;
  };
  const Case cases[] = {
      // A body across two chunk boundaries.
      {repeat("nop", 1000) + "for i, 1, 3\n" + repeat("equb i", 1500) + "next\n" + repeat("nop", 9),
       2501,
       {"2501: equb i =1", "2501: equb i =2", "2501: equb i =3"}},
      // A loop opened on the last line of a chunk, closed in the next one.
      {repeat("nop", 1023) + "for i, 1, 2\nequb i\nnext\nrts",
       1025,
       {"1025: equb i =1", "1025: equb i =2"}},
      // An inner loop in a later chunk than its outer one.
      {repeat("nop", 1000) + "for j, 1, 2\n" + repeat("nop", 1100) +
           "for i, 1, 2 : equb i * j : next\nnext",
       2102,
       {"2102: for 1 =1, 2 =2, 1 =1 | dir(0, 0, 0) | equb i j * =1 | dir(0, 0) | dir(0, 0, 1)",
        "2102: equb i j * =2 | dir(0, 0)",
        "2102: for 1 =1, 2 =2, 1 =1 | dir(0, 1, 2) | equb i j * =2 | dir(0, 1) | dir(0, 1, 3)",
        "2102: equb i j * =4 | dir(0, 1)"}},
      // Macro calls spliced into lines a loop reads again.
      {"macro m v : equb v : endmacro\n" + repeat("nop", 1000) + "for i, 1, 2\n" +
           repeat("m i", 1100) + "next",
       2102,
       {"2102: dir(0, 0, 1099) | equb v =1 | dir(0, 0)",
        "2102: dir(0, 1, 2199) | equb v =2 | dir(0, 1)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    run = test::run_pass1(dir, c.source);
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(entries_of(c.line_nr), c.entries) << c.line_nr;
  }
  // A message late in a long file still names its own line.
  run = test::run_pass1(dir, repeat("nop", 3000) + "bogus");
  EXPECT_EQ(run.outcome.err, test::error_at(run.path, 3001, "unexpected identifier 'bogus'"));
}

}  // namespace
}  // namespace vorel
