// Files the run reads: names with a NUL byte, the regular-file check that
// comes before any open, the path a descriptor's name is opened by, reading
// to the end whatever size the file system gives, and the standard
// descriptors opened at start-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "frame/frame.h"
#include "support.h"

namespace vorel {
namespace {

class Files : public testing::Test {
 protected:
  // The reason open_input gives, or "open" when it opens the file.
  std::string open_reason(const std::string& path) {
    InputFile file;
    std::string reason;
    return open_input(file, path, reason) ? "open" : reason;
  }
  test::TempDir dir;
};

TEST_F(Files, NameWithANulIsRefused) {
  EXPECT_EQ(file_name_fault("a/b.asm"), nullptr);
  EXPECT_EQ(file_name_fault(""), nullptr);
  EXPECT_STREQ(file_name_fault(std::string("a\0b", 3)), "invalid file name");
  // Not even the name before the NUL, which exists, is opened.
  const std::string path = dir.write("a", "text");
  EXPECT_EQ(open_reason(path + std::string("\0b", 2)), "invalid file name");
  EXPECT_EQ(open_reason(path), "open");
}

TEST_F(Files, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
  // A FIFO without a writer would block an open for ever.
  EXPECT_EQ(open_reason(dir.at("fifo")), "not a regular file");
  EXPECT_EQ(open_reason("/dev/zero"), "not a regular file");
  EXPECT_EQ(open_reason("/dev/null"), "not a regular file");
  EXPECT_EQ(open_reason(dir.path), "Is a directory");
  EXPECT_EQ(open_reason(dir.at("none")), "No such file or directory");
  EXPECT_EQ(open_reason(dir.at("none/x")), "No such file or directory");
  EXPECT_EQ(open_reason(dir.write("f", "") + "/x"), "Not a directory");
}

// Every name of a file gives its identity, which the open file records.
TEST_F(Files, IdentityOfAFileUnderEveryName) {
  const std::string path = dir.write("a", "text");
  ASSERT_EQ(::symlink(path.c_str(), dir.at("link").c_str()), 0);
  ASSERT_EQ(::link(path.c_str(), dir.at("hard").c_str()), 0);
  FileId id, other;
  ASSERT_TRUE(file_id(path, id));
  for (const char* name : {"link", "hard"}) {
    ASSERT_TRUE(file_id(dir.at(name), other)) << name;
    EXPECT_EQ(other, id) << name;
  }
  ASSERT_TRUE(file_id(dir.write("b", "text"), other));
  EXPECT_NE(other, id);
  EXPECT_FALSE(file_id(dir.at("none"), other));
  EXPECT_FALSE(file_id(path + std::string("\0b", 2), other));
  InputFile file;
  std::string reason;
  ASSERT_TRUE(open_input(file, dir.at("link"), reason)) << reason;
  EXPECT_EQ(file.id, id);
}

TEST_F(Files, ReadsFromAnOffsetToTheEndOrTheLimit) {
  InputFile file;
  std::string reason;
  ASSERT_TRUE(open_input(file, dir.write("f", "0123456789"), reason)) << reason;
  EXPECT_EQ(file.size_hint, 10);
  struct Case {
    int64_t offset;
    size_t limit;
    std::string text;
  } cases[] = {
      {0, std::string::npos, "0123456789"},
      {3, std::string::npos, "3456789"},
      {3, 4, "3456"},
      {9, 5, "9"},
      {10, 5, ""},
      {1000, 5, ""},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    std::string out = "<";
    EXPECT_TRUE(read_input(file, c.offset, c.limit, out, reason)) << reason;
    EXPECT_EQ(out, "<" + c.text) << c.offset << " " << c.limit;
  }
}

TEST_F(Files, PseudoFilesGiveTheirRealContent) {
  InputFile file;
  std::string reason;
  ASSERT_TRUE(open_input(file, "/proc/self/status", reason)) << reason;
  EXPECT_EQ(file.size_hint, 0);
  std::string text;
  ASSERT_TRUE(read_input(file, 0, std::string::npos, text, reason)) << reason;
  EXPECT_EQ(text.substr(0, 5), "Name:");
  EXPECT_NE(text.find("\nPid:"), std::string::npos);
}

TEST_F(Files, ReadingPollsTheKeyboardInterrupt) {
  InputFile file;
  std::string reason;
  ASSERT_TRUE(open_input(file, dir.write("f", "text"), reason)) << reason;
  pending_signal = SIGINT;
  std::string out;
  auto o = test::capture([&] { read_input(file, 0, std::string::npos, out, reason); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 1: assembler interrupted by user\n");
  EXPECT_EQ(out, "");
}

// A closed standard descriptor gets /dev/null for reading only: no file the
// run opens takes its place, and a write to it still fails as on the
// closed descriptor. The result tells whether the standard output's was
// closed.
TEST_F(Files, ClosedStandardDescriptorsGetDevNull) {
  struct stat null_st {};
  ASSERT_EQ(::stat("/dev/null", &null_st), 0);
  std::fflush(stdout);
  for (int fd : {0, 1, 2}) {
    const int saved = ::dup(fd);
    ASSERT_GE(saved, 0);
    ::close(fd);
    const bool stdout_closed = open_standard_descriptors();
    struct stat st {};
    const bool open = ::fstat(fd, &st) == 0;
    errno = 0;
    const bool written = ::write(fd, "x", 1) == 1;
    const int write_err = errno;
    ::dup2(saved, fd);
    ::close(saved);
    ASSERT_TRUE(open) << fd;
    EXPECT_EQ(st.st_rdev, null_st.st_rdev) << fd;
    EXPECT_FALSE(written) << fd;
    EXPECT_EQ(write_err, EBADF) << fd;
    EXPECT_EQ(stdout_closed, fd == 1) << fd;
  }
  // Open descriptors are left alone.
  struct stat before {
  }, after{};
  ASSERT_EQ(::fstat(2, &before), 0);
  EXPECT_FALSE(open_standard_descriptors());
  ASSERT_EQ(::fstat(2, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_dev, before.st_dev);
}

// A name reaches its file through its normalised path, but for a
// descriptor's name whose path reaches no file or another one, which stands
// as given, made absolute.
TEST_F(Files, TheOpenedPathOfADescriptorsName) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const std::string kept = dir.write("kept.asm", "nop\n");
  const int kept_fd = ::open(kept.c_str(), O_RDONLY);
  const int gone_fd = ::open(dir.write("gone.asm", "nop\n").c_str(), O_RDONLY);
  ASSERT_GE(kept_fd, 0);
  ASSERT_GE(gone_fd, 0);
  ASSERT_EQ(::unlink(dir.at("gone.asm").c_str()), 0);
  auto fd_name = [](int fd) { return "/dev/fd/" + std::to_string(fd); };
  struct Case {
    std::string given;
    std::string path;
  } cases[] = {
      {fd_name(pipe_fds[0]), fd_name(pipe_fds[0])},  // "pipe:[N]" names nothing
      {fd_name(gone_fd), fd_name(gone_fd)},          // "… (deleted)" neither
      {fd_name(kept_fd), kept},                      // the file's own name
      {dir.at("x/../kept.asm"), kept},               // no descriptor's name
      {dir.at("none.asm"), dir.at("none.asm")},
  };
  for (const Case& c : cases) EXPECT_EQ(opened_path(c.given), c.path) << c.given;
  // A relative descriptor's name is made absolute.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path("/dev");
  EXPECT_EQ(opened_path("fd/" + std::to_string(pipe_fds[0])), fd_name(pipe_fds[0]));
  std::filesystem::current_path(cwd);
  // The pipe on the standard input, as the run sees /dev/stdin, is not
  // read as a source: a regular file only.
  std::string reason;
  InputFile file;
  EXPECT_FALSE(open_input(file, opened_path(fd_name(pipe_fds[0])), reason));
  EXPECT_EQ(reason, "not a regular file");
  for (int fd : {pipe_fds[0], pipe_fds[1], kept_fd, gone_fd}) ::close(fd);
}

}  // namespace
}  // namespace vorel
