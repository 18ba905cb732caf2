// Report shapes of error, warning and info_msg, and the warning switch.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "frame/state.h"
#include "support.h"

namespace vorel {
namespace {

struct ShapeCase {
  const char* fname;  // nullptr: none
  int line_nr;
  const char* error;
  const char* warning;
  const char* info;
};

const ShapeCase kShapes[] = {
    {"f.asm", 3, "*** error in pass 1: file f.asm, line 3: m\n",
     "*** warning in pass 1: file f.asm, line 3: m\n", "# info: file f.asm, line 3: m\n"},
    {"f.asm", 1, "*** error in pass 1: file f.asm, line 1: m\n",
     "*** warning in pass 1: file f.asm, line 1: m\n", "# info: file f.asm, line 1: m\n"},
    {"f.asm", 0, "*** error in pass 1: file f.asm: m\n", "*** warning in pass 1: file f.asm: m\n",
     "# info: file f.asm: m\n"},
    // A file name with line -1 takes the file shape, not the command-line shape.
    {"f.asm", -1, "*** error in pass 1: file f.asm: m\n", "*** warning in pass 1: file f.asm: m\n",
     "# info: file f.asm: m\n"},
    {"", 0, "*** error in pass 1: file : m\n", "*** warning in pass 1: file : m\n",
     "# info: file : m\n"},
    {nullptr, 7, "*** error in pass 1: line 7: m\n", "*** warning in pass 1: line 7: m\n",
     "# info: line 7: m\n"},
    {nullptr, -1, "*** error in command line: m\n", "*** warning in command line: m\n",
     "# info: command line: m\n"},
    {nullptr, 0, "*** error in pass 1: m\n", "*** warning in pass 1: m\n", "# info: m\n"},
    {nullptr, -2, "*** error in pass 1: m\n", "*** warning in pass 1: m\n", "# info: m\n"},
};

class Messages : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(Messages, FiveShapesOfEachFunction) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(std::string(c.fname ? c.fname : "<none>") + " " + std::to_string(c.line_nr));
    Name f = c.fname ? intern(c.fname) : nullptr;
    auto e = test::capture([&] { error("m", f, c.line_nr); });
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, c.error);
    EXPECT_EQ(e.out, "");
    auto w = test::capture([&] { warning("m", f, c.line_nr); });
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.err, c.warning);
    auto i = test::capture([&] { info_msg("m", f, c.line_nr); });
    EXPECT_EQ(i.out, c.info);
    EXPECT_EQ(i.err, "");
  }
}

TEST_F(Messages, PassNumberAndMessageTextAreWrittenUnchanged) {
  frame_state.current_pass = 2;
  auto e = test::capture([] { error("two\nlines"); });
  EXPECT_EQ(e.err, "*** error in pass 2: two\nlines\n");
  auto empty = test::capture([] { error("", nullptr, -1); });
  EXPECT_EQ(empty.err, "*** error in command line: \n");
  auto info = test::capture([] { info_msg(""); });
  EXPECT_EQ(info.out, "# info: \n");
}

TEST_F(Messages, FileNameInTheHeadIsEscapedButNeverCut) {
  const std::string long_name = "/" + std::string(300, 'd') + "/f.asm";
  auto e = test::capture([&] { error("m", intern(long_name), 2); });
  EXPECT_EQ(e.err, "*** error in pass 1: file " + long_name + ", line 2: m\n");
  auto w = test::capture([] { warning("m", intern("a\nb\x1b.asm"), 0); });
  EXPECT_EQ(w.err, "*** warning in pass 1: file a\\nb\\x1b.asm: m\n");
}

TEST_F(Messages, WarningSwitchSilencesOnlyWarnings) {
  frame_state.warn_state = 0;
  EXPECT_EQ(test::capture([] { warning("w"); }).err, "");
  EXPECT_EQ(test::capture([] { info_msg("i"); }).out, "# info: i\n");
  EXPECT_EQ(test::capture([] { error("e"); }).err, "*** error in pass 1: e\n");
  frame_state.warn_state = 1;
  EXPECT_EQ(test::capture([] { warning("w"); }).err, "*** warning in pass 1: w\n");
}

TEST_F(Messages, EndRunWritesItsReportOnlyWhenGiven) {
  auto none = test::capture([] { end_run(3); });
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.err, "");
  // Status 0 is a status (the run ends, successfully), never a missing
  // report that ends it with status 1.
  auto success = test::capture([] {
    try {
      end_run(0);
    } catch (const ExitRequest& e) {
      print_message("ended with " + std::to_string(e.status), stdout);
    }
  });
  EXPECT_EQ(success.out, "ended with 0\n");
  EXPECT_EQ(success.err, "");
  auto empty = test::capture([&] { end_run(1, ""); });
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "\n");
  auto report = test::capture([&] { end_run(2, "bye"); });
  EXPECT_EQ(report.status, 2);
  EXPECT_EQ(report.err, "bye\n");
}

TEST_F(Messages, PrintMessageJoinsEndText) {
  auto o = test::capture([] {
    print_message("a", stdout, "");
    print_message("b", stdout);
    print_message("c");
  });
  EXPECT_EQ(o.out, "ab\n");
  EXPECT_EQ(o.err, "c\n");
}

TEST_F(Messages, PendingInterruptIsReportedAsError) {
  frame_state.current_pass = 2;
  pending_signal = SIGINT;
  auto o = test::capture([] { poll_interrupt(); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "*** error in pass 2: assembler interrupted by user\n");
  EXPECT_EQ(pending_signal, 0);
  // A stream that takes its buffer at once (here a file) goes first, its
  // open line ended.
  pending_signal = SIGINT;
  auto open = test::capture([] {
    print_message("partial", stdout, "");
    poll_interrupt();
  });
  EXPECT_EQ(open.out, "partial\n");
  EXPECT_EQ(open.err, "*** error in pass 2: assembler interrupted by user\n");
}

// A standard output closed at the start: the first write meant for it ends
// the run with the report of a refused write, once; nothing reaches the
// stream.
TEST_F(Messages, TheFirstWriteToAClosedStandardOutputEndsTheRun) {
  frame_state.stdout_closed = true;
  auto o = test::capture([] {
    print_message("banner", stdout);
    print_message("never", stdout);
  });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "*** error in pass 1: failed to write to the standard output stream: "
            "Bad file descriptor\n");
  // The error stream is no concern of it.
  frame_state.stdout_closed = true;
  auto err = test::capture([] { print_message("to stderr"); });
  EXPECT_EQ(err.status, 0);
  EXPECT_EQ(err.err, "to stderr\n");
}

// A report starts at a line's start: the line that a print or an error
// directive left open, on either stream, is ended first; a closed line gets
// no empty line.
TEST_F(Messages, AReportEndsTheLinesLeftOpen) {
  auto out_open = test::capture([] {
    print_message("partial", stdout, "");
    error("e");
  });
  EXPECT_EQ(out_open.out, "partial\n");
  EXPECT_EQ(out_open.err, "*** error in pass 1: e\n");
  auto err_open = test::capture([] {
    print_message("bad ", stderr, "");
    print_message("12", stderr, "");
    warning("w");
    warning("again");
  });
  EXPECT_EQ(err_open.err, "bad 12\n*** warning in pass 1: w\n*** warning in pass 1: again\n");
  EXPECT_EQ(err_open.out, "");
  // A silenced warning writes nothing, not even the line end; an empty
  // text leaves the line as it was.
  frame_state.warn_state = 0;
  auto silenced = test::capture([] {
    print_message("open", stdout, "");
    print_message("", stdout, "");
    warning("w");
  });
  EXPECT_EQ(silenced.out, "open");
  EXPECT_EQ(test::capture([] { error("e"); }).out, "\n");
  EXPECT_EQ(test::capture([] { error("e"); }).out, "");
}

// SIGTERM and SIGHUP end the run at the next poll point without a report,
// with status 128 + the signal.
TEST_F(Messages, PendingTerminationEndsTheRunWithoutReport) {
  for (int signal : {SIGTERM, SIGHUP}) {
    reset_state();
    signal_handler(signal);
    EXPECT_EQ(termination_signal, signal);
    auto o = test::capture([] { poll_interrupt(); });
    EXPECT_EQ(o.status, 128 + signal);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(pending_signal, 0);
  }
  reset_state();
  EXPECT_EQ(termination_signal, 0);
}

// A request to terminate outranks a keyboard interrupt, whichever came
// first.
TEST_F(Messages, TerminationOutranksTheKeyboardInterrupt) {
  signal_handler(SIGINT);
  signal_handler(SIGTERM);
  EXPECT_EQ(pending_signal, SIGTERM);
  reset_state();
  signal_handler(SIGHUP);
  signal_handler(SIGINT);
  EXPECT_EQ(pending_signal, SIGHUP);
  reset_state();
}

// The temporary files noted when a second request to terminate ends the
// process at once are removed by the handler; a name forgotten (renamed,
// removed) is left alone.
TEST(MessagesDeathTest, TheImmediateEndRemovesTheTemporaryFilesNoted) {
  test::TempDir dir;
  const std::string first = dir.write(".vorel-first", "half");
  const std::string second = dir.write(".vorel-second", "half");
  const std::string placed = dir.write("placed", "whole");
  EXPECT_EXIT(
      {
        reset_state();
        note_temp_file(first.c_str());
        const int entry = note_temp_file(placed.c_str());
        note_temp_file(second.c_str());
        forget_temp_file(entry);
        signal_handler(SIGTERM);
        signal_handler(SIGTERM);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_TRUE(std::filesystem::exists(placed));
}

// The table has a fixed number of entries: a name beyond them is not noted
// (the unwinding still removes its file), and a freed entry is used again.
TEST_F(Messages, TheTableOfTemporaryFilesIsFixed) {
  const char* name = "/nowhere/.vorel-x";
  std::vector<int> entries;
  for (size_t i = 0; i < TEMP_FILE_ENTRIES; ++i) entries.push_back(note_temp_file(name));
  EXPECT_EQ(entries.back(), static_cast<int>(TEMP_FILE_ENTRIES) - 1);
  EXPECT_EQ(note_temp_file(name), -1);
  forget_temp_file(entries[3]);
  forget_temp_file(-1);
  EXPECT_EQ(note_temp_file(name), 3);
  reset_state();
  for (const auto& entry : frame_state.temp_files) EXPECT_EQ(entry.load(), nullptr);
}

// While a SignalHold lives, a signal waits: the handler does not run, so
// nothing is noted; it runs as the hold goes. Holds nest.
TEST(MessagesDeathTest, ASignalWaitsWhileHeld) {
  EXPECT_EXIT(
      {
        reset_state();
        install_signal_handler();
        {
          SignalHold outer;
          {
            SignalHold inner;
            std::raise(SIGTERM);
          }
          if (pending_signal != 0) std::_Exit(2);
        }
        std::_Exit(pending_signal == SIGTERM && termination_signal == SIGTERM ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

// A signal the process was started to ignore stays ignored, SIGINT (a
// script's background job) as well as SIGHUP (nohup); the others get the
// handler. SIGXFSZ is ignored, so that a write past the file size limit
// fails instead of ending the process.
TEST(MessagesDeathTest, SignalsStartedIgnoredStayIgnored) {
  for (int ignored : {SIGINT, SIGHUP, SIGTERM, SIGPIPE}) {
    EXPECT_EXIT(
        {
          std::signal(ignored, SIG_IGN);
          install_signal_handler();
          for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            struct sigaction now {};
            sigaction(s, nullptr, &now);
            if ((now.sa_handler == SIG_IGN) != (s == ignored)) std::_Exit(10 + s);
            if (s != ignored && now.sa_handler != signal_handler) std::_Exit(40 + s);
          }
          struct sigaction xfsz {};
          sigaction(SIGXFSZ, nullptr, &xfsz);
          std::_Exit(xfsz.sa_handler == SIG_IGN ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "started with signal " << ignored << " ignored";
  }
}

// A second request to terminate ends the process at once, by the signal's
// default action; end_by_signal ends it by the signal it names.
TEST(MessagesDeathTest, SecondTerminationAndEndBySignalKillTheProcess) {
  EXPECT_EXIT(
      {
        reset_state();
        signal_handler(SIGTERM);
        signal_handler(SIGHUP);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGHUP), "");
  EXPECT_EXIT(
      {
        end_by_signal(SIGTERM);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(
      {
        end_by_signal(0);
        std::_Exit(7);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace vorel
