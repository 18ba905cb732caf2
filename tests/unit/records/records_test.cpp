// The command records' shared readers: each shape's kind, directive word and
// scope, and cheap copies that share their expressions.
#include <gtest/gtest.h>

#include "pass1_support.h"

namespace vorel {
namespace {

class CommandRecordsTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

TEST_F(CommandRecordsTest, KindWordAndScopeOfEveryShape) {
  const ScopeId s = scope_from_numbers({0, 4});
  const SharedRpn rpn = share_rpn({});
  struct Case {
    Command cmd;
    CMD_TYPE kind;
    std::string_view word;
  };
  const Case cases[] = {
      {InstructionCmd{0xea, false, CPU::_6502, 1, rpn, std::nullopt, s}, CMD_TYPE::INSTRUCTION, ""},
      {DirLevelCmd{s}, CMD_TYPE::DIR_LEVEL, ""},
      {IntCmd{Directive::SKIP, rpn, 3, s}, CMD_TYPE::DIRECTIVE, "skip"},
      {OrgCmd{rpn, 1, rpn, 1, s}, CMD_TYPE::DIRECTIVE, "org"},
      {ByteDataCmd{Directive::EQUS, rpn, std::nullopt, s}, CMD_TYPE::DIRECTIVE, "equs"},
      {ExprCmd{Directive::GUARD, rpn, s}, CMD_TYPE::DIRECTIVE, "guard"},
      {PrintCmd{Directive::ERROR, rpn, stderr, s}, CMD_TYPE::DIRECTIVE, "error"},
      {CondCmd{Directive::ELIF, rpn, Value(mpz_class(1)), s}, CMD_TYPE::DIRECTIVE, "elif"},
      {ForCmd{rpn, Value(), rpn, Value(), rpn, Value(), s}, CMD_TYPE::DIRECTIVE, "for"},
      {IncludeCmd{rpn, nullptr, nullptr, s}, CMD_TYPE::DIRECTIVE, "include"},
      {IncbinCmd{rpn, nullptr, nullptr, rpn, 0, rpn, 0, s}, CMD_TYPE::DIRECTIVE, "incbin"},
      {ExportCmd{rpn, nullptr, s}, CMD_TYPE::DIRECTIVE, "export"},
      {SaveCmd{rpn, rpn, rpn, rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "save"},
      {CopyblockCmd{rpn, rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "copyblock"},
      {ClearCmd{rpn, rpn, s}, CMD_TYPE::DIRECTIVE, "clear"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cmd.kind(), c.kind) << c.word;
    EXPECT_EQ(directive_word(c.cmd), c.word);
    EXPECT_EQ(command_scope(c.cmd), s) << c.word;
  }
}

// Large shapes are boxed, small ones held in place; either way a record is
// read back as the shape it was made from, and as no other.
TEST_F(CommandRecordsTest, ShapesReadBackBoxedOrNot) {
  const SharedRpn rpn = share_rpn({});
  const Command for_cmd =
      ForCmd{rpn, Value(mpz_class(1)), rpn, Value(mpz_class(9)), rpn, Value(2.5), ROOT_SCOPE};
  const Command data_cmd = ByteDataCmd{Directive::EQUB, rpn, Value(mpz_class(7)), ROOT_SCOPE};
  static_assert(std::is_same_v<stored_shape_t<ForCmd>, Boxed<ForCmd>>);
  static_assert(std::is_same_v<stored_shape_t<ByteDataCmd>, ByteDataCmd>);
  ASSERT_NE(command_shape<ForCmd>(for_cmd), nullptr);
  EXPECT_EQ(command_shape<ForCmd>(for_cmd)->for_end, Value(mpz_class(9)));
  EXPECT_EQ(command_shape<ForCmd>(for_cmd)->for_step, Value(2.5));
  EXPECT_EQ(command_shape<ByteDataCmd>(for_cmd), nullptr);
  EXPECT_EQ(command_shape<ForCmd>(data_cmd), nullptr);
  ASSERT_NE(command_shape<ByteDataCmd>(data_cmd), nullptr);
  EXPECT_EQ(command_shape<ByteDataCmd>(data_cmd)->pass1_val, Value(mpz_class(7)));
  auto start = [](const Command& c) {
    return visit_command(
        [](const auto& shape) -> Value {
          if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, ForCmd>)
            return shape.for_start;
          else
            return Value(0.0);
        },
        c);
  };
  EXPECT_EQ(start(for_cmd), Value(mpz_class(1)));
  EXPECT_EQ(start(data_cmd), Value(0.0));
  // A copy of a boxed record shares the box.
  const Command copy = for_cmd;
  EXPECT_EQ(command_shape<ForCmd>(copy), command_shape<ForCmd>(for_cmd));
}

// A record's tag shares a byte with the shapes held in place: the fields
// around it read back whole, at their extreme values, and the record is
// still the shape it was made from.
TEST_F(CommandRecordsTest, FieldsBesideTheTagReadBack) {
  const SharedRpn rpn = share_rpn({});
  const Command ins = InstructionCmd{0xff, true, CPU::_65C02, INT32_MAX, rpn, std::nullopt, 7};
  const Command level = DirLevelCmd{UINT32_MAX, true};
  const Command skip = IntCmd{Directive::SKIP, rpn, INT64_MIN, UINT32_MAX};
  const Command clear = ClearCmd{rpn, rpn, 9};
  ASSERT_NE(command_shape<InstructionCmd>(ins), nullptr);
  EXPECT_EQ(command_shape<InstructionCmd>(ins)->opcode, 0xff);
  EXPECT_TRUE(command_shape<InstructionCmd>(ins)->force_absmode);
  EXPECT_EQ(command_shape<InstructionCmd>(ins)->cpu_type, CPU::_65C02);
  EXPECT_EQ(command_shape<InstructionCmd>(ins)->column, INT32_MAX);
  ASSERT_NE(command_shape<DirLevelCmd>(level), nullptr);
  EXPECT_EQ(command_shape<DirLevelCmd>(level)->dir, UINT32_MAX);
  EXPECT_TRUE(command_shape<DirLevelCmd>(level)->from_parent);
  ASSERT_NE(command_shape<IntCmd>(skip), nullptr);
  EXPECT_EQ(command_shape<IntCmd>(skip)->directive, Directive::SKIP);
  EXPECT_EQ(command_shape<IntCmd>(skip)->eval_scope, UINT32_MAX);
  EXPECT_EQ(command_shape<IntCmd>(skip)->pass1_val, INT64_MIN);
  ASSERT_NE(command_shape<ClearCmd>(clear), nullptr);
  EXPECT_EQ(command_shape<ClearCmd>(clear)->eval_scope, 9u);
  EXPECT_EQ(sizeof(Command), 24u);
}

// A recorded value reads like an optional Value; equal values are one.
TEST_F(CommandRecordsTest, RecordedValuesReadLikeOptionalValues) {
  const RecordedValue none, also_none = std::nullopt, from_empty = std::optional<Value>();
  EXPECT_FALSE(none);
  EXPECT_FALSE(also_none.has_value());
  EXPECT_FALSE(from_empty);
  EXPECT_FALSE(none == Value(mpz_class(0)));
  const RecordedValue seven = Value(mpz_class(7));
  const RecordedValue text = std::optional<Value>(Value(std::string("hi")));
  ASSERT_TRUE(seven);
  EXPECT_EQ(*seven, Value(mpz_class(7)));
  EXPECT_TRUE(seven == Value(mpz_class(7)));
  EXPECT_FALSE(seven == Value(7.0));
  EXPECT_EQ(std::get<std::string>(*text), "hi");
  EXPECT_EQ(RecordedValue(Value(mpz_class(7))).operator->(), seven.operator->());
  EXPECT_NE(RecordedValue(Value(-0.0)).operator->(), RecordedValue(Value(0.0)).operator->());
}

// Records are plain bytes: a copy points at the same expression and box,
// which the run keeps until the state is reset.
TEST_F(CommandRecordsTest, CopiesShareTheirExpressionsAndBoxes) {
  const SharedRpn rpn = share_rpn(test::line_tokens("1 + 2"));
  Command a = ExprCmd{Directive::ASSERT, rpn, ROOT_SCOPE};
  Command b = a;
  EXPECT_EQ(command_shape<ExprCmd>(b)->rpn.get(), rpn.get());
  EXPECT_EQ(test::join(command_shape<ExprCmd>(b)->rpn), "1 + 2");
  const Command save = SaveCmd{rpn, rpn, rpn, rpn, rpn, ROOT_SCOPE};
  const Command save_copy = save;
  EXPECT_EQ(command_shape<SaveCmd>(save_copy), command_shape<SaveCmd>(save));
  EXPECT_EQ(records_state.boxes.size(), 1u);
  reset_state();
  EXPECT_TRUE(records_state.boxes.empty());
}

// An instruction's pass-1 operand is a 16-bit word, or something pass 2 can
// only find changed.
TEST_F(CommandRecordsTest, RecordedWords) {
  const RecordedWord none, also_none = std::nullopt;
  EXPECT_FALSE(none);
  EXPECT_FALSE(also_none);
  EXPECT_FALSE(RecordedWord(std::optional<Value>()));
  struct Case {
    Value v;
    bool is_word;
    uint16_t word;
  };
  const Case cases[] = {
      {Value(mpz_class(0)), true, 0},
      {Value(mpz_class(0xffff)), true, 0xffff},
      {Value(mpz_class(0x10000)), false, 0},
      {Value(mpz_class(-1)), false, 0},
      {Value(5.0), false, 0},
      {Value(std::string("a")), false, 0},
  };
  for (const Case& c : cases) {
    const RecordedWord w = std::optional<Value>(c.v);
    EXPECT_TRUE(w);
    EXPECT_EQ(w.is_word(), c.is_word) << test::value_text(c.v);
    if (c.is_word) {
      EXPECT_EQ(w.word(), c.word);
    }
  }
}

// Entries read back with their own records, whatever the number of records
// of their neighbours, by index and in order.
TEST_F(CommandRecordsTest, CommandLinesKeepEachEntrysRecords) {
  const Name f = intern("f.asm");
  auto level = [](int64_t n) { return Command(DirLevelCmd{scope_from_numbers({0, n})}); };
  CommandLines lines;
  EXPECT_TRUE(lines.empty());
  lines.add(f, 1, {});
  lines.add(f, 2, std::vector<Command>{level(1), level(2)});
  lines.add(f, 2, {});
  lines.add(f, 7, std::vector<Command>{level(3)});
  lines.add(f, 8, {});
  ASSERT_EQ(lines.size(), 5u);
  const std::vector<std::pair<int, std::vector<int64_t>>> want = {
      {1, {}}, {2, {1, 2}}, {2, {}}, {7, {3}}, {8, {}}};
  size_t k = 0;
  for (const LineCommands& entry : lines) {
    ASSERT_LT(k, want.size());
    EXPECT_EQ(entry.fname, f);
    EXPECT_EQ(entry.line_nr, want[k].first) << k;
    std::vector<int64_t> got;
    for (const Command& c : entry.commands) got.push_back(scope_numbers(command_scope(c)).back());
    EXPECT_EQ(got, want[k].second) << k;
    EXPECT_EQ(test::describe(lines[k].commands), test::describe(entry.commands)) << k;
    ++k;
  }
  EXPECT_EQ(k, want.size());
  EXPECT_EQ(lines.front().line_nr, 1);
  EXPECT_THROW(lines.at(5), std::out_of_range);
  EXPECT_THROW(lines.at(1).commands.at(2), std::out_of_range);
}

// A scope change into a child of the scope just made current shares one
// record with that change; read back, the entry still shows both, and only
// such neighbours are joined.
TEST_F(CommandRecordsTest, ScopeChangesIntoAChildShareARecord) {
  auto level = [](const std::vector<int64_t>& numbers) {
    return Command(DirLevelCmd{scope_from_numbers(numbers)});
  };
  const Command print = ExprCmd{Directive::GUARD, share_rpn({}), ROOT_SCOPE};
  struct Case {
    std::vector<Command> records;
    size_t kept;
  };
  const Case cases[] = {
      {{level({0}), level({0, 3})}, 1},                             // a looping `next`
      {{level({0, 5}), level({0, 5, 1}), level({0, 5, 1, 1})}, 2},  // "{ { {"
      {{level({0, 1}), level({0, 2})}, 2},                          // siblings
      {{level({0, 2}), level({0})}, 2},                             // out, not in
      {{level({0, 6}), print, level({0, 6, 1})}, 3},                // not neighbours
      {{level({0}), level({0})}, 1},                                // the root is its own parent
  };
  CommandLines lines;
  for (const Case& c : cases) lines.add(intern("f.asm"), 1, c.records);
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(lines[k].commands.size(), cases[k].kept) << k;
    EXPECT_EQ(test::describe(lines[k].commands), test::describe(cases[k].records)) << k;
    EXPECT_EQ(command_scope(lines[k].commands.back()), command_scope(cases[k].records.back()));
  }
}

// Lines of records numbered in order, kept in chunks: however the lines fall
// on the chunks' edges, each entry reads back its own records as one span, in
// order, by iteration, by index and through at().
TEST_F(CommandRecordsTest, CommandLinesAcrossChunkEdges) {
  constexpr size_t C = CommandLines::RECORD_CHUNK;
  constexpr size_t E = size_t{1} << CommandLines::ENTRY_CHUNK_BITS;
  const SharedRpn rpn = share_rpn({});
  auto number = [](const Command& c) { return command_shape<IntCmd>(c)->pass1_val; };
  struct Case {
    const char* what;
    std::vector<size_t> counts;  // records per line
  };
  const Case cases[] = {
      {"lines filling a chunk exactly", {C / 2, C / 2, 1, 0}},
      {"a line crossing where the chunk ends", {C - 1, 2, 3}},
      {"empty lines at the chunk's end", {0, C - 1, 0, 1, 0, 0, 1, 0}},
      {"a line larger than a chunk", {3, C + 5, 0, 2, C, 1}},
      {"a larger line first", {2 * C + 1, C - 1, 1, 1}},
      {"only empty lines", {0, 0, 0}},
      {"more entries than an entry chunk holds", std::vector<size_t>(E + 2, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandLines lines;
    int64_t n = 0;
    for (size_t k = 0; k < c.counts.size(); ++k) {
      std::vector<Command> records;
      for (size_t j = 0; j < c.counts[k]; ++j)
        records.push_back(IntCmd{Directive::SKIP, rpn, n++, ROOT_SCOPE});
      lines.add(intern("f.asm"), static_cast<int>(k + 1), records);
    }
    ASSERT_EQ(lines.size(), c.counts.size());
    int64_t want = 0;
    size_t k = 0;
    for (const LineCommands& entry : lines) {
      ASSERT_EQ(entry.commands.size(), c.counts[k]) << k;
      EXPECT_EQ(entry.line_nr, static_cast<int>(k + 1));
      for (const Command& r : entry.commands) ASSERT_EQ(number(r), want++) << k;
      const LineCommands by_index = lines[k], checked = lines.at(k);
      EXPECT_EQ(by_index.commands.data(), entry.commands.data()) << k;
      EXPECT_EQ(checked.commands.data(), entry.commands.data()) << k;
      EXPECT_EQ(by_index.commands.size(), entry.commands.size()) << k;
      ++k;
    }
    EXPECT_EQ(want, n);
    EXPECT_THROW(lines.at(c.counts.size()), std::out_of_range);
  }
}

// A scope change into a child is joined with the one before it before the
// line is placed: a line that fits only once joined stays in the chunk, one
// that does not fit even so moves whole to the next, joined all the same.
TEST_F(CommandRecordsTest, JoinedScopeChangesAtAChunkEdge) {
  constexpr size_t C = CommandLines::RECORD_CHUNK;
  const SharedRpn rpn = share_rpn({});
  auto level = [](const std::vector<int64_t>& numbers) {
    return Command(DirLevelCmd{scope_from_numbers(numbers)});
  };
  const Command skip = IntCmd{Directive::SKIP, rpn, 1, ROOT_SCOPE};
  const std::vector<Command> fill(C - 2, skip);
  const std::vector<Command> joined = {level({0}), level({0, 3}), skip};
  const std::vector<Command> longer = {level({0}), level({0, 4}), skip};
  CommandLines lines;
  lines.add(intern("f.asm"), 1, fill);
  lines.add(intern("f.asm"), 2, joined);  // three records kept as two: the last room
  lines.add(intern("f.asm"), 3, longer);  // two kept, in a new chunk
  lines.add(intern("f.asm"), 4, joined);
  ASSERT_EQ(lines[1].commands.size(), 2u);
  EXPECT_EQ(lines[1].commands.data(), lines[0].commands.data() + (C - 2));
  EXPECT_TRUE(command_shape<DirLevelCmd>(lines[1].commands[0])->from_parent);
  EXPECT_EQ(scope_to_string(command_scope(lines[1].commands[0])), "(0, 3)");
  const CommandSpan moved = lines[2].commands;
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(test::describe(moved), test::describe(longer));
  EXPECT_EQ(scope_to_string(command_scope(moved[0])), "(0, 4)");
  EXPECT_EQ(command_shape<IntCmd>(moved[1])->pass1_val, 1);
  EXPECT_EQ(lines[3].commands.data(), moved.data() + 2);
  EXPECT_EQ(scope_to_string(command_scope(lines[3].commands[0])), "(0, 3)");
}

// An entry whose records come to one scope change keeps it in the entry:
// read back in order, by index, through at() and front(), it is the same
// record as given, and it takes no room among the records, so the entries
// around it still read their own, across the edges of groups of entries and
// of both kinds of chunk.
TEST_F(CommandRecordsTest, LoneScopeChangesReadBackFromTheirEntries) {
  constexpr size_t C = CommandLines::RECORD_CHUNK;
  constexpr size_t E = size_t{1} << CommandLines::ENTRY_CHUNK_BITS;
  constexpr size_t G = size_t{1} << CommandLines::ENTRY_GROUP_BITS;
  const SharedRpn rpn = share_rpn({});
  auto level = [](const std::vector<int64_t>& numbers, bool from_parent = false) {
    return Command(DirLevelCmd{scope_from_numbers(numbers), from_parent});
  };
  // Lines by kind: a count of records (0 for none), or one of these.
  constexpr int NEXT = -1;     // leave a scope and enter the next: one joined change
  constexpr int ENTER = -2;    // one plain change
  constexpr int JOINED = -3;   // one change that already stands for two
  constexpr int SIBLING = -4;  // two changes that cannot be joined
  struct Case {
    const char* what;
    std::vector<int> kinds;
  };
  auto repeat = [](std::vector<int> unit, size_t times, std::vector<int> tail = {}) {
    std::vector<int> out;
    for (size_t k = 0; k < times; ++k) out.insert(out.end(), unit.begin(), unit.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  const Case cases[] = {
      {"a loop's iterations past both kinds of chunk", repeat({1, NEXT}, E / 2 + G + 3, {1})},
      {"empty iterations past an entry chunk", repeat({NEXT}, E + G + 1, {2, 0, NEXT})},
      {"every kind of line", repeat({ENTER, 3, 0, JOINED, SIBLING, NEXT, 0}, 2 * G + 5)},
      {"changes around a line that moves to a new chunk",
       {static_cast<int>(C - 1), NEXT, 2, ENTER, static_cast<int>(C), NEXT, 1}},
      {"changes first and last", {NEXT, ENTER, 1, JOINED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandLines lines;
    std::vector<std::vector<Command>> given;
    int64_t n = 0;
    for (size_t k = 0; k < c.kinds.size(); ++k) {
      const int64_t s = static_cast<int64_t>(k % 5) + 1;
      std::vector<Command> records;
      if (c.kinds[k] == NEXT) records = {level({0}), level({0, s})};
      if (c.kinds[k] == ENTER) records = {level({0, s})};
      if (c.kinds[k] == JOINED) records = {level({0, s}, true)};
      if (c.kinds[k] == SIBLING) records = {level({0, 1}), level({0, 2})};
      for (int j = 0; j < c.kinds[k]; ++j)
        records.push_back(IntCmd{Directive::SKIP, rpn, n++, ROOT_SCOPE});
      lines.add(intern("f.asm"), static_cast<int>(k + 1), records);
      given.push_back(std::move(records));
    }
    ASSERT_EQ(lines.size(), given.size());
    EXPECT_EQ(lines.front().line_nr, 1);
    EXPECT_EQ(test::describe(lines.front().commands), test::describe(given[0]));
    size_t k = 0;
    int64_t want = 0;
    // Lone changes take no room: records kept in place follow the last ones
    // kept, unless they need a new chunk.
    const Command* last_end = nullptr;
    size_t used = 0;  // records in the last chunk
    for (const LineCommands& entry : lines) {
      ASSERT_EQ(test::describe(entry.commands), test::describe(given[k])) << k;
      EXPECT_EQ(entry.line_nr, static_cast<int>(k + 1));
      EXPECT_EQ(test::describe(lines[k].commands), test::describe(given[k])) << k;
      EXPECT_EQ(test::describe(lines.at(k).commands), test::describe(given[k])) << k;
      for (const Command& r : entry.commands) {
        if (const IntCmd* i = command_shape<IntCmd>(r)) {
          EXPECT_EQ(i->pass1_val, want++) << k;
        }
      }
      const size_t kept = c.kinds[k] == SIBLING ? 2 : static_cast<size_t>(std::max(c.kinds[k], 0));
      if (kept > 0) {
        if (last_end && used + kept <= C)
          EXPECT_EQ(entry.commands.data(), last_end) << k;
        else
          used = 0;
        used += kept;
        last_end = entry.commands.data() + kept;
      }
      ++k;
    }
    EXPECT_EQ(k, given.size());
    EXPECT_EQ(want, n);
  }
}

// A lone scope change read by index is held by what the read returns: copies
// and assignments hold their own, whatever becomes of the first. A scope
// beyond what an entry holds stays a record, read back the same.
TEST_F(CommandRecordsTest, LoneScopeChangesOutliveTheirReads) {
  const ScopeId last_in_entry = CommandLines::IN_ENTRY_SCOPES - 1;
  const std::pair<ScopeId, bool> changes[] = {
      {scope_from_numbers({0, 7}), false},
      {scope_from_numbers({0, 8}), true},
      {last_in_entry, true},
      {CommandLines::IN_ENTRY_SCOPES, false},
      {CommandLines::IN_ENTRY_SCOPES, true},
      {UINT32_MAX, true},
  };
  CommandLines lines;
  for (const auto& [dir, from_parent] : changes)
    lines.add(intern("f.asm"), 3, std::vector<Command>{DirLevelCmd{dir, from_parent}});
  std::vector<LineCommands> read;  // copied again as the vector grows
  for (size_t k = 0; k < lines.size(); ++k) read.push_back(lines[k]);
  LineCommands assigned = lines.at(1);
  assigned = lines.at(0);
  EXPECT_EQ(command_scope(assigned.commands.at(0)), changes[0].first);
  for (size_t k = 0; k < std::size(changes); ++k) {
    ASSERT_EQ(read[k].commands.size(), 1u) << k;
    const DirLevelCmd* change = command_shape<DirLevelCmd>(read[k].commands[0]);
    ASSERT_NE(change, nullptr) << k;
    EXPECT_EQ(change->dir, changes[k].first) << k;
    EXPECT_EQ(change->from_parent, changes[k].second) << k;
    EXPECT_EQ(read[k].line_nr, 3);
  }
  CommandLines moved = std::move(lines);
  EXPECT_EQ(command_scope(moved.at(5).commands[0]), UINT32_MAX);
  EXPECT_EQ(command_scope((*moved.begin()).commands[0]), changes[0].first);
}

// An empty entry is kept in the stored entry before it when their lines are
// close: read back in order, by index and through at(), every entry has its
// own line and records, whether kept alone or not, across the edges of groups
// and of both kinds of chunk; records kept around them stay in one sequence.
TEST_F(CommandRecordsTest, EmptyEntriesKeptInTheEntryBefore) {
  constexpr int E = 1 << CommandLines::ENTRY_CHUNK_BITS;
  constexpr int G = 1 << CommandLines::ENTRY_GROUP_BITS;
  constexpr int R = CommandLines::FOLD_REACH;
  constexpr int TOP = 1 << 24;
  const SharedRpn rpn = share_rpn({});
  // Each entry: its line and its count of records (-1: one lone scope change).
  using Lines = std::vector<std::pair<int, int>>;
  auto loop = [](size_t times, Lines iteration, Lines tail = {}) {
    Lines out;
    for (size_t k = 0; k < times; ++k) out.insert(out.end(), iteration.begin(), iteration.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  struct Case {
    const char* what;
    Lines entries;
  };
  const Case cases[] = {
      {"a loop's empty for rest, past both kinds of chunk",
       loop(E / 2 + G + 3, {{5, 0}, {6, 1}, {7, 2}, {8, -1}}, {{5, 0}, {9, 1}})},
      {"at the edges of the reach and beyond",
       {{1000, 1},
        {1000 + R, 0},
        {2000, -1},
        {2000 - R, 0},
        {3000, 2},
        {3000 + R + 1, 0},
        {4000, 0},
        {4000 - R - 1, 0},
        {5000, 1},
        {5000, 0}}},
      {"runs of empty entries", loop(3 * G + 1, {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 0}})},
      {"empty first and lines at the edges of what an entry holds",
       {{3, 0},
        {TOP - 1, 1},
        {TOP - 1 - R, 0},
        {TOP, 1},
        {TOP, 0},
        {-5, 1},
        {-5, 0},
        {0, 2},
        {R, 0},
        {INT32_MAX, 0},
        {INT32_MAX, 0},
        {INT32_MIN, -1},
        {INT32_MIN, 0}}},
      {"only empty entries", loop(E + 5, {{7, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandLines lines;
    std::vector<std::vector<Command>> given;
    int64_t n = 0;
    for (size_t k = 0; k < c.entries.size(); ++k) {
      const auto [line, count] = c.entries[k];
      std::vector<Command> records;
      if (count < 0) records.push_back(DirLevelCmd{scope_from_numbers({0, 1 + int64_t(k % 3)})});
      for (int j = 0; j < count; ++j)
        records.push_back(IntCmd{Directive::SKIP, rpn, n++, ROOT_SCOPE});
      lines.add(intern("f.asm"), line, records);
      given.push_back(std::move(records));
    }
    ASSERT_EQ(lines.size(), given.size());
    size_t k = 0;
    int64_t want = 0;
    for (const LineCommands& entry : lines) {
      ASSERT_EQ(entry.line_nr, c.entries[k].first) << k;
      ASSERT_EQ(test::describe(entry.commands), test::describe(given[k])) << k;
      EXPECT_EQ(lines[k].line_nr, entry.line_nr) << k;
      EXPECT_EQ(lines.at(k).line_nr, entry.line_nr) << k;
      EXPECT_EQ(test::describe(lines[k].commands), test::describe(given[k])) << k;
      for (const Command& r : entry.commands) {
        if (const IntCmd* i = command_shape<IntCmd>(r)) {
          EXPECT_EQ(i->pass1_val, want++) << k;
        }
      }
      ++k;
    }
    EXPECT_EQ(k, given.size());
    EXPECT_EQ(want, n);
    EXPECT_THROW(lines.at(given.size()), std::out_of_range);
  }
}

// An entry's word holds its line, its count, its lone scope change and the
// line of an empty entry kept in it as differences of a few bits; at the edges
// of each field and beyond (where the entry is kept whole elsewhere), every
// entry reads back as given, in order, by index, through at() and in pass 2's
// walk.
TEST_F(CommandRecordsTest, EntryWordsAtTheEdgesOfTheirFields) {
  constexpr int RL = CommandLines::RECORDS_LINE_REACH;
  constexpr int SL = CommandLines::SCOPE_LINE_REACH;
  constexpr int F = CommandLines::FOLD_REACH;
  constexpr int64_t SR = CommandLines::SCOPE_REACH;
  constexpr int C = static_cast<int>(CommandLines::MAX_SHORT_COUNT);
  constexpr ScopeId BASE = 1 << 20;
  // An entry: its line, and a count of records (0: none) or, with `scope`
  // set, a lone scope change.
  struct Line {
    int line;
    int count = 0;
    int64_t scope = -1;
    bool from_parent = false;
  };
  auto scope = [&](int line, int64_t s, bool from_parent = false) {
    return Line{line, 0, s, from_parent};
  };
  struct Case {
    const char* what;
    std::vector<Line> entries;
  };
  const Case cases[] = {
      {"line differences of records",
       {{100, 1}, {100 + RL, 1}, {100, 1}, {100 + RL + 1, 1}, {100 - 1, 1}, {99 - RL - 1, 2}}},
      {"line differences of scope changes",
       {{500, 1},
        scope(500 + SL, BASE),
        scope(500 + SL - SL - 1, BASE + 1),
        scope(500 + 2 * SL + 1, BASE + 2, true),
        {300, 1},
        scope(300 - SL - 2, BASE + 3)}},
      {"scope differences",
       {scope(1, BASE), scope(2, BASE + SR), scope(3, BASE), scope(4, BASE + SR + 1, true),
        scope(5, BASE + 1), scope(6, BASE + 1 - SR - 1), scope(7, BASE - SR), scope(8, 0),
        scope(9, CommandLines::IN_ENTRY_SCOPES - 1, true), scope(10, 7)}},
      {"empty entries at the edges of the reach",
       {{50, 1},
        {50 + F},
        {60, 1},
        {60 - F - 1},
        scope(70, BASE),
        {70 - F - 1},
        scope(80, BASE + 1),
        {80 - F},
        {90, 1},
        {90 + F + 1},
        {95},
        {95 + F}}},
      {"empty entries kept in long entries",
       {{10, 1},
        {10 + RL + 1, 1},
        {-1000},
        scope(20, BASE, true),
        scope(20, 3 * BASE),
        {INT32_MAX},
        {INT32_MIN, 1},
        {INT32_MAX},
        scope(INT32_MAX, BASE),
        {INT32_MIN}}},
      {"counts", {{1, C}, {2, C + 1}, {3}, {4, 1}, {5, C + 1}, {6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandLines lines;
    int64_t n = 0;
    for (const Line& l : c.entries) {
      std::vector<Command> records;
      if (l.scope >= 0)
        records.push_back(DirLevelCmd{static_cast<ScopeId>(l.scope), l.from_parent});
      for (int j = 0; j < l.count; ++j)
        records.push_back(IntCmd{Directive::SKIP, share_rpn({}), n++, ROOT_SCOPE});
      lines.add(intern("f.asm"), l.line, records);
    }
    ASSERT_EQ(lines.size(), c.entries.size());
    int64_t want = 0;
    auto check = [&](const LineCommands& entry, size_t k, bool count_records) {
      const Line& l = c.entries[k];
      ASSERT_EQ(entry.line_nr, l.line) << k;
      if (l.scope >= 0) {
        ASSERT_EQ(entry.commands.size(), 1u) << k;
        const DirLevelCmd* change = command_shape<DirLevelCmd>(entry.commands[0]);
        ASSERT_NE(change, nullptr) << k;
        EXPECT_EQ(change->dir, static_cast<ScopeId>(l.scope)) << k;
        EXPECT_EQ(change->from_parent, l.from_parent) << k;
        return;
      }
      ASSERT_EQ(entry.commands.size(), static_cast<size_t>(l.count)) << k;
      if (!count_records) return;
      for (const Command& r : entry.commands)
        ASSERT_EQ(command_shape<IntCmd>(r)->pass1_val, want++);
    };
    size_t k = 0;
    for (const LineCommands& entry : lines) check(entry, k++, true);
    EXPECT_EQ(want, n);
    for (k = 0; k < lines.size(); ++k) {
      check(lines[k], k, false);
      check(lines.at(k), k, false);
    }
    // Pass 2's walk sees every entry with records or a scope change.
    std::vector<std::string> walked, expected;
    for (const Line& l : c.entries) {
      if (l.scope >= 0) expected.push_back("scope " + std::to_string(l.scope));
      if (l.count > 0) expected.push_back(std::to_string(l.line) + ": " + std::to_string(l.count));
    }
    lines.for_each_entry(
        [&](int line, CommandSpan records) {
          walked.push_back(std::to_string(line) + ": " + std::to_string(records.size()));
        },
        [&](int, const InlineDataByte&) { walked.push_back("data"); },
        [&](ScopeId s) { walked.push_back("scope " + std::to_string(s)); });
    EXPECT_EQ(walked, expected);
  }
}

// A data byte in the scope of the last lone scope change, its pass-1 value
// an integer within the range an entry holds, is kept in its entry and takes
// no room among the records; any other is kept as a record. Either way it
// reads back as given, in order, by index and through at(), and pass 2's walk
// over the entries sees the same fields.
TEST_F(CommandRecordsTest, DataBytesKeptInTheirEntries) {
  constexpr int32_t MAX = CommandLines::DATA_VALUE_MAX;
  constexpr int32_t MIN = CommandLines::DATA_VALUE_MIN;
  const ScopeId inner = scope_from_numbers({0, 4});
  const SharedRpn a = share_rpn(RpnList{make_integer(1)});
  const SharedRpn b = share_rpn(RpnList{make_integer(2)});
  struct Case {
    const char* what;
    Directive directive;
    SharedRpn rpn;
    RecordedValue value;
    ScopeId scope;
    bool in_entry;
  };
  const Case cases[] = {
      {"zero", Directive::EQUB, a, RecordedValue::integer(0), ROOT_SCOPE, true},
      {"-1", Directive::EQUB, a, RecordedValue::integer(-1), ROOT_SCOPE, true},
      {"the largest held", Directive::EQUB, b, RecordedValue::integer(MAX), ROOT_SCOPE, true},
      {"the smallest held", Directive::EQUS, a, RecordedValue::integer(MIN), ROOT_SCOPE, true},
      {"one beyond the largest", Directive::EQUB, a, RecordedValue::integer(MAX + 1), ROOT_SCOPE,
       false},
      {"one below the smallest", Directive::EQUB, a, RecordedValue::integer(int64_t{MIN} - 1),
       ROOT_SCOPE, false},
      {"2^64, two limbs", Directive::EQUB, a, Value(mpz_class(1) << 64), ROOT_SCOPE, false},
      {"2^64 + 1", Directive::EQUB, a, Value((mpz_class(1) << 64) + 1), ROOT_SCOPE, false},
      {"a double", Directive::EQUB, a, Value(1.0), ROOT_SCOPE, false},
      {"a text", Directive::EQUS, a, Value(std::string("A")), ROOT_SCOPE, false},
      {"no value", Directive::EQUB, a, std::nullopt, ROOT_SCOPE, false},
      {"another scope", Directive::EQUB, a, RecordedValue::integer(3), inner, false},
  };
  auto anchor = [](int64_t n) { return Command(IntCmd{Directive::SKIP, share_rpn({}), n, 0}); };
  auto check = [](const Command& got, const Case& c, size_t k) {
    const ByteDataCmd* data = command_shape<ByteDataCmd>(got);
    ASSERT_NE(data, nullptr) << k;
    EXPECT_EQ(data->directive, c.directive) << k;
    EXPECT_EQ(data->rpn.get(), c.rpn.get()) << k;
    EXPECT_EQ(data->eval_scope, c.scope) << k;
    ASSERT_EQ(data->pass1_val.has_value(), c.value.has_value()) << k;
    if (c.value) {
      EXPECT_TRUE(data->pass1_val == *c.value) << k;
      EXPECT_EQ(data->pass1_val->index(), c.value->index()) << k;
    }
  };
  // Each case twice: before any scope change (ROOT_SCOPE current), then
  // after a lone change into `inner`, where the cases swap scopes.
  CommandLines lines;
  std::vector<Case> want;
  int line = 1;
  for (const bool entered : {false, true}) {
    if (entered) lines.add(intern("f.asm"), line++, std::vector<Command>{DirLevelCmd{inner}});
    for (Case c : cases) {
      if (entered) c.scope = c.scope == inner ? ROOT_SCOPE : inner;
      lines.add(intern("f.asm"), line, std::vector<Command>{anchor(line)});
      lines.add(intern("f.asm"), line + 1,
                std::vector<Command>{ByteDataCmd{c.directive, c.rpn, c.value, c.scope}});
      line += 2;
      want.push_back(c);
    }
  }
  lines.add(intern("f.asm"), line, std::vector<Command>{anchor(line)});
  // Walked as pass 2 walks them.
  size_t seen = 0;
  std::vector<int> data_lines;
  lines.for_each_entry(
      [&](int nr, CommandSpan records) {
        if (records.size() == 1 && command_shape<ByteDataCmd>(records[0])) {
          check(records[0], want[seen], seen);
          EXPECT_FALSE(want[seen].in_entry) << seen;
          data_lines.push_back(nr);
          ++seen;
        }
      },
      [&](int nr, const InlineDataByte& data) {
        const Case& c = want[seen];
        EXPECT_TRUE(c.in_entry) << seen;
        check(Command(data.record()), c, seen);
        EXPECT_EQ(data.pass1_val, std::get<mpz_class>(*c.value).get_si()) << seen;
        data_lines.push_back(nr);
        ++seen;
      },
      [](ScopeId) {});
  ASSERT_EQ(seen, want.size());
  // Read in order, by index and through at(); a data byte kept in its entry
  // leaves the anchors on either side of it next to each other.
  size_t k = 0;
  const Command* last_anchor = nullptr;
  for (size_t at = 0; at < lines.size(); ++at) {
    const LineCommands entry = lines[at];
    EXPECT_EQ(lines.at(at).line_nr, entry.line_nr);
    if (const IntCmd* i = command_shape<IntCmd>(entry.commands[0])) {
      EXPECT_EQ(i->pass1_val, entry.line_nr);
      if (last_anchor && k > 0) {
        EXPECT_EQ(entry.commands.data() == last_anchor + 1, want[k - 1].in_entry) << k - 1;
      }
      last_anchor = entry.commands.data();
    } else if (command_shape<ByteDataCmd>(entry.commands[0])) {
      ASSERT_LT(k, want.size());
      check(entry.commands[0], want[k], k);
      EXPECT_EQ(entry.line_nr, data_lines[k]) << k;
      check(lines.at(at).commands[0], want[k], k);
      ++k;
    }
  }
  EXPECT_EQ(k, want.size());
  k = 0;
  for (const LineCommands& entry : lines)
    if (command_shape<ByteDataCmd>(entry.commands.at(0))) check(entry.commands[0], want[k], k), ++k;
}

// A loop's iterations as pass 1 keeps them: the looping `next` (a lone
// change into the next iteration's scope), the empty rest of the `for` line,
// a data byte in the iteration's scope and a line kept as a record, so that
// groups of entries start anywhere in an iteration. Read in order and by
// index, each byte has its own iteration's scope, value and line.
TEST_F(CommandRecordsTest, DataBytesReadBackInTheirIterationsScope) {
  constexpr int ITERATIONS = (1 << CommandLines::ENTRY_CHUNK_BITS) / 2 + 100;
  const SharedRpn rpn = share_rpn(RpnList{make_integer(9)});
  const ScopeId loop = scope_from_numbers({0, 1});
  auto iteration = [&](int k) { return scope_child(loop, static_cast<uint32_t>(k)); };
  CommandLines lines;
  for (int k = 0; k < ITERATIONS; ++k) {
    lines.add(intern("f.asm"), 4, std::vector<Command>{DirLevelCmd{iteration(k), true}});
    lines.add(intern("f.asm"), 2, {});
    lines.add(intern("f.asm"), 3,
              std::vector<Command>{ByteDataCmd{
                  Directive::EQUB, rpn, RecordedValue::integer(k % 1000 - 500), iteration(k)}});
    lines.add(intern("f.asm"), 3, std::vector<Command>{ExprCmd{Directive::GUARD, rpn, loop}});
  }
  ASSERT_EQ(lines.size(), 4u * ITERATIONS);
  auto check = [&](const LineCommands& entry, size_t at) {
    const int k = static_cast<int>(at / 4);
    ASSERT_EQ(entry.line_nr, at % 4 == 0 ? 4 : at % 4 == 1 ? 2 : 3) << at;
    if (at % 4 == 1) {
      EXPECT_TRUE(entry.commands.empty()) << at;
      return;
    }
    ASSERT_EQ(entry.commands.size(), 1u) << at;
    EXPECT_EQ(command_scope(entry.commands[0]), at % 4 == 3 ? loop : iteration(k)) << at;
    if (at % 4 == 2) {
      const ByteDataCmd* data = command_shape<ByteDataCmd>(entry.commands[0]);
      ASSERT_NE(data, nullptr) << at;
      EXPECT_TRUE(data->pass1_val == Value(mpz_class(k % 1000 - 500))) << at;
    }
  };
  size_t at = 0;
  for (const LineCommands& entry : lines) check(entry, at++);
  for (size_t k = 0; k < lines.size() && !HasFailure(); ++k) check(lines[k], k);
  for (size_t k = lines.size(); k-- > 0 && !HasFailure();) check(lines.at(k), k);
  // Pass 2's walk: each iteration's scope change, then its byte in that scope.
  int scopes = 0, bytes = 0, guards = 0;
  lines.for_each_entry(
      [&](int line, CommandSpan records) {
        EXPECT_EQ(line, 3);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(command_scope(records[0]), loop);
        ++guards;
      },
      [&](int line, const InlineDataByte& data) {
        EXPECT_EQ(line, 3);
        EXPECT_EQ(data.eval_scope, iteration(bytes)) << bytes;
        EXPECT_EQ(data.pass1_val, bytes % 1000 - 500) << bytes;
        EXPECT_EQ(data.rpn.get(), rpn.get());
        EXPECT_EQ(scopes, bytes + 1);
        ++bytes;
      },
      [&](ScopeId s) { EXPECT_EQ(s, iteration(scopes++)); });
  EXPECT_EQ(scopes, ITERATIONS);
  EXPECT_EQ(bytes, ITERATIONS);
  EXPECT_EQ(guards, ITERATIONS);
}

// A data byte that follows a lone scope change like the one before it (a
// loop's `next` and the first byte of the next iteration) is kept in the
// change's place; whatever the changes and bytes around it, first, last, at
// the edges of groups and chunks or unlike the last, every entry reads back
// as given, in order, by index, through at() and in pass 2's walk.
TEST_F(CommandRecordsTest, DataBytesAfterLikeScopeChanges) {
  constexpr size_t E = size_t{1} << CommandLines::ENTRY_CHUNK_BITS;
  constexpr size_t G = size_t{1} << CommandLines::ENTRY_GROUP_BITS;
  const SharedRpn rpn = share_rpn(RpnList{make_integer(5)});
  const SharedRpn guard = share_rpn({});
  // An entry: a lone scope change into `scope` (from_parent with `parent`),
  // an empty line, a data byte of `value` in the current scope (or in
  // `scope` when set), or a guard record.
  struct Line {
    enum Kind { SCOPE, EMPTY, DATA, GUARD } kind;
    int line;
    int64_t scope = 0;
    bool parent = false;
    int value = 0;
  };
  auto change = [](int line, int64_t scope, bool parent = true) {
    return Line{Line::SCOPE, line, scope, parent};
  };
  auto empty = [](int line) { return Line{Line::EMPTY, line}; };
  auto data = [](int line, int value, int64_t scope = -1) {
    return Line{Line::DATA, line, scope, false, value};
  };
  auto guard_at = [](int line) { return Line{Line::GUARD, line}; };
  auto iterations = [&](size_t count, auto&& iteration) {
    std::vector<Line> out;
    for (size_t k = 0; k < count; ++k)
      for (const Line& l : iteration(static_cast<int64_t>(k))) out.push_back(l);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<Line> entries;
  };
  const Case cases[] = {
      {"a byte first, then alike changes",
       {data(1, 7), change(4, 10), empty(2), data(3, 1), change(4, 11), empty(2), data(3, 2),
        change(4, 12), empty(2), data(3, 3)}},
      {"iterations past groups and chunks",
       iterations(
           E / 2 + 70,
           [&](int64_t k) {
             return std::vector<Line>{change(4, 100 + k), empty(2), data(3, int(k % 300) - 100)};
           })},
      {"iterations whose changes differ", iterations(200,
                                                     [&](int64_t k) {
                                                       std::vector<Line> out = {
                                                           change(k % 7 == 0 ? 5 : 4,
                                                                  100 + k + k / 50, k % 11 != 0)};
                                                       if (k % 13 != 0)
                                                         out.push_back(empty(k % 17 == 0 ? 1 : 2));
                                                       out.push_back(data(3, int(k)));
                                                       if (k % 19 == 0) out.push_back(guard_at(3));
                                                       return out;
                                                     })},
      {"changes followed by other entries",
       {change(4, 1), empty(2), guard_at(3), change(4, 2), empty(2), data(3, 1), change(4, 3),
        empty(2), data(3, 2, 40), change(4, 4), empty(2), change(4, 5), empty(2), data(3, 3),
        change(4, 6), empty(2)}},
      {"changes kept whole",
       {change(4, 1), data(3, 1), change(4, 1 << 20), data(3, 2), change(4, (1 << 20) + 1),
        data(3, 3), change(4, (1 << 20) + 2), data(3, 4), change(4, 5), change(1000, 6), data(3, 5),
        change(1001, 7), data(3, 6)}},
      // The byte takes the place of the group's first word: read by index,
      // the group must start from the change just before it, not from the
      // one before that, which reads otherwise.
      {"a group that starts with a change like the last, unlike the one before",
       [&] {
         std::vector<Line> out =
             iterations(G - 2, [&](int64_t) { return std::vector<Line>{guard_at(3)}; });
         for (const Line& l : {change(4, 10), change(4, 11), change(4, 12), data(3, 1), data(3, 2)})
           out.push_back(l);
         return out;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandLines lines;
    std::vector<std::string> want;
    ScopeId current = ROOT_SCOPE;
    for (const Line& l : c.entries) {
      std::vector<Command> records;
      std::string text = std::to_string(l.line) + ":";
      switch (l.kind) {
        case Line::SCOPE:
          current = static_cast<ScopeId>(l.scope);
          records.push_back(DirLevelCmd{current, l.parent});
          text += " scope " + std::to_string(current) + (l.parent ? " from parent" : "");
          break;
        case Line::EMPTY:
          break;
        case Line::DATA: {
          const ScopeId in = l.scope < 0 ? current : static_cast<ScopeId>(l.scope);
          records.push_back(ByteDataCmd{Directive::EQUB, rpn, RecordedValue::integer(l.value), in});
          text += " data " + std::to_string(l.value) + " in " + std::to_string(in);
          break;
        }
        case Line::GUARD:
          records.push_back(ExprCmd{Directive::GUARD, guard, current});
          text += " guard";
          break;
      }
      lines.add(intern("f.asm"), l.line, records);
      want.push_back(text);
    }
    auto show = [&](const LineCommands& entry) {
      std::string text = std::to_string(entry.line_nr) + ":";
      for (const Command& r : entry.commands) {
        if (const DirLevelCmd* d = command_shape<DirLevelCmd>(r))
          text += " scope " + std::to_string(d->dir) + (d->from_parent ? " from parent" : "");
        else if (const ByteDataCmd* b = command_shape<ByteDataCmd>(r))
          text += " data " + std::to_string(std::get<mpz_class>(*b->pass1_val).get_si()) + " in " +
                  std::to_string(b->eval_scope) +
                  (b->rpn.get() == rpn.get() ? "" : " (another expression)");
        else
          text += " guard";
      }
      return text;
    };
    ASSERT_EQ(lines.size(), want.size());
    std::vector<std::string> got;
    for (const LineCommands& entry : lines) got.push_back(show(entry));
    EXPECT_EQ(got, want);
    for (size_t k = 0; k < lines.size() && !HasFailure(); ++k) {
      EXPECT_EQ(show(lines[k]), want[k]) << k;
      EXPECT_EQ(show(lines.at(k)), want[k]) << k;
    }
    // Pass 2's walk: the same, but for the empty entries and their lines.
    std::vector<std::string> walked, walk_want;
    for (const std::string& w : want)
      if (w.find(' ') != std::string::npos)
        walk_want.push_back(w.find(" scope ") != std::string::npos ? w.substr(w.find(' ') + 1) : w);
    lines.for_each_entry(
        [&](int line, CommandSpan records) {
          walked.push_back(show(LineCommands(intern("f.asm"), line, records)));
        },
        [&](int line, const InlineDataByte& b) {
          walked.push_back(std::to_string(line) + ": data " + std::to_string(b.pass1_val) + " in " +
                           std::to_string(b.eval_scope));
        },
        [&](ScopeId scope) {
          // A change's line is not walked; whether it stands for two is
          // read from the records only.
          std::string text = "scope " + std::to_string(scope);
          walked.push_back(text);
        });
    for (std::string& w : walk_want)
      if (w.rfind("scope ", 0) == 0 && w.find(" from parent") != std::string::npos)
        w.erase(w.find(" from parent"));
    EXPECT_EQ(walked, walk_want);
  }
}

// The table of triples of line, directive and expression is bounded: once
// it is full, data bytes are kept as records; and triples that share a slot
// of its cache take turns there without mixing up.
TEST_F(CommandRecordsTest, DataBytesBeyondTheTriplesKept) {
  constexpr size_t PAIRS = CommandLines::DATA_TRIPLES;
  std::vector<SharedRpn> rpns;
  for (size_t k = 0; k < PAIRS + 300; ++k)
    rpns.push_back(share_rpn(RpnList{make_integer(static_cast<int64_t>(k))}));
  CommandLines lines;
  // Every expression twice, the second round in reverse, so that the cache
  // loses triples and finds them again; on one line, then on another.
  std::vector<size_t> order;
  for (size_t k = 0; k < rpns.size(); ++k) order.push_back(k);
  for (size_t k = rpns.size(); k-- > 0;) order.push_back(k);
  for (size_t k = 0; k < order.size(); ++k) {
    const Directive d = order[k] % 2 ? Directive::EQUS : Directive::EQUB;
    lines.add(intern("f.asm"), static_cast<int>(order[k] % 3 + k / rpns.size() + 1),
              std::vector<Command>{ByteDataCmd{
                  d, rpns[order[k]], RecordedValue::integer(int64_t(k % 700) - 350), ROOT_SCOPE}});
  }
  size_t k = 0;
  for (const LineCommands& entry : lines) {
    const ByteDataCmd* data = command_shape<ByteDataCmd>(entry.commands.at(0));
    ASSERT_NE(data, nullptr) << k;
    EXPECT_EQ(data->rpn.get(), rpns[order[k]].get()) << k;
    EXPECT_EQ(data->directive, order[k] % 2 ? Directive::EQUS : Directive::EQUB) << k;
    EXPECT_TRUE(data->pass1_val == Value(mpz_class(int64_t(k % 700) - 350))) << k;
    EXPECT_EQ(entry.line_nr, static_cast<int>(order[k] % 3 + k / rpns.size() + 1)) << k;
    if (testing::Test::HasFailure()) break;
    ++k;
  }
  EXPECT_EQ(k, order.size());
}

// Pass 1 hands an included file's command lines on by moving them: the
// records stay where they are, and the lines moved from are empty.
TEST_F(CommandRecordsTest, MovedCommandLinesKeepTheirRecordsInPlace) {
  const std::vector<Command> records(CommandLines::RECORD_CHUNK + 1,
                                     Command(ExprCmd{Directive::GUARD, share_rpn({}), ROOT_SCOPE}));
  CommandLines lines;
  lines.add(intern("f.asm"), 1, records);
  lines.add(intern("f.asm"), 2, CommandSpan(records.data(), 3));
  const CommandSpan before = lines[1].commands;
  CommandLines moved = std::move(lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(lines.begin(), lines.end());
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[1].commands.data(), before.data());
  EXPECT_EQ(moved[1].commands.size(), 3u);
  lines = std::move(moved);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(lines.at(0).commands.size(), records.size());
  lines.add(intern("f.asm"), 3, records);
  EXPECT_EQ(test::describe(lines.at(2).commands), test::describe(records));
}

}  // namespace
}  // namespace vorel
