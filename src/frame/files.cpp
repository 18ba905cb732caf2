// Files that the source and the command line name: the check of a name
// before it reaches the system, identities, the path a name is opened by,
// and reading without ever blocking.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "frame/frame.h"

namespace vorel {

const char* file_name_fault(std::string_view path) {
  return path.find('\0') == std::string_view::npos ? nullptr : "invalid file name";
}

// The identity of the file that `st` describes.
static FileId id_of(const struct stat& st) {
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool file_id(const std::string& path, FileId& id) {
  struct stat st {};
  if (file_name_fault(path) || ::stat(path.c_str(), &st) != 0) return false;
  id = id_of(st);
  return true;
}

bool file_id(int fd, FileId& id) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  id = id_of(st);
  return true;
}

std::string opened_path(const std::string& given) {
  std::string path = normalize_path(given);
  // Nearly always both reach one file, or neither reaches any: two looks
  // cost less than finding out what the name's links pass through.
  FileId by_name, by_path;
  const bool named = file_id(given, by_name);
  if (named == file_id(path, by_path) && (!named || by_name == by_path)) return path;
  if (!reaches_open_descriptor(given)) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
  return ec ? given : path_text(absolute.string(), false);
}

InputFile::~InputFile() {
  if (fd >= 0) ::close(fd);
}

// Why a file described by `st` cannot be read as a source or binary file.
static const char* not_readable_kind(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return nullptr;
}

bool open_input(InputFile& file, const std::string& path, std::string& reason) {
  if (const char* fault = file_name_fault(path)) {
    reason = fault;
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (const char* kind = not_readable_kind(st)) {
    reason = kind;
    return false;
  }
  // Without waiting even if the name now stands for a FIFO, and looked at
  // again once open, since the file may have been replaced in between.
  while ((file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != EINTR) {
      reason = std::strerror(errno);
      return false;
    }
    poll_interrupt();
  }
  if (::fstat(file.fd, &st) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (const char* kind = not_readable_kind(st)) {
    reason = kind;
    return false;
  }
  file.size_hint = static_cast<int64_t>(st.st_size);
  file.id = id_of(st);
  return true;
}

bool read_input(const InputFile& file, int64_t offset, size_t limit, std::string& out,
                std::string& reason) {
  char buffer[65536];
  size_t done = 0;
  while (done < limit) {
    // A large file answers the keyboard interrupt while it is read.
    poll_interrupt();
    const size_t want = std::min(limit - done, sizeof buffer);
    const ssize_t n = ::pread(file.fd, buffer, want, static_cast<off_t>(offset + done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
    done += static_cast<size_t>(n);
  }
  return true;
}

bool open_standard_descriptors() {
  bool stdout_closed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    stdout_closed = stdout_closed || fd == STDOUT_FILENO;
    // The lowest free descriptor is this one, since those below it are open.
    const int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  return stdout_closed;
}

}  // namespace vorel
