// Source file loading: line ends, trailing white space, the byte-order mark,
// line numbers with gaps, and the failures of reading a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>

#include "pass1_support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

using Lines = std::vector<std::string>;

// Every line as "<number>: <tokens>", an identifier with its column.
Lines numbered_lines(const SourceLines& lines) {
  Lines out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = std::to_string(lines.line_nr(i)) + ":";
    const TokenView tokens = lines.tokens(i);
    for (size_t k = 0; k < tokens.size; ++k) {
      const Token& t = tokens[k];
      line += " " + token_to_string(t);
      if (t.kind == TOKEN::IDENTIFIER) line += "@" + std::to_string(t.column);
    }
    out.push_back(line);
  }
  return out;
}

class SourceLoadingTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
  // The lines of a file holding `text`, loaded with a fresh state in pieces
  // of `piece` bytes.
  SourceLines load_text(const std::string& text, size_t piece = SOURCE_READ_PIECE) {
    SetUp();
    const std::string path = dir.write("f.asm", text);
    SourceLines lines;
    test::Outcome o = test::capture([&] { lines = load_source_file(path, piece); });
    EXPECT_EQ(o.status, 0) << o.err;
    return lines;
  }
  test::TempDir dir;
};

TEST_F(SourceLoadingTest, LinesAndLineEnds) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},
      // Trailing white space goes, leading white space stays.
      {"  a \t\f\v\x1c\x1f\n", {"  a"}},
      {"a\xc2\xa0\xe3\x80\x80", {"a"}},
      {"a\xe2\x80\x8b", {"a\xe2\x80\x8b"}},  // U+200B is no white space
      // An invalid byte reads as its Latin-1 character: 0xA0 is a no-break space.
      {"a\xa0", {"a"}},
      {"a\xe9", {"a\xc3\xa9"}},
      // Only the characters decide: 0xA0 ends the letter U+00E0 here, and
      // ASCII white space after a wide character goes with it.
      {"a\xc3\xa0", {"a\xc3\xa0"}},
      {"a\xc3\xa9\xa0", {"a\xc3\xa9"}},
      {"\xe2\x82\xac\xe3\x80\x80 \t\xc2\xa0 ", {"\xe2\x82\xac"}},
      {"\xe3\x80\x80 ", {""}},
      // One byte-order mark at the very start is dropped.
      {"\xef\xbb\xbf"
       "a",
       {"a"}},
      {"\xef\xbb\xbf\xef\xbb\xbf"
       "a",
       {"\xef\xbb\xbf"
        "a"}},
      {"a\n\xef\xbb\xbf"
       "b",
       {"a",
        "\xef\xbb\xbf"
        "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_source_lines(c.text), c.lines) << c.text;
}

TEST_F(SourceLoadingTest, KeptLinesCarryTheirNumbersAndColumns) {
  const std::string path = dir.write("f.asm", "\n   \n; comment\n\t\t\n\tlda #1  \r\nnop\n");
  SourceLines lines;
  test::Outcome o = test::capture([&] { lines = load_source_file(path); });
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(*lines.fname, path);
  EXPECT_EQ(lines.line_nr(0), 5);
  ASSERT_EQ(lines.tokens(0).size, 3u);
  EXPECT_EQ(lines.tokens(0)[0].column, 2);
  EXPECT_EQ(lines.line_nr(1), 6);
}

// Lines reach the tokeniser as the file's own bytes: a Latin-1 byte still
// names its character, and columns count characters.
TEST_F(SourceLoadingTest, StrayBytesAndWideCharactersInAFile) {
  const std::string path =
      dir.write("f.asm", "\xE9t\xE9 = 1\xA0\n\xE2\x82\xAC \xC3\xA9 x\xC2\xA0\n");
  SourceLines lines;
  test::Outcome o = test::capture([&] { lines = load_source_file(path); });
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(lines.size(), 2u);
  const TokenView first = lines.tokens(0), second = lines.tokens(1);
  ASSERT_EQ(first.size, 3u);
  EXPECT_EQ(*first[0].v.name, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(first[2].v.i, 1);
  ASSERT_EQ(second.size, 3u);
  EXPECT_EQ(second[0].kind, TOKEN::UNSUPPORTED);
  EXPECT_EQ(*second[1].v.name, "\xC3\xA9");
  EXPECT_EQ(second[1].column, 3);
  EXPECT_EQ(*second[2].v.name, "x");
  EXPECT_EQ(second[2].column, 5);
}

// A file's lines are held in chunks: every line reads its own tokens and
// number across the chunk boundaries, a rewritten line reads its new tokens,
// and releasing drops whole chunks only.
TEST_F(SourceLoadingTest, LinesHeldInChunks) {
  std::string text;
  std::vector<int> kept;  // the numbers of the lines with tokens
  for (int nr = 1; nr <= 2600; ++nr) {
    if (nr % 3 == 0) {
      text += "  ; no tokens\n";
      continue;
    }
    text += (nr % 2 ? "equb " : "equb 0, ") + std::to_string(nr) + "\n";
    kept.push_back(nr);
  }
  SourceLines lines = tokenise_source(text, intern("f.asm"));
  // The number that ends line i.
  auto last_value = [&](size_t i) {
    const TokenView t = lines.tokens(i);
    return t[t.size - 1].v.i;
  };
  ASSERT_EQ(lines.size(), kept.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines.line_nr(i), kept[i]) << i;
    ASSERT_EQ(lines.tokens(i).size, kept[i] % 2 ? 2u : 4u) << i;
    ASSERT_EQ(last_value(i), kept[i]) << i;
  }

  lines.rewrite(1500, test::line_tokens("rts : rts"));
  EXPECT_EQ(test::join(lines.tokens(1500)), "rts : rts");
  EXPECT_EQ(lines.line_nr(1500), kept[1500]);
  EXPECT_EQ(last_value(1499), kept[1499]);
  EXPECT_EQ(last_value(1501), kept[1501]);

  EXPECT_FALSE(lines.can_release_before(SourceLines::LINES_PER_CHUNK - 1));
  ASSERT_TRUE(lines.can_release_before(1500));
  lines.release_before(1500);  // the first chunk only: line 1500 is in the second
  EXPECT_EQ(lines.released, 1u);
  EXPECT_TRUE(lines.chunks[0].tokens.empty());
  EXPECT_EQ(test::join(lines.tokens(1500)), "rts : rts");
  EXPECT_EQ(last_value(SourceLines::LINES_PER_CHUNK), kept[SourceLines::LINES_PER_CHUNK]);
  EXPECT_FALSE(lines.can_release_before(1500));
  lines.release_before(lines.size());  // all but the last, partly filled chunk
  EXPECT_EQ(lines.released, lines.chunks.size() - 1);
  EXPECT_EQ(last_value(lines.size() - 1), kept.back());
}

// A file is read in pieces: a line end, a CRLF or a long line that straddles
// two pieces reads as it does in the whole text, and only the file's first
// bytes can be a byte-order mark.
TEST_F(SourceLoadingTest, FilesReadInPieces) {
  // Every line as "<number>: <tokens>".
  auto describe = [](const SourceLines& lines) {
    Lines out;
    for (size_t i = 0; i < lines.size(); ++i)
      out.push_back(std::to_string(lines.line_nr(i)) + ": " + test::join(lines.tokens(i)));
    return out;
  };
  // Lines of "nop" up to four bytes before the end of the first piece.
  std::string filler;
  while (filler.size() + 4 < SOURCE_READ_PIECE) filler += "nop\n";
  ASSERT_EQ(filler.size() + 4, SOURCE_READ_PIECE);
  const std::string bom = "\xEF\xBB\xBF";
  const std::string cases[] = {
      filler + "rts\r\nrti\n",                               // a CRLF across the pieces
      filler + "rts\rrti",                                   // a lone CR ends the piece
      filler + "rts\nrti\r",                                 // an LF ends it
      filler + "rts\n" + bom + "rti\n",                      // a mark that starts the second
      filler + "; " + std::string(600000, 'x') + "\r\nrti",  // a line over two boundaries
      bom + filler + "rts\r\n\r\n\rrti\r",                   // the file's own mark
  };
  for (const std::string& text : cases) {
    const SourceLines lines = load_text(text);
    const Lines whole = describe(tokenise_source(text, lines.fname));
    EXPECT_EQ(describe(lines), whole) << text.substr(filler.size());
    EXPECT_TRUE(whole.back().ends_with(" rti")) << text.substr(filler.size());
  }
}

// Whatever the size of the pieces, a file reads as its whole text does: line
// ends, a CRLF or a byte-order mark split between pieces, lines that span
// many pieces, and the columns in them.
TEST_F(SourceLoadingTest, FilesReadInSmallPieces) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string cases[] = {
      "nop\r\nrts\rrti\n\nclc\r\r\nsec",
      "\r\n\r\r\n\n\rnop\r",
      bom + "lda #1\r\n" + bom + "x\r",
      bom,
      "\xEF\xBB",  // a mark cut short is a line of text
      "\xEF\xBB\n",
      // Lines longer than many pieces, tokens across the piece boundaries.
      "  equb 1, 22, 333 ; " + std::string(40, 'c') + "\r\n\tx = \"" + std::string(30, 's') +
          "\" : lda #1 \t \r",
      std::string(50, ' ') + "nop" + std::string(20, ' ') + "\n" + std::string(70, ';'),
      "\xC3\xA9t\xC3\xA9 = 1 : \xC3\xA9  x\n\xE2\x82\xAC \xC3\xA9 y\xC2\xA0\r\n",
  };
  for (const std::string& text : cases) {
    const Lines whole = numbered_lines(tokenise_source(text, intern("f.asm")));
    for (size_t piece : {1, 2, 3, 4, 5, 7, 16, 64}) {
      const SourceLines lines = load_text(text, piece);
      EXPECT_EQ(numbered_lines(lines), whole) << "piece " << piece << ": " << text;
    }
  }
}

// A line of more bytes than the bound ends the run at that line, however it
// ends and whatever the pieces; the bytes up to the line end count, trailing
// white space too, but not a byte-order mark. Earlier lines are tokenised
// first, so their errors come first.
TEST_F(SourceLoadingTest, LinesLongerThanTheBound) {
  const std::string too_long = ": source line longer than 4 bytes";
  struct Case {
    std::string text;
    std::string report;  // after "file <path>, ", or none
  };
  const Case cases[] = {
      {"abcd", ""},
      {"abcd\nabcd\r\nabcd\rabcd\n", ""},
      {"\xEF\xBB\xBF"
       "abcd\r",
       ""},
      {"abcde", "line 1" + too_long},
      {"abcd \n", "line 1" + too_long},
      {"ab\nabcde\n", "line 2" + too_long},
      {"ab\r\n\rabcde", "line 3" + too_long},
      {"ab\r\n\rabcdefghijklmnopqrstuvwxyz", "line 3" + too_long},
      {"\"ab\nabcde\n", "line 1: unterminated string"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {1, 2, 3, 4, 5, 8, 64}) {
      SetUp();
      const std::string path = dir.write("f.asm", c.text);
      test::Outcome o = test::capture([&] { load_source_file(path, piece, 4); });
      const std::string want =
          c.report.empty() ? "" : "*** error in pass 1: file " + path + ", " + c.report + "\n";
      EXPECT_EQ(o.err, want) << "piece " << piece << ": " << c.text;
      EXPECT_EQ(o.status, want.empty() ? 0 : 1);
    }
  }
}

// A file of more lines than the bound ends the run at its first line past
// them, at the file's name, empty lines counted too; a line past them that
// is also too long reports the lines, not a line number that does not fit.
// The real bound is the largest int, as every line number is one.
TEST_F(SourceLoadingTest, FilesLongerThanTheBoundOnLines) {
  struct Case {
    std::string text;
    bool fits;
  };
  const Case cases[] = {
      {"a\nb\nc", true},
      {"a\nb\nc\n", true},
      {"a\r\nb\rc\r\n", true},
      {"a\nb\nc\nd", false},
      {"\n\n\n\n", false},
      {"a\nb\nc\n\n", false},
      {"a\nb\nc\nabcdefgh", false},
  };
  for (const Case& c : cases) {
    for (size_t piece : {1, 2, 3, 64}) {
      SetUp();
      const std::string path = dir.write("f.asm", c.text);
      test::Outcome o = test::capture([&] { load_source_file(path, piece, 4, 3); });
      EXPECT_EQ(
          o.err,
          c.fits ? "" : "*** error in pass 1: file " + path + ": source file longer than 3 lines\n")
          << "piece " << piece << ": " << c.text;
    }
  }
  EXPECT_EQ(MAX_SOURCE_LINES, std::numeric_limits<int>::max());
}

// Whether a line is all ASCII, which lets a column be its byte offset, is
// judged for each piece of the file: a wide character in one piece changes
// no column in the other, and one in the piece's last bytes still counts.
TEST_F(SourceLoadingTest, ColumnsInEachPieceOfAFile) {
  std::string filler;
  while (filler.size() + 4 <= SOURCE_READ_PIECE) filler += "nop\n";
  const std::string wide = "\xC3\xA9\xC3\xA9 x\n";  // "éé x": x in column 4, byte 5
  const std::string plain = "  ab x\n";             // x in column 6
  const std::string cases[] = {
      filler + wide + plain,                      // the wide line starts the second piece
      wide + filler + plain,                      // it is in the first, the plain line not
      filler.substr(wide.size()) + wide + plain,  // it ends the first piece
      plain + plain + plain + wide,               // one piece, wide only in its last 8 bytes
  };
  for (const std::string& text : cases) {
    const SourceLines lines = load_text(text);
    int seen = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TokenView t = lines.tokens(i);
      if (t.size != 2 || *t[1].v.name != "x") continue;
      EXPECT_EQ(t[1].column, *t[0].v.name == "ab" ? 6 : 4) << lines.line_nr(i);
      ++seen;
    }
    EXPECT_GE(seen, 2);
  }
}

// Each file loaded is known by its identity, so that no output replaces it.
TEST_F(SourceLoadingTest, LoadedFilesAreKnownByIdentity) {
  load_text("nop\n");
  FileId id;
  ASSERT_TRUE(file_id(dir.at("f.asm"), id));
  EXPECT_EQ(tokeniser_state.source_ids, std::set<FileId>{id});
}

TEST_F(SourceLoadingTest, FilesThatCannotBeRead) {
  test::Outcome o = test::capture([&] { load_source_file(dir.path); });
  EXPECT_EQ(o.err,
            "*** error in pass 1: failed to open source file '" + dir.path + "': Is a directory\n");
  o = test::capture([&] { load_source_file(dir.path + "/none.asm"); });
  EXPECT_EQ(o.err, "*** error in pass 1: failed to open source file '" + dir.path +
                       "/none.asm': No such file or directory\n");
  ASSERT_EQ(mkfifo((dir.path + "/pipe.asm").c_str(), 0600), 0);
  o = test::capture([&] { load_source_file(dir.path + "/pipe.asm"); });
  EXPECT_EQ(o.err, "*** error in pass 1: failed to open source file '" + dir.path +
                       "/pipe.asm': not a regular file\n");
  if (geteuid() != 0) {  // permissions do not bind the superuser
    const std::string path = dir.write("locked.asm", "nop\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    o = test::capture([&] { load_source_file(path); });
    EXPECT_EQ(o.err, "*** error in pass 1: failed to open source file '" + path +
                         "': Permission denied\n");
  }
}

}  // namespace
}  // namespace vorel
