// The command lines: pass 1's result and pass 2's input, one entry per parse
// of a line, each kept as one 32-bit word whose fields one table lays out.
// Included by records/records.h, the folder's interface.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "records/records.h"

namespace vorel {

// One entry of the command lines as read back: the location of the parsed
// line and the records of one parse of it (possibly none). Records kept in
// the command lines are read in place; an entry that keeps its one record in
// itself (a lone scope change, a data byte in the current scope) has that
// record made when the entry is read and held here, so its span is good for
// as long as this LineCommands (a copy holds its own).
struct LineCommands {
  Name fname = nullptr;
  int line_nr = 0;
  CommandSpan commands;

  LineCommands(Name f, int n, CommandSpan records) : fname(f), line_nr(n), commands(records) {}
  LineCommands(Name f, int n, const Command& own) : fname(f), line_nr(n) { hold(own); }
  LineCommands(const LineCommands& o) : fname(o.fname), line_nr(o.line_nr), commands(o.commands) {
    if (o.holds_own()) hold(o.own_);
  }
  LineCommands& operator=(const LineCommands& o) {
    fname = o.fname;
    line_nr = o.line_nr;
    commands = o.commands;
    if (o.holds_own()) hold(o.own_);
    return *this;
  }

 private:
  bool holds_own() const { return commands.data() == &own_; }
  void hold(const Command& record) {
    std::construct_at(&own_, record);
    commands = CommandSpan(&own_, 1);
  }
  // Set only when the record is made on reading: records are plain bytes.
  union {
    Command own_;
  };
};

// A data byte whose record its entry keeps in itself (see CommandLines), as
// read back: the record's fields, its expression never empty and its pass-1
// value a small integer.
struct InlineDataByte {
  Directive directive;
  SharedRpn rpn;
  ScopeId eval_scope;
  int32_t pass1_val;
  ByteDataCmd record() const {
    return ByteDataCmd{directive, rpn, RecordedValue::integer(pass1_val), eval_scope};
  }
};

// ---- The entry word ---------------------------------------------------------
//
// An entry of the command lines is one 32-bit word of four kinds, named by
// its top two bits. LAYOUT places every field of every kind: the encoder and
// the decoder both take their shifts, widths and masks from it, at compile
// time, so a field moved or widened there moves everywhere, and the reach
// of each difference that CommandLines publishes follows from it.
namespace entry_codec {

enum class Kind : uint8_t {
  LONG,     // an entry kept whole among the long entries
  RECORDS,  // an entry whose records are kept among the records
  SCOPE,    // an entry that is a lone scope change
  DATA,     // an entry that is one data byte
};

enum class Field : uint8_t {
  FOLDED,       // flag: the empty entry after this one is kept in it
  FROM_PARENT,  // flag: the scope change stands for two (see DirLevelCmd)
  REPEAT,       // flag: a lone scope change like the last one comes first
  LINE,         // the entry's line, less the line of the word before
  FOLD_LINE,    // the line of the empty entry kept in it, less the entry's own
  COUNT,        // the number of records kept among the records
  SCOPE,        // the scope made current, less the last lone change's scope
  TRIPLE,       // the number of the data byte's line, directive and expression
  VALUE,        // the data byte's pass-1 value
  LONG_INDEX,   // the number of the long entry
};

// Where a field of a kind of word lies. A signed field holds its value in
// two's complement: the differences, which are taken modulo 2^32, and the
// data byte's value.
struct FieldBits {
  Kind kind;
  Field field;
  unsigned shift;
  unsigned width;
  bool is_signed;
};

inline constexpr unsigned KIND_SHIFT = 30;

// Every kind's fields, from its top bit down.
// clang-format off
inline constexpr FieldBits LAYOUT[] = {
    // kind          field               shift width signed
    {Kind::LONG,    Field::FOLDED,      29,   1,    false},
    {Kind::LONG,    Field::LONG_INDEX,  0,    29,   false},
    {Kind::RECORDS, Field::FOLDED,      29,   1,    false},
    {Kind::RECORDS, Field::LINE,        21,   8,    true},
    {Kind::RECORDS, Field::FOLD_LINE,   15,   6,    true},
    {Kind::RECORDS, Field::COUNT,       0,    15,   false},
    {Kind::SCOPE,   Field::FOLDED,      29,   1,    false},
    {Kind::SCOPE,   Field::FROM_PARENT, 28,   1,    false},
    {Kind::SCOPE,   Field::LINE,        22,   6,    true},
    {Kind::SCOPE,   Field::FOLD_LINE,   16,   6,    true},
    {Kind::SCOPE,   Field::SCOPE,       0,    16,   true},
    {Kind::DATA,    Field::REPEAT,      29,   1,    false},
    {Kind::DATA,    Field::TRIPLE,      17,   12,   false},
    {Kind::DATA,    Field::VALUE,       0,    17,   true},
};
// clang-format on

// The bits of `width` bits from the lowest.
constexpr uint32_t low_bits(unsigned width) {
  return width >= 32 ? ~uint32_t{0} : (uint32_t{1} << width) - 1;
}

// The row of field `f` of kind `k`. Used at compile time only: a kind
// without the field fails to compile where it is asked for.
constexpr FieldBits bits(Kind k, Field f) {
  for (const FieldBits& b : LAYOUT)
    if (b.kind == k && b.field == f) return b;
  throw "this kind of word has no such field";
}

// The layout's rules: a field lies below the kind's bits, a flag is one
// unsigned bit, a signed field has a sign bit and room besides, no two
// fields of a kind share a bit or a name, and the kind's bits name every
// kind.
constexpr bool layout_holds() {
  for (const FieldBits& b : LAYOUT) {
    if (b.width == 0 || b.shift + b.width > KIND_SHIFT) return false;
    const bool flag =
        b.field == Field::FOLDED || b.field == Field::FROM_PARENT || b.field == Field::REPEAT;
    if (flag != (b.width == 1 && !b.is_signed) || (b.is_signed && b.width < 2)) return false;
    for (const FieldBits& o : LAYOUT) {
      if (&o == &b || o.kind != b.kind) continue;
      if (o.field == b.field) return false;
      if ((low_bits(o.width) << o.shift) & (low_bits(b.width) << b.shift)) return false;
    }
  }
  return (static_cast<uint32_t>(Kind::DATA) >> (32 - KIND_SHIFT)) == 0;
}
static_assert(layout_holds());

// The kind of a word, and the bits that give a word kind `K`.
constexpr Kind kind_of(uint32_t w) { return static_cast<Kind>(w >> KIND_SHIFT); }
template <Kind K>
constexpr uint32_t kind_bits() {
  return static_cast<uint32_t>(K) << KIND_SHIFT;
}

// Field F of a kind-K word holding `v`, modulo 2^width: a difference or a
// negative value goes in as its two's complement.
template <Kind K, Field F>
constexpr uint32_t put(uint32_t v) {
  constexpr FieldBits b = bits(K, F);
  return (v & low_bits(b.width)) << b.shift;
}

// Field F of kind-K word `w`: a signed field as an int32_t, sign-extended,
// another as a uint32_t.
template <Kind K, Field F>
constexpr auto get(uint32_t w) {
  constexpr FieldBits b = bits(K, F);
  if constexpr (b.is_signed)
    return static_cast<int32_t>(w << (32 - b.shift - b.width)) >> (32 - b.width);
  else
    return (w >> b.shift) & low_bits(b.width);
}

// Whether `v` goes into field F of a kind-K word and comes back the same:
// for a signed field, whether v, a difference modulo 2^32, lies from
// -(reach + 1) to reach; for another, whether it is at most its largest.
template <Kind K, Field F>
constexpr bool fits(uint32_t v) {
  constexpr FieldBits b = bits(K, F);
  if constexpr (b.is_signed) {
    constexpr uint32_t half = uint32_t{1} << (b.width - 1);
    return v + half < 2 * half;
  } else {
    return v <= low_bits(b.width);
  }
}

// The largest value of field F of a kind-K word.
template <Kind K, Field F>
constexpr uint32_t reach() {
  constexpr FieldBits b = bits(K, F);
  return low_bits(b.is_signed ? b.width - 1 : b.width);
}

}  // namespace entry_codec

// The sizes of the command lines' chunks, groups and tables. A template
// parameter of BasicCommandLines, so that the unit tests can run the same
// code with tiny ones, which bring every edge within reach of a few
// thousand entries.
struct CommandLineSizes {
  // Records per chunk: a chunk takes 96 KB of bulk memory (bulk_allocate).
  static constexpr uint32_t RECORD_CHUNK = 4096;
  // Stored entries per chunk: 64 KB, a power of two so that an entry is
  // found with a shift and a mask.
  static constexpr unsigned ENTRY_CHUNK_BITS = 14;
  // Stored entries per group, whose first record's number, first entry's
  // index, last line and scope in force are kept so that an entry read by
  // index costs at most a group's entries to go through.
  static constexpr unsigned ENTRY_GROUP_BITS = 6;
  // Triples of line, directive and expression of the data bytes kept in
  // entries: as many as a word can number.
  static constexpr uint32_t DATA_TRIPLES =
      entry_codec::reach<entry_codec::Kind::DATA, entry_codec::Field::TRIPLE>() + 1;
  // Slots of the cache of triples by expression: a power of two.
  static constexpr size_t TRIPLE_CACHE = 256;
};

namespace command_lines_detail {
// Whether the two records are scope changes into a scope and then into a
// child of it, neither already standing for two: the command lines keep
// them as one.
bool enters_child(const Command& a, const Command& b);
// How many records a line's records are kept as, its scope changes into a
// child joined.
size_t stored_count(CommandSpan records);
}  // namespace command_lines_detail

// The command lines of one source file: one entry per parse of a line, in
// parse order. Every entry names the file itself, and the records of all
// entries are numbered in one sequence, so an entry costs one word and a
// parse costs no list of its own. A scope change that enters a child of the
// scope that the record before it made current is kept in one record with
// that one (`from_parent`): every iteration of a loop leaves its scope and
// enters the next, and pass 2 only needs the second. An entry whose records
// come to that one scope change (the `next` of every iteration) keeps it in
// its word and has no record in the sequence.
//
// Loops make most entries, and an iteration's entries are alike but for the
// scope and the values, so a word holds an entry's line as the difference
// from the line of the entry before it and a lone scope change as the
// difference from the last one. An entry without records (the rest of a
// `for` line that the looping `next` returns to, an empty line) is kept in
// the entry before it. A line whose one record is a data byte whose pass-1
// value is a small integer, evaluated in the scope that the last lone scope
// change made current (ROOT_SCOPE before any), keeps in its entry the value
// and the number of its line, directive and expression in a table of such
// triples; the record is made again when the entry is read, and when the
// entry before it is a lone scope change like the one before that (a loop's
// `next`, iteration after iteration), its word takes that change's place and
// stands for it as well. An entry whose differences do not fit its word is
// kept whole in a table of long entries and its word holds the number there.
//
// Entries and records are kept in chunks that are never moved nor grown, so
// a long pass 1 costs no copying of what it has already kept and no room
// held in reserve beyond the last chunk. An entry's records are read as one
// span, so they never straddle two chunks: a line whose records do not fit
// in what is left of the current chunk starts the next one, and a line with
// more records than a chunk holds gets a chunk of its own size.
template <class Sizes>
class BasicCommandLines {
  using Kind = entry_codec::Kind;
  using Field = entry_codec::Field;

 public:
  static constexpr uint32_t RECORD_CHUNK = Sizes::RECORD_CHUNK;
  static constexpr unsigned ENTRY_CHUNK_BITS = Sizes::ENTRY_CHUNK_BITS;
  static constexpr unsigned ENTRY_GROUP_BITS = Sizes::ENTRY_GROUP_BITS;
  // Data bytes kept in an entry: at most this many triples of line,
  // directive and expression, values from DATA_VALUE_MIN to DATA_VALUE_MAX.
  static constexpr uint32_t DATA_TRIPLES = Sizes::DATA_TRIPLES;
  static constexpr int32_t DATA_VALUE_MAX = entry_codec::reach<Kind::DATA, Field::VALUE>();
  static constexpr int32_t DATA_VALUE_MIN = -DATA_VALUE_MAX - 1;
  // The differences a word holds, from -(N + 1) to N: lines of an entry
  // with records (from the line before) and of a lone scope change, the
  // line of an empty entry kept in either (from that entry's line) and the
  // scope of a lone scope change (from the last one); and the most records
  // an entry's word counts.
  static constexpr int RECORDS_LINE_REACH = entry_codec::reach<Kind::RECORDS, Field::LINE>();
  static constexpr int SCOPE_LINE_REACH = entry_codec::reach<Kind::SCOPE, Field::LINE>();
  static constexpr int FOLD_REACH = entry_codec::reach<Kind::RECORDS, Field::FOLD_LINE>();
  static constexpr int64_t SCOPE_REACH = entry_codec::reach<Kind::SCOPE, Field::SCOPE>();
  static constexpr uint32_t MAX_SHORT_COUNT = entry_codec::reach<Kind::RECORDS, Field::COUNT>();

 private:
  static constexpr size_t ENTRY_MASK = (size_t{1} << ENTRY_CHUNK_BITS) - 1;
  static constexpr size_t ENTRY_GROUP_MASK = (size_t{1} << ENTRY_GROUP_BITS) - 1;
  static_assert(ENTRY_GROUP_BITS <= ENTRY_CHUNK_BITS, "a chunk of entries starts a group");
  static_assert(RECORD_CHUNK > 0 && (Sizes::TRIPLE_CACHE & (Sizes::TRIPLE_CACHE - 1)) == 0);
  static_assert(DATA_TRIPLES > 0 &&
                    DATA_TRIPLES - 1 <= entry_codec::reach<Kind::DATA, Field::TRIPLE>(),
                "a word numbers every triple");
  static_assert(FOLD_REACH == entry_codec::reach<Kind::SCOPE, Field::FOLD_LINE>(),
                "one reach for the empty entries kept in either kind of word");

  // One entry's word as read: its kind and what it holds, the line
  // difference and scope difference already added.
  struct Decoded {
    enum EntryKind : uint8_t { RECORDS, SCOPE, DATA } kind = RECORDS;
    bool from_parent = false;  // SCOPE
    bool folded = false;       // an empty entry is kept in it
    int line = 0;
    int folded_line = 0;
    uint32_t count = 0;          // records kept among the records
    ScopeId scope = ROOT_SCOPE;  // current after it: made so (SCOPE), or the byte's (DATA)
    uint32_t triple = 0;         // DATA
    int32_t value = 0;           // DATA
    // A data byte that follows a lone scope change like the last one: that
    // change, read as an entry of its own, comes first.
    bool repeats = false;
  };
  // What reading an entry's word needs of the entries before it.
  struct Cursor {
    int line = 0;                  // the line of the last entry stored
    ScopeId scope = ROOT_SCOPE;    // made current by the last lone scope change
    uint32_t last_scope_word = 0;  // the last SCOPE word, which a REPEAT repeats
  };
  // Consecutive records from number `first` on; records are plain bytes, so
  // a chunk is raw room that they are copied into.
  struct RecordChunk {
    std::unique_ptr<Command, BulkDeleter> data;
    uint32_t first;
  };
  // Where a reader in order is among the records: the next entry's first
  // record, where the records of its chunk end and the chunk after it.
  // Nowhere at first: the first entry with records enters chunk 0.
  struct RecordPlace {
    const Command* at = nullptr;
    const Command* end = nullptr;
    size_t next_chunk = 0;
  };
  // The entries a stored word holds, in order: its scope change repeated,
  // the empty entry kept in that, the word's own entry and the empty entry
  // kept in it.
  enum Part : uint8_t { REPEATED, REPEATED_FOLDED, OWN, FOLDED };

 public:
  // Walks the entries in order, keeping its place among both kinds of
  // chunk, so that reading an entry costs no search.
  class const_iterator {
   public:
    using value_type = LineCommands;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const BasicCommandLines* lines, size_t k);
    LineCommands operator*() const {
      const Part part = parts_[part_];
      const Decoded& e = part < OWN ? repeated_ : cur_;
      if (part == REPEATED_FOLDED || part == FOLDED)
        return LineCommands(lines_->fname_, e.folded_line, CommandSpan());
      switch (e.kind) {
        case Decoded::SCOPE:
          return LineCommands(lines_->fname_, e.line, DirLevelCmd{e.scope, e.from_parent});
        case Decoded::DATA:
          return LineCommands(lines_->fname_, e.line, lines_->data_byte(e).record());
        default:
          return LineCommands(lines_->fname_, e.line, records_);
      }
    }
    const_iterator& operator++() {
      ++k_;
      // The next entry the same word holds, else the next word.
      if (++part_ < part_count_) return *this;
      if (++slot_ < lines_->slots_) {
        read(lines_->word(slot_));
        records_ = lines_->records_of(place_, cur_.count);
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return k_ == o.k_; }

   private:
    // Reads the word of slot_ and lists the entries it holds.
    void read(uint32_t w) {
      cur_ = lines_->decode(w, cursor_, &repeated_);
      part_ = part_count_ = 0;
      if (cur_.repeats) {
        parts_[part_count_++] = REPEATED;
        if (repeated_.folded) parts_[part_count_++] = REPEATED_FOLDED;
      }
      parts_[part_count_++] = OWN;
      if (cur_.folded) parts_[part_count_++] = FOLDED;
    }
    const BasicCommandLines* lines_ = nullptr;
    size_t k_ = 0;         // the entry's index
    size_t slot_ = 0;      // the stored entry that holds it
    Cursor cursor_;        // what the next word is read against
    RecordPlace place_;    // where the next word's records start
    Decoded cur_;          // its word, read
    Decoded repeated_;     // the scope change it repeats, if any
    CommandSpan records_;  // its records kept among the records
    // The entries the word holds, and which of them this is (a data byte
    // keeps no empty entry, so three at most).
    std::array<Part, 3> parts_{};
    uint8_t part_count_ = 0;
    uint8_t part_ = 0;
  };

  // Moving keeps every record where it is, so spans read before the move
  // stay good; what is moved from is left empty.
  BasicCommandLines() = default;
  BasicCommandLines(BasicCommandLines&& o) noexcept { *this = std::move(o); }
  BasicCommandLines& operator=(BasicCommandLines&& o) noexcept {
    fname_ = o.fname_;
    size_ = std::exchange(o.size_, 0);
    slots_ = std::exchange(o.slots_, 0);
    entry_chunks_ = std::move(o.entry_chunks_);
    groups_ = std::move(o.groups_);
    record_chunks_ = std::move(o.record_chunks_);
    record_count_ = std::exchange(o.record_count_, 0);
    room_ = std::exchange(o.room_, nullptr);
    room_end_ = std::exchange(o.room_end_, nullptr);
    entries_ = std::exchange(o.entries_, nullptr);
    long_entries_ = std::move(o.long_entries_);
    triples_ = std::move(o.triples_);
    triple_cache_ = std::exchange(o.triple_cache_, {});
    last_ = std::exchange(o.last_, Cursor{});
    fold_open_ = std::exchange(o.fold_open_, false);
    pending_scope_ = std::exchange(o.pending_scope_, nullptr);
    scope_word_before_ = std::exchange(o.scope_word_before_, 0);
    return *this;
  }

  // Appends the entry of one parse of line `line_nr` of file `fname` (the
  // file of every entry), with a copy of its records. Inline: pass 1 adds an
  // entry per parse, and most come to no record or one that is no scope
  // change, which need neither the joining of scope changes nor a new chunk.
  void add(Name fname, int line_nr, CommandSpan records) {
    fname_ = fname;
    if (records.empty() && fold_empty(line_nr)) return;
    fold_open_ = false;
    const bool one = records.size() == 1 && !is_scope_change(records[0]);
    uint32_t word = one ? data_word(records[0], line_nr) : 0;
    if (word != 0 && repeat_scope_change(word, line_nr)) return;
    if ((slots_ & ENTRY_GROUP_MASK) == 0) start_group();
    if (word == 0)
      word = one && room_ != room_end_ ? records_word(line_nr, keep_one(records[0]))
                                       : entry_word(line_nr, records);
    // The chunk is raw room: the word is written in it, and counted once
    // written.
    entries_[slots_ & ENTRY_MASK] = word;
    last_.line = line_nr;
    ++slots_;
    ++size_;
  }
  // Chunks need no room set aside; only the lists of chunks and groups are
  // sized.
  void reserve(size_t entries) {
    entry_chunks_.reserve((entries >> ENTRY_CHUNK_BITS) + 1);
    groups_.reserve((entries >> ENTRY_GROUP_BITS) + 1);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The file of every entry.
  Name fname() const { return fname_; }

  // Walks the entries in order for a reader of them all: on_records(line
  // number, records) for an entry with records kept among them,
  // on_data(line number, InlineDataByte) for one that keeps its data byte in
  // itself, on_scope(scope) for a lone scope change; entries without records
  // are passed over. Cheaper than the iterator, as it goes chunk by chunk
  // and makes no record of an entry's own.
  template <class OnRecords, class OnData, class OnScope>
  void for_each_entry(OnRecords&& on_records, OnData&& on_data, OnScope&& on_scope) const {
    Cursor cursor;
    RecordPlace place;
    for (size_t k = 0; k < slots_; k += ENTRY_MASK + 1) {
      const uint32_t* w = entry_chunks_[k >> ENTRY_CHUNK_BITS].get();
      const uint32_t* const end = w + std::min<size_t>(slots_ - k, ENTRY_MASK + 1);
      for (; w != end; ++w) {
        Decoded repeated;
        const Decoded e = decode(*w, cursor, &repeated);
        if (e.kind == Decoded::SCOPE) {
          on_scope(e.scope);
        } else if (e.kind == Decoded::DATA) {
          if (e.repeats) on_scope(repeated.scope);
          on_data(e.line, data_byte(e));
        } else if (e.count != 0) {
          on_records(e.line, records_of(place, e.count));
        }
      }
    }
  }
  LineCommands operator[](size_t k) const { return *const_iterator(this, k); }
  LineCommands at(size_t k) const;
  LineCommands front() const { return (*this)[0]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

 private:
  // An entry whose word cannot hold it: its line, its records' count or its
  // lone scope change, and the line of the empty entry kept in it, if its
  // word says so.
  struct LongEntry {
    int line;
    int folded_line;
    uint32_t count;     // records kept among the records, unless a scope change
    ScopeId scope;      // made current, when a scope change
    bool scope_change;  // a lone scope change, not records
    bool from_parent;   // when a scope change, whether it stands for two
  };
  // What a reader by index starts from at the first stored entry of a
  // group: the number of its first record, its index among the entries and
  // what its word is read against.
  struct Group {
    uint32_t first_record;
    uint32_t first_entry;  // the bound on what pass 1 keeps holds it far below 2^32
    Cursor cursor;
  };
  // The line, directive and expression of data bytes kept in entries.
  struct Triple {
    int line;
    Directive directive;
    SharedRpn rpn;
  };
  // A slot of the cache of triples by expression holds the triple itself,
  // compared without reading the table.
  struct CachedTriple {
    const RpnHead* rpn;
    int line;
    Directive directive;
    uint16_t number;
  };
  static_assert(DATA_TRIPLES - 1 <= UINT16_MAX, "a cache slot numbers every triple");

  // The difference of two lines, modulo 2^32 (as of two scopes, which are
  // unsigned): read back modulo 2^32 as well, it gives the line exactly,
  // however far apart the two are, when it fits its field.
  static uint32_t difference(int to, int from) {
    return static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
  }
  // A line moved by a difference read from a word.
  static int moved(int line, int32_t difference) {
    return static_cast<int>(static_cast<uint32_t>(line) + static_cast<uint32_t>(difference));
  }
  static bool is_scope_change(const Command& record) {
    return record.index() == CommandShapes::index_of<DirLevelCmd>();
  }
  uint32_t word(size_t slot) const {
    return entry_chunks_[slot >> ENTRY_CHUNK_BITS][slot & ENTRY_MASK];
  }

  // ---- Decoding: the one reader of a word ----

  // Reads an entry's word against the entries before it, and moves the
  // cursor past it; a scope change that a data byte repeats is read into
  // `repeated`. Inline: pass 2 reads every entry.
  Decoded decode(uint32_t w, Cursor& cursor, Decoded* repeated) const {
    using namespace entry_codec;
    Decoded e;
    switch (kind_of(w)) {
      case Kind::DATA:
        if (get<Kind::DATA, Field::REPEAT>(w)) {
          decode_scope(cursor.last_scope_word, cursor, *repeated);
          e.repeats = true;
        }
        e.kind = Decoded::DATA;
        e.triple = get<Kind::DATA, Field::TRIPLE>(w);
        e.value = get<Kind::DATA, Field::VALUE>(w);
        e.line = triples_[e.triple].line;
        e.scope = cursor.scope;
        break;
      case Kind::SCOPE:
        decode_scope(w, cursor, e);
        break;
      case Kind::RECORDS:
        e.folded = get<Kind::RECORDS, Field::FOLDED>(w);
        e.line = moved(cursor.line, get<Kind::RECORDS, Field::LINE>(w));
        e.folded_line = moved(e.line, get<Kind::RECORDS, Field::FOLD_LINE>(w));
        e.count = get<Kind::RECORDS, Field::COUNT>(w);
        break;
      case Kind::LONG: {
        const LongEntry& l = long_entries_[get<Kind::LONG, Field::LONG_INDEX>(w)];
        e.folded = get<Kind::LONG, Field::FOLDED>(w);
        e.line = l.line;
        e.folded_line = l.folded_line;
        if (l.scope_change) {
          e.kind = Decoded::SCOPE;
          e.from_parent = l.from_parent;
          e.scope = l.scope;
          cursor.scope = e.scope;
        } else {
          e.count = l.count;
        }
      }
    }
    cursor.line = e.line;
    return e;
  }
  // A SCOPE word, read into `e`.
  static void decode_scope(uint32_t w, Cursor& cursor, Decoded& e) {
    using namespace entry_codec;
    e.kind = Decoded::SCOPE;
    e.folded = get<Kind::SCOPE, Field::FOLDED>(w);
    e.from_parent = get<Kind::SCOPE, Field::FROM_PARENT>(w);
    e.line = moved(cursor.line, get<Kind::SCOPE, Field::LINE>(w));
    e.folded_line = moved(e.line, get<Kind::SCOPE, Field::FOLD_LINE>(w));
    e.scope = cursor.scope + static_cast<ScopeId>(get<Kind::SCOPE, Field::SCOPE>(w));
    cursor.scope = e.scope;
    cursor.last_scope_word = w;
  }
  // The `count` records of the entry at `place`, which moves past them.
  // Inline: pass 2 reads the records of most entries of flat code.
  CommandSpan records_of(RecordPlace& place, uint32_t count) const {
    if (count == 0) return CommandSpan();
    // A line's records never straddle two chunks, and no chunk is empty:
    // records that start where the chunk's end start the next chunk.
    if (place.at == place.end) enter_chunk(place, place.next_chunk, 0);
    const CommandSpan records(place.at, count);
    place.at += count;
    return records;
  }
  void enter_chunk(RecordPlace& place, size_t chunk, uint32_t offset) const;
  // The data byte of an entry read. Inline: pass 2 reads one for nearly
  // every byte of a loop.
  InlineDataByte data_byte(const Decoded& e) const {
    const Triple& t = triples_[e.triple];
    return InlineDataByte{t.directive, t.rpn, e.scope, e.value};
  }

  // ---- Encoding ----

  // The word of an entry that keeps its data byte in itself, or 0 when the
  // record must be kept among the records: no data byte, another scope, no
  // expression, a pass-1 value that is none, no integer or too wide, or no
  // triple left. Inline, as add() is: a loop keeps one for every byte.
  uint32_t data_word(const Command& record, int line_nr) {
    using namespace entry_codec;
    const ByteDataCmd* data = command_shape<ByteDataCmd>(record);
    if (!data || data->eval_scope != last_.scope || !data->pass1_val || !data->rpn ||
        data->rpn.get()->size == 0)
      return 0;
    const mpz_class* z = std::get_if<mpz_class>(&*data->pass1_val);
    if (!z) return 0;
    // Read from GMP's own form: no more than one limb (a size from -1 to 1),
    // the value within the range.
    const mpz_srcptr p = z->get_mpz_t();
    const int size = p->_mp_size;
    if (static_cast<unsigned>(size + 1) > 2) return 0;
    const uint64_t magnitude = size == 0 ? 0 : p->_mp_d[0];
    const uint64_t value = size < 0 ? 0 - magnitude : magnitude;
    if (value - static_cast<uint64_t>(int64_t{DATA_VALUE_MIN}) >
        uint64_t{DATA_VALUE_MAX} - DATA_VALUE_MIN)
      return 0;
    // The triple is most often the one the cache holds (the slots are
    // zero at first, and the expression is never null).
    CachedTriple& slot = triple_cache_[triple_slot(line_nr, data->rpn)];
    uint32_t triple = slot.number;
    if (slot.rpn != data->rpn.get() || slot.line != line_nr || slot.directive != data->directive) {
      triple = new_triple(line_nr, data->directive, data->rpn);
      if (triple == DATA_TRIPLES) return 0;
      slot = CachedTriple{data->rpn.get(), line_nr, data->directive, static_cast<uint16_t>(triple)};
    }
    return kind_bits<Kind::DATA>() | put<Kind::DATA, Field::TRIPLE>(triple) |
           put<Kind::DATA, Field::VALUE>(static_cast<uint32_t>(value));
  }
  // A line's expression is most often its own.
  static size_t triple_slot(int line_nr, SharedRpn rpn) {
    const auto at = reinterpret_cast<uintptr_t>(rpn.get());
    return ((at >> 3) ^ static_cast<uint32_t>(line_nr)) & (Sizes::TRIPLE_CACHE - 1);
  }
  // The word of an entry with `count` records kept among the records.
  uint32_t records_word(int line_nr, uint32_t count) {
    using namespace entry_codec;
    const uint32_t lines = difference(line_nr, last_.line);
    if (!fits<Kind::RECORDS, Field::COUNT>(count) || !fits<Kind::RECORDS, Field::LINE>(lines))
      return long_word(LongEntry{line_nr, 0, count, ROOT_SCOPE, false, false});
    fold_open_ = true;
    return kind_bits<Kind::RECORDS>() | put<Kind::RECORDS, Field::LINE>(lines) |
           put<Kind::RECORDS, Field::COUNT>(count);
  }
  // Keeps an empty entry in the last one stored when it can hold it.
  bool fold_empty(int line_nr) {
    using namespace entry_codec;
    if (!fold_open_) return false;
    uint32_t& last = entries_[(slots_ - 1) & ENTRY_MASK];
    switch (kind_of(last)) {
      case Kind::RECORDS:
        if (!fold_line<Kind::RECORDS>(last, line_nr)) return false;
        break;
      case Kind::SCOPE:
        if (!fold_line<Kind::SCOPE>(last, line_nr)) return false;
        break;
      case Kind::LONG:
        long_entries_[get<Kind::LONG, Field::LONG_INDEX>(last)].folded_line = line_nr;
        last |= put<Kind::LONG, Field::FOLDED>(1);
        break;
      case Kind::DATA:  // never open
        return false;
    }
    fold_open_ = false;
    ++size_;
    return true;
  }
  // Writes the line of an empty entry into `last`, a word of kind K, when
  // it is near enough.
  template <Kind K>
  bool fold_line(uint32_t& last, int line_nr) const {
    const uint32_t lines = difference(line_nr, last_.line);
    if (!entry_codec::fits<K, Field::FOLD_LINE>(lines)) return false;
    last |= entry_codec::put<K, Field::FOLD_LINE>(lines) | entry_codec::put<K, Field::FOLDED>(1);
    return true;
  }
  // Keeps a data byte's word in place of the lone scope change stored just
  // before it when that change is like the last one: a loop's iterations,
  // whose `next` lines all read the same.
  bool repeat_scope_change(uint32_t word, int line_nr) {
    if (!pending_scope_ || pending_scope_ != &entries_[(slots_ - 1) & ENTRY_MASK] ||
        *pending_scope_ != scope_word_before_)
      return false;
    *pending_scope_ = word | entry_codec::put<Kind::DATA, Field::REPEAT>(1);
    pending_scope_ = nullptr;
    last_.line = line_nr;
    ++size_;
    return true;
  }
  uint32_t keep_one(const Command& record) {
    std::construct_at(room_++, record);
    ++record_count_;
    return 1;
  }
  Command* start_record_chunk(size_t count);
  void start_group();
  uint32_t new_triple(int line_nr, Directive directive, SharedRpn rpn);
  uint32_t long_word(const LongEntry& entry);
  uint32_t scope_word(int line_nr, ScopeId dir, bool from_parent);
  uint32_t entry_word(int line_nr, CommandSpan records);
  uint32_t stored_word(int line_nr, CommandSpan records);
  uint32_t store_records(CommandSpan records);

  Name fname_ = nullptr;
  size_t size_ = 0;   // entries
  size_t slots_ = 0;  // stored entries
  std::vector<std::unique_ptr<uint32_t[], BulkDeleter>> entry_chunks_;
  std::vector<Group> groups_;
  std::vector<RecordChunk> record_chunks_;
  uint32_t record_count_ = 0;
  // Free room in the last record chunk.
  Command* room_ = nullptr;
  Command* room_end_ = nullptr;
  // The last entry chunk.
  uint32_t* entries_ = nullptr;
  std::vector<LongEntry> long_entries_;
  // The triples of data bytes kept in entries, and by a hash of the line and
  // expression the number of the triple found there last.
  std::vector<Triple> triples_;
  std::array<CachedTriple, Sizes::TRIPLE_CACHE> triple_cache_{};
  // What the next word is written against.
  Cursor last_;
  // Whether the last word stored may still keep an empty entry: it is no
  // data byte and keeps none yet.
  bool fold_open_ = false;
  // The word of the last lone scope change kept as a SCOPE word, while a
  // data byte may still take its place, and the one before it as last
  // written.
  uint32_t* pending_scope_ = nullptr;
  uint32_t scope_word_before_ = 0;
};

// The command lines of the program's files.
using CommandLines = BasicCommandLines<CommandLineSizes>;

// ---- Out of line ------------------------------------------------------------
//
// Defined here for every size; CommandLines itself is compiled once, in
// command_lines.cpp.

// A new chunk for `count` consecutive records, as large as they need when
// that is more than a chunk holds. Out of line: most lines fit where they are.
template <class Sizes>
[[gnu::noinline]] Command* BasicCommandLines<Sizes>::start_record_chunk(size_t count) {
  const size_t size = std::max<size_t>(count, RECORD_CHUNK);
  const size_t bytes = size * sizeof(Command);
  Command* data = static_cast<Command*>(bulk_allocate(bytes));
  record_chunks_.push_back(
      RecordChunk{std::unique_ptr<Command, BulkDeleter>(data, BulkDeleter{bytes}), record_count_});
  room_ = data;
  room_end_ = data + size;
  return room_;
}

// A group of entries starts by noting the number of its first record and
// what its first word is read against, and every chunk of entries starts a
// group; entries are plain words, each written when added. Out of line: one
// entry in a group gets here.
template <class Sizes>
[[gnu::noinline]] void BasicCommandLines<Sizes>::start_group() {
  if ((slots_ & ENTRY_MASK) == 0) {
    // Room in the list first, so that a shortage loses no chunk and leaves
    // `entries_` on the last one listed.
    constexpr size_t bytes = (ENTRY_MASK + 1) * sizeof(uint32_t);
    if (entry_chunks_.size() == entry_chunks_.capacity())
      entry_chunks_.reserve(2 * entry_chunks_.size() + 1);
    entry_chunks_.emplace_back(static_cast<uint32_t*>(bulk_allocate(bytes)), BulkDeleter{bytes});
    entries_ = entry_chunks_.back().get();
  }
  // A reader has read the last SCOPE word by now: the pending one, else
  // the one that a data byte took the place of, which was like it.
  const uint32_t last_scope_word = pending_scope_ ? *pending_scope_ : scope_word_before_;
  groups_.push_back(Group{record_count_, static_cast<uint32_t>(size_),
                          Cursor{last_.line, last_.scope, last_scope_word}});
}

// A new triple of `line_nr`, `directive` and `rpn`, or DATA_TRIPLES when no
// more can be made. Out of line: a loop's lines find theirs in the cache. A
// triple that the cache has lost is made again: the table is bounded, and
// the lines of a loop body, the ones that repeat, stay in the cache.
template <class Sizes>
[[gnu::noinline]] uint32_t BasicCommandLines<Sizes>::new_triple(int line_nr, Directive directive,
                                                                SharedRpn rpn) {
  if (triples_.size() == DATA_TRIPLES) return DATA_TRIPLES;
  triples_.push_back(Triple{line_nr, directive, rpn});
  return static_cast<uint32_t>(triples_.size() - 1);
}

// The word of an entry kept whole among the long entries. Out of line: few
// entries need one. Their number is below that of the entries, which the
// bound on what pass 1 keeps holds far below what the word numbers.
template <class Sizes>
[[gnu::noinline]] uint32_t BasicCommandLines<Sizes>::long_word(const LongEntry& entry) {
  long_entries_.push_back(entry);
  fold_open_ = true;
  return entry_codec::kind_bits<Kind::LONG>() |
         entry_codec::put<Kind::LONG, Field::LONG_INDEX>(
             static_cast<uint32_t>(long_entries_.size() - 1));
}

// The word of a lone scope change into `dir`, standing for two when
// `from_parent`; `dir` becomes the scope that data bytes kept in entries
// are evaluated in.
template <class Sizes>
inline uint32_t BasicCommandLines<Sizes>::scope_word(int line_nr, ScopeId dir, bool from_parent) {
  using namespace entry_codec;
  const uint32_t lines = difference(line_nr, last_.line);
  const uint32_t scopes = dir - last_.scope;
  last_.scope = dir;
  if (!fits<Kind::SCOPE, Field::LINE>(lines) || !fits<Kind::SCOPE, Field::SCOPE>(scopes))
    return long_word(LongEntry{line_nr, 0, 0, dir, true, from_parent});
  fold_open_ = true;
  if (pending_scope_) scope_word_before_ = *pending_scope_;
  pending_scope_ = &entries_[slots_ & ENTRY_MASK];
  return kind_bits<Kind::SCOPE>() | put<Kind::SCOPE, Field::FROM_PARENT>(from_parent) |
         put<Kind::SCOPE, Field::LINE>(lines) | put<Kind::SCOPE, Field::SCOPE>(scopes);
}

// Copies a line's records after those kept so far, its scope changes into a
// child joined; returns how many are kept. Out of line: the lone scope change
// of a looping `next`, the common entry that gets to entry_word, needs none
// of this.
template <class Sizes>
[[gnu::noinline]] uint32_t BasicCommandLines<Sizes>::store_records(CommandSpan records) {
  // A line that may not fit as it is is counted exactly before moving on.
  Command* out = room_;
  using namespace command_lines_detail;
  if (records.size() > static_cast<size_t>(room_end_ - room_)) {
    const size_t count = stored_count(records);
    if (count > static_cast<size_t>(room_end_ - room_)) out = start_record_chunk(count);
  }
  Command* const first = out;
  for (size_t k = 0; k < records.size(); ++k) {
    if (k + 1 < records.size() && enters_child(records[k], records[k + 1]))
      std::construct_at(out++, DirLevelCmd{command_shape<DirLevelCmd>(records[++k])->dir, true});
    else
      std::construct_at(out++, records[k]);
  }
  const auto count = static_cast<uint32_t>(out - first);
  record_count_ += count;
  room_ = out;
  return count;
}

// The word of an entry with records, its records stored unless they come
// to a lone scope change: the line's last scope change when that is all its
// records come to (a pair entering a child counts as one from the parent).
template <class Sizes>
uint32_t BasicCommandLines<Sizes>::entry_word(int line_nr, CommandSpan records) {
  const DirLevelCmd* change = nullptr;
  if (records.size() == 1)
    change = command_shape<DirLevelCmd>(records[0]);
  else if (records.size() == 2 && command_lines_detail::enters_child(records[0], records[1]))
    change = command_shape<DirLevelCmd>(records[1]);
  if (change) return scope_word(line_nr, change->dir, change->from_parent || records.size() == 2);
  return stored_word(line_nr, records);
}

// The word of an entry whose records are kept among the records. Out of
// line: the lone scope change of a looping `next` needs none of it.
template <class Sizes>
[[gnu::noinline]] uint32_t BasicCommandLines<Sizes>::stored_word(int line_nr, CommandSpan records) {
  return records_word(line_nr, records.empty() ? 0 : store_records(records));
}

// The end is only compared by position. Any other entry is found from the
// last group that starts at or before it, going through the group's stored
// entries as ++ does but for their records, and then the record chunk of
// its records by a search.
template <class Sizes>
BasicCommandLines<Sizes>::const_iterator::const_iterator(const BasicCommandLines* lines, size_t k)
    : lines_(lines), k_(k) {
  if (k >= lines->size_) return;
  const std::vector<Group>& groups = lines->groups_;
  auto after = std::upper_bound(groups.begin(), groups.end(), k,
                                [](size_t v, const Group& g) { return v < g.first_entry; });
  const Group& group = *(after - 1);
  slot_ = static_cast<size_t>(after - 1 - groups.begin()) << ENTRY_GROUP_BITS;
  cursor_ = group.cursor;
  uint32_t rec = group.first_record;
  read(lines->word(slot_));
  size_t at = group.first_entry;  // the index of the first entry the word holds
  while (k - at >= part_count_) {
    at += part_count_;
    rec += cur_.count;
    read(lines->word(++slot_));
  }
  part_ = static_cast<uint8_t>(k - at);
  // Record `rec` lies in the last chunk that starts at or before it.
  const std::vector<RecordChunk>& chunks = lines->record_chunks_;
  auto next = std::upper_bound(chunks.begin(), chunks.end(), rec,
                               [](uint32_t v, const RecordChunk& c) { return v < c.first; });
  if (next != chunks.begin())
    lines->enter_chunk(place_, static_cast<size_t>(next - chunks.begin()) - 1,
                       rec - (next - 1)->first);
  records_ = lines->records_of(place_, cur_.count);
}

// Puts `place` at record `offset` of record chunk `chunk`, whose records
// end where the next chunk's start, or with its room for the last. Out of
// line: a reader enters a chunk once per its thousands of records.
template <class Sizes>
[[gnu::noinline]] void BasicCommandLines<Sizes>::enter_chunk(RecordPlace& place, size_t chunk,
                                                             uint32_t offset) const {
  const RecordChunk& c = record_chunks_[chunk];
  place.at = c.data.get() + offset;
  place.end = chunk + 1 < record_chunks_.size()
                  ? c.data.get() + (record_chunks_[chunk + 1].first - c.first)
                  : c.data.get() + c.data.get_deleter().bytes / sizeof(Command);
  place.next_chunk = chunk + 1;
}

template <class Sizes>
LineCommands BasicCommandLines<Sizes>::at(size_t k) const {
  if (k >= size_) throw std::out_of_range("no such entry of the command lines");
  return (*this)[k];
}

extern template class BasicCommandLines<CommandLineSizes>;

}  // namespace vorel
