// The name table's debug dump: one line per entry in the table's order,
// indented by scope depth, in the line form of each entry kind.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/state.h"
#include "support.h"
#include "symbols/symbols.h"

namespace vorel {
namespace {

std::string dump() {
  test::Outcome o = test::capture([] { nametable_pretty_print(); });
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  return o.out;
}

Value int_value(long v) { return Value(mpz_class(v)); }

class NametableDump : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(NametableDump, EmptyTable) { EXPECT_EQ(dump(), "<empty nametable>\n\n"); }

TEST_F(NametableDump, BuiltInSymbolsComeFirst) {
  add_to_nametable("PI", ROOT_SCOPE, ROOT_SCOPE, Value(M_PI));
  add_to_nametable("FALSE", ROOT_SCOPE, ROOT_SCOPE, int_value(0));
  add_to_nametable("TRUE", ROOT_SCOPE, ROOT_SCOPE, int_value(-1));
  add_to_nametable("VERSION", ROOT_SCOPE, ROOT_SCOPE, int_value(PROG_VERSION));
  add_to_nametable(
      "DEBUG", ROOT_SCOPE, ROOT_SCOPE,
      RpnList{make_identifier(intern("$PC"), 1), make_integer(1LL), make_token(TOKEN::PLUS)});
  EXPECT_EQ(dump(),
            "PI=3.141592653589793\n"
            "FALSE=$00 (0)\n"
            "TRUE=-1\n"
            "VERSION=$12 (18)\n"
            "DEBUG=$0 1 + (eval scope=(0,))\n");
}

TEST_F(NametableDump, PlainValueForms) {
  struct Case {
    Value value;
    const char* line;
  };
  const Case cases[] = {
      {int_value(0), "v=$00 (0)"},
      {int_value(15), "v=$0f (15)"},
      {int_value(255), "v=$ff (255)"},
      {int_value(256), "v=$0100 (256)"},
      {int_value(4095), "v=$0fff (4095)"},
      {int_value(65535), "v=$ffff (65535)"},
      {int_value(65536), "v=65536"},
      {int_value(-1), "v=-1"},
      {Value(mpz_class("123456789012345678901234567890")), "v=123456789012345678901234567890"},
      {Value(3.0), "v=3.0"},
      {Value(2.5e-05), "v=2.5e-05"},
      {Value(1e16), "v=1e+16"},
      {Value(-0.0), "v=-0.0"},
      {Value(std::string("")), "v=\"\""},
      {Value(std::string("a\nb\"c'd\\e")), "v=\"a\\nb\\\"c\\'d\\\\e\""},
  };
  for (const Case& c : cases) {
    symbols_state.nametable.clear();
    add_to_nametable("v", ROOT_SCOPE, ROOT_SCOPE, c.value);
    EXPECT_EQ(dump(), std::string(c.line) + "\n");
  }
}

TEST_F(NametableDump, IndentationFollowsDepthAndOrderIsKept) {
  ScopeId block = nametable_level_down(ROOT_SCOPE);
  ScopeId inner = nametable_level_down(block);
  ScopeId other = scope_from_numbers({0, 1});
  add_to_nametable("outer", block, block, int_value(0x1000));
  add_to_nametable("deep", inner, inner, int_value(0x1002));
  add_to_nametable(
      "x", other, other,
      RpnList{make_integer(3LL), make_identifier(intern("y"), 7), make_token(TOKEN::PLUS)});
  add_to_nametable("g", ROOT_SCOPE, inner, RpnList{make_identifier(intern("deep"), 3)});
  const std::string after_pass1 =
      "  outer=$1000 (4096)\n"
      "    deep=$1002 (4098)\n"
      "  x=3 y + (eval scope=(0, 1))\n"
      "g=deep (eval scope=(0, 0, 0))\n";
  EXPECT_EQ(dump(), after_pass1);
  EXPECT_EQ(dump(), after_pass1);  // the dump changes nothing

  // An evaluated expression shows as its value, in the same place.
  update_in_nametable_upstream("x", scope_from_numbers({0, 1, 7}), int_value(10));
  EXPECT_EQ(dump(),
            "  outer=$1000 (4096)\n"
            "    deep=$1002 (4098)\n"
            "  x=$0a (10)\n"
            "g=deep (eval scope=(0, 0, 0))\n");
}

// Loop variables kept as bindings show where a slot of theirs would: in the
// order they were stored among the other entries, indented by their scope,
// in a plain integer's form; one stored over keeps that place.
TEST_F(NametableDump, LoopVariablesShowInTheOrderTheyWereStored) {
  add_to_nametable("before", ROOT_SCOPE, ROOT_SCOPE, int_value(1));
  const ScopeId outer = nametable_level_down(ROOT_SCOPE);
  const ScopeId d1 = nametable_level_down(outer);
  add_integer_to_nametable(intern("i"), d1, 0);
  add_to_nametable("a", d1, d1, int_value(2));
  add_to_nametable("b", d1, d1, int_value(3));
  const ScopeId d2 = nametable_level_down(outer);
  add_integer_to_nametable(intern("i"), d2, 300);
  const ScopeId inner = nametable_level_down(d2);
  add_integer_to_nametable(intern("j"), inner, -5);
  const ScopeId d3 = nametable_level_down(outer);
  add_integer_to_nametable(intern("i"), d3, INT64_MIN);
  add_to_nametable("after", ROOT_SCOPE, ROOT_SCOPE, int_value(4));
  EXPECT_EQ(dump(),
            "before=$01 (1)\n"
            "    i=$00 (0)\n"
            "    a=$02 (2)\n"
            "    b=$03 (3)\n"
            "    i=$012c (300)\n"
            "      j=-5\n"
            "    i=-9223372036854775808\n"
            "after=$04 (4)\n");
  add_to_nametable("i", d2, d2, RpnList{make_integer(7LL)});
  EXPECT_EQ(dump(),
            "before=$01 (1)\n"
            "    i=$00 (0)\n"
            "    a=$02 (2)\n"
            "    b=$03 (3)\n"
            "    i=7 (eval scope=(0, 0, 1))\n"
            "      j=-5\n"
            "    i=-9223372036854775808\n"
            "after=$04 (4)\n");
  // A table of bindings alone is not empty; a reset one is.
  reset_state();
  add_integer_to_nametable(intern("k"), nametable_level_down(ROOT_SCOPE), 9);
  EXPECT_EQ(dump(), "  k=$09 (9)\n");
  reset_state();
  EXPECT_EQ(dump(), "<empty nametable>\n\n");
}

// Only so many names get a tag that bindings tell them apart by; the names
// after them are kept as entries. Either way each variable shows once, and
// a scope between them that binds nothing shows nothing, however many names
// came before.
TEST_F(NametableDump, LoopVariablesPastTheTaggedNamesShowOnceEach) {
  constexpr int NAMES = MAX_TAG + 3;
  std::string want;
  for (int k = 0; k < NAMES; ++k) {
    nametable_level_down(ROOT_SCOPE);  // binds nothing
    const std::string name = "v" + std::to_string(k);
    add_integer_to_nametable(intern(name), nametable_level_down(ROOT_SCOPE), -k);
    want += "  " + name + "=" + (k == 0 ? "$00 (0)" : std::to_string(-k)) + "\n";
  }
  EXPECT_EQ(dump(), want);
}

TEST_F(NametableDump, MacroLines) {
  auto with_params = std::make_shared<MacroInfo>();
  with_params->macro_params = {intern("a"), intern("b")};
  with_params->macro_body = {make_identifier(intern("lda"), 3), make_identifier(intern("a"), 7),
                             make_token(TOKEN::COLON)};
  auto no_params = std::make_shared<MacroInfo>();
  no_params->macro_body = {make_identifier(intern("nop"), 3), make_token(TOKEN::COLON),
                           make_identifier(intern("rts"), 3)};
  auto one_param = std::make_shared<MacroInfo>();
  one_param->macro_params = {intern("n")};
  add_to_nametable("@m", ROOT_SCOPE, ROOT_SCOPE, with_params);
  add_to_nametable("@quiet", ROOT_SCOPE, ROOT_SCOPE, no_params);
  add_to_nametable("@e", ROOT_SCOPE, ROOT_SCOPE, std::make_shared<MacroInfo>());
  add_to_nametable("@one", ROOT_SCOPE, ROOT_SCOPE, one_param);
  EXPECT_EQ(dump(),
            "macro m a, b lda a : endmacro\n"
            "macro quiet nop : rts endmacro\n"
            "macro e endmacro\n"
            "macro one n endmacro\n");
}

}  // namespace
}  // namespace vorel
