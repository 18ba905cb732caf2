// The command line's option parser: options, rejected command lines and the
// help text.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "frame/state.h"
#include "support.h"

namespace vorel {
namespace {

class CommandLine : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
  static test::Outcome parse(std::vector<const char*> argv, Arguments& args) {
    argv.insert(argv.begin(), "vorel");
    return test::capture([&] {
      args = parse_arguments(static_cast<int>(argv.size()), argv.data(), "vorel", PROG_DESC);
    });
  }
};

TEST_F(CommandLine, OptionsAndTheirValues) {
  Arguments a;
  auto o = parse({"-D", "A=1", "in.asm", "-D", "B = 2", "-l", "a.lst", "-l", "b.lst", "-v", "-v",
                  "-O", "-s", "m.json"},
                 a);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(a.infile, "in.asm");
  ASSERT_TRUE(a.D);
  EXPECT_EQ(*a.D, (std::vector<std::string>{"A=1", "B = 2"}));
  EXPECT_EQ(a.l, "b.lst");  // the later value counts
  EXPECT_EQ(a.s, "m.json");
  EXPECT_TRUE(a.v);
  EXPECT_TRUE(a.O);
}

TEST_F(CommandLine, AbsentOptionsAreNone) {
  Arguments a;
  ASSERT_EQ(parse({"in.asm"}, a).status, 0);
  EXPECT_FALSE(a.D);
  EXPECT_FALSE(a.l);
  EXPECT_FALSE(a.s);
  EXPECT_FALSE(a.v);
  EXPECT_FALSE(a.O);
}

// A -D takes one value per occurrence and never the input file.
TEST_F(CommandLine, DefineNeverSwallowsTheInputFile) {
  Arguments a;
  ASSERT_EQ(parse({"-D", "X=1", "in.asm"}, a).status, 0);
  EXPECT_EQ(a.infile, "in.asm");
  EXPECT_EQ(*a.D, std::vector<std::string>{"X=1"});
}

TEST_F(CommandLine, RejectedCommandLines) {
  const std::vector<std::vector<const char*>> cases = {
      {},                  // no input file
      {"a.asm", "b.asm"},  // two input files
      {"-x", "a.asm"},     // unknown option
      {"--help"},          // -h is the only help option
      {"a.asm", "-l"},     // option without its value
  };
  for (const auto& argv : cases) {
    Arguments a;
    auto o = parse(argv, a);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err, "");
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(CommandLine, RejectedArgumentsAreQuotedEscaped) {
  Arguments a;
  auto o = parse({"a.asm", "b\x1b[2J"}, a);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("b\\x1b[2J\n"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << o.err;
}

TEST_F(CommandLine, HelpShowsGroupsValueNamesAndTexts) {
  Arguments a;
  auto o = parse({"-h"}, a);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  const std::string& h = o.out;
  for (const char* piece :
       {"vorel", PROG_DESC, "required arguments:", "optional arguments:", "<infile>",
        "the name of the input file (source)", "-D <sym>=<expr>",
        "define symbol with the given expression", "-h", "show this help message and exit",
        "-l <listfile>", "generate a listing file with the given name", "-O",
        "show potential code optimisations", "-s <sourcemap>",
        "generate a sourcemap file with the given name", "-v", "enable verbose output"})
    EXPECT_NE(h.find(piece), std::string::npos) << piece;
  EXPECT_EQ(h.find("--help"), std::string::npos);
  EXPECT_EQ(h.find("Positionals"), std::string::npos);
  EXPECT_LT(h.find("required arguments:"), h.find("optional arguments:"));
  EXPECT_LT(h.find("-D <sym>"), h.find("-h "));
  EXPECT_LT(h.find("-s <sourcemap>"), h.find("-v "));
}

}  // namespace
}  // namespace vorel
