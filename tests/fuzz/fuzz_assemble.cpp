// Fuzz target: assembles one input in-process, as the command line would,
// and leaves crashes, hangs and sanitizer reports to libFuzzer.
//
// An input is a bundle: the main source, then any number of parts, each
// after a line ";--- <what>". A part whose <what> starts with "-" is a
// command-line option with its value ("-D CASE=2", "-v"); any other names a
// file, relative to the scratch folder, that holds the part's text, so that
// `include` and `incbin` find it ("Inputs/two.asm"). The scratch folder,
// "scratch-<process id>" in the folder the process started in, is emptied
// before every run and is the working directory, where `save` and `export`
// write; each process has its own, so that libFuzzer's workers (-jobs) can
// share the folder they start in. A process removes its scratch folder when
// it ends normally.
//
// The fuzzed programs choose their own file names, so at start-up the
// process confines its writes to the folder it started in (Landlock), which
// must also hold libFuzzer's corpus and findings; it refuses to run where the
// kernel cannot confine it. Run it from a folder of its own (scripts/fuzz
// does).
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "frame/state.h"

namespace {

namespace fs = std::filesystem;

// Allows writing, creating and removing files only beneath `dir`, and
// writing to /dev/null, from now on, for this process and its children.
bool confine_writes(const fs::path& dir) {
  const long abi =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                           LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                           LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                           LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                           LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) attr.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
  const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return false;
  auto allow = [&](const char* path, uint64_t access) {
    landlock_path_beneath_attr rule{};
    rule.allowed_access = access;
    rule.parent_fd = open(path, O_PATH | O_CLOEXEC);
    if (rule.parent_fd < 0) return false;
    const bool added =
        syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    close(rule.parent_fd);
    return added;
  };
  const bool ok = allow(dir.c_str(), attr.handled_access_fs) &&
                  allow("/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE) &&
                  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                  syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(ruleset);
  return ok;
}

// A file name a part may use: relative, without "." or ".." steps.
bool safe_name(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const fs::path& step : fs::path(name))
    if (step == "." || step == ".." || step.empty()) return false;
  return true;
}

struct Bundle {
  std::string main;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;  // options and their values, in order
};

Bundle split(std::string_view data) {
  constexpr std::string_view MARK = ";--- ";
  Bundle b;
  std::string discarded;  // the text of a part with an unsafe file name
  std::string* text = &b.main;
  while (!data.empty()) {
    const size_t end = data.find('\n');
    const std::string_view line = data.substr(0, end == data.npos ? data.size() : end + 1);
    data.remove_prefix(line.size());
    if (!line.starts_with(MARK)) {
      text->append(line);
      continue;
    }
    std::string_view what = line.substr(MARK.size());
    while (!what.empty() && (what.back() == '\n' || what.back() == '\r')) what.remove_suffix(1);
    text = &discarded;
    if (what.starts_with("-")) {
      const size_t space = what.find(' ');
      b.args.emplace_back(what.substr(0, space));
      if (space != what.npos) b.args.emplace_back(what.substr(space + 1));
    } else if (safe_name(what)) {
      b.files.emplace_back(std::string(what), "");
      text = &b.files.back().second;
    }
  }
  return b;
}

void write_file(const fs::path& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The folder the process started in, and the process's own scratch folder
// in it.
fs::path base;
fs::path scratch;

void remove_scratch() {
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  base = fs::current_path();
  scratch = base / ("scratch-" + std::to_string(getpid()));
  if (!confine_writes(base)) {
    std::fprintf(stderr, "fuzz_assemble: cannot confine writes to %s (no Landlock); refusing\n",
                 base.c_str());
    std::exit(1);
  }
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bundle b = split(std::string_view(reinterpret_cast<const char*>(data), size));
  std::error_code ec;
  fs::current_path(base, ec);
  fs::remove_all(scratch, ec);
  fs::create_directory(scratch, ec);
  write_file(scratch / "main.asm", b.main);
  for (const auto& [name, text] : b.files) write_file(scratch / name, text);

  std::vector<std::string> words{"vorel"};
  words.insert(words.end(), b.args.begin(), b.args.end());
  words.emplace_back("main.asm");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  fs::current_path(scratch, ec);
  vorel::run(static_cast<int>(words.size()), argv.data());
  fs::current_path(base, ec);
  // A request to terminate that came during the run ends the fuzzer too.
  vorel::end_by_signal(vorel::frame_state.ending_signal);
  return 0;
}
