// Output files: the target is replaced only by a complete file, keeps its
// permissions, and stays as it was after any failure or an error thrown
// while the file is written, with no temporary file left behind; FIFOs and
// devices are written in place, a FIFO once it has a reader; a file
// rewritten in place keeps its old content when the new one cannot fit; the
// standard streams' files get the text through the streams; no source file
// of the run is ever a target, and no report replaces a file that the run
// read as data or placed otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "frame/state.h"
#include "output/output.h"
#include "support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

// While it lives, files may not grow past `bytes`: a write or a reservation
// beyond fails with "File too large" (SIGXFSZ ignored), as on a full disk.
struct FileSizeLimit {
  rlimit saved{};
  void (*saved_handler)(int) = SIG_DFL;
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = std::min(bytes, saved.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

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
  ASSERT_TRUE(place_output(out)) << out.reason;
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
  // Nor does one that is finished but never put in place.
  {
    OutputFile out;
    ASSERT_TRUE(open_output(out, dir.at("out.txt"))) << out.reason;
    write_output(out, "complete");
    ASSERT_TRUE(finish_output(out)) << out.reason;
  }
  EXPECT_EQ(read("out.txt"), "previous");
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
    ASSERT_TRUE(place_output(out)) << out.reason;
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
  ASSERT_TRUE(place_output(out)) << out.reason;
  EXPECT_EQ(read("locked.txt"), "new");
  EXPECT_FALSE(open_output(out, dir.at("new.txt")));
  EXPECT_EQ(out.reason, "Permission denied");
  // In place, a text that cannot fit leaves the old content whole.
  ASSERT_TRUE(open_output(out, locked)) << out.reason;
  ASSERT_TRUE(write_output(out, std::string(10000, 'x')));
  {
    FileSizeLimit limit(4096);
    EXPECT_FALSE(place_output(out));
  }
  EXPECT_EQ(out.reason, "File too large");
  EXPECT_EQ(read("locked.txt"), "new");
  ::chmod(dir.path.c_str(), 0755);
}

// A regular file reached through an open descriptor's name is rewritten in
// place through that name; a text that cannot be placed (the room for it
// cannot be reserved) leaves the old content whole, and so does a text
// finished and then abandoned.
TEST_F(OutputFiles, InPlaceThroughADescriptorName) {
  const std::string held = dir.write("held.txt", "previous, longer content");
  const int fd = ::open(held.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::string name = "/dev/fd/" + std::to_string(fd);
  OutputFile out;
  ASSERT_TRUE(open_output(out, normalize_path(name), name)) << out.reason;
  EXPECT_EQ(out.way, OutputFile::Way::IN_PLACE);
  ASSERT_TRUE(write_output(out, "new"));
  ASSERT_TRUE(place_output(out)) << out.reason;
  EXPECT_EQ(read("held.txt"), "new");
  EXPECT_EQ(names(), Names{"held.txt"});

  // Too large for the file system: refused, the old content whole.
  ASSERT_TRUE(open_output(out, normalize_path(name), name)) << out.reason;
  ASSERT_TRUE(write_output(out, std::string(10000, 'x')));
  ASSERT_TRUE(finish_output(out)) << out.reason;
  {
    FileSizeLimit limit(4096);
    EXPECT_FALSE(place_output(out));
  }
  EXPECT_EQ(out.reason, "File too large");
  EXPECT_EQ(read("held.txt"), "new");
  // A text finished and abandoned never touches the target.
  ASSERT_TRUE(open_output(out, normalize_path(name), name)) << out.reason;
  ASSERT_TRUE(write_output(out, std::string(3000, 'y')));
  ASSERT_TRUE(finish_output(out)) << out.reason;
  abandon_output(out);
  EXPECT_EQ(read("held.txt"), "new");
  EXPECT_EQ(names(), Names{"held.txt"});
  ::close(fd);
}

// Files placed as one: when one cannot be placed (here its temporary file
// vanished, so its rename fails), those placed before it are put back: an
// old file gets its old bytes, a file that did not exist goes. Through a
// temporary file and in place through a descriptor's name.
TEST_F(OutputFiles, FilesPlacedAsOneArePutBackTogether) {
  const std::string held = dir.write("held.bin", "old held");
  const int fd = ::open(held.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::string held_name = "/dev/fd/" + std::to_string(fd);
  struct Case {
    std::string given;  // the first file's name as given
    std::string path;   // and resolved
    const char* old;    // its old content; null: none
  } cases[] = {{dir.at("old.bin"), dir.at("old.bin"), "old block"},
               {dir.at("new.bin"), dir.at("new.bin"), nullptr},
               {held_name, held, "old held"}};
  for (const Case& c : cases) {
    dir.write("old.bin", "old block");
    dir.write("old.bin.inf", "old inf");
    OutputFile first, second;
    ASSERT_TRUE(open_output(first, c.path, c.given)) << first.reason;
    ASSERT_TRUE(open_output(second, dir.at("old.bin.inf"))) << second.reason;
    ASSERT_TRUE(write_output(first, "new block, longer than the old"));
    ASSERT_TRUE(write_output(second, "new inf"));
    ASSERT_TRUE(finish_output(first) && finish_output(second));
    ASSERT_EQ(::unlink(second.temp_path.c_str()), 0);
    OutputFile* pair[] = {&first, &second};
    EXPECT_EQ(place_outputs(pair), 1u) << c.given;
    EXPECT_EQ(second.reason, "No such file or directory");
    if (c.old) {
      std::ifstream in(c.path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.old) << c.given;
    } else {
      EXPECT_FALSE(std::filesystem::exists(c.path));
    }
    EXPECT_EQ(read("old.bin.inf"), "old inf");
    EXPECT_EQ(names(), (Names{"held.bin", "old.bin", "old.bin.inf"}));
  }
  // Both placed: the new texts, nothing left to put back.
  OutputFile first, second;
  ASSERT_TRUE(open_output(first, dir.at("old.bin")));
  ASSERT_TRUE(open_output(second, dir.at("old.bin.inf")));
  ASSERT_TRUE(write_output(first, "new block") && write_output(second, "new inf"));
  OutputFile* pair[] = {&first, &second};
  EXPECT_EQ(place_outputs(pair), 2u);
  abandon_output(first);
  EXPECT_EQ(read("old.bin"), "new block");
  EXPECT_EQ(read("old.bin.inf"), "new inf");
  ::close(fd);
}

// A temporary file is noted for the signal handler from its making to its
// rename or removal.
TEST_F(OutputFiles, TemporaryFilesAreNotedWhileTheyExist) {
  auto noted = [] {
    std::vector<std::string> found;
    for (const auto& entry : frame_state.temp_files)
      if (const char* name = entry.load()) found.push_back(name);
    return found;
  };
  for (bool commit : {true, false}) {
    OutputFile out;
    ASSERT_TRUE(open_output(out, dir.at("out.txt"))) << out.reason;
    EXPECT_EQ(noted(), std::vector<std::string>{out.temp_path});
    if (commit)
      EXPECT_TRUE(place_output(out));
    else
      abandon_output(out);
    EXPECT_EQ(noted(), std::vector<std::string>{});
  }
}

// A signal noted while a text was made is taken up before its target
// changes: the old content stays, in place as well as by a rename.
TEST_F(OutputFiles, APendingSignalIsTakenUpBeforeTheTargetChanges) {
  const std::string held = dir.write("held.txt", "old held");
  dir.write("out.txt", "old out");
  const int fd = ::open(held.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::string held_name = "/dev/fd/" + std::to_string(fd);
  for (const std::string& name : {dir.at("out.txt"), held_name}) {
    auto o = test::capture([&] {
      OutputFile out;
      ASSERT_TRUE(open_output(out, normalize_path(name), name)) << out.reason;
      ASSERT_TRUE(write_output(out, "new"));
      signal_handler(SIGTERM);
      place_output(out);
    });
    EXPECT_EQ(o.status, 128 + SIGTERM) << name;
    reset_state();
  }
  EXPECT_EQ(read("held.txt"), "old held");
  EXPECT_EQ(read("out.txt"), "old out");
  EXPECT_EQ(names(), (Names{"held.txt", "out.txt"}));
  ::close(fd);
}

// The file that a standard stream writes, under any name, gets the text
// through that stream after what it already holds; the stream stays open.
TEST_F(OutputFiles, StandardStreamsCarryTheirOwnFile) {
  auto o = test::capture([&] {
    print_message("banner", stdout);
    char own_name[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/fd/1", own_name, sizeof own_name - 1), 0);
    const std::string names[] = {"/dev/stdout", "/proc/self/fd/1", own_name};
    for (const std::string& name : names) {
      OutputFile out;
      ASSERT_TRUE(open_output(out, normalize_path(name), name)) << out.reason;
      EXPECT_EQ(out.standard_stream, stdout) << name;
      print_message("report", out.stream);
      ASSERT_TRUE(place_output(out)) << out.reason;
    }
    OutputFile out;
    ASSERT_TRUE(open_output(out, normalize_path(std::string("/dev/stderr")), "/dev/stderr"))
        << out.reason;
    EXPECT_EQ(out.standard_stream, stderr);
    print_message("map", out.stream);
    ASSERT_TRUE(place_output(out)) << out.reason;
    // An abandoned text never reaches the stream.
    ASSERT_TRUE(open_output(out, normalize_path(std::string("/dev/stdout")), "/dev/stdout"))
        << out.reason;
    print_message("half", out.stream);
    abandon_output(out);
    print_message("after", stdout);
  });
  EXPECT_EQ(o.out, "banner\nreport\nreport\nreport\nafter\n");
  EXPECT_EQ(o.err, "map\n");
}

// A file that the run read as source text is refused under every name.
TEST_F(OutputFiles, SourceFilesAreNeverTargets) {
  const std::string source = dir.write("prog.asm", "nop\n");
  std::filesystem::create_symlink(source, dir.at("link.asm"));
  std::filesystem::create_hard_link(source, dir.at("hard.asm"));
  const int fd = ::open(source.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileId id;
  ASSERT_TRUE(file_id(source, id));
  tokeniser_state.source_ids = {id};
  const std::string names[] = {
      source, dir.at("link.asm"), dir.at("hard.asm"),
      dir.path + "/../" + std::filesystem::path(dir.path).filename().string() + "/prog.asm",
      "/dev/fd/" + std::to_string(fd)};
  for (const std::string& name : names) {
    OutputFile out;
    EXPECT_FALSE(open_output(out, normalize_path(name), name)) << name;
    EXPECT_EQ(out.reason, "it is a source file of this run") << name;
    EXPECT_STREQ(output_target_fault(normalize_path(name), name),
                 "it is a source file of this run");
  }
  EXPECT_EQ(output_target_fault(dir.at("other.bin"), dir.at("other.bin")), nullptr);
  OutputFile out;
  EXPECT_TRUE(open_output(out, dir.at("other.bin"))) << out.reason;
  abandon_output(out);
  tokeniser_state.source_ids.clear();
  ::close(fd);
  EXPECT_EQ(read("prog.asm"), "nop\n");
}

// A FIFO is opened as the shell opens it: the open waits for a reader, and
// the reader gets the whole text. A FIFO reached through a descriptor's
// name, whose reader may be gone for good, fails at once without one.
TEST_F(OutputFiles, FifosWaitForAReader) {
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
  std::string got;
  // The reader's open waits for the writer's, and the writer's for it.
  std::thread reader([&] {
    const int fd = ::open(dir.at("fifo").c_str(), O_RDONLY);
    if (fd < 0) return;
    char buffer[64];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(fd);
  });
  OutputFile out;
  if (!open_output(out, dir.at("fifo"))) {
    // The reader waits for a writer that never comes: left to the end of
    // the process.
    reader.detach();
    FAIL() << out.reason;
  }
  print_message("through the fifo", out.stream);
  EXPECT_TRUE(place_output(out)) << out.reason;
  reader.join();
  EXPECT_EQ(got, "through the fifo\n");
  EXPECT_EQ(names(), Names{"fifo"});

  // Held open for writing only, its reader gone.
  const int held_reader = ::open(dir.at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(dir.at("fifo").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(held_reader, 0);
  ASSERT_GE(writer, 0);
  ::close(held_reader);
  const std::string name = "/dev/fd/" + std::to_string(writer);
  EXPECT_FALSE(open_output(out, normalize_path(name), name));
  EXPECT_EQ(out.reason, "No such device or address");
  ::close(writer);
}

// The temporary file of a path without a slash is made in the current
// folder, and the file is placed there.
TEST_F(OutputFiles, ARelativeTargetIsWrittenInTheCurrentFolder) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  OutputFile out;
  const bool opened = open_output(out, "rel.txt");
  const std::string temp = out.temp_path;
  const bool placed = opened && write_output(out, "here") && place_output(out);
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(opened && placed) << out.reason;
  EXPECT_EQ(temp.substr(0, 7), ".vorel-");
  EXPECT_EQ(temp.find('/'), std::string::npos);
  EXPECT_EQ(read("rel.txt"), "here");
  EXPECT_EQ(names(), Names{"rel.txt"});
}

// An existing file in a folder that takes no temporary file (other than
// for want of permission, which rewrites it in place): the reason names the
// folder and what failed there, not the target, which exists.
TEST_F(OutputFiles, AFolderThatTakesNoTemporaryFile) {
  const std::string comm = normalize_path(std::string("/proc/self/comm"));
  const std::string folder = comm.substr(0, comm.rfind('/'));
  OutputFile out;
  EXPECT_FALSE(open_output(out, comm));
  EXPECT_EQ(out.reason, "its folder '" + folder +
                            "' does not take a temporary file: No such file or directory");
}

// A report may replace no file that the run read as data or that it placed
// otherwise, under any name; the source check comes first. Placing notes
// each regular file, not a device.
TEST_F(OutputFiles, ReportsReplaceNoDataOrWrittenFile) {
  output_state.data_file_ids.clear();
  output_state.written_file_ids.clear();
  const std::string data = dir.write("data.bin", "ABC");
  std::filesystem::create_symlink(data, dir.at("data.link"));
  FileId id;
  ASSERT_TRUE(file_id(data, id));
  note_data_file(id);
  for (const char* name : {"saved.bin", "saved.bin.inf"}) {
    OutputFile out;
    ASSERT_TRUE(open_output(out, dir.at(name)) && place_output(out)) << out.reason;
  }
  OutputFile device;
  ASSERT_TRUE(open_output(device, "/dev/null") && place_output(device)) << device.reason;
  EXPECT_EQ(output_state.written_file_ids.size(), 2u);
  const std::string source = dir.write("prog.asm", "nop\n");
  ASSERT_TRUE(file_id(source, id));
  tokeniser_state.source_ids = {id};
  struct Case {
    std::string name;
    const char* fault;  // null: none
  } cases[] = {
      {data, "it is a data file of this run"},
      {dir.at("data.link"), "it is a data file of this run"},
      {dir.at("saved.bin"), "it is also written by this run"},
      {dir.at("saved.bin.inf"), "it is also written by this run"},
      {source, "it is a source file of this run"},
      {dir.at("other.lst"), nullptr},
      {"/dev/null", nullptr},
  };
  for (const Case& c : cases) {
    const char* fault = report_target_fault(normalize_path(c.name), c.name);
    EXPECT_EQ(fault ? std::string(fault) : "none", c.fault ? c.fault : "none") << c.name;
    // Saves and exports are refused sources only.
    EXPECT_EQ(output_target_fault(normalize_path(c.name), c.name) != nullptr, c.name == source)
        << c.name;
  }
  tokeniser_state.source_ids.clear();
  output_state.data_file_ids.clear();
  output_state.written_file_ids.clear();
  EXPECT_EQ(read("data.bin"), "ABC");
}

// Two targets that one file stands behind, which a text written to either
// would replace: the same path, or the same file under two names; not the
// file of a standard stream, a FIFO or a device, which takes both texts.
TEST_F(OutputFiles, TwoTargetsThatReplaceOneFile) {
  dir.write("x.txt", "old");
  std::filesystem::create_symlink(dir.at("x.txt"), dir.at("link.txt"));
  std::filesystem::create_hard_link(dir.at("x.txt"), dir.at("hard.txt"));
  ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0600), 0);
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {dir.at("x.txt"), dir.at("x.txt"), true},    {dir.at("new.txt"), dir.at("new.txt"), true},
      {dir.at("x.txt"), dir.at("link.txt"), true}, {dir.at("x.txt"), dir.at("hard.txt"), true},
      {dir.at("x.txt"), dir.at("new.txt"), false}, {dir.at("fifo"), dir.at("fifo"), false},
      {"/dev/null", "/dev/null", false},           {"/dev/stdout", "/dev/stdout", false},
      {"/dev/stderr", "/proc/self/fd/2", false},   {dir.path, dir.path, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(same_replaced_file(normalize_path(c.a), c.a, normalize_path(c.b), c.b), c.same)
        << c.a << " " << c.b;
}

TEST_F(OutputFiles, DevicesAreWrittenInPlace) {
  OutputFile out;
  ASSERT_TRUE(open_output(out, "/dev/null")) << out.reason;
  ASSERT_TRUE(write_output(out, "gone"));
  EXPECT_TRUE(place_output(out)) << out.reason;
  ASSERT_TRUE(open_output(out, "/dev/full")) << out.reason;
  ASSERT_TRUE(write_output(out, "no room"));
  EXPECT_FALSE(place_output(out));
  EXPECT_EQ(out.reason, "No space left on device");
}

}  // namespace
}  // namespace vorel
