// Path normalisation with its Windows drive step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "frame/frame.h"
#include "support.h"

namespace vorel {
namespace {

namespace fs = std::filesystem;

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

TEST_F(Paths, NamesThatReachAnOpenDescriptor) {
  fs::create_symlink("/dev/stdout", root / "out");
  const std::pair<const char*, bool> cases[] = {
      {"/dev/stdout", true},
      {"/dev/stderr", true},
      {"/dev/fd/0", true},
      {"/proc/self/fd/1", true},
      {"/proc/thread-self/fd/2", true},
      {"out", true},  // a link to one
      {"/dev/null", false},
      {"/proc/self/status", false},
      {"dir/x.asm", false},
      {"", false},
  };
  for (const auto& [p, want] : cases) EXPECT_EQ(reaches_open_descriptor(p), want) << p;
}

}  // namespace
}  // namespace vorel
