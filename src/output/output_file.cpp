// Output files: written beside their target and renamed over it only once
// complete, or, where the target cannot be replaced, kept in memory and
// written into it at the placing, with its old content kept to put back
// (see output.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "frame/state.h"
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

// The folder of a target path: what stands before its last slash, "/" for
// a file in the root, "." for a path without a slash.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file in the target's folder with the given permissions; -1
// with errno set when none can be made there. The file and its note for
// the signal handler come into being together.
int make_temp_beside(OutputFile& file, mode_t mode) {
  // A path without a slash names a file of the current folder.
  const size_t slash = file.path.rfind('/');
  file.temp_path = slash == std::string::npos ? ".vorel-XXXXXX"
                                              : file.path.substr(0, slash + 1) + ".vorel-XXXXXX";
  int fd;
  {
    SignalHold hold;
    fd = ::mkostemp(file.temp_path.data(), O_CLOEXEC);
    if (fd >= 0) file.temp_entry = note_temp_file(file.temp_path.c_str());
  }
  if (fd < 0) {
    // A failed template names no file of ours.
    const int err = errno;
    file.temp_path.clear();
    errno = err;
    return -1;
  }
  FileId id;
  if (::fchmod(fd, mode) != 0 || !file_id(fd, id)) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  file.regular_id = id;
  return fd;
}

// A stream that keeps the text in memory until the placing.
bool open_memory_stream(OutputFile& file) {
  file.stream = ::open_memstream(&file.text, &file.text_size);
  return file.stream ? true : fail(file, errno);
}

// The target `name` itself, opened without truncating it, then made to
// block, so that its writes wait (and a signal can end the wait): a regular
// file is rewritten in place at the placing, and is opened for reading too,
// to keep its old content; anything else is written like a device. `st` is
// what the name reached when it was looked at; should the open find a file
// of another kind, the file was swapped meanwhile and it is opened again
// the other way, once. A FIFO is opened as the shell opens it, waiting for
// a reader, when `may_wait` (its own name, not a descriptor's, whose FIFO
// may have lost its reader for good); a signal ends the wait (the handler
// restarts no call). Nothing else waits: a device may never answer.
bool open_target(OutputFile& file, const std::string& name, struct stat st, bool may_wait) {
  for (int tries = 0;; ++tries) {
    const bool regular = S_ISREG(st.st_mode);
    const int access = regular ? O_RDWR : O_WRONLY;
    const int nonblock = may_wait && S_ISFIFO(st.st_mode) ? 0 : O_NONBLOCK;
    while ((file.target_fd = ::open(name.c_str(), access | nonblock | O_CLOEXEC)) < 0) {
      if (errno != EINTR) return fail(file, errno);
      poll_interrupt();
    }
    if (::fstat(file.target_fd, &st) != 0) return fail(file, errno);
    if (S_ISREG(st.st_mode) == regular) break;
    ::close(std::exchange(file.target_fd, -1));
    if (tries == 1) return fail(file, EAGAIN);
  }
  const bool regular = S_ISREG(st.st_mode);
  FileId id;
  if (regular && file_id(file.target_fd, id)) file.regular_id = id;
  const int flags = ::fcntl(file.target_fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.target_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return fail(file, errno);
  file.way = regular ? Way::IN_PLACE : Way::DEVICE;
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

// Writes all of `size` bytes to what may make the write wait (a pipe, a
// FIFO, a terminal): a signal that cuts a write short, or comes with its
// failure (SIGPIPE), is taken up between the writes and ends the run.
bool write_all(int fd, const char* data, size_t size, int& err) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    const int write_err = errno;
    poll_interrupt();
    if (n < 0 && write_err != EINTR) {
      err = write_err;
      return false;
    }
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  return true;
}

// Writes all of `size` bytes from the start of a regular file, which never
// waits for ever: no poll point here, so a rewrite is not cut in two.
bool pwrite_all(int fd, const char* data, size_t size, int& err) {
  off_t at = 0;
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The whole content of the regular file open on `fd`, read from its start.
bool read_whole(int fd, std::string& out, int& err) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = errno;
    return false;
  }
  // One byte more than the size given: a read that comes short has met the
  // end, and a file that grew meanwhile is still read whole.
  out.resize(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 1);
  size_t have = 0;
  for (;;) {
    if (have == out.size()) out.resize(2 * out.size());
    const size_t room = out.size() - have;
    const ssize_t n = ::pread(fd, out.data() + have, room, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      return false;
    }
    have += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < room) break;
  }
  out.resize(have);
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

// Writes `old` over the start of the regular file open on `fd` and cuts the
// file after it: the file as it was before a rewrite. Best effort: a step
// that fails here has nothing left to fall back on.
void write_back(int fd, const std::string& old) {
  int err = 0;
  (void)pwrite_all(fd, old.data(), old.size(), err);
  (void)!::ftruncate(fd, static_cast<off_t>(old.size()));
}

// Puts a target back as it was before its file was placed, or during a
// rewrite in place that failed half way. A device's or a stream's text
// cannot be taken back.
void put_back(OutputFile& file) {
  SignalHold hold;  // a rewrite is not cut in two
  if (file.way == Way::IN_PLACE) {
    const int fd = file.target_fd >= 0 ? file.target_fd : file.spare_fd;
    if (fd >= 0) write_back(fd, file.old_text);
  } else if (file.way == Way::REPLACE && !file.had_old) {
    ::unlink(file.path.c_str());
  } else if (file.way == Way::REPLACE && !file.backup_path.empty()) {
    // The old file itself takes its name back, owner and links as they were.
    if (::rename(file.backup_path.c_str(), file.path.c_str()) == 0) {
      forget_temp_file(std::exchange(file.backup_entry, -1));
      file.backup_path.clear();
    }
  } else if (file.way == Way::REPLACE && file.old_fd >= 0) {
    // The old bytes, read through the descriptor that kept the old file.
    std::string old;
    int err = 0;
    if (!read_whole(file.old_fd, old, err)) return;
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    write_back(fd, old);
    ::close(fd);
  }
}

// Keeps the old file of a replaced target, for a group that may have to put
// it back. An open descriptor keeps it whatever takes its name, and costs
// no read unless it is put back; a file that may not be read is kept under
// a second name beside it instead (a link: the temporary file's name is
// ours, so that name with ".old" is too). Opened without waiting, should
// the name have become a FIFO meanwhile.
bool keep_old_file(OutputFile& file) {
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    file.had_old = false;
    return true;
  }
  if (fd >= 0) {
    struct stat st {};
    const int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (err != 0) {
      ::close(fd);
      return fail(file, err);
    }
    file.old_fd = fd;
    file.had_old = true;
    return true;
  }
  if (errno != EACCES) return fail(file, errno);
  file.backup_path = file.temp_path + ".old";
  int linked;
  {
    SignalHold hold;
    linked = ::link(file.path.c_str(), file.backup_path.c_str());
    if (linked == 0) file.backup_entry = note_temp_file(file.backup_path.c_str());
  }
  if (linked != 0) {
    const int err = errno;
    file.backup_path.clear();
    return fail(file, err);
  }
  file.had_old = true;
  return true;
}

// Rewrites a regular file in place, the signals waiting (the caller holds
// them): the room for the whole text reserved, so that a file system that
// cannot hold it fails before a byte changes, the text written over the
// start, the file cut after it and closed, kept open through a spare
// descriptor until its group is complete. Any step that fails puts the old
// content back.
bool write_in_place(OutputFile& file) {
  const int fd = file.target_fd;
  int err = 0;
  // posix_fallocate refuses an empty range; nothing is needed for it.
  if (file.text_size > 0) {
    while ((err = ::posix_fallocate(fd, 0, static_cast<off_t>(file.text_size))) == EINTR) {
    }
  }
  if (err != 0) {
    // The content is untouched; only the size may have grown.
    (void)!::ftruncate(fd, static_cast<off_t>(file.old_text.size()));
    return fail(file, err);
  }
  (void)pwrite_all(fd, file.text, file.text_size, err);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(file.text_size)) != 0) err = errno;
  if (err == 0 && (file.spare_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) err = errno;
  // The close may report a write that did not reach the file after all.
  if (err == 0) {
    file.target_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) err = errno;
  }
  if (err == 0) return true;
  put_back(file);
  return fail(file, err);
}

// The text of a standard stream's file, after what the stream holds (and,
// for the standard error stream, after what the standard output stream
// holds, as for every report), through the stream's descriptor.
bool write_standard_stream(OutputFile& file, int& err) {
  std::FILE* stream = file.standard_stream;
  if (stream == stderr) flush_stdout_first();
  errno = 0;
  bool written = std::fflush(stream) == 0;
  if (!written) {
    err = errno != 0 ? errno : EIO;
    poll_interrupt();  // a flush that a signal cut short
  }
  written = written && write_all(::fileno(stream), file.text, file.text_size, err);
  // The stream's failure is this report's: reported once, as the report's,
  // not again at the end of the run.
  if (!written) std::clearerr(stream);
  return written;
}

// Puts one finished file in its target's place. False with `reason` set,
// and the file abandoned (its target as it was), when that fails.
bool place_one(OutputFile& file) {
  int err = 0;
  switch (file.way) {
    case Way::REPLACE:
      if (::rename(file.temp_path.c_str(), file.path.c_str()) != 0) return fail(file, errno);
      // Renamed: the name is no temporary file's any more.
      forget_temp_file(std::exchange(file.temp_entry, -1));
      file.temp_path.clear();
      break;
    case Way::IN_PLACE: {
      SignalHold hold;
      if (!write_in_place(file)) return false;
      break;
    }
    case Way::DEVICE:
      if (!write_all(file.target_fd, file.text, file.text_size, err)) return fail(file, err);
      if (::close(std::exchange(file.target_fd, -1)) != 0 && errno != EINTR)
        return fail(file, errno);
      break;
    case Way::STANDARD_STREAM:
      if (!write_standard_stream(file, err)) return fail(file, err);
      break;
    case Way::NONE:
      break;
  }
  file.placed = true;
  return true;
}

// Whether a placed file's old content can be put back.
bool can_put_back(const OutputFile& file) {
  return file.way == Way::REPLACE || file.way == Way::IN_PLACE || file.way == Way::NONE;
}

// Ends a group that failed at files[failed] (its reason set): every file
// abandoned, those placed put back.
size_t fail_group(std::span<OutputFile* const> files, size_t failed) {
  for (OutputFile* file : files) abandon_output(*file);
  return failed;
}

// Whether `given` or `path` reaches a file of `ids`.
bool reaches_one_of(const std::set<FileId>& ids, const std::string& path,
                    const std::string& given) {
  if (ids.empty()) return false;
  FileId id;
  for (const std::string* name : {&given, &path})
    if (file_id(*name, id) && ids.contains(id)) return true;
  return false;
}

// Whether a text written to the target takes the place of its content, as
// open_output decides: a regular file or none yet, not the file of a
// standard stream, a FIFO or a device.
bool replaces_content(const std::string& path, const std::string& given) {
  struct stat st {};
  if (!file_name_fault(given) && ::stat(given.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) && !is_file_of(st, STDOUT_FILENO) && !is_file_of(st, STDERR_FILENO);
  return file_name_fault(path) || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

OutputFile::~OutputFile() { abandon_output(*this); }

const char* output_target_fault(const std::string& path, const std::string& given) {
  if (reaches_one_of(tokeniser_state.source_ids, path, given))
    return "it is a source file of this run";
  return nullptr;
}

const char* report_target_fault(const std::string& path, const std::string& given) {
  if (const char* fault = output_target_fault(path, given)) return fault;
  if (reaches_one_of(output_state.data_file_ids, path, given))
    return "it is a data file of this run";
  if (reaches_one_of(output_state.written_file_ids, path, given))
    return "it is also written by this run";
  return nullptr;
}

void note_data_file(const FileId& id) { output_state.data_file_ids.insert(id); }

bool same_replaced_file(const std::string& path_a, const std::string& given_a,
                        const std::string& path_b, const std::string& given_b) {
  if (!replaces_content(path_a, given_a) || !replaces_content(path_b, given_b)) return false;
  if (path_a == path_b) return true;
  FileId a, b;
  return (file_id(given_a, a) || file_id(path_a, a)) &&
         (file_id(given_b, b) || file_id(path_b, b)) && a == b;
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
      return open_target(file, given, st, S_ISFIFO(st.st_mode) && !reaches_open_descriptor(given));
  }
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(file, errno);
  if (exists && S_ISDIR(st.st_mode)) return fail(file, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return open_target(file, path, st, true);
  // A read-only file is not replaced, as it could not be overwritten.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return fail(file, errno);

  const int fd = make_temp_beside(file, exists ? st.st_mode & 0777 : new_file_mode());
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // The folder may not be written, but the file itself may: in place.
    abandon_output(file);
    file.path = path;
    return open_target(file, path, st, false);
  }
  if (fd < 0 && exists) {
    // The target is there: what failed is the temporary file beside it.
    const int err = errno;
    const std::string reason = "its folder '" + text_for_message(folder_of(path)) +
                               "' does not take a temporary file: " + std::strerror(err);
    fail(file, err);
    file.reason = reason;
    return false;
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
  if (file.way == Way::IN_PLACE) {
    if (!read_whole(file.target_fd, file.old_text, err)) return fail(file, err);
    file.had_old = true;
  }
  file.finished = true;
  return true;
}

size_t place_outputs(std::span<OutputFile* const> files) {
  for (size_t i = 0; i < files.size(); ++i)
    if (!finish_output(*files[i])) return fail_group(files, i);
  bool all_undoable = true;
  for (size_t i = 0; i < files.size(); ++i) {
    all_undoable = all_undoable && can_put_back(*files[i]);
    // A file on its own is renamed over its target in one step.
    if (files.size() > 1 && files[i]->way == Way::REPLACE && !keep_old_file(*files[i]))
      return fail_group(files, i);
  }
  // A signal that came while the texts were made is taken up before any
  // target changes.
  poll_interrupt();
  {
    // No signal is taken up, and none ends the process, between the first
    // placing and the last; a device or a stream, which may wait for ever,
    // goes last and outside the wait (its own writes take signals up).
    std::optional<SignalHold> hold;
    if (files.size() > 1 && all_undoable) hold.emplace();
    for (bool undoable : {true, false})
      for (size_t i = 0; i < files.size(); ++i)
        if (can_put_back(*files[i]) == undoable && !place_one(*files[i]))
          return fail_group(files, i);
    // All in place: nothing is to be put back any more, and no report may
    // replace the regular files among them.
    for (OutputFile* file : files) {
      if (file->regular_id) output_state.written_file_ids.insert(*file->regular_id);
      file->placed = false;
      abandon_output(*file);
    }
  }
  return files.size();
}

bool place_output(OutputFile& file) {
  OutputFile* one[] = {&file};
  return place_outputs(one) == 1;
}

void abandon_output(OutputFile& file) {
  if (file.placed) put_back(file);
  file.placed = false;
  if (file.stream) std::fclose(file.stream);
  file.stream = nullptr;
  if (file.target_fd >= 0) ::close(file.target_fd);
  file.target_fd = -1;
  if (file.spare_fd >= 0) ::close(file.spare_fd);
  file.spare_fd = -1;
  std::free(file.text);
  file.text = nullptr;
  file.text_size = 0;
  std::string().swap(file.old_text);
  file.had_old = false;
  // The old file, once it is not needed to put it back.
  if (file.old_fd >= 0) ::close(file.old_fd);
  file.old_fd = -1;
  if (!file.backup_path.empty()) ::unlink(file.backup_path.c_str());
  forget_temp_file(std::exchange(file.backup_entry, -1));
  file.backup_path.clear();
  // Removed before it is forgotten, so that no moment leaves it unnoted.
  if (!file.temp_path.empty()) ::unlink(file.temp_path.c_str());
  forget_temp_file(std::exchange(file.temp_entry, -1));
  file.temp_path.clear();
  file.standard_stream = nullptr;
  file.way = Way::NONE;
  file.finished = false;
  file.regular_id.reset();
}

}  // namespace vorel
