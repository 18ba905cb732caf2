// The driver: one run from the command line to the exit status.
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "frame/state.h"

namespace vorel {

static std::string banner() {
  char version[8];
  std::snprintf(version, sizeof version, "%04X", static_cast<unsigned>(PROG_VERSION));
  return std::string(PROG_NAME) + " " + PROG_VERSION_STR + " (" + version + ") - " +
         PROG_COPYRIGHT;
}

// The main sequence; ends through `error` on any failure.
static void drive(int /*argc*/, char** /*argv*/) {
  reset_state();
  print_message(banner(), stdout);
}

// Reports an exception that escaped the main sequence as an error.
static int report_escaped(std::string_view message) {
  try {
    error(message);
  } catch (const ExitRequest& e) {
    return e.status;
  }
}

int run(int argc, char** argv) {
  int status = 0;
  state.current_pass = 1;
  install_signal_handler();
  try {
    drive(argc, argv);
    poll_interrupt();
  } catch (const ExitRequest& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = report_escaped("out of memory");
  } catch (const std::exception& e) {
    status = report_escaped(std::string("internal error: ") + e.what());
  }
  // The one flush of the run: a refused write must not end in status 0.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "*** error: failed to write to the standard output stream: %s\n",
                 std::strerror(errno));
    status = 1;
  }
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = 1;
  return status;
}

}  // namespace vorel
