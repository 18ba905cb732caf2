// A file's lines kept packed until read: every token comes back with every
// field as it went in, payloads keep their holders, and reads, rewrites,
// appends and releases work in any order across the chunks.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "frame/state.h"
#include "pass1_support.h"
#include "tokeniser/tokeniser.h"

namespace vorel {
namespace {

constexpr size_t CHUNK = SourceLines::LINES_PER_CHUNK;

class LinePackingTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

// Lines packed from the first chunk on, as a large file's are past its
// first ones.
SourceLines packed_lines() {
  SourceLines lines;
  lines.packed_from = 0;
  return lines;
}

// A token with fields set by hand, as no maker gives them.
Token odd_token(TOKEN kind, uint8_t sub, int32_t column, int64_t value) {
  Token t = make_token(kind);
  t.sub = sub;
  t.column = column;
  t.v.i = value;
  return t;
}

// Every field of two tokens, bit for bit (a payload is the same object).
bool same_fields(const Token& a, const Token& b) {
  return std::memcmp(static_cast<const void*>(static_cast<const TokenFields*>(&a)),
                     static_cast<const void*>(static_cast<const TokenFields*>(&b)),
                     sizeof(TokenFields)) == 0;
}

// Tokens of every kind with the edges of their fields: those that pack into
// a word and those that must be kept whole.
std::vector<Token> every_kind_of_token() {
  std::vector<Token> out;
  const Name a = intern("alpha"), b = intern("b");
  for (int column : {0, 1, 2, 65535, 65536, std::numeric_limits<int32_t>::max(), -1,
                     std::numeric_limits<int32_t>::min()})
    out.push_back(make_identifier(a, column));
  out.push_back(make_identifier(b, 7));
  out.push_back(make_identifier(nullptr, 3));  // far from any name: kept whole
  for (SCOPE s : {SCOPE::ROOT, SCOPE::PARENT, SCOPE::CURRENT, SCOPE::PARAM})
    out.push_back(make_labeldef(b, s));
  const long long values[] = {0,
                              1,
                              -1,
                              std::numeric_limits<int32_t>::max(),
                              int64_t{std::numeric_limits<int32_t>::max()} + 1,
                              std::numeric_limits<int32_t>::min(),
                              int64_t{std::numeric_limits<int32_t>::min()} - 1,
                              std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
  for (INT_TYPE n : {INT_TYPE::DECIMAL, INT_TYPE::HEXADECIMAL, INT_TYPE::BINARY, INT_TYPE::CHAR})
    for (long long v : values) out.push_back(make_integer(v, n));
  out.push_back(make_integer(mpz_class("1180591620717411303424"), INT_TYPE::HEXADECIMAL));
  out.push_back(make_integer(mpz_class("-1180591620717411303425"), INT_TYPE::BINARY));
  for (double f : {0.0, -0.0, 1.5, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::denorm_min()})
    out.push_back(make_float(f));
  out.push_back(make_float(std::bit_cast<double>(uint64_t{0x7FF8000000000123})));  // NaN payload
  out.push_back(make_string(""));
  out.push_back(make_string("text"));
  for (SCOPE s : {SCOPE::ROOT, SCOPE::PARENT, SCOPE::CURRENT, SCOPE::PARAM})
    out.push_back(make_assignment(s));
  for (char32_t c : {U'\x01', U'\u00A0', U'\U0001F600', U'\U0010FFFF'})
    out.push_back(make_unsupported(c));
  for (int k = static_cast<int>(TOKEN::LEFT_PAREN); k <= static_cast<int>(TOKEN::EOL); ++k)
    if (k != static_cast<int>(TOKEN::ASSIGNMENT) && k != static_cast<int>(TOKEN::UNSUPPORTED))
      out.push_back(make_token(static_cast<TOKEN>(k)));
  // Fields that no maker sets.
  out.push_back(odd_token(TOKEN::COMMA, 0, 5, 0));
  out.push_back(odd_token(TOKEN::HASH, 2, 0, 0));
  out.push_back(odd_token(TOKEN::PLUS, 0, 0, 9));
  out.push_back(odd_token(TOKEN::INTEGER, 0, 3, 4));
  out.push_back(odd_token(TOKEN::LABELDEF, 200, 0, 0));
  out.push_back(odd_token(static_cast<TOKEN>(0), 0, 0, 0));
  out.push_back(odd_token(static_cast<TOKEN>(200), 1, 2, 3));
  return out;
}

// Appends the tokens as lines of one to four tokens, numbered from `nr` in
// steps that vary, and gives the lines as appended.
std::vector<std::vector<Token>> append_as_lines(SourceLines& lines, const std::vector<Token>& all,
                                                int nr) {
  std::vector<std::vector<Token>> appended;
  for (size_t at = 0, n = 1; at < all.size(); at += n, n = n % 4 + 1) {
    std::vector<Token> line(
        all.begin() + static_cast<std::ptrdiff_t>(at),
        all.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, all.size())));
    append_line(lines, nr, line);
    nr += static_cast<int>(n);
    appended.push_back(std::move(line));
  }
  return appended;
}

void expect_line(const SourceLines& lines, size_t i, const std::vector<Token>& want) {
  const TokenView got = lines.tokens(i);
  ASSERT_EQ(got.size, want.size()) << "line " << i;
  for (size_t k = 0; k < want.size(); ++k)
    EXPECT_TRUE(same_fields(got[k], want[k]))
        << "line " << i << " token " << k << ": " << token_to_string(want[k]);
}

TEST_F(LinePackingTest, EveryTokenComesBackWithEveryField) {
  const std::vector<Token> all = every_kind_of_token();
  SourceLines lines = packed_lines();
  std::vector<std::vector<Token>> want;
  // Three chunks, the names of each first met at a different place: the
  // third starts with a null name, so no other name of it lies near it.
  int nr = 1;
  auto add = [&](const std::vector<Token>& line) {
    append_line(lines, nr++, line);
    want.push_back(line);
  };
  auto add_all = [&] {
    for (auto& line : append_as_lines(lines, all, nr)) want.push_back(std::move(line));
    nr += 1000;
  };
  while (lines.size() + all.size() < 2 * CHUNK) add_all();
  while (lines.size() < 2 * CHUNK) add({make_token(TOKEN::COLON)});
  add({make_identifier(nullptr, 1), make_identifier(intern("alpha"), 1)});
  add_all();
  lines.finish_packing();
  // The last chunk first, then the others.
  for (size_t i = lines.size(); i-- > 0;) expect_line(lines, i, want[i]);
  int last = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_GT(lines.line_nr(i), last);
    last = lines.line_nr(i);
  }
}

TEST_F(LinePackingTest, PayloadsKeepTheirHolders) {
  const Token text = make_string("held");
  const Token big = make_integer(mpz_class("100000000000000000000"));
  auto holders = [](const Token& t) { return t.payload()->holders; };
  SourceLines lines = packed_lines();
  for (size_t i = 0; i < CHUNK + 2; ++i)
    append_line(lines, static_cast<int>(i + 1), std::vector<Token>{text, big});
  EXPECT_EQ(holders(text), CHUNK + 3);  // the token's own, one a line
  EXPECT_EQ(holders(big), CHUNK + 3);
  // Reading a chunk moves its tokens out of the packed ones.
  EXPECT_EQ(token_text(lines.tokens(CHUNK)[0]), "held");
  EXPECT_EQ(token_integer(lines.tokens(CHUNK + 1)[1]), mpz_class("100000000000000000000"));
  EXPECT_EQ(holders(text), CHUNK + 3);
  // Dropping a chunk that was never read lets go of its payloads too.
  lines.release_before(CHUNK);
  EXPECT_EQ(holders(text), 3u);
  EXPECT_EQ(holders(big), 3u);
  EXPECT_EQ(token_text(lines.tokens(CHUNK + 1)[0]), "held");
}

// A view of a line stays good while its chunk is held, whatever other
// chunks are read; a rewrite before or after the chunk is read shows, and
// leaves the chunk's other lines as they were; released lines make room
// and the later lines still read.
TEST_F(LinePackingTest, ReadsRewritesAndReleasesInAnyOrder) {
  SourceLines lines = packed_lines();
  for (int nr = 1; nr <= 3500; ++nr) {
    const std::string text =
        "lda #" + std::to_string(nr) + " : equs \"s" + std::to_string(nr) + "\"";
    append_line(lines, nr, tokenise(text, intern("f.asm"), nr).tokens);
  }
  lines.finish_packing();
  ASSERT_EQ(lines.size(), 3500u);
  auto value_of_line = [&](size_t i) { return lines.tokens(i)[2].v.i; };

  const TokenView later = lines.tokens(1500);
  EXPECT_EQ(value_of_line(10), 11);  // another chunk read after it
  EXPECT_EQ(value_of_line(3400), 3401);
  EXPECT_EQ(lines.tokens(1500).data, later.data);
  EXPECT_EQ(later[2].v.i, 1501);
  EXPECT_EQ(token_text(later[5]), "s1501");

  lines.rewrite(1500, test::line_tokens("rts : rts"));
  lines.rewrite(2500, test::line_tokens("nop"));  // a chunk not read yet
  EXPECT_EQ(test::join(lines.tokens(1500)), "rts : rts");
  EXPECT_EQ(test::join(lines.tokens(2500)), "nop");
  EXPECT_EQ(value_of_line(1499), 1500);
  EXPECT_EQ(value_of_line(2501), 2502);
  EXPECT_EQ(lines.line_nr(2500), 2501);

  lines.release_before(3000);
  EXPECT_EQ(lines.released, 2u);
  EXPECT_TRUE(lines.chunks[1].tokens.empty());
  EXPECT_EQ(test::join(lines.tokens(2500)), "nop");
  EXPECT_EQ(value_of_line(3499), 3500);
  EXPECT_EQ(token_text(lines.tokens(3072)[5]), "s3073");
}

// Lines appended after the last chunk was read join its unpacked tokens;
// lines appended after the packing ended take it up again.
TEST_F(LinePackingTest, LinesAppendedAfterReadsAndPauses) {
  const std::vector<Token> all = every_kind_of_token();
  SourceLines lines = packed_lines();
  std::vector<std::vector<Token>> want;
  auto append = [&](int nr) {
    for (auto& line : append_as_lines(lines, all, nr)) want.push_back(std::move(line));
  };
  append(1);
  expect_line(lines, 0, want[0]);  // reads the chunk being packed
  append(500);
  lines.finish_packing();
  append(1000);  // packed again from where the chunk stood
  while (lines.size() < CHUNK + 10) append(static_cast<int>(lines.size()) * 10);
  lines.finish_packing();
  append(100000);
  for (size_t i = 0; i < lines.size(); ++i) expect_line(lines, i, want[i]);
}

// A file's first chunks hold their tokens unpacked from the start; the
// later ones wait packed, and both read the same.
TEST_F(LinePackingTest, OnlyALargeFilesLaterChunksArePacked) {
  const size_t n = (SourceLines::PACKED_FROM + 1) * CHUNK + 5;
  std::string text;
  for (size_t nr = 1; nr <= n; ++nr) text += "equs \"t" + std::to_string(nr) + "\", 7\n";
  SourceLines lines = tokenise_source(text, intern("f.asm"));
  ASSERT_EQ(lines.size(), n);
  const LineChunk& first = lines.chunks[0];
  const LineChunk& last_unpacked = lines.chunks[SourceLines::PACKED_FROM - 1];
  const LineChunk& packed = lines.chunks[SourceLines::PACKED_FROM];
  EXPECT_TRUE(first.unpacked && last_unpacked.unpacked);
  EXPECT_TRUE(first.packed.words.empty());
  EXPECT_FALSE(packed.unpacked);
  EXPECT_FALSE(packed.packed.words.empty());
  for (size_t i :
       {size_t{0}, SourceLines::PACKED_FROM * CHUNK - 1, SourceLines::PACKED_FROM * CHUNK, n - 1}) {
    EXPECT_EQ(token_text(lines.tokens(i)[1]), "t" + std::to_string(i + 1)) << "line " << i;
    EXPECT_EQ(lines.tokens(i)[3].v.i, 7);
  }
}

}  // namespace
}  // namespace vorel
