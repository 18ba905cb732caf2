// The command lines: the entry word's fields read back as written at their
// edges; any mix of entries, added at random, reads back as a plain list of
// them holds them, by index, in order and in pass 2's walk, with tiny chunks
// and groups and with the real ones; and the cases at each edge by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "pass1_support.h"

namespace vorel {
namespace {

class CommandLinesTest : public testing::Test {
 protected:
  void SetUp() override { reset_state(); }
};

// ---- The entry word ---------------------------------------------------------

// Every field of every kind of word, at the edges of what it holds: a value
// that fits comes back as written, disturbs no other bit of the word and
// leaves its kind readable; one beyond does not fit.
template <size_t I>
void check_field_round_trip() {
  using namespace entry_codec;
  constexpr FieldBits b = LAYOUT[I];
  constexpr uint32_t top = reach<b.kind, b.field>();
  constexpr uint32_t bits = low_bits(b.width) << b.shift;
  SCOPED_TRACE(testing::Message() << "row " << I);
  const int64_t low = b.is_signed ? -int64_t{top} - 1 : 0;
  for (const int64_t v : {low, low + 1, int64_t{0}, int64_t{1}, int64_t{top} - 1, int64_t{top}}) {
    const auto u = static_cast<uint32_t>(v);
    ASSERT_TRUE((fits<b.kind, b.field>(u))) << v;
    const uint32_t w = kind_bits<b.kind>() | put<b.kind, b.field>(u);
    EXPECT_EQ(kind_of(w), b.kind) << v;
    EXPECT_EQ(w & ~bits & ~kind_bits<b.kind>(), 0u) << v;
    EXPECT_EQ((static_cast<int64_t>(get<b.kind, b.field>(w))), v) << v;
    // Every other bit set around it changes nothing.
    EXPECT_EQ((get<b.kind, b.field>(w | ~bits)), (get<b.kind, b.field>(w))) << v;
  }
  EXPECT_FALSE((fits<b.kind, b.field>(top + 1)));
  if (b.is_signed) {
    EXPECT_FALSE((fits<b.kind, b.field>(static_cast<uint32_t>(low - 1))));
  }
}

TEST_F(CommandLinesTest, EveryFieldOfTheWordReadsBackAtItsEdges) {
  []<size_t... I>(std::index_sequence<I...>) { (check_field_round_trip<I>(), ...); }
  (std::make_index_sequence<std::size(entry_codec::LAYOUT)>());
}

// ---- The model --------------------------------------------------------------

// Tiny sizes, which put the edges of chunks, groups and the tables of
// triples within a few entries of each other; the second makes a group of
// each chunk and has one slot in its cache of triples.
struct TinySizes {
  static constexpr uint32_t RECORD_CHUNK = 5;
  static constexpr unsigned ENTRY_CHUNK_BITS = 3;
  static constexpr unsigned ENTRY_GROUP_BITS = 1;
  static constexpr uint32_t DATA_TRIPLES = 12;
  static constexpr size_t TRIPLE_CACHE = 4;
};
struct TinyGroupPerChunkSizes {
  static constexpr uint32_t RECORD_CHUNK = 3;
  static constexpr unsigned ENTRY_CHUNK_BITS = 2;
  static constexpr unsigned ENTRY_GROUP_BITS = 2;
  static constexpr uint32_t DATA_TRIPLES = 6;
  static constexpr size_t TRIPLE_CACHE = 1;
};

// One entry as the model holds it: its line and its records as read back,
// which are those added with each scope change into a child of the scope
// made current just before it joined to that one.
struct ModelEntry {
  int line;
  std::vector<Command> records;
};

std::vector<Command> joined_scope_changes(const std::vector<Command>& given) {
  std::vector<Command> out;
  for (size_t k = 0; k < given.size(); ++k) {
    const DirLevelCmd* a = command_shape<DirLevelCmd>(given[k]);
    const DirLevelCmd* b =
        k + 1 < given.size() ? command_shape<DirLevelCmd>(given[k + 1]) : nullptr;
    if (a && b && !a->from_parent && !b->from_parent && nametable_level_up(b->dir) == a->dir) {
      out.push_back(DirLevelCmd{b->dir, true});
      ++k;
    } else {
      out.push_back(given[k]);
    }
  }
  return out;
}

// Whether a record read back is the one the model holds: a scope change or
// a data byte field by field (either may have been made again on reading),
// any other byte for byte (it is a copy).
bool same_record(const Command& got, const Command& want) {
  if (got.index() != want.index()) return false;
  if (const DirLevelCmd* a = command_shape<DirLevelCmd>(got)) {
    const DirLevelCmd* b = command_shape<DirLevelCmd>(want);
    return a->dir == b->dir && a->from_parent == b->from_parent;
  }
  if (const ByteDataCmd* a = command_shape<ByteDataCmd>(got)) {
    const ByteDataCmd* b = command_shape<ByteDataCmd>(want);
    return a->directive == b->directive && a->rpn.get() == b->rpn.get() &&
           a->eval_scope == b->eval_scope && a->pass1_val.has_value() == b->pass1_val.has_value() &&
           (!a->pass1_val || *a->pass1_val == *b->pass1_val);
  }
  return std::memcmp(&got, &want, sizeof(Command)) == 0;
}

bool same_records(CommandSpan got, const std::vector<Command>& want) {
  if (got.size() != want.size()) return false;
  for (size_t k = 0; k < want.size(); ++k)
    if (!same_record(got[k], want[k])) return false;
  return true;
}

// A record as text, for the messages.
std::string record_text(const Command& r) {
  if (const DirLevelCmd* d = command_shape<DirLevelCmd>(r))
    return "scope " + std::to_string(d->dir) + (d->from_parent ? " from parent" : "");
  if (const ByteDataCmd* b = command_shape<ByteDataCmd>(r))
    return std::string(directive_word(b->directive)) + " " + test::join(b->rpn) + " =" +
           (b->pass1_val ? test::value_text(*b->pass1_val) : "none") + " in " +
           std::to_string(b->eval_scope);
  return test::describe(r);
}
std::string entry_text(int line, CommandSpan records) {
  std::string text = std::to_string(line) + ":";
  for (const Command& r : records) text += " [" + record_text(r) + "]";
  return text;
}

// The source of a model run's entries: lines near the last and far from it,
// at the edges of what a word holds; loops whose iterations repeat their
// scope changes and data bytes; lone scope changes near and far; data bytes
// in and out of the range an entry holds, in the current scope and others;
// lines of many records and of none.
template <class Lines>
class ModelSource {
 public:
  explicit ModelSource(uint32_t seed) : rng_(seed) {
    for (int64_t k = 0; k < 24; ++k) rpns_.push_back(share_rpn(RpnList{make_integer(k)}));
    parent_ = scope_from_numbers({0, 7});
    // The iterations' scopes first, so that their ids follow each other.
    for (int64_t k = 0; k < 64; ++k) children_.push_back(scope_child(parent_, k));
    for (size_t k = 0; k < 8; ++k) grandchildren_.push_back(scope_child(children_[k], 1));
  }

  // Adds `count` more entries through add(line, records).
  template <class Add>
  void add_entries(size_t count, bool huge_lines, Add&& add) {
    const size_t stop = added_ + count;
    while (added_ < stop) {
      const int what = pick(100);
      if (what < 12)
        add_loop(add);
      else if (what < 24)
        put(add, near_line(Lines::FOLD_REACH), {});
      else if (what < 44)
        put(add, near_line(Lines::RECORDS_LINE_REACH), records_line());
      else if (what < 58)
        put(add, near_line(Lines::SCOPE_LINE_REACH), {lone_change()});
      else if (what < 98)
        put(add, near_line(Lines::RECORDS_LINE_REACH), {data_byte(any_rpn(), scope_of_data())});
      else if (huge_lines && huge_ < 2 && pick(20) == 0)
        // More records than a word counts, and as many as it does.
        put(add, moved(line_, 1),
            std::vector<Command>(Lines::MAX_SHORT_COUNT + static_cast<uint32_t>(huge_++ == 0),
                                 skip()));
    }
  }

  // The data bytes given alone on a line, by line, directive and expression.
  const std::set<std::tuple<int, Directive, const RpnHead*>>& data_lines() const {
    return data_lines_;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  static int moved(int line, int64_t by) {
    return static_cast<int>(static_cast<uint32_t>(line) + static_cast<uint32_t>(by));
  }

  template <class Add>
  void put(Add& add, int line, std::vector<Command> records) {
    if (records.size() == 1)
      if (const ByteDataCmd* b = command_shape<ByteDataCmd>(records[0]))
        data_lines_.insert({line, b->directive, b->rpn.get()});
    const std::vector<Command> kept = records.size() == 2 ? joined_scope_changes(records) : records;
    if (kept.size() == 1 && command_shape<DirLevelCmd>(kept[0]))
      current_ = command_shape<DirLevelCmd>(kept[0])->dir;
    add(line, records);
    line_ = line;
    ++added_;
  }

  // A line near the last, mostly, else at the edges of `reach` from it, far
  // from it, or at the ends of the range of lines.
  int near_line(int reach) {
    switch (pick(16)) {
      case 0:
        return moved(line_, reach - 1 + pick(3));
      case 1:
        return moved(line_, -reach - pick(3));
      case 2:
        return moved(line_, pick(200001) - 100000);
      case 3:
        return pick(2) ? INT32_MAX - pick(2) : INT32_MIN + pick(2);
      default:
        return moved(line_, pick(9) - 3);
    }
  }

  Command skip() { return IntCmd{Directive::SKIP, rpns_[0], ids_++, current_}; }
  Command guard() { return ExprCmd{Directive::GUARD, rpns_[1], current_}; }
  ScopeId real_scope() {
    const int k = pick(4);
    return k == 0   ? ROOT_SCOPE
           : k == 1 ? parent_
           : k == 2 ? children_[static_cast<size_t>(pick(64))]
                    : grandchildren_[static_cast<size_t>(pick(8))];
  }

  // A lone scope change, into a scope of the tree or one named by its id
  // only, near the last one, far from it, or half the ids away, where a
  // difference wraps round (never next to another change: it has no parent
  // to join).
  Command lone_change() {
    const bool from_parent = pick(2);
    constexpr ScopeId HALF = ScopeId{1} << 31;
    const auto reach = static_cast<ScopeId>(Lines::SCOPE_REACH);
    switch (pick(12)) {
      case 0:
        return DirLevelCmd{(ScopeId{1} << 20) + static_cast<ScopeId>(pick(1 << 19)), from_parent};
      case 1:
        return DirLevelCmd{current_ + reach - 1 + static_cast<ScopeId>(pick(3)), from_parent};
      case 2:
        return DirLevelCmd{current_ - reach - static_cast<ScopeId>(pick(3)), from_parent};
      case 3:
        return DirLevelCmd{current_ + HALF - 1 + static_cast<ScopeId>(pick(3)), from_parent};
      case 4:
        return DirLevelCmd{UINT32_MAX - static_cast<ScopeId>(pick(2)), from_parent};
      default:
        return DirLevelCmd{real_scope(), from_parent};
    }
  }

  // Two scope changes of the tree: into a scope and then into a child of
  // it (joined), or pairs that are not joined.
  std::vector<Command> scope_pair() {
    const size_t k = static_cast<size_t>(pick(8));
    switch (pick(5)) {
      case 0:
        return {DirLevelCmd{parent_}, DirLevelCmd{children_[k]}};
      case 1:
        return {DirLevelCmd{children_[k]}, DirLevelCmd{grandchildren_[k]}};
      case 2:
        return {DirLevelCmd{children_[k], true}, DirLevelCmd{grandchildren_[k]}};
      case 3:
        return {DirLevelCmd{children_[k]}, DirLevelCmd{children_[k + 1]}};
      default:
        return {DirLevelCmd{grandchildren_[k]}, DirLevelCmd{children_[k]}};
    }
  }

  SharedRpn any_rpn() {
    if (pick(30) == 0) return share_rpn({});  // no expression: kept as a record
    return rpns_[static_cast<size_t>(pick(static_cast<int>(rpns_.size())))];
  }
  ScopeId scope_of_data() { return pick(6) == 0 ? real_scope() : current_; }

  // A data byte: mostly a small integer, else one at the edges of the range
  // an entry holds, a big one, a double, a text or none.
  Command data_byte(SharedRpn rpn, ScopeId scope) {
    const Directive d = pick(2) ? Directive::EQUB : Directive::EQUS;
    RecordedValue v;
    switch (pick(24)) {
      case 0:
        v = RecordedValue::integer(int64_t{Lines::DATA_VALUE_MAX} + pick(2));
        break;
      case 1:
        v = RecordedValue::integer(int64_t{Lines::DATA_VALUE_MIN} - pick(2));
        break;
      case 2:
        v = Value((mpz_class(1) << 64) + pick(2));
        break;
      case 3:
        v = Value(-mpz_class(1) << 64);
        break;
      case 4:
        v = Value(0.5 * pick(5));
        break;
      case 5:
        v = Value(std::string("t"));
        break;
      case 6:
        break;
      default:
        v = RecordedValue::integer(pick(601) - 300);
    }
    return ByteDataCmd{d, rpn, v, scope};
  }

  // A line of records: mostly a few, at times as many as a record chunk
  // holds or more, of every kind, scope changes among them.
  std::vector<Command> records_line() {
    // Lines as long as a chunk at times, and rarely where chunks are large.
    const int shape = pick(Lines::RECORD_CHUNK > 64 ? 2000 : 50);
    const size_t n = shape == 0   ? Lines::RECORD_CHUNK - 1 + static_cast<size_t>(pick(3))
                     : shape == 1 ? 2 * Lines::RECORD_CHUNK + static_cast<size_t>(pick(3))
                                  : 1 + static_cast<size_t>(pick(4));
    std::vector<Command> out;
    while (out.size() < n) {
      switch (pick(6)) {
        case 0:
          out.push_back(guard());
          break;
        case 1:
          out.push_back(data_byte(any_rpn(), scope_of_data()));
          break;
        case 2:
          for (const Command& c : scope_pair()) out.push_back(c);
          break;
        case 3:
          out.push_back(DirLevelCmd{real_scope(), pick(2) == 0});
          break;
        default:
          out.push_back(skip());
      }
    }
    return out;
  }

  // A loop as pass 1 unrolls it: each iteration's `next` (a change into the
  // next iteration's scope, from the parent's), at times the empty rest of
  // the `for` line, and a body of data bytes, records and empty lines on
  // lines that stay the same from one iteration to the next.
  template <class Add>
  void add_loop(Add& add) {
    const int for_line = moved(line_, pick(6));
    const int span = 1 + pick(pick(4) == 0 ? 60 : 8);
    const int next_line = moved(for_line, span);
    const bool for_rest = pick(3) != 0;
    struct BodyLine {
      int line;
      int kind;  // 0: a data byte, 1: records, 2: empty
      SharedRpn rpn;
    };
    std::vector<BodyLine> body;
    for (int k = 1 + pick(3); k > 0; --k)
      body.push_back(
          BodyLine{moved(for_line, 1 + pick(span)), pick(4) == 0 ? 1 + pick(2) : 0, any_rpn()});
    const size_t first = static_cast<size_t>(pick(64));
    for (int i = 1 + pick(pick(4) == 0 ? 30 : 6); i > 0; --i) {
      const ScopeId into = children_[(first + static_cast<size_t>(i)) % children_.size()];
      if (pick(3) == 0)
        put(add, next_line, {DirLevelCmd{parent_}, DirLevelCmd{into}});
      else
        put(add, next_line, {DirLevelCmd{into, pick(8) != 0}});
      if (for_rest) put(add, for_line, {});
      for (const BodyLine& b : body) {
        if (b.kind == 0)
          put(add, b.line, {data_byte(b.rpn, pick(10) == 0 ? real_scope() : current_)});
        else if (b.kind == 1)
          put(add, b.line, pick(2) ? std::vector<Command>{skip()} : records_line());
        else
          put(add, b.line, {});
      }
    }
  }

  std::mt19937 rng_;
  std::vector<SharedRpn> rpns_;
  ScopeId parent_ = ROOT_SCOPE;
  std::vector<ScopeId> children_, grandchildren_;
  int64_t ids_ = 0;
  int line_ = 1;
  ScopeId current_ = ROOT_SCOPE;  // made current by the last lone change
  size_t added_ = 0;
  int huge_ = 0;  // lines of more records than a chunk holds
  std::set<std::tuple<int, Directive, const RpnHead*>> data_lines_;
};

// What pass 2's walk must see of an entry: nothing for an empty one, the
// scope of a lone scope change (its line and whether it stands for two are
// not walked), else its line and records.
struct WalkStep {
  bool scope_only;
  ScopeId scope;
  const ModelEntry* entry;
};

// Everything read back equals the model: the size, every entry in order, by
// index and through at() (all of them, or `samples` at random), and pass 2's
// walk. Counts the walk's data bytes and scope changes read from entries.
template <class Lines>
void expect_model(const Lines& lines, const std::vector<ModelEntry>& model, Name fname,
                  size_t samples, std::mt19937& rng, size_t& walked_data, size_t& walked_scopes) {
  ASSERT_EQ(lines.size(), model.size());
  ASSERT_EQ(lines.empty(), model.empty());
  if (!model.empty()) {
    EXPECT_EQ(lines.fname(), fname);
  }
  auto expect_entry = [&](const LineCommands& got, size_t k, const char* how) {
    ASSERT_TRUE(got.line_nr == model[k].line && same_records(got.commands, model[k].records))
        << how << " entry " << k << ": " << entry_text(got.line_nr, got.commands) << ", not "
        << entry_text(model[k].line, model[k].records);
    ASSERT_EQ(got.fname, fname);
  };
  size_t k = 0;
  for (const LineCommands& entry : lines) {
    ASSERT_LT(k, model.size());
    ASSERT_NO_FATAL_FAILURE(expect_entry(entry, k, "in order"));
    ++k;
  }
  ASSERT_EQ(k, model.size());
  auto read_at = [&](size_t at) {
    ASSERT_NO_FATAL_FAILURE(expect_entry(lines[at], at, "by index"));
    ASSERT_NO_FATAL_FAILURE(expect_entry(lines.at(at), at, "through at()"));
  };
  if (samples == 0 || samples >= model.size()) {
    for (size_t at = model.size(); at-- > 0;) ASSERT_NO_FATAL_FAILURE(read_at(at));
  } else if (!model.empty()) {
    ASSERT_NO_FATAL_FAILURE(read_at(0));
    ASSERT_NO_FATAL_FAILURE(read_at(model.size() - 1));
    std::uniform_int_distribution<size_t> any(0, model.size() - 1);
    for (size_t n = 0; n < samples; ++n) ASSERT_NO_FATAL_FAILURE(read_at(any(rng)));
  }
  EXPECT_THROW(lines.at(model.size()), std::out_of_range);

  std::vector<WalkStep> steps;
  for (const ModelEntry& e : model) {
    if (e.records.empty()) continue;
    const DirLevelCmd* lone =
        e.records.size() == 1 ? command_shape<DirLevelCmd>(e.records[0]) : nullptr;
    steps.push_back(WalkStep{lone != nullptr, lone ? lone->dir : ROOT_SCOPE, &e});
  }
  size_t step = 0;
  std::string fault;
  auto next_step = [&](const std::string& got) -> const WalkStep* {
    if (!fault.empty()) return nullptr;
    if (step == steps.size()) fault = "walked past the end: " + got;
    return fault.empty() ? &steps[step++] : nullptr;
  };
  auto expect_scope = [&](ScopeId scope, const std::string& got) {
    const WalkStep* s = next_step(got);
    if (s && (!s->scope_only || s->scope != scope))
      fault = "walk step " + std::to_string(step - 1) + ": " + got + ", not " +
              entry_text(s->entry->line, s->entry->records);
  };
  lines.for_each_entry(
      [&](int line, CommandSpan records) {
        const DirLevelCmd* lone =
            records.size() == 1 ? command_shape<DirLevelCmd>(records[0]) : nullptr;
        if (lone) return expect_scope(lone->dir, entry_text(line, records));
        const WalkStep* s = next_step(entry_text(line, records));
        if (s &&
            (s->scope_only || s->entry->line != line || !same_records(records, s->entry->records)))
          fault = "walk step " + std::to_string(step - 1) + ": " + entry_text(line, records) +
                  ", not " + entry_text(s->entry->line, s->entry->records);
      },
      [&](int line, const InlineDataByte& data) {
        ++walked_data;
        const Command record = data.record();
        const WalkStep* s = next_step(entry_text(line, CommandSpan(&record, 1)));
        if (s && (s->scope_only || s->entry->line != line ||
                  !same_records(CommandSpan(&record, 1), s->entry->records)))
          fault = "walk step " + std::to_string(step - 1) + ": " +
                  entry_text(line, CommandSpan(&record, 1)) + ", not " +
                  entry_text(s->entry->line, s->entry->records);
      },
      [&](ScopeId scope) {
        ++walked_scopes;
        expect_scope(scope, "scope " + std::to_string(scope));
      });
  ASSERT_EQ(fault, "");
  ASSERT_EQ(step, steps.size());
}

// A model run: entries added at random, read back and compared with the
// model at `checkpoints` along the way; half way the lines are moved and the
// entries go on into the lines moved to. Reads by index go through every
// entry, or `samples` of them.
template <class Lines>
void run_model(uint32_t seed, size_t entries, int checkpoints, size_t samples, bool huge_lines) {
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  reset_state();
  const Name fname = intern("model.asm");
  ModelSource<Lines> source(seed);
  std::mt19937 reads(seed + 1);
  auto lines = std::make_unique<Lines>();
  lines->reserve(entries);
  std::vector<ModelEntry> model;
  auto add = [&](int line, const std::vector<Command>& records) {
    lines->add(fname, line, records);
    model.push_back(ModelEntry{line, joined_scope_changes(records)});
  };
  size_t walked_data = 0, walked_scopes = 0;
  for (int c = 1; c <= checkpoints; ++c) {
    source.add_entries(entries / static_cast<size_t>(checkpoints), huge_lines, add);
    walked_data = walked_scopes = 0;
    ASSERT_NO_FATAL_FAILURE(
        expect_model(*lines, model, fname, samples, reads, walked_data, walked_scopes))
        << "checkpoint " << c;
    if (c == checkpoints / 2) {
      auto moved = std::make_unique<Lines>(std::move(*lines));
      EXPECT_TRUE(lines->empty());
      EXPECT_EQ(lines->begin(), lines->end());
      lines = std::move(moved);
    }
  }
  // The run went where it was meant to: past many groups and chunks of
  // both kinds, with data bytes and scope changes kept in entries, and more
  // triples asked for than the table holds.
  EXPECT_GT(model.size(), size_t{2} << Lines::ENTRY_CHUNK_BITS);
  EXPECT_GT(walked_data, 0u);
  EXPECT_GT(walked_scopes, 0u);
  EXPECT_GT(source.data_lines().size(), size_t{Lines::DATA_TRIPLES});
}

TEST_F(CommandLinesTest, AnyMixOfEntriesReadsBackWithTinyChunks) {
  for (uint32_t seed = 1; seed <= 6 && !HasFatalFailure(); ++seed)
    run_model<BasicCommandLines<TinySizes>>(seed, 2400, 6, 0, seed == 1);
}

TEST_F(CommandLinesTest, AnyMixOfEntriesReadsBackWithAGroupPerChunk) {
  for (uint32_t seed = 101; seed <= 104 && !HasFatalFailure(); ++seed)
    run_model<BasicCommandLines<TinyGroupPerChunkSizes>>(seed, 1800, 6, 0, false);
}

TEST_F(CommandLinesTest, AnyMixOfEntriesReadsBackWithTheRealChunks) {
  run_model<CommandLines>(1001, 40000, 3, 1000, true);
}

// ---- Cases at each edge -----------------------------------------------------

// Entries read back with their own records, whatever the number of records
// of their neighbours, by index and in order.
TEST_F(CommandLinesTest, CommandLinesKeepEachEntrysRecords) {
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
TEST_F(CommandLinesTest, ScopeChangesIntoAChildShareARecord) {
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
TEST_F(CommandLinesTest, CommandLinesAcrossChunkEdges) {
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
TEST_F(CommandLinesTest, JoinedScopeChangesAtAChunkEdge) {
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
TEST_F(CommandLinesTest, LoneScopeChangesReadBackFromTheirEntries) {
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
// and assignments hold their own, whatever becomes of the first. Scopes of
// any id are kept in their entries, the highest ones too.
TEST_F(CommandLinesTest, LoneScopeChangesOutliveTheirReads) {
  const std::pair<ScopeId, bool> changes[] = {
      {scope_from_numbers({0, 7}), false},
      {scope_from_numbers({0, 8}), true},
      {(ScopeId{1} << 29) - 1, true},
      {ScopeId{1} << 29, false},
      {ScopeId{1} << 29, true},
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
  // Pass 2's walk gets each as a change kept in its entry, none as a record.
  std::vector<ScopeId> walked;
  moved.for_each_entry([&](int, CommandSpan) { ADD_FAILURE() << "a change kept as a record"; },
                       [&](int, const InlineDataByte&) { ADD_FAILURE() << "a data byte"; },
                       [&](ScopeId scope) { walked.push_back(scope); });
  ASSERT_EQ(walked.size(), std::size(changes));
  for (size_t k = 0; k < std::size(changes); ++k) EXPECT_EQ(walked[k], changes[k].first) << k;
}

// An empty entry is kept in the stored entry before it when their lines are
// close: read back in order, by index and through at(), every entry has its
// own line and records, whether kept alone or not, across the edges of groups
// and of both kinds of chunk; records kept around them stay in one sequence.
TEST_F(CommandLinesTest, EmptyEntriesKeptInTheEntryBefore) {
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
TEST_F(CommandLinesTest, EntryWordsAtTheEdgesOfTheirFields) {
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
        scope(9, ScopeId{1} << 29, true), scope(10, UINT32_MAX), scope(11, 7)}},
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
TEST_F(CommandLinesTest, DataBytesKeptInTheirEntries) {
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
TEST_F(CommandLinesTest, DataBytesReadBackInTheirIterationsScope) {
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
TEST_F(CommandLinesTest, DataBytesAfterLikeScopeChanges) {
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
TEST_F(CommandLinesTest, DataBytesBeyondTheTriplesKept) {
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
TEST_F(CommandLinesTest, MovedCommandLinesKeepTheirRecordsInPlace) {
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
