// The sourcemap: the Wine test and the paths it changes, JSON escaping, the
// selection of mapped addresses with their instruction and label records,
// and the whole document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "frame/state.h"
#include "linear_support.h"
#include "output/output.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

const char* const WINE_VARIABLES[] = {"WINELOADERNOEXEC", "WINEPREFIX", "WINEDEBUG"};

// Sets the Wine variables for one test and puts the caller's back after it.
class WineEnvironment {
 public:
  WineEnvironment() {
    for (size_t i = 0; i < 3; ++i) {
      const char* v = std::getenv(WINE_VARIABLES[i]);
      if (v) saved_[i] = v;
      unsetenv(WINE_VARIABLES[i]);
    }
  }
  ~WineEnvironment() {
    for (size_t i = 0; i < 3; ++i) {
      if (saved_[i])
        setenv(WINE_VARIABLES[i], saved_[i]->c_str(), 1);
      else
        unsetenv(WINE_VARIABLES[i]);
    }
  }

 private:
  std::optional<std::string> saved_[3];
};

TEST(Sourcemap, WineIsAnyOfThreeVariablesWhateverItsValue) {
  WineEnvironment env;
  EXPECT_FALSE(running_under_wine());
  for (const char* name : WINE_VARIABLES) {
    setenv(name, "", 1);  // an empty value is present too
    EXPECT_TRUE(running_under_wine()) << name;
    unsetenv(name);
  }
  setenv("WINEDEBUG", "-all", 1);
  EXPECT_TRUE(running_under_wine());
  unsetenv("WINEDEBUG");
  EXPECT_FALSE(running_under_wine());
}

TEST(Sourcemap, UnderWineOnlyADrivePathLosesItsDrive) {
  struct Case {
    const char* path;
    bool wine;
    const char* listed;
  };
  const Case cases[] = {
      {"c:/users/u/t.asm", true, "/users/u/t.asm"},
      {"Z:/t.asm", true, "/t.asm"},
      {"c:/users/u/t.asm", false, "c:/users/u/t.asm"},
      {"/home/u/t.asm", true, "/home/u/t.asm"},  // a native path stays whole
      {"1:/t.asm", true, "1:/t.asm"},
      {"//server/share/t.asm", true, "//server/share/t.asm"},
      {"c:", true, ""},
      {"c", true, "c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sourcemap_source_path(c.path, c.wine), c.listed) << c.path << " " << c.wine;
}

TEST(Sourcemap, JsonEscapesQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(json_escape("/home/u/t.asm"), "/home/u/t.asm");
  EXPECT_EQ(json_escape("a\"b\\c"), "a\\\"b\\\\c");
  EXPECT_EQ(json_escape(std::string("\x01\n\t\x1f", 4)), "\\u0001\\u000a\\u0009\\u001f");
  EXPECT_EQ(json_escape("\x7f caf\xc3\xa9"), "\x7f caf\xc3\xa9");  // left as they are
}

// A JSON text is UTF-8: every byte that starts no valid sequence becomes its
// Latin-1 character, the way source text reads it; valid UTF-8 keeps its bytes.
TEST(Sourcemap, JsonTextsAreValidUtf8WhateverTheBytes) {
  struct Case {
    const char* bytes;
    const char* json;
  };
  const Case cases[] = {
      {"lat\xe9.asm", "lat\xc3\xa9.asm"},
      {"\x80\xff", "\xc2\x80\xc3\xbf"},
      {"\xe2\xa9x", "\xc3\xa2\xc2\xa9x"},                        // a sequence cut short
      {"x\xc3", "x\xc3\x83"},                                    // cut short at the end
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                          // overlong
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},              // a surrogate
      {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},  // above U+10FFFF
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xe9\"\xe9\\", "\xc3\xa9\\\"\xc3\xa9\\\\"},  // escapes beside
  };
  for (const Case& c : cases) EXPECT_EQ(json_escape(c.bytes), c.json) << c.bytes;
}

class SourcemapCode : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    a = intern("/src/a.asm");
    b = intern("/src/b.asm");
    tokeniser_state.source_files = {*a, *b};
  }
  void labels(int64_t pc, Name f, std::initializer_list<const char*> names) {
    test::add_labels(code, pc, f, names);
  }
  void record(LinearKind kind, int64_t pc, Name f, int line_nr = 0, int column = 0) {
    LinearRecord r;
    r.pc = pc;
    r.fname = f;
    r.line_nr = line_nr;
    r.column = column;
    r.kind = kind;
    code.records.push_back(r);
  }
  std::string document() {
    return test::written([&](std::FILE* f) { write_sourcemap(code, f); });
  }
  LinearCode code;
  Name a = nullptr, b = nullptr;
};

const std::string HEAD =
    "{\n"
    "  \"sourcemap-maker\": {\n"
    "    \"name\": \"vorel\",\n"
    "    \"version\": \"0.18\"\n"
    "  },\n"
    "  \"sources\": [\n"
    "    \"/src/a.asm\",\n"
    "    \"/src/b.asm\"\n"
    "  ],\n"
    "  \"mappings\": [\n";

TEST_F(SourcemapCode, NothingMappedGivesAnEmptyLine) {
  EXPECT_TRUE(mapped_pcs(code.records).empty());
  record(LinearKind::DATA, 0x1000, a, 3);
  EXPECT_TRUE(mapped_pcs(code.records).empty());  // data alone is never mapped
  EXPECT_EQ(document(), HEAD + "\n  ]\n}\n");
}

TEST_F(SourcemapCode, EachMappedAddressOnceWithItsInstructionAndLabels) {
  labels(0x0100, a, {"done"});  // on a data byte
  record(LinearKind::DATA, 0x0100, a, 2);
  record(LinearKind::DATA, 0x0101, a, 2);
  labels(0x1900, a, {"start", "loop"});
  record(LinearKind::INSTRUCTION, 0x1900, b, 12, 9);
  record(LinearKind::INSTRUCTION, 0x1902, a, 13, 5);
  labels(0x10000, b, {"beyond"});

  std::vector<std::span<const LinearRecord>> pcs = mapped_pcs(code.records);
  ASSERT_EQ(pcs.size(), 4u);
  const int64_t want[] = {0x0100, 0x1900, 0x1902, 0x10000};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(pcs[i].front().pc, want[i]);

  // At 0100 labels only; at 1900 both; at 1902 code only.
  EXPECT_EQ(first_code_at_pc(pcs[0]), nullptr);
  EXPECT_EQ(first_labels_at_pc(pcs[0]), &code.records[0]);
  EXPECT_EQ(first_code_at_pc(pcs[1]), &code.records[4]);
  std::span<const Name> names = first_label_names(code, pcs[1]);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(*names[0], "start");
  EXPECT_EQ(*names[1], "loop");
  EXPECT_TRUE(first_label_names(code, pcs[2]).empty());

  // The instruction's file wins over the labels' file at 1900.
  EXPECT_EQ(document(), HEAD +
                            "    \"0100:0:0:0:done\",\n"
                            "    \"1900:1:12:9:start,loop\",\n"
                            "    \"1902:0:13:5\",\n"
                            "    \"10000:1:0:0:beyond\"\n"
                            "  ]\n}\n");
}

TEST_F(SourcemapCode, OddPathsAndNamesStayValidJson) {
  WineEnvironment env;
  Name quoted = intern("/src/say \"hi\".asm");
  tokeniser_state.source_files = {*quoted};
  labels(0, quoted, {"x\\y"});
  const std::string text = document();
  EXPECT_NE(text.find("    \"/src/say \\\"hi\\\".asm\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    \"0000:0:0:0:x\\\\y\"\n"), std::string::npos) << text;
}

TEST_F(SourcemapCode, AByteNameIsListedInLatin1AndNumberedAsItself) {
  WineEnvironment env;
  Name latin = intern("/src/lat\xe9.asm");
  Name utf8 = intern("/src/lat\xc3\xa9.asm");  // reads the same, another file
  tokeniser_state.source_files = {*latin, *utf8};
  labels(0, utf8, {"x"});
  labels(1, latin, {"y"});
  EXPECT_EQ(document(),
            "{\n"
            "  \"sourcemap-maker\": {\n"
            "    \"name\": \"vorel\",\n"
            "    \"version\": \"0.18\"\n"
            "  },\n"
            "  \"sources\": [\n"
            "    \"/src/lat\xc3\xa9.asm\",\n"
            "    \"/src/lat\xc3\xa9.asm\"\n"
            "  ],\n"
            "  \"mappings\": [\n"
            "    \"0000:1:0:0:x\",\n"
            "    \"0001:0:0:0:y\"\n"
            "  ]\n}\n");
}

}  // namespace
}  // namespace vorel
