// The driver: one run from the command line to the exit status.
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "driver/driver.h"
#include "frame/state.h"
#include "output/output.h"
#include "parser/parser.h"
#include "passes/passes.h"
#include "symbols/symbols.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

static std::string banner() {
  char version[8];
  std::snprintf(version, sizeof version, "%04X", static_cast<unsigned>(PROG_VERSION));
  return std::string(PROG_NAME) + " " + PROG_VERSION_STR + " (" + version + ") - " + PROG_COPYRIGHT;
}

// A section header of -v and -O: the line stands between two empty lines.
static void section_header(std::string_view title) {
  print_message("\n#################### " + std::string(title) + " ####################\n", stdout);
}

// A byte count in hexadecimal and decimal: "&0010 (16)".
static std::string byte_count(int64_t bytes) {
  return "&" + hex(bytes, 4) + " (" + std::to_string(bytes) + ")";
}

// A part of the total with its share in percent: two decimals, correctly
// rounded from the double 100 * part / total.
static std::string byte_share(int64_t part, int64_t total) {
  const double ratio = static_cast<double>(100 * part) / static_cast<double>(total);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ratio);
  return byte_count(part) + " " + text + "%";
}

static void print_statistics(int64_t total_bytes, int64_t data_bytes) {
  section_header("STATS");
  print_message("Total bytes assembled: " + byte_count(total_bytes), stdout);
  if (total_bytes == 0) return;
  print_message("  Code bytes: " + byte_share(total_bytes - data_bytes, total_bytes), stdout);
  print_message("  Data bytes: " + byte_share(data_bytes, total_bytes), stdout);
}

// A dump of the debug build under its header line, followed by an empty
// line.
[[maybe_unused]] static void debug_dump(std::string_view title, bool leading_empty_line,
                                        const std::function<void()>& dump) {
  if (leading_empty_line) print_message("", stdout);
  print_message("#################### " + std::string(title) + " ####################\n", stdout);
  dump();
  print_message("", stdout);
}

// A report file's target: the normalised path, which messages show (the
// name as given where only that reaches the file: /dev/stdout on a pipe),
// and the name as the command line gave it, which decides how it is
// written.
struct ReportTarget {
  std::string path;
  std::string given;
  std::string_view kind;  // "listing" or "sourcemap"
};

static std::optional<ReportTarget> report_target(const std::optional<std::string>& given,
                                                 std::string_view kind) {
  if (!given) return std::nullopt;
  return ReportTarget{opened_path(*given), *given, kind};
}

// Ends the run with the report's failure to be created for `fault`.
[[noreturn]] static void refuse_report(const ReportTarget& target, std::string_view fault) {
  error("failed to create " + std::string(target.kind) + " file '" + text_for_message(target.path) +
        "': " + std::string(fault));
}

// Ends the run, before pass 2 writes anything, when a report would replace
// a file that the run reads, a source or a data file (every one has been
// read by now), or when the listing and the sourcemap would replace one
// file, the listing then failing. The files that pass 2 writes are not
// known yet: each report is checked again when it is created.
static void check_report_targets(const std::optional<ReportTarget>& listing,
                                 const std::optional<ReportTarget>& sourcemap) {
  for (const std::optional<ReportTarget>* target : {&listing, &sourcemap}) {
    if (!*target) continue;
    const ReportTarget& t = **target;
    if (const char* fault = report_target_fault(t.path, t.given)) refuse_report(t, fault);
    if (target == &listing && sourcemap &&
        same_replaced_file(t.path, t.given, sourcemap->path, sourcemap->given))
      refuse_report(t, "it is also written by this run");
  }
}

// Creates the report file (replacing one that is there), announces it under
// -v, has `write` fill it and closes it. Every step is checked: a file that
// cannot be created, written or closed ends the run with status 1, so a
// short file never passes for a complete one.
static void write_report_file(const ReportTarget& target,
                              void (*write)(const LinearCode&, std::FILE*),
                              const LinearCode& linear_code) {
  const std::string& path = target.path;
  const std::string_view kind = target.kind;
  const std::string named = std::string(kind) + " file '" + text_for_message(path) + "': ";
  // Pass 2 may have written the target meanwhile (a save, an export).
  if (const char* fault = report_target_fault(path, target.given)) refuse_report(target, fault);
  // Written beside the target and put in its place only when complete, so
  // a failure never leaves a cut report nor destroys the previous one.
  OutputFile file;
  if (!open_output(file, path, target.given)) error("failed to create " + named + file.reason);
  if (frame_state.verbose_output)
    print_message("\nCreating " + std::string(kind) + " \"" + text_for_message(path) + "\"",
                  stdout);
  write(linear_code, file.stream);
  if (!place_output(file)) error("failed to write " + named + file.reason);
}

// The main sequence; ends through `error` on any failure.
static void drive(int argc, char** argv) {
  enter_builtin_symbols();
  print_message(banner(), stdout);

  // The command line: paths made absolute against the starting directory,
  // then the predefinitions in command-line order.
  Arguments args = parse_arguments(argc, argv, PROG_NAME, PROG_DESC);
  const std::string input_file = opened_path(args.infile);
  const std::optional<ReportTarget> listing_file = report_target(args.l, "listing");
  const std::optional<ReportTarget> sourcemap_file = report_target(args.s, "sourcemap");
  tokeniser_state.source_files.push_back(input_file);
  tokeniser_state.source_files_set.insert(input_file);
  frame_state.verbose_output = args.v;
  frame_state.show_optimisations = args.O;
  if (args.D)
    for (const std::string& value : *args.D) enter_predefinition(value);
  poll_interrupt();

  // The debug build shows the headers and statistics even without -v.
  const bool verbose = frame_state.verbose_output || SHOW_DEBUG_INFO;
  if (verbose) section_header("PASS 1");
  DriverState& results = driver_state;
  results.command_lines = pass1(input_file, ROOT_SCOPE, 0);
  poll_interrupt();
  if constexpr (SHOW_DEBUG_INFO) debug_dump("NAMETABLE (PASS 1)", true, nametable_pretty_print);

  // Between the passes only the pass number and the counters start over.
  frame_state.current_pass = 2;
  frame_state.PC = 0;
  frame_state.LPC = 0;
  check_report_targets(listing_file, sourcemap_file);

  if (verbose) section_header("PASS 2");
  results.assembled_code = pass2(results.command_lines, ROOT_SCOPE);
  const CodeUnits& code = results.assembled_code.units;
  poll_interrupt();
  if constexpr (SHOW_DEBUG_INFO) print_message("", stdout);

  // Only the placement tests and the byte counts are wanted here, not the
  // image itself.
  const MemoryImage image = check_list_memory_map(code, results.assembled_code.number);
  if constexpr (SHOW_DEBUG_INFO) {
    debug_dump("ASSEMBLED", false, [&] { assemble_pretty_print(code); });
    debug_dump("NAMETABLE (PASS 2)", false, nametable_pretty_print);
  }
  if (!passes_state.save_found) warning("no 'save' directive found");
  // The linear code reports nothing itself: it is built only when a report
  // reads it.
  const bool show_optimisations = frame_state.show_optimisations || SHOW_DEBUG_INFO;
  if (listing_file || sourcemap_file || show_optimisations)
    results.linear_code = create_linear_code(code);
  const LinearCode& linear_code = results.linear_code;
  // The listing is complete and closed before the sourcemap is created
  // (both naming one file that either would replace has ended the run
  // before pass 2).
  if (listing_file) write_report_file(*listing_file, write_listing, linear_code);
  if (sourcemap_file) write_report_file(*sourcemap_file, write_sourcemap, linear_code);
  if (verbose) print_statistics(image.total_bytes, image.data_bytes);
  // The last output step: the header stands alone when nothing is found.
  if (show_optimisations) {
    section_header("OPTIMISATIONS");
    write_optimisations(linear_code);
  }
}

// Reports an exception that escaped the main sequence as an error.
static int report_escaped(std::string_view message) {
  try {
    error(message);
  } catch (const ExitRequest& e) {
    return e.status;
  }
}

// "out of memory", reported as every error is; when the report itself finds
// no memory left, the same line is written from a buffer of its own, so the
// run still ends with the message and status 1.
static int report_out_of_memory() {
  try {
    // At the statement under way, where one was noted.
    try {
      const FrameState& s = frame_state;
      if (s.shortage_fname) error("out of memory", s.shortage_fname, s.shortage_line_nr);
      error("out of memory");
    } catch (const ExitRequest& e) {
      return e.status;
    }
  } catch (const std::bad_alloc&) {
    char line[64];
    std::snprintf(line, sizeof line, "*** error in pass %d: out of memory\n",
                  frame_state.current_pass);
    std::fputs(line, stderr);
    return 1;
  }
}

int run(int argc, char** argv) {
  int status = 0;
  try {
    // Before any file is opened, so none takes the place of a closed
    // standard stream. The state is set up before the handler is installed,
    // so an interrupt that arrives at once is kept, not cleared with the
    // rest of the state.
    const bool stdout_closed = open_standard_descriptors();
    install_gmp_memory();
    reset_state();
    frame_state.stdout_closed = stdout_closed;
    install_signal_handler();
    drive(argc, argv);
    poll_interrupt();
  } catch (const ExitRequest& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = report_out_of_memory();
  } catch (const std::exception& e) {
    status = report_escaped(std::string("internal error: ") + e.what());
  }
  // A request to terminate ends the process by its signal, with no report
  // of our own, whatever the run had come to; what stdout holds is written
  // only when that cannot wait, so one signal always ends the process.
  if (termination_signal != 0) {
    if (stdout_ready()) std::fflush(stdout);
    std::fflush(stderr);
    frame_state.ending_signal = termination_signal;
    return 128 + frame_state.ending_signal;
  }
  // The last flush of the run: a refused write must not end in status 0.
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const int err = frame_state.stdout_error != 0 ? frame_state.stdout_error : errno;
  if (!flushed) {
    // A flush that the keyboard interrupt cut short reports the interrupt.
    const std::string message =
        pending_signal == SIGINT
            ? std::string("assembler interrupted by user")
            : "failed to write to the standard output stream: " + std::string(std::strerror(err));
    // Written directly: nothing may end the run once more from here.
    std::fputs((compose_report("error", message, nullptr, 0) + "\n").c_str(), stderr);
    status = 1;
  }
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = 1;
  return status;
}

}  // namespace vorel
