// include and incbin: nested pass 1 with its depth limit and scope, the list
// of source files, and binary slices with their offsets, lengths and errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "frame/state.h"
#include "pass1_support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

using Lines = std::vector<std::string>;

// The tests write small source and binary files into the fixture's directory, run pass 1 over a
// main source that names them, and compare the command records, counters, name table and error
// text. Each run replaces the shared `run`, which the helpers and checks then read, so a source
// must be parsed before a record is fetched. `failure` also goes through `run` and gives an empty
// string for an accepted source. Tests that parse several sources from a clean state call `SetUp`
// between them; this resets the assembler, while the directory keeps its path and files. The
// incbin tests derive from this fixture and add binary files of known content.
class ParseFilesTest : public test::Pass1FileTest {
 protected:
  std::string path(const std::string& name) const { return dir.path + "/" + name; }
  std::string quoted(const std::string& name) const { return "\"" + path(name) + "\""; }
  // The reference points into `run`, so it must not be kept across another run. `at` throws when a
  // line or record is absent, which fails the test instead of reading past the end.
  const Command& first_command() const { return run.lines.at(0).commands.at(0); }
};

// ---------------------------------------------------------------------------
// include

TEST_F(ParseFilesTest, IncludedFileIsParsedAtOnceIntoTheRecord) {
  dir.write("inc.asm", "\n.inside lda #1\n");
  run = test::run_pass1(dir, "nop\nINCLUDE " + quoted("inc.asm") + " : nop");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  ASSERT_EQ(run.lines.size(), 2u);
  const Command& c = run.lines[1].commands.at(0);
  const auto& inc = *command_shape<IncludeCmd>(c);
  EXPECT_EQ(*inc.inc_path, normalize_path(path("inc.asm")));
  EXPECT_EQ(test::join(inc.rpn), "\"" + path("inc.asm") + "\"");
  ASSERT_EQ(inc.inc_commands->size(), 1u);
  const LineCommands& inner = inc.inc_commands->at(0);
  EXPECT_EQ(*inner.fname, normalize_path(path("inc.asm")));
  EXPECT_EQ(inner.line_nr, 2);
  EXPECT_EQ(test::describe(inner.commands), "lda#a9 1 col 9");
  // The instruction after the include is placed after the included code.
  EXPECT_EQ(test::describe(run.lines[1].commands.at(1)),
            "nop#ea col " + std::to_string(14 + path("inc.asm").size()));
  // The first nop takes address 0, the included `lda #1` addresses 1 and 2, and the last nop
  // address 3. That is also why `inside` is 1.
  EXPECT_EQ(frame_state.PC, 4);
  EXPECT_EQ(std::get<Value>(*lookup_in_nametable("inside", ROOT_SCOPE).entry), Value(mpz_class(1)));
  // The list holds the included file but not the main one.
  EXPECT_EQ(tokeniser_state.source_files, (Lines{normalize_path(path("inc.asm"))}));
}

TEST_F(ParseFilesTest, IncludedFileStartsInTheScopeOfTheStatement) {
  dir.write("inc.asm", ".label\n");
  run = test::run_pass1(dir, "{ include " + quoted("inc.asm") + " }");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  // (0, 0) is the first block opened below the root, the one made by the brace in front of the
  // include.
  EXPECT_TRUE(exists_in_nametable("label", scope_from_numbers({0, 0})));
  EXPECT_FALSE(exists_in_nametable("label", ROOT_SCOPE));
  // Record 0 belongs to the opening brace, so the include is record 1.
  EXPECT_EQ(scope_to_string(command_scope(run.lines[0].commands.at(1))), "(0, 0)");
}

TEST_F(ParseFilesTest, IncludingTwiceParsesTwiceButListsTheFileOnce) {
  dir.write("a.asm", "nop\n");
  dir.write("b.asm", "rts\n");
  // The third operand is a concatenation that yields the path of a.asm again, so the list has to
  // recognise the file by its resulting path and not by how the operand was written.
  run = test::run_pass1(dir, "include " + quoted("a.asm") + "\ninclude " + quoted("b.asm") +
                                 "\ninclude \"" + dir.path + "/\" + \"a.asm\"");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(frame_state.PC, 3);
  EXPECT_EQ(tokeniser_state.source_files,
            (Lines{normalize_path(path("a.asm")), normalize_path(path("b.asm"))}));
}

TEST_F(ParseFilesTest, RelativeNamesAreTakenFromTheWorkingDirectory) {
  dir.write("inc.asm", "nop\n");
  // With a null buffer `getcwd` allocates the result, hence the `free` below.
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  run = test::run_pass1(dir, "include \"inc.asm\"");
  // The old directory is restored before the outcome is asserted, because a failing ASSERT returns
  // at once and would leave later tests running in the temporary directory.
  EXPECT_EQ(chdir(old), 0);
  free(old);
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(*command_shape<IncludeCmd>(first_command())->inc_path, normalize_path(path("inc.asm")));
}

TEST_F(ParseFilesTest, IncludeErrors) {
  struct Case {
    const char* source;
    const char* error;
  };
  // The file is needed while the statement is parsed, so a name defined on a later line cannot
  // serve as operand. `1 + 1` does evaluate, but to a number, and gets the same message as a plain
  // 5.
  const Case cases[] = {
      {"include", "bad expression"},
      {"include 5", "need a string with a filename after 'include' directive"},
      {"include later\nlater = \"x\"", "unable to evaluate expression in 'include' directive"},
      {"Include 1 + 1", "need a string with a filename after 'include' directive"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(failure(c.source), c.error) << c.source;
  }
}

TEST_F(ParseFilesTest, ANameAfterTheFileIsRejectedAfterTheFileWasParsed) {
  dir.write("inc.asm", ".seen\n");
  EXPECT_EQ(failure("include " + quoted("inc.asm") + ", 1"), "unexpected token ','");
  // The label stays in the name table although the run failed: the check for the end of the
  // statement comes after the included file is parsed.
  EXPECT_TRUE(exists_in_nametable("seen", ROOT_SCOPE));
}

TEST_F(ParseFilesTest, MissingIncludedFileIsReportedWithItsPathAlone) {
  run = test::run_pass1(dir, "include " + quoted("none.asm"));
  // The whole text is compared, to show that no file and line of the include statement stand
  // before the message.
  EXPECT_EQ(run.outcome.err, "*** error in pass 1: failed to open source file '" +
                                 normalize_path(path("none.asm")) +
                                 "': No such file or directory\n");
}

TEST_F(ParseFilesTest, OnlyRegularFilesAreIncluded) {
  // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero has no end,
  // so accepting either name could hang the test instead of failing it.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  for (const std::string& name : {normalize_path(path("pipe")), std::string("/dev/zero")}) {
    run = test::run_pass1(dir, "include \"" + name + "\"");
    EXPECT_EQ(run.outcome.err, "*** error in pass 1: failed to open source file '" + name +
                                   "': not a regular file\n");
  }
}

TEST_F(ParseFilesTest, AFileNameHoldingANulIsRefused) {
  // The name up to the NUL exists, and is neither included nor read.
  dir.write("a", ".cut\n");
  // The explicit length of 2 keeps the NUL and the `b`; built from the bare literal, the string
  // would be empty. The message shows the NUL as the four characters \x00.
  const std::string name = path("a") + std::string("\0b", 2);
  run = test::run_pass1(dir, "include \"" + name + "\"");
  EXPECT_EQ(run.outcome.err, "*** error in pass 1: failed to open source file '" + path("a") +
                                 "\\x00b': invalid file name\n");
  EXPECT_FALSE(exists_in_nametable("cut", ROOT_SCOPE));
  EXPECT_EQ(failure("incbin \"" + name + "\""),
            "failed to open binary file '" + path("a") + "\\x00b': invalid file name");
}

TEST_F(ParseFilesTest, IncludeDepthLimit) {
  // A chain of 200 files below the main file is allowed; an include in the
  // file at depth 200 fails before its operand is looked at.
  for (int k = 1; k <= 200; ++k)
    dir.write("f" + std::to_string(k) + ".asm",
              k < 200 ? "include " + quoted("f" + std::to_string(k + 1) + ".asm") + "\n" : "nop\n");
  run = test::run_pass1(dir, "include " + quoted("f1.asm"));
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  // Files 1 to 199 hold nothing but an include, so the single byte comes from the nop in file 200.
  EXPECT_EQ(frame_state.PC, 1);
  SetUp();
  // Files 1 to 199 are still in place, so replacing the last one is enough. Without the depth
  // check, its operand 5 would give the message about a missing filename string.
  dir.write("f200.asm", "include 5\n");
  run = test::run_pass1(dir, "include " + quoted("f1.asm"));
  EXPECT_EQ(run.outcome.err, "*** error in pass 1: file " + normalize_path(path("f200.asm")) +
                                 ", line 1: maximum depth for source inclusion reached "
                                 "(circular 'include' directives?)\n");
}

TEST_F(ParseFilesTest, SelfInclusionEndsAtTheDepthLimit) {
  // Every level names the same path, so the nesting ends through the depth count, with the same
  // message as a long chain of different files.
  dir.write("self.asm", "include " + quoted("self.asm") + "\n");
  run = test::run_pass1(dir, "include " + quoted("self.asm"));
  EXPECT_EQ(test::message_of(run.outcome.err),
            "maximum depth for source inclusion reached (circular 'include' directives?)");
}

// ---------------------------------------------------------------------------
// incbin

class IncbinTest : public ParseFilesTest {
 protected:
  void SetUp() override {
    ParseFilesTest::SetUp();
    std::string bytes;
    // Byte k is k * 7 modulo 256, so byte 37 is 259 - 256 = 3. As 7 is odd, no value repeats
    // within 256 consecutive bytes, and a slice shifted by a few bytes is noticed.
    for (int k = 0; k < 300; ++k) bytes += static_cast<char>(k * 7);
    dir.write("data.bin", bytes);
    dir.write("empty.bin", "");
  }
  // The operands bring their own leading comma, so an empty string means the whole file. A failed
  // run returns an empty string before `first_command` is reached, since there may be no record to
  // describe.
  std::string incbin(const std::string& operands) {
    run = test::run_pass1(dir, "incbin " + quoted("data.bin") + operands);
    EXPECT_EQ(run.outcome.status, 0) << operands << "\n" << run.outcome.err;
    return run.outcome.status ? "" : test::describe(first_command());
  }
};

TEST_F(IncbinTest, SlicesOfAFile) {
  struct Case {
    const char* operands;
    const char* start_length;
    int64_t first;
    int64_t count;
  };
  // A length left out becomes the rest of the file: from 16 it is 300 - 16 = 284, or $11c.
  // Fractions are cut toward zero, so 2.9 starts at 2, and -0.5 becomes 0 and is accepted, whereas
  // -1 is an error. The record keeps the operand as written beside the value used.
  const Case cases[] = {
      {"", "$0 =0, $12c =300", 0, 300},           {", 16", "16 =16, $11c =284", 16, 284},
      {", 299", "299 =299, $1 =1", 299, 1},       {", 16, 0", "16 =16, 0 =0", 16, 0},
      {", 16, 284", "16 =16, 284 =284", 16, 284}, {", 2.9, 3.9", "2.9 =2, 3.9 =3", 2, 3},
      {", -0.5", "0.5 `- =0, $12c =300", 0, 300},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string d = incbin(c.operands);
    const std::string prefix = "incbin \"" + path("data.bin") + "\", ";
    EXPECT_EQ(d, prefix + c.start_length + " [" + std::to_string(c.count) + " bytes]")
        << c.operands;
    const auto& cmd = *command_shape<IncbinCmd>(first_command());
    // The size is asserted first, so that the loop below cannot index past a short slice.
    ASSERT_EQ(static_cast<int64_t>(cmd.data->size()), c.count);
    for (int64_t k = 0; k < c.count; ++k)
      ASSERT_EQ(cmd.data->at(static_cast<size_t>(k)), static_cast<uint8_t>((c.first + k) * 7))
          << c.operands;
    EXPECT_EQ(*cmd.binfile, normalize_path(path("data.bin")));
    EXPECT_EQ(frame_state.PC, c.count);
    EXPECT_EQ(frame_state.LPC, c.count);
  }
}

// The slice is kept for pass 2, and counts toward the bound on bytes held:
// a loop that includes a file on every turn ends at the turn whose slice
// would pass the bound, at the incbin, before the slice is kept.
TEST_F(IncbinTest, TheSliceKeptCountsTowardTheBoundOnBytesHeld) {
  // Each of the four turns keeps 300 - 16 = 284 bytes.
  const std::string loop = "for i, 1, 4\n  incbin " + quoted("data.bin") + ", 16\nnext";
  for (const int turns : {3, 4}) {
    SetUp();
    // This leaves room for exactly `turns` slices. With room for 4 the loop ends right at the
    // bound, which is allowed; with room for 3 the fourth slice is refused and not counted, so the
    // total is the bound in both cases.
    frame_state.held_value_bytes = MAX_HELD_VALUE_BYTES - turns * 284;
    run = test::run_pass1(dir, loop);
    if (turns == 4)
      EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    else
      EXPECT_EQ(run.outcome.err,
                test::error_at(run.path, 2,
                               "values held exceed " + std::to_string(MAX_HELD_VALUE_BYTES) +
                                   " bytes (runaway loop?)"));
    EXPECT_EQ(frame_state.held_value_bytes, MAX_HELD_VALUE_BYTES) << turns;
  }
}

TEST_F(IncbinTest, EmptyFile) {
  run = test::run_pass1(dir, "incbin " + quoted("empty.bin"));
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_EQ(command_shape<IncbinCmd>(first_command())->data->size(), 0u);
  // An explicit start must lie below the file size, so even 0 is refused here, while leaving it
  // out accepts the empty file.
  EXPECT_EQ(failure("incbin " + quoted("empty.bin") + ", 0"),
            "start offset for 'incbin' directive is invalid");
}

TEST_F(IncbinTest, Errors) {
  struct Case {
    std::string operands;
    std::string error;
  };
  const std::string file = quoted("data.bin");
  // A start equal to the size of 300 is already out of range, and 16 + 285 = 301 is one byte too
  // many. An undefined name is reported as not being a number when it is an offset, but as not
  // evaluable when it is the filename. The absent file with offset -5 shows that the file error
  // comes before the offset check.
  const Case cases[] = {
      {file + ", 300", "start offset for 'incbin' directive is invalid"},
      {file + ", -1", "start offset for 'incbin' directive is invalid"},
      {file + ", 16, 285", "length value for 'incbin' directive is invalid"},
      {file + ", 16, -1", "length value for 'incbin' directive is invalid"},
      {file + ", \"x\"", "start offset for 'incbin' directive must be a number"},
      {file + ", later\n.later", "start offset for 'incbin' directive must be a number"},
      {file + ", 0, \"x\"", "length value for 'incbin' directive must be a number"},
      {file + ",", "bad expression"},
      {file + ", 1, 2, 3", "unexpected token ','"},
      {"", "bad expression"},
      {"5", "need a string with a filename after 'incbin' directive"},
      {"later\nlater = 1", "unable to evaluate expression in 'incbin' directive"},
      {quoted("none.bin") + ", -5", "failed to open binary file '" +
                                        normalize_path(path("none.bin")) +
                                        "': No such file or directory"},
      {"\"" + dir.path + "\"",
       "failed to open binary file '" + normalize_path(dir.path) + "': Is a directory"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(failure("incbin " + c.operands), c.error) << c.operands;
  }
}

TEST_F(IncbinTest, AFifoIsRefusedWithoutBeingOpened) {
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(
      failure("incbin " + quoted("pipe")),
      "failed to open binary file '" + normalize_path(path("pipe")) + "': not a regular file");
}

TEST_F(IncbinTest, PseudoFilesAreReadToTheirEnd) {
  // /proc gives its files the size 0.
  run = test::run_pass1(dir, "incbin \"/proc/self/status\"\nincbin \"/proc/self/status\", 0, 5");
  ASSERT_EQ(run.outcome.status, 0) << run.outcome.err;
  const auto& whole = *command_shape<IncbinCmd>(first_command());
  ASSERT_GT(whole.data->size(), 5u);
  // The length comes from the bytes actually read; taken from the reported size it would be 0.
  EXPECT_EQ(whole.val_incbin_length, static_cast<int64_t>(whole.data->size()));
  const auto& slice = *command_shape<IncbinCmd>(run.lines.at(1).commands.at(0));
  EXPECT_EQ(std::string(slice.data->begin(), slice.data->end()), "Name:");
  EXPECT_EQ(failure("incbin \"/proc/self/status\", 1000000"),
            "start offset for 'incbin' directive is invalid");
}

// Only what can fit the address space is read of a file; the slice rules
// hold for larger files all the same.
TEST_F(IncbinTest, FilesLargerThanTheAddressSpace) {
  std::string bytes(70000, '\0');
  // The pattern repeats every 251 bytes, which does not divide 65536, so an offset that wrapped at
  // 64K would show: byte 65536 is 25, byte 0 is 0.
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k % 251);
  dir.write("large.bin", bytes);
  const std::string file = quoted("large.bin");
  // Two limits meet here. From 4464 the rest is 70000 - 4464 = 65536 bytes, which just fits, while
  // 4463 leaves one too many. A slice inside the file but too long for memory gets the counter
  // error, as with length 70000; one reaching past the file gets the start or length error, as
  // with 70001. The largest 64-bit start must be refused without overflowing on the way.
  struct Case {
    std::string operands;
    std::string error;  // empty: accepted
    int64_t first, count;
  } cases[] = {
      {"", "logical PC out of bounds (check 'org' directive)", 0, 0},
      {", 4463", "logical PC out of bounds (check 'org' directive)", 0, 0},
      {", 4464", "", 4464, 65536},  // fills memory up to &FFFF exactly
      {", 4465", "", 4465, 65535},
      {", 69999", "", 69999, 1},
      {", 70000", "start offset for 'incbin' directive is invalid", 0, 0},
      {", 0, 65535", "", 0, 65535},
      {", 0, 65536", "", 0, 65536},
      {", 0, 70000", "logical PC out of bounds (check 'org' directive)", 0, 0},
      {", 0, 70001", "length value for 'incbin' directive is invalid", 0, 0},
      {", 9223372036854775807", "start offset for 'incbin' directive is invalid", 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    dir.write("large.bin", bytes);
    EXPECT_EQ(failure("incbin " + file + c.operands), c.error) << c.operands;
    if (!c.error.empty()) continue;
    // `failure` left its run in `run`, so the record of the accepted source can be read from
    // there.
    const auto& cmd = *command_shape<IncbinCmd>(first_command());
    EXPECT_EQ(std::string(cmd.data->begin(), cmd.data->end()),
              bytes.substr(static_cast<size_t>(c.first), static_cast<size_t>(c.count)))
        << c.operands;
  }
}

TEST_F(IncbinTest, LogicalCounterBeyondTheTop) {
  EXPECT_EQ(failure("org 65500\nincbin " + quoted("data.bin") + ", 0, 100"),
            "logical PC out of bounds (check 'org' directive)");
  SetUp();
  // 65437 + 100 = 65537 is the smallest overrun, one byte past the top.
  EXPECT_EQ(failure("org 65437\nincbin " + quoted("data.bin") + ", 0, 100"),
            "logical PC out of bounds (check 'org' directive)");
  // A slice whose last byte lands on &ffff leaves the counters just past it.
  SetUp();
  EXPECT_EQ(failure("org 65436\nincbin " + quoted("data.bin") + ", 0, 100"), "");
  // 65536 is a valid resting value for both counters, so they need more than 16 bits.
  EXPECT_EQ(frame_state.PC, 65536);
  EXPECT_EQ(frame_state.LPC, 65536);
}

}  // namespace
}  // namespace vorel
