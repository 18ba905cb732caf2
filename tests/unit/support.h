// Shared helpers of the unit tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace vorel::test {

// What one call produced: the exit status (0 when it returned normally) and
// the text it wrote to the two standard streams.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs `f` with both standard streams captured; an `error` inside it ends
// the call with its status instead of the test.
Outcome capture(const std::function<void()>& f);

// A fresh directory for the files of one test, removed afterwards.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/vorel-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    path = made ? made : "/tmp";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The absolute path of `name` in the directory.
  std::string at(const std::string& name) const { return path + "/" + name; }
  // Writes `content` byte for byte and returns the file's absolute path.
  std::string write(const std::string& name, const std::string& content) const {
    std::string full = at(name);
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
};

}  // namespace vorel::test
