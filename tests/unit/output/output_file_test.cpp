// Output files: the target is replaced only by a complete file, keeps its
// permissions, and stays as it was after any failure or an error thrown
// while the file is written, with no temporary file left behind; FIFOs and
// devices are written in place without waiting for a reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/output.h"
#include "support.h"

namespace vorel {
namespace {

class OutputFiles : public testing::Test {
 protected:
  std::string read(const std::string& name) const {
    std::ifstream in(dir.at(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      found.push_back(e.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }
  static unsigned mode_of(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
  using Names = std::vector<std::string>;
  test::TempDir dir;
};

TEST_F(OutputFiles, TheTargetIsReplacedOnlyAtTheCommit) {
  dir.write("out.txt", "previous");
  OutputFile out;
  ASSERT_TRUE(open_output(out, dir.at("out.txt"))) << out.reason;
  ASSERT_TRUE(write_output(out, "new "));
  print_message("text", out.stream);
  std::fflush(out.stream);
  EXPECT_EQ(read("out.txt"), "previous");  // written beside it so far
  EXPECT_EQ(names().size(), 2u);
  ASSERT_TRUE(commit_output(out)) << out.reason;
  EXPECT_EQ(read("out.txt"), "new text\n");
  EXPECT_EQ(names(), Names{"out.txt"});
  EXPECT_EQ(out.stream, nullptr);
}

TEST_F(OutputFiles, AbandonedFileLeavesTheTargetAndNoTemporaryFile) {
  dir.write("out.txt", "previous");
  {
    OutputFile out;
    ASSERT_TRUE(open_output(out, dir.at("out.txt"))) << out.reason;
    write_output(out, "half");
    abandon_output(out);
    abandon_output(out);  // harmless twice
  }
  EXPECT_EQ(read("out.txt"), "previous");
  EXPECT_EQ(names(), Names{"out.txt"});
  // A new file that is abandoned never appears.
  {
    OutputFile out;
    ASSERT_TRUE(open_output(out, dir.at("new.txt"))) << out.reason;
    write_output(out, "half");
  }
  EXPECT_EQ(names(), Names{"out.txt"});
}

TEST_F(OutputFiles, AnErrorWhileWritingRemovesTheTemporaryFile) {
  dir.write("out.txt", "previous");
  auto o = test::capture([&] {
    OutputFile out;
    if (!open_output(out, dir.at("out.txt"))) return;
    write_output(out, "half");
    error("stopped while writing");
  });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(read("out.txt"), "previous");
  EXPECT_EQ(names(), Names{"out.txt"});
}

TEST_F(OutputFiles, PermissionsOfTheReplacedFileOrOfANewOne) {
  const std::string old = dir.write("old.bin", "x");
  ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
  const mode_t mask = ::umask(027);
  for (const char* name : {"old.bin", "new.bin"}) {
    OutputFile out;
    ASSERT_TRUE(open_output(out, dir.at(name))) << out.reason;
    ASSERT_TRUE(commit_output(out)) << out.reason;
  }
  ::umask(mask);
  EXPECT_EQ(mode_of(dir.at("old.bin")), 0640u);
  EXPECT_EQ(mode_of(dir.at("new.bin")), 0640u);
  EXPECT_EQ(read("old.bin"), "");
}

TEST_F(OutputFiles, TargetsThatCannotBeCreated) {
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.at("none/out.txt"), "No such file or directory"},
      {dir.path, "Is a directory"},
      {dir.write("file", "") + "/out.txt", "Not a directory"},
      {dir.at("a") + std::string("\0b", 2), "invalid file name"},
  };
  for (const Case& c : cases) {
    OutputFile out;
    EXPECT_FALSE(open_output(out, c.path));
    EXPECT_EQ(out.reason, c.reason) << c.path;
  }
  EXPECT_EQ(names(), Names{"file"});
}

TEST_F(OutputFiles, ReadOnlyTargetsAndFolders) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string locked = dir.write("locked.txt", "previous");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  OutputFile out;
  EXPECT_FALSE(open_output(out, locked));
  EXPECT_EQ(out.reason, "Permission denied");
  EXPECT_EQ(read("locked.txt"), "previous");
  // In a folder that may not be written, an existing file that may is
  // written in place; a new one cannot be made.
  ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.path.c_str(), 0555), 0);
  ASSERT_TRUE(open_output(out, locked)) << out.reason;
  ASSERT_TRUE(write_output(out, "new"));
  ASSERT_TRUE(commit_output(out)) << out.reason;
  EXPECT_EQ(read("locked.txt"), "new");
  EXPECT_FALSE(open_output(out, dir.at("new.txt")));
  EXPECT_EQ(out.reason, "Permission denied");
  ::chmod(dir.path.c_str(), 0755);
}

TEST_F(OutputFiles, FifosAreWrittenInPlaceWithoutWaitingForAReader) {
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
  OutputFile out;
  EXPECT_FALSE(open_output(out, dir.at("fifo")));
  EXPECT_EQ(out.reason, "No such device or address");
  const int reader = ::open(dir.at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(open_output(out, dir.at("fifo"))) << out.reason;
  print_message("through the fifo", out.stream);
  ASSERT_TRUE(commit_output(out)) << out.reason;
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 17);
  EXPECT_STREQ(buffer, "through the fifo\n");
  ::close(reader);
  EXPECT_EQ(names(), Names{"fifo"});
}

TEST_F(OutputFiles, DevicesAreWrittenInPlace) {
  OutputFile out;
  ASSERT_TRUE(open_output(out, "/dev/null")) << out.reason;
  ASSERT_TRUE(write_output(out, "gone"));
  EXPECT_TRUE(commit_output(out)) << out.reason;
  ASSERT_TRUE(open_output(out, "/dev/full")) << out.reason;
  ASSERT_TRUE(write_output(out, "no room"));
  EXPECT_FALSE(commit_output(out));
  EXPECT_EQ(out.reason, "No space left on device");
}

}  // namespace
}  // namespace vorel
