// The command line: the option parser, path normalisation with its Windows
// drive step, and the -D predefinitions with every message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "expr/expr.h"
#include "frame/state.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

namespace fs = std::filesystem;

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

// ---- Paths ------------------------------------------------------------------------

TEST(PathText, DriveStepOnWindowsOnly) {
  struct Case {
    const char* resolved;
    bool windows;
    const char* text;
  };
  const Case cases[] = {
      {"C:\\Work\\main.asm", true, "c:/Work/main.asm"},
      {"c:\\", true, "c:/"},
      {"Z:/A/B", true, "z:/A/B"},
      {"\\\\Server\\Share\\Dir\\F.asm", true, "//server/share/Dir/F.asm"},
      {"//Server/Share", true, "//server/share"},
      {"\\\\Server", true, "//server"},
      {"C:\\Work", false, "C:/Work"},  // no drive step elsewhere
      {"/home/U/a\\b", false, "/home/U/a/b"},
      {"/", false, "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_text(c.resolved, c.windows), c.text) << c.resolved;
}

class Paths : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vorel_paths_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "dir" / "sub");
    saved = fs::current_path();
    fs::current_path(root);
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(root);
  }
  std::string at(const std::string& rest) { return fs::canonical(root).string() + rest; }
  fs::path root, saved;
};

TEST_F(Paths, ResolvesAgainstTheWorkingDirectory) {
  const std::pair<const char*, std::string> cases[] = {
      {"dir/x.asm", at("/dir/x.asm")},
      {"./dir/sub/../x.asm", at("/dir/x.asm")},
      {"dir/", at("/dir")},
      {"missing/deeper/", at("/missing/deeper")},
      {"", at("")},
      {".", at("")},
      {"/", "/"},
  };
  for (const auto& [p, want] : cases) EXPECT_EQ(normalize_path(std::string(p)), want) << p;
  EXPECT_EQ(normalize_path(std::optional<std::string>()), std::nullopt);
}

TEST_F(Paths, FollowsSymbolicLinksAndNeverThrows) {
  fs::create_symlink(root / "dir" / "sub", root / "link");
  EXPECT_EQ(normalize_path(std::string("link/f.bin")), at("/dir/sub/f.bin"));
  // ".." leaves the folder the link leads to, not the link's own folder.
  EXPECT_EQ(normalize_path(std::string("link/../x.asm")), at("/dir/x.asm"));
  // A link whose target does not exist yet still names its target: writing
  // through it creates that file.
  fs::create_symlink("dir/new.bin", root / "ahead.bin");
  EXPECT_EQ(normalize_path(std::string("ahead.bin")), at("/dir/new.bin"));
  fs::create_symlink(root / "nowhere" / "deep", root / "lost");
  EXPECT_EQ(normalize_path(std::string("./lost/f")), at("/nowhere/deep/f"));
  // A link to a link, relative to the folder each stands in.
  fs::create_symlink("sub/f.bin", root / "dir" / "hop");
  fs::create_symlink("dir/hop", root / "first");
  EXPECT_EQ(normalize_path(std::string("first")), at("/dir/sub/f.bin"));
  // A loop cannot be resolved: the lexical form stands.
  fs::create_symlink(root / "loop2", root / "loop1");
  fs::create_symlink(root / "loop1", root / "loop2");
  EXPECT_EQ(normalize_path(std::string("loop1/x")), at("/loop1/x"));
}

TEST_F(Paths, ANameHoldingANulIsNeverResolved) {
  // The system would see the name only up to the NUL, here a link: the name
  // is only made absolute, its NUL kept for the open to refuse.
  fs::create_symlink(root / "dir" / "sub", root / "a");
  const std::string name("a\0b/../c", 8);
  EXPECT_EQ(normalize_path(name), at("/") + name);
  EXPECT_EQ(normalize_path(std::string("a\0b", 3)), at("/") + std::string("a\0b", 3));
}

// ---- -D predefinitions --------------------------------------------------------------

class Predefinition : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    add_to_nametable("PI", ROOT_SCOPE, ROOT_SCOPE, Value(3.14));
  }
  // The value of a predefined symbol, evaluated in the root scope.
  Value value_of(const char* name) {
    EvalResult r = rpn_evaluate(RpnList{make_identifier(intern(name), 1)}, ROOT_SCOPE, nullptr, 0);
    EXPECT_FALSE(is_unresolved(r));
    return to_value(r);
  }
};

TEST_F(Predefinition, AcceptedValues) {
  const std::pair<const char*, long> cases[] = {
      {"FOO=1", 1}, {"  BAR=2 ", 2}, {"B%=3", 3}, {"_=4", 4},
      {"C=1,2", 1}, {"D=1:2", 1},    {"pi=5", 5}, {"E= 6 ; note", 6},
  };
  for (const auto& [text, v] : cases) {
    auto o = test::capture([&] { enter_predefinition(text); });
    ASSERT_EQ(o.status, 0) << text << o.err;
  }
  EXPECT_EQ(value_of("FOO"), Value(mpz_class(1)));
  EXPECT_EQ(value_of("BAR"), Value(mpz_class(2)));
  EXPECT_EQ(value_of("B%"), Value(mpz_class(3)));
  EXPECT_EQ(value_of("_"), Value(mpz_class(4)));
  EXPECT_EQ(value_of("C"), Value(mpz_class(1)));
  EXPECT_EQ(value_of("D"), Value(mpz_class(1)));
  EXPECT_EQ(value_of("pi"), Value(mpz_class(5)));
  EXPECT_EQ(value_of("E"), Value(mpz_class(6)));
  // Stored unevaluated: no global constant.
  EXPECT_TRUE(state.global_constants.empty());
}

TEST_F(Predefinition, LaterNamesAreLookedUpWhenUsed) {
  test::capture([] {
    enter_predefinition("A=B+1");
    enter_predefinition("B=2");
    enter_predefinition("P=*+@");
  });
  EXPECT_EQ(value_of("A"), Value(mpz_class(3)));
  state.PC = 100;
  state.LPC = 200;
  EXPECT_EQ(value_of("P"), Value(mpz_class(0)));  // the counters when it was entered
}

TEST_F(Predefinition, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "invalid identifier in '-D' option"},
      {"   ", "invalid identifier in '-D' option"},
      {"9X=1", "invalid identifier in '-D' option"},
      {"=1", "invalid identifier in '-D' option"},
      {"FOO", "invalid format in '-D' option; should be <sym>=<expr>"},
      {"FOO =1", "invalid format in '-D' option; should be <sym>=<expr>"},
      {"A%B=1", "invalid format in '-D' option; should be <sym>=<expr>"},
      {"FOO=", "no expression found in '-D' option"},
      {"FOO=   ", "no expression found in '-D' option"},
      {"FOO=;note", "no expression found in '-D' option"},
      {"FOO=1 2", "syntax error near '2'"},
      {"FOO=:", "bad expression"},
      {"FOO=\"open", "unterminated string"},
      {"PI=3", "symbol 'PI' in '-D' option already exists"},
  };
  for (const auto& [text, message] : cases) {
    auto o = test::capture([&] { enter_predefinition(text); });
    EXPECT_EQ(o.status, 1) << text;
    EXPECT_EQ(o.err, std::string("*** error in command line: ") + message + "\n") << text;
  }
}

TEST_F(Predefinition, SecondOccurrenceOfANameIsRejected) {
  auto o = test::capture([] {
    enter_predefinition("X=1");
    enter_predefinition("X=1");
  });
  EXPECT_EQ(o.err, "*** error in command line: symbol 'X' in '-D' option already exists\n");
}

}  // namespace
}  // namespace vorel
