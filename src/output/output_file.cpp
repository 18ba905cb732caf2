// Output files: written beside their target and renamed over it only once
// complete, or, where the target cannot be replaced, kept in memory and
// written into it at the commit (see output.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "output/output.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

namespace {

using Way = OutputFile::Way;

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

// A stream that keeps the text in memory until the commit.
bool open_memory_stream(OutputFile& file) {
  file.stream = ::open_memstream(&file.text, &file.text_size);
  return file.stream ? true : fail(file, errno);
}

// The target `name` itself, opened without truncating it and without
// waiting for a reader, then made to block again, so that its writes wait
// (and the keyboard interrupt can end the wait): a regular file is
// rewritten in place at the commit, anything else is written like a device.
bool open_target(OutputFile& file, const std::string& name) {
  while ((file.target_fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != EINTR) return fail(file, errno);
    poll_interrupt();
  }
  const int flags = ::fcntl(file.target_fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.target_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return fail(file, errno);
  struct stat st {};
  if (::fstat(file.target_fd, &st) != 0) return fail(file, errno);
  file.way = S_ISREG(st.st_mode) ? Way::IN_PLACE : Way::DEVICE;
  return open_memory_stream(file);
}

// The file that the standard stream `standard` writes: the text follows
// what the stream already holds.
bool open_standard_stream(OutputFile& file, std::FILE* standard) {
  file.way = Way::STANDARD_STREAM;
  file.standard_stream = standard;
  return open_memory_stream(file);
}

// Whether `st` describes the file open on descriptor `fd`.
bool is_file_of(const struct stat& st, int fd) {
  struct stat open_st {};
  return ::fstat(fd, &open_st) == 0 && open_st.st_dev == st.st_dev && open_st.st_ino == st.st_ino;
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

// Reserves the room for the whole text in a file rewritten in place, before
// any of its old content is overwritten. A file that cannot take it is
// given back its old size, the old content untouched.
bool reserve_in_place(OutputFile& file) {
  struct stat st {};
  if (::fstat(file.target_fd, &st) != 0) return fail(file, errno);
  // posix_fallocate refuses an empty range; nothing is needed for it.
  if (file.text_size == 0) return true;
  if (static_cast<int64_t>(file.text_size) > st.st_size) file.restore_size = st.st_size;
  int err;
  while ((err = ::posix_fallocate(file.target_fd, 0, static_cast<off_t>(file.text_size))) == EINTR)
    poll_interrupt();
  return err == 0 ? true : fail(file, err);
}

// Writes the text over the start of a file rewritten in place and cuts it
// after the text.
bool write_in_place(OutputFile& file) {
  int err = 0;
  if (!write_all(file.target_fd, file.text, file.text_size, err)) return fail(file, err);
  file.restore_size = -1;  // the old content is gone: nothing to give back
  if (::ftruncate(file.target_fd, static_cast<off_t>(file.text_size)) != 0)
    return fail(file, errno);
  return true;
}

}  // namespace

OutputFile::~OutputFile() { abandon_output(*this); }

const char* output_target_fault(const std::string& path, const std::string& given) {
  const std::set<FileId>& sources = tokeniser_state.source_ids;
  if (sources.empty()) return nullptr;
  FileId id;
  for (const std::string* name : {&given, &path})
    if (file_id(*name, id) && sources.contains(id)) return "it is a source file of this run";
  return nullptr;
}

bool open_output(OutputFile& file, const std::string& path, const std::string& given) {
  abandon_output(file);
  file.path = path;
  file.reason.clear();
  for (const char* fault : {file_name_fault(path), output_target_fault(path, given)}) {
    if (!fault) continue;
    file.reason = fault;
    return false;
  }
  // The name as given decides first: a standard stream's file, a FIFO or a
  // device, or a descriptor's file is written through what it reaches.
  struct stat st {};
  if (!file_name_fault(given) && ::stat(given.c_str(), &st) == 0) {
    if (is_file_of(st, STDOUT_FILENO)) return open_standard_stream(file, stdout);
    if (is_file_of(st, STDERR_FILENO)) return open_standard_stream(file, stderr);
    if (!S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || reaches_open_descriptor(given)))
      return open_target(file, given);
  }
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(file, errno);
  if (exists && S_ISDIR(st.st_mode)) return fail(file, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return open_target(file, path);
  // A read-only file is not replaced, as it could not be overwritten.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return fail(file, errno);

  const int fd = make_temp_beside(file, exists ? st.st_mode & 0777 : new_file_mode());
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // The folder may not be written, but the file itself may: in place.
    abandon_output(file);
    file.path = path;
    return open_target(file, path);
  }
  if (fd < 0) return fail(file, errno);
  file.way = Way::REPLACE;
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

bool finish_output(OutputFile& file) {
  if (file.finished) return true;
  int err = 0;
  if (file.stream && !close_stream(file, err)) return fail(file, err);
  if (file.way == Way::IN_PLACE && !reserve_in_place(file)) return false;
  file.finished = true;
  return true;
}

bool place_output(OutputFile& file) {
  if (!finish_output(file)) return false;
  int err = 0;
  switch (file.way) {
    case Way::REPLACE:
      if (::rename(file.temp_path.c_str(), file.path.c_str()) != 0) return fail(file, errno);
      file.temp_path.clear();
      break;
    case Way::IN_PLACE:
      if (!write_in_place(file)) return false;
      break;
    case Way::DEVICE:
      if (!write_all(file.target_fd, file.text, file.text_size, err)) return fail(file, err);
      break;
    case Way::STANDARD_STREAM:
      // Through the stream's buffer, flushed with the rest of its output.
      errno = 0;
      if (file.text_size > 0 &&
          std::fwrite(file.text, 1, file.text_size, file.standard_stream) != file.text_size) {
        err = errno ? errno : EIO;
        poll_interrupt();
        return fail(file, err);
      }
      break;
    case Way::NONE:
      break;
  }
  if (file.target_fd >= 0) {
    const int fd = std::exchange(file.target_fd, -1);
    if (::close(fd) != 0 && errno != EINTR) return fail(file, errno);
  }
  abandon_output(file);
  return true;
}

bool commit_output(OutputFile& file) { return place_output(file); }

void abandon_output(OutputFile& file) {
  if (file.stream) std::fclose(file.stream);
  file.stream = nullptr;
  if (file.target_fd >= 0) {
    // Room reserved past the old end of a file rewritten in place goes.
    if (file.restore_size >= 0) (void)!::ftruncate(file.target_fd, file.restore_size);
    ::close(file.target_fd);
  }
  file.target_fd = -1;
  file.restore_size = -1;
  std::free(file.text);
  file.text = nullptr;
  file.text_size = 0;
  if (!file.temp_path.empty()) ::unlink(file.temp_path.c_str());
  file.temp_path.clear();
  file.standard_stream = nullptr;
  file.way = Way::NONE;
  file.finished = false;
}

}  // namespace vorel
