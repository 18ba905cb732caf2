// The export file body: which names go into which section, the order, the
// section headers and the text of each entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "frame/state.h"
#include "output/output.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

class Export : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    frame_state.current_pass = 2;
    fname = intern("main.asm");
  }
  void label(const char* name, long value) {
    add_to_nametable(name, ROOT_SCOPE, ROOT_SCOPE, Value(mpz_class(value)));
  }
  // A global constant as pass 1 leaves it: a stored expression.
  void constant(const char* name, RpnList rpn) {
    add_to_nametable(name, ROOT_SCOPE, ROOT_SCOPE, std::move(rpn));
    symbols_state.global_constants.push_back(intern(name));
    symbols_state.global_constants_set.insert(intern(name));
  }
  void macro(const char* name, std::vector<const char*> params, std::vector<Token> body) {
    auto info = std::make_shared<MacroInfo>();
    for (const char* p : params) info->macro_params.push_back(intern(p));
    info->macro_body = std::move(body);
    add_to_nametable(std::string("@") + name, ROOT_SCOPE, ROOT_SCOPE, info);
  }
  static Token id(const char* n) { return make_identifier(intern(n), 1); }
  static Token colon() { return make_token(TOKEN::COLON); }

  // The body written for `names`, or the error report.
  test::Outcome body(std::vector<const char*> names, std::string& text) {
    std::vector<Name> glob;
    for (const char* n : names) glob.push_back(intern(n));
    std::FILE* f = std::tmpfile();
    auto o = test::capture([&] { write_export(f, glob, fname, 3); });
    std::fflush(f);
    std::rewind(f);
    text.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return o;
  }
  Name fname = nullptr;
};

TEST_F(Export, ThreeSectionsInOrderWithCountsAndPlurals) {
  macro("poke", {"addr", "byte"},
        {colon(), id("lda"), make_token(TOKEN::HASH), id("byte"), colon(), id("sta"), id("addr"),
         colon()});
  constant("speed", {make_integer(3)});
  label("start", 0x1900);
  label("loop", 0x1902);
  std::string text;
  auto o = body({"start", "@poke", "speed", "loop"}, text);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(text,
            "\n; ########## 1 MACRO ##########\n\n"
            "macro poke addr, byte: lda # byte : sta addr : endmacro\n"
            "\n; ########## 1 GLOBAL CONSTANT ##########\n\n"
            "speed=3 ; &3\n"
            "\n; ########## 2 GLOBAL LABELS ##########\n\n"
            "loop=&1902\n"
            "start=&1900\n");
}

TEST_F(Export, EmptySectionsAndUnplacedNamesWriteNothing) {
  // A -D predefinition is a stored expression but no global constant.
  add_to_nametable("DEF", ROOT_SCOPE, ROOT_SCOPE, RpnList{make_integer(1)});
  add_to_nametable("F", ROOT_SCOPE, ROOT_SCOPE, Value(2.5));
  std::string text;
  body({}, text);
  EXPECT_EQ(text, "");
  body({"DEF", "F"}, text);
  EXPECT_EQ(text, "");
}

TEST_F(Export, NamesSortByCodePoint) {
  for (const char* n : {"Z_P", "Zp", "Z1", "ZP", "Z%", "Z"}) label(n, 1);
  macro("poke", {}, {colon()});
  macro("nop2", {}, {colon(), id("nop"), colon(), id("nop"), colon()});
  std::string text;
  body({"Z_P", "Zp", "Z1", "ZP", "Z%", "Z", "@poke", "@nop2"}, text);
  EXPECT_EQ(text,
            "\n; ########## 2 MACROS ##########\n\n"
            "macro nop2: nop : nop : endmacro\n"
            "macro poke: endmacro\n"
            "\n; ########## 6 GLOBAL LABELS ##########\n\n"
            "Z=&0001\nZ%=&0001\nZ1=&0001\nZP=&0001\nZ_P=&0001\nZp=&0001\n");
}

TEST_F(Export, ConstantForms) {
  struct Case {
    const char* what;
    RpnList rpn;
    const char* line;
  };
  mpz_class two64 = mpz_class(1) << 64;
  const Case cases[] = {
      {"zero", {make_integer(0)}, "c=0 ; &0\n"},
      {"65535", {make_integer(65535)}, "c=65535 ; &ffff\n"},
      {"negative", {make_integer(-1)}, "c=-1\n"},
      {"beyond 64 bits", {make_integer(two64)}, "c=18446744073709551616 ; &10000000000000000\n"},
      {"whole double", {make_float(2.0)}, "c=2.0\n"},
      {"half", {make_float(0.5)}, "c=0.5\n"},
      {"text read as is", {make_string("12\"\\")}, "c=\"12\"\\\"\n"},
      {"empty text", {make_string("")}, "c=\"\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    constant("c", c.rpn);
    std::string text;
    auto o = body({"c"}, text);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(text, std::string("\n; ########## 1 GLOBAL CONSTANT ##########\n\n") + c.line);
  }
}

// A constant already evaluated by pass 2 stays a constant, with that value.
TEST_F(Export, EvaluatedConstantIsNoLabel) {
  constant("k", {make_integer(7)});
  update_in_nametable("k", ROOT_SCOPE, Value(mpz_class(9)));
  std::string text;
  body({"k"}, text);
  EXPECT_EQ(text, "\n; ########## 1 GLOBAL CONSTANT ##########\n\nk=9 ; &9\n");
}

TEST_F(Export, MacroAndSymbolOfOneNameGoToBothSections) {
  macro("m", {}, {colon()});
  label("m", 0);
  std::string text;
  body({"@m", "m"}, text);
  EXPECT_EQ(text,
            "\n; ########## 1 MACRO ##########\n\nmacro m: endmacro\n"
            "\n; ########## 1 GLOBAL LABEL ##########\n\nm=&0000\n");
}

TEST_F(Export, UnresolvedConstantEndsTheRunAtTheExportLine) {
  constant("a", {make_integer(1)});
  constant("b", {make_identifier(intern("nowhere"), 3)});
  std::string text;
  auto o = body({"a", "b"}, text);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "*** error in pass 2: file main.asm, line 3: symbol 'b' in 'export' directive must "
            "evaluate to a number or string\n");
  // The header and the entries before the failing one are written.
  EXPECT_EQ(text, "\n; ########## 2 GLOBAL CONSTANTS ##########\n\na=1 ; &1\n");
}

// A stream that keeps what it is given, one write a line, and notes a
// request to terminate at its write number `signal_at`, as a SIGTERM that
// came then would.
struct SignallingStream {
  std::string text;
  int writes = 0;
  int signal_at = 0;
  static ssize_t write(void* cookie, const char* data, size_t size) {
    auto* s = static_cast<SignallingStream*>(cookie);
    s->text.append(data, size);
    if (++s->writes == s->signal_at) signal_handler(SIGTERM);
    return static_cast<ssize_t>(size);
  }
  std::FILE* open() {
    std::FILE* f = ::fopencookie(this, "w", {nullptr, &SignallingStream::write, nullptr, nullptr});
    std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }
};

// Sorting and writing a million names takes seconds: a signal noted before
// the export starts ends it (status 128 + the signal) before a line is
// written, and one noted while the names are written ends it at the next
// name.
TEST_F(Export, ASignalEndsALongExportOnTheWay) {
  for (int signal_at : {0, 100}) {
    std::vector<Name> glob;
    for (int i = 0; i < 20000; ++i) {
      const std::string name = "l" + std::to_string(i);
      label(name.c_str(), i);
      glob.push_back(intern(name));
    }
    SignallingStream stream;
    stream.signal_at = signal_at;
    if (signal_at == 0) signal_handler(SIGTERM);
    std::FILE* f = stream.open();
    auto o = test::capture([&] { write_export(f, glob, fname, 3); });
    std::fclose(f);
    EXPECT_EQ(o.status, 128 + SIGTERM);
    const auto lines = std::count(stream.text.begin(), stream.text.end(), '\n');
    if (signal_at == 0) {
      EXPECT_EQ(lines, 0);
    } else {
      // Stopped where the signal came, far from the 20,000 names.
      EXPECT_GE(lines, 90);
      EXPECT_LE(lines, 110);
    }
    reset_state();
    frame_state.current_pass = 2;
  }
}

}  // namespace
}  // namespace vorel
