// Reports: errors, warnings and information messages in their five shapes,
// and the signals that end a run.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "frame/state.h"

namespace vorel {

volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t termination_signal = 0;

namespace {

// A write that a signal cut short (a full pipe) is no refused write: the
// stream's error mark is cleared and the signal is what ends the run.
bool cut_by_signal(std::FILE* file, int err) {
  if (err != EINTR || !pending_signal) return false;
  std::clearerr(file);
  return true;
}

// The stream discards what it could not write, so the first reason is kept
// for the report at the end of the run.
void note_stdout_failure(int err) {
  if (frame_state.stdout_error == 0) frame_state.stdout_error = err != 0 ? err : EIO;
}

}  // namespace

void flush_stdout_first() {
  // An empty buffer costs no system call. A signal that cuts the flush
  // short is taken up at the next poll point.
  if (!frame_state.stdout_held && std::fflush(stdout) != 0 && !cut_by_signal(stdout, errno))
    note_stdout_failure(errno);
}

void print_message(std::string_view message, std::FILE* file, std::string_view end) {
  // A standard output that was closed at the start: the first write meant
  // for it ends the run, before any file is written, as a write to the
  // closed descriptor would fail; reported once.
  if (file == stdout && frame_state.stdout_closed) [[unlikely]] {
    frame_state.stdout_closed = false;
    error("failed to write to the standard output stream: " + std::string(std::strerror(EBADF)));
  }
  // What the standard output stream holds goes out before anything reaches
  // the standard error stream, so that a log of both keeps the order of
  // events.
  if (file == stderr) flush_stdout_first();
  std::string text;
  text.reserve(message.size() + end.size());
  text.append(message).append(end);
  // One write per message; a refused write shows up in ferror() and is
  // reported when the streams are flushed at the end of the run.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int err = errno;
  if (!text.empty()) {
    if (file == stdout)
      frame_state.stdout_line_open = text.back() != '\n';
    else if (file == stderr)
      frame_state.stderr_line_open = text.back() != '\n';
  }
  if (written) return;
  // A write that a signal cut short (a full pipe) ends the run at once.
  if (cut_by_signal(file, err)) report_interrupt();
  if (file == stdout) note_stdout_failure(err);
}

void end_open_lines() {
  // A held stream is not written to again before the end of the run.
  if (frame_state.stdout_line_open && !frame_state.stdout_held) print_message("", stdout);
  if (frame_state.stderr_line_open) print_message("", stderr);
}

bool stdout_ready() {
  // Ready also when the reader is gone: the write then fails at once.
  pollfd out{fileno(stdout), POLLOUT, 0};
  return ::poll(&out, 1, 0) > 0;
}

[[noreturn]] void end_run(int status, std::optional<std::string_view> report) {
  if (report) {
    end_open_lines();
    print_message(*report);
  }
  throw ExitRequest{status};
}

std::string compose_report(std::string_view kind, std::string_view message,
                           const std::string* fname, int line_nr) {
  const bool info = kind == "info";
  std::string r = info ? "# info: " : "*** " + std::string(kind) + " in ";
  // The command-line shape is the only one without a pass number.
  if (!fname && line_nr == -1) return r.append("command line: ").append(message);
  if (!info) r += "pass " + std::to_string(frame_state.current_pass) + ": ";
  if (fname) {
    // A file name can hold any character but NUL: shown escaped, never cut.
    r += "file " + text_for_message(*fname, std::string::npos);
    if (line_nr >= 1) r += ", line " + std::to_string(line_nr);
    r += ": ";
  } else if (line_nr >= 1) {
    r += "line " + std::to_string(line_nr) + ": ";
  }
  return r.append(message);
}

[[noreturn]] void error(std::string_view message, Name fname, int line_nr) {
  std::string report = compose_report("error", message, fname, line_nr);
  end_run(1, report);
}

[[noreturn]] void error(std::string_view message, const std::string& fname, int line_nr) {
  std::string report = compose_report("error", message, &fname, line_nr);
  end_run(1, report);
}

void warning(std::string_view message, Name fname, int line_nr) {
  if (frame_state.warn_state == 0) return;
  end_open_lines();
  print_message(compose_report("warning", message, fname, line_nr));
}

void warning(std::string_view message, const std::string& fname, int line_nr) {
  warning(message, &fname, line_nr);
}

void info_msg(std::string_view message, Name fname, int line_nr) {
  print_message(compose_report("info", message, fname, line_nr), stdout);
}

void info_msg(std::string_view message, const std::string& fname, int line_nr) {
  info_msg(message, &fname, line_nr);
}

namespace {

// The signal's default action, in force from now on.
void restore_default_action(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// The four signals that the handler takes.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&set, signal);
  return set;
}

// The handler reads the entries while the main thread may change them.
static_assert(std::atomic<const char*>::is_always_lock_free);

// Removes the temporary files noted: from the handler, whose process ends
// before the unwinding could remove them. unlink is async-signal-safe.
void remove_temp_files() {
  for (const std::atomic<const char*>& entry : frame_state.temp_files)
    if (const char* name = entry.load()) ::unlink(name);
}

}  // namespace

SignalHold::SignalHold() {
  const sigset_t set = handled_signals();
  sigprocmask(SIG_BLOCK, &set, &saved);
}

SignalHold::~SignalHold() { sigprocmask(SIG_SETMASK, &saved, nullptr); }

int note_temp_file(const char* name) {
  for (size_t i = 0; i < frame_state.temp_files.size(); ++i) {
    std::atomic<const char*>& entry = frame_state.temp_files[i];
    if (entry.load() != nullptr) continue;
    entry.store(name);
    return static_cast<int>(i);
  }
  return -1;
}

void forget_temp_file(int entry) {
  if (entry >= 0) frame_state.temp_files[static_cast<size_t>(entry)].store(nullptr);
}

// Only notes the signal; the main thread takes it up at its next poll
// point, where it can unwind. Async-signal-safe: it touches only the two
// sig_atomic_t flags and the lock-free table of temporary files, and calls
// unlink, sigaction and raise.
void signal_handler(int signal) {
  if (signal != SIGINT) {
    // A second request to terminate while the first is under way: a stuck
    // run ends at once, by the signal's default action, leaving no
    // temporary file.
    if (termination_signal != 0) {
      remove_temp_files();
      restore_default_action(signal);
      std::raise(signal);  // delivered as the handler returns
      return;
    }
    termination_signal = signal;
  }
  // A request to terminate outranks the keyboard interrupt.
  if (signal != SIGINT || pending_signal == 0) pending_signal = signal;
}

// Without SA_RESTART: a system call that waits (a write to a full pipe)
// returns at the signal, so the run can take it up at once. The handler
// blocks all four while it runs, so its test and its notes stay together.
void install_signal_handler() {
  struct sigaction action {};
  action.sa_handler = signal_handler;
  action.sa_mask = handled_signals();
  action.sa_flags = 0;
  // SIGPIPE (the reader of an output went away) ends the run like a request
  // to terminate: its temporary files are removed before it dies of it.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    // A signal the process was started to ignore stays ignored: nohup's
    // SIGHUP, and the SIGINT of a script's background job, which the
    // keyboard's Ctrl-C for the job in the foreground also reaches.
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  // Past the file size limit a write fails with EFBIG, which every output
  // reports, instead of the signal ending the process with no word and
  // leaving its temporary file.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

[[noreturn]] void report_interrupt() {
  const int signal = pending_signal;
  pending_signal = 0;
  // The signal may have come because the run waits for a reader that does
  // not read: its report must not wait behind the standard output stream.
  frame_state.stdout_held = !stdout_ready();
  if (signal == SIGINT) error("assembler interrupted by user");
  // A request to terminate: no report; the run unwinds, which removes its
  // temporary files, and the process then ends by the signal.
  end_run(128 + signal);
}

void end_by_signal(int signal) {
  if (signal == 0) return;
  restore_default_action(signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
}

}  // namespace vorel
