// Output files: written beside their target and renamed over it only once
// complete (see output.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "output/output.h"

namespace vorel {

namespace {

bool fail(OutputFile& file, int err) {
  file.reason = std::strerror(err);
  abandon_output(file);
  return false;
}

// The permissions a new file gets: all read and write bits but the mask's.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A temporary file in the target's folder with the given permissions; -1
// with errno set when none can be made there.
int make_temp_beside(OutputFile& file, mode_t mode) {
  const size_t slash = file.path.rfind('/');
  std::string name = file.path.substr(0, slash == std::string::npos ? 0 : slash) + "/.vorel-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  file.temp_path = std::move(name);
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// A FIFO or a device, opened without waiting for a reader and then made to
// block again, so that its writes wait (and the keyboard interrupt can end
// the wait); the text is kept in memory until the commit.
bool open_device(OutputFile& file) {
  while ((file.device_fd = ::open(file.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != EINTR) return fail(file, errno);
    poll_interrupt();
  }
  const int flags = ::fcntl(file.device_fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.device_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return fail(file, errno);
  file.stream = ::open_memstream(&file.device_text, &file.device_size);
  return file.stream ? true : fail(file, errno);
}

// Writes all of `size` bytes; a write that the keyboard interrupt cuts short
// ends the run with its report.
bool write_all(int fd, const char* data, size_t size, int& err) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno != EINTR) {
      err = errno;
      return false;
    }
    poll_interrupt();
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  return true;
}

// fclose, with the reason of an earlier failed write when there was one.
bool close_stream(OutputFile& file, int& err) {
  std::FILE* stream = file.stream;
  file.stream = nullptr;
  errno = 0;
  const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
  err = errno;
  errno = 0;
  const bool closed = std::fclose(stream) == 0;
  if (flushed && !closed) err = errno;
  if (!flushed || !closed) {
    if (err == 0) err = EIO;
    return false;
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(OutputFile& file, const std::string& path) {
  abandon_output(file);
  file.path = path;
  file.reason.clear();
  if (const char* fault = file_name_fault(path)) {
    file.reason = fault;
    return false;
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(file, errno);
  if (exists && S_ISDIR(st.st_mode)) return fail(file, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return open_device(file);
  // A read-only file is not replaced, as it could not be overwritten.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return fail(file, errno);

  int fd = make_temp_beside(file, exists ? st.st_mode & 0777 : new_file_mode());
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // The folder may not be written, but the file itself may: in place, as
    // a plain overwrite would.
    abandon_output(file);
    file.path = path;
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return fail(file, errno);
  file.stream = ::fdopen(fd, "w");
  if (!file.stream) {
    const int err = errno;
    ::close(fd);
    return fail(file, err);
  }
  return true;
}

bool write_output(OutputFile& file, std::string_view data) {
  errno = 0;
  // Empty data hands fwrite no buffer at all.
  if (data.empty() || std::fwrite(data.data(), 1, data.size(), file.stream) == data.size())
    return true;
  return fail(file, errno ? errno : EIO);
}

bool commit_output(OutputFile& file) {
  int err = 0;
  if (file.stream && !close_stream(file, err)) return fail(file, err);
  if (file.device_fd >= 0) {
    if (!write_all(file.device_fd, file.device_text, file.device_size, err)) return fail(file, err);
    const int fd = std::exchange(file.device_fd, -1);
    if (::close(fd) != 0 && errno != EINTR) return fail(file, errno);
  }
  if (!file.temp_path.empty()) {
    if (::rename(file.temp_path.c_str(), file.path.c_str()) != 0) return fail(file, errno);
    file.temp_path.clear();
  }
  abandon_output(file);
  return true;
}

void abandon_output(OutputFile& file) {
  if (file.stream) std::fclose(file.stream);
  file.stream = nullptr;
  if (file.device_fd >= 0) ::close(file.device_fd);
  file.device_fd = -1;
  std::free(file.device_text);
  file.device_text = nullptr;
  file.device_size = 0;
  if (!file.temp_path.empty()) ::unlink(file.temp_path.c_str());
  file.temp_path.clear();
}

}  // namespace vorel
