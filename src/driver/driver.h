// The top layer: one whole run of the assembler, the command line and the
// -D predefinitions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/output.h"
#include "records/records.h"

namespace vorel {

// The driver: one whole run of the assembler; returns the exit status.
// After a request to terminate (SIGTERM, SIGHUP, SIGPIPE) the status is 128 + the
// signal and frame_state.ending_signal names it: the caller ends the process
// by it (end_by_signal) rather than with the status. The run itself never
// raises it, so a process can make many runs (tests, the fuzz target).
int run(int argc, char** argv);

// The driver's part of the state: the results of the passes, kept to the
// end of the run. Freeing them as the run ends would walk every record only
// for the process to give the memory back at once; reset_state() frees them
// before the next run in the same process.
struct DriverState {
  CommandLines command_lines;  // pass 1
  CodeList assembled_code;     // pass 2
  LinearCode linear_code;      // built only for the reports that read it

  // Back to the state of a new run.
  void reset() { *this = DriverState{}; }
};
extern DriverState& driver_state;

// ---------------------------------------------------------------------------
// Command line.

// The parsed command line, one field per option (-h excepted). Values are
// the texts as given; an absent option is none (for -D: no sequence).
struct Arguments {
  std::string infile;
  std::optional<std::vector<std::string>> D;  // one value per -D, in order
  std::optional<std::string> l;
  bool O = false;
  std::optional<std::string> s;
  bool v = false;
};

// Parses the process's arguments (argv[0], the program's own name, is not
// read). -h prints the help and ends the run with status 0; a command line
// the parser rejects ends it with the parser's report and status 1.
Arguments parse_arguments(int argc, const char* const* argv, const std::string& prog_name,
                          const std::string& prog_desc);

// Enters one -D value (<sym>=<expr>) into the root scope as an unevaluated
// expression; every fault ends the run in the command-line shape.
void enter_predefinition(std::string_view value);

}  // namespace vorel
