// Reports: errors, warnings and information messages in their five shapes,
// and the keyboard interrupt.
#include <signal.h>

#include <cerrno>
#include <csignal>

#include "frame/state.h"

namespace vorel {

volatile std::sig_atomic_t interrupt_pending = 0;

void print_message(std::string_view message, std::FILE* file, std::string_view end) {
  std::string text;
  text.reserve(message.size() + end.size());
  text.append(message).append(end);
  // One write per message; a refused write shows up in ferror() and is
  // reported when the streams are flushed at the end of the run. A write
  // that the keyboard interrupt cut short (a full pipe) is the interrupt.
  if (std::fwrite(text.data(), 1, text.size(), file) < text.size() && errno == EINTR &&
      interrupt_pending) {
    std::clearerr(file);
    report_interrupt();
  }
}

[[noreturn]] void end_run(int status, std::optional<std::string_view> report) {
  if (report) print_message(*report);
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

void signal_handler(int /*signal*/) { interrupt_pending = 1; }

// Without SA_RESTART: a system call that waits (a write to a full pipe)
// returns at the interrupt, so the run can report it at once.
void install_signal_handler() {
  struct sigaction action {};
  action.sa_handler = signal_handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

[[noreturn]] void report_interrupt() {
  interrupt_pending = 0;
  error("assembler interrupted by user");
}

}  // namespace vorel
