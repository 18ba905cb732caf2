// The tokeniser's debug dump of a file's tokenised lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/state.h"
#include "support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

class TokensDump : public ::testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(TokensDump, EmptyFile) {
  auto o = test::capture([] { tokeniser_pretty_print(SourceLines{}); });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "<empty file>\n\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(TokensDump, NumbersEverySourceLineUpToTheLastWithTokens) {
  const Name f = intern("src/main.asm");
  SourceLines lines;
  lines.fname = f;
  const char* source[] = {"",
                          "; comment",
                          "  lda #<label : .loop",
                          "",
                          "x = \"a\\\"b\"",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "P%=.5",
                          "",
                          "; trailing"};
  int nr = 0;
  for (const char* text : source) {
    TokenisedLine l = tokenise(text, f, ++nr);
    if (!l.empty()) append_line(lines, l.line_nr, l.tokens);
  }
  auto o = test::capture([&] { tokeniser_pretty_print(lines); });
  EXPECT_EQ(o.out,
            "Source file: src/main.asm\n\n"
            "0001: \n"
            "0002: \n"
            "0003: 3:lda # < 9:label : .loop \n"
            "0004: \n"
            "0005: 1:x = \"a\\\"b\" \n"
            "0006: \n0007: \n0008: \n0009: \n0010: \n0011: \n"
            "0012: 1:$PC = . 5 \n");
}

TEST_F(TokensDump, LongLineNumbersAreWrittenInFull) {
  SourceLines nop;
  nop.fname = intern("f");
  append_line(nop, 1, tokenise("nop", nop.fname, 1).tokens);
  auto o = test::capture([&] { tokeniser_pretty_print(nop); });
  EXPECT_EQ(o.out, "Source file: f\n\n0001: 1:nop \n");
  // Numbers of five or more digits are not cut.
  SourceLines one;
  one.fname = intern("f");
  append_line(one, 10000, tokenise("inx", one.fname, 10000).tokens);
  o = test::capture([&] { tokeniser_pretty_print(one); });
  EXPECT_EQ(o.out.substr(o.out.size() - 22), "\n9999: \n10000: 1:inx \n");
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 2 + 10000);
}

}  // namespace
}  // namespace vorel
