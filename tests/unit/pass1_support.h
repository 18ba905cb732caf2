// Helpers of the pass-1 and statement parser tests: source text through the
// real tokeniser, temporary source files, and command records shown as
// compact text so that tables of cases can pin them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "frame/state.h"
#include "isa/isa.h"
#include "parser/parser.h"
#include "passes/passes.h"
#include "support.h"

namespace vorel::test {

// The tokenised lines of a source text that have tokens, numbered from 1.
inline SourceLines tokenised(const std::string& text, const std::string& fname = "t.asm") {
  SourceLines lines;
  lines.fname = intern(fname);
  size_t start = 0;
  int nr = 1;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    TokenisedLine t = tokenise(line, lines.fname, nr);
    if (!t.empty()) append_line(lines, nr, t.tokens);
    if (end == std::string::npos) break;
    start = end + 1;
    ++nr;
  }
  return lines;
}

// The tokens of the first line of `text` that has any.
inline std::vector<Token> line_tokens(const std::string& text) {
  const SourceLines lines = tokenised(text);
  if (lines.empty()) return {};
  const TokenView t = lines.tokens(0);
  return std::vector<Token>(t.data, t.data + t.size);
}

inline std::string join(TokenView tokens) {
  std::string out;
  for (size_t k = 0; k < tokens.size; ++k) {
    if (!out.empty()) out += ' ';
    out += token_to_string(tokens[k]);
  }
  return out;
}
inline std::string join(std::span<const Token> rpn) {
  return join(TokenView(rpn.data(), rpn.size()));
}
inline std::string join(const RpnList& rpn) { return join(TokenView(rpn)); }
inline std::string join(const SharedRpn& rpn) { return rpn ? join(*rpn) : "<null>"; }

inline std::string value_text(const Value& v) {
  if (is_int(v)) return std::get<mpz_class>(v).get_str();
  if (is_float(v)) return format_double(std::get<double>(v));
  return "\"" + std::get<std::string>(v) + "\"";
}

// A record as compact text; the scope of evaluation is left out (tests of
// scopes read it with command_scope).
//   dir(0, 1)                    DIR_LEVEL
//   lda# 5 =5 col 3              INSTRUCTION: mnemonic, "#"+opcode in hex, operand,
//                                pass-1 word ("<no word>" for a text), "!" when
//                                forced, column
//   cpu 1 =1                     one operand and its pass-1 value
//   print "a" >err               print records going to stderr
inline std::string describe(const Command& cmd) {
  const auto word = [](Directive d) { return std::string(directive_word(d)); };
  return visit_command(
      [&](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, DirLevelCmd>) {
          // A record standing for two scope changes shows as the two.
          return (c.from_parent ? "dir" + scope_to_string(nametable_level_up(c.dir)) + " | " : "") +
                 "dir" + scope_to_string(c.dir);
        } else if constexpr (std::is_same_v<T, InstructionCmd>) {
          std::string s(instruction_table(c.cpu_type)[static_cast<size_t>(c.opcode)].mnemonic);
          s += "#" + hex(static_cast<long long>(c.opcode), 2);
          if (!c.rpn->empty()) s += " " + join(c.rpn);
          if (c.pass1_val)
            s += " =" + (c.pass1_val.is_word() ? std::to_string(c.pass1_val.word()) : "<no word>");
          if (c.force_absmode) s += " !";
          return s + " col " + std::to_string(c.column);
        } else if constexpr (std::is_same_v<T, IntCmd>) {
          return word(c.directive) + " " + join(c.rpn) + " =" + std::to_string(c.pass1_val);
        } else if constexpr (std::is_same_v<T, OrgCmd>) {
          return "org " + join(c.rpn_pc) + " =" + std::to_string(c.val_pc) + ", " +
                 join(c.rpn_lpc) + " =" + std::to_string(c.val_lpc);
        } else if constexpr (std::is_same_v<T, ByteDataCmd>) {
          return word(c.directive) + " " + join(c.rpn) + " =" +
                 (c.pass1_val ? value_text(*c.pass1_val) : "none");
        } else if constexpr (std::is_same_v<T, ExprCmd>) {
          return word(c.directive) + (c.rpn->empty() ? "" : " " + join(c.rpn));
        } else if constexpr (std::is_same_v<T, PrintCmd>) {
          return word(c.directive) + " " + join(c.rpn) + (c.stream == stderr ? " >err" : "");
        } else if constexpr (std::is_same_v<T, CondCmd>) {
          return word(c.directive) + " " + join(c.rpn) + " =" + value_text(*c.pass1_val);
        } else if constexpr (std::is_same_v<T, ForCmd>) {
          return "for " + join(c.rpn_for_start) + " =" + value_text(c.for_start) + ", " +
                 join(c.rpn_for_end) + " =" + value_text(c.for_end) + ", " + join(c.rpn_for_step) +
                 " =" + value_text(c.for_step);
        } else if constexpr (std::is_same_v<T, IncludeCmd>) {
          return "include " + join(c.rpn) + " " + std::to_string(c.inc_commands->size()) + " lines";
        } else if constexpr (std::is_same_v<T, IncbinCmd>) {
          return "incbin " + join(c.rpn) + ", " + join(c.rpn_incbin_start) + " =" +
                 std::to_string(c.val_incbin_start) + ", " + join(c.rpn_incbin_length) + " =" +
                 std::to_string(c.val_incbin_length) + " [" + std::to_string(c.data->size()) +
                 " bytes]";
        } else if constexpr (std::is_same_v<T, ExportCmd>) {
          std::string s = "export " + join(c.rpn_fname);
          for (Name n : *c.exports) s += ", " + *n;
          return s;
        } else if constexpr (std::is_same_v<T, SaveCmd>) {
          return "save " + join(c.save_fname) + ", " + join(c.start_addr) + ", " +
                 join(c.end_addr) + ", " + join(c.exec_addr) + ", " + join(c.reload_addr);
        } else if constexpr (std::is_same_v<T, CopyblockCmd>) {
          return "copyblock " + join(c.copyblock_start) + ", " + join(c.copyblock_end) + ", " +
                 join(c.copyblock_dest);
        } else {
          return "clear " + join(c.clear_start) + ", " + join(c.clear_end);
        }
      },
      cmd);
}

// The records of one parse, joined by " | ".
inline std::string describe(std::span<const Command> cmds) {
  std::string out;
  for (const Command& c : cmds) {
    if (!out.empty()) out += " | ";
    out += describe(c);
  }
  return out;
}

// Each entry of the command lines as "<line>: <records>".
inline std::vector<std::string> describe(const CommandLines& lines) {
  std::vector<std::string> out;
  for (const LineCommands& l : lines) {
    std::string s = std::to_string(l.line_nr) + ":";
    if (!l.commands.empty()) s += " " + describe(l.commands);
    out.push_back(s);
  }
  return out;
}

// Parses every line of `text` once, in order, as pass 1 would without loops
// and without its end-of-file checks; `lines` keeps the tokenised lines.
struct LinesRun {
  Outcome outcome;
  std::vector<std::string> records;  // one entry per parsed line
  ScopeId dir = ROOT_SCOPE;
};
inline LinesRun parse_lines(SourceLines& lines, const std::string& text) {
  LinesRun run;
  lines = tokenised(text);
  run.outcome = capture([&] {
    for (size_t k = 0; k < lines.size(); ++k) {
      ParseResult r = parse_to_commands(&pass1, lines, static_cast<int>(k), 0, run.dir, 0);
      run.dir = r.dir;
      run.records.push_back(describe(r.commands));
    }
  });
  return run;
}

// The message of an error report at a line ("*** error in pass 1: file f,
// line n: <message>\n"); any other text is returned whole.
inline std::string message_of(const std::string& err) {
  size_t line = err.find(", line ");
  if (line == std::string::npos) return err;
  size_t at = err.find(": ", line);
  return err.substr(at + 2, err.size() - at - 3);
}

// One whole run of pass 1 over a source text written to a file.
struct Pass1Run {
  Outcome outcome;
  CommandLines lines;
  std::string path;
};
inline Pass1Run run_pass1(const TempDir& dir, const std::string& source,
                          const std::string& name = "main.asm") {
  Pass1Run run;
  run.path = dir.write(name, source);
  run.outcome = capture([&] { run.lines = pass1(run.path, ROOT_SCOPE, 0); });
  return run;
}

// A fixture for tests that run pass 1 over files: a fresh state with the
// built-in symbols, a temporary folder and the last run.
class Pass1FileTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    enter_builtin_symbols();
  }
  // Runs pass 1 over `source`: the message of its error, or "".
  std::string failure(const std::string& source) {
    run = run_pass1(dir, source);
    return run.outcome.status == 0 ? "" : message_of(run.outcome.err);
  }
  TempDir dir;
  Pass1Run run;
};

// The error line that `error` writes for a message at a line of a file.
inline std::string error_at(const std::string& fname, int line_nr, const std::string& message) {
  return "*** error in pass 1: file " + fname + ", line " + std::to_string(line_nr) + ": " +
         message + "\n";
}

}  // namespace vorel::test
