// Small readers shared by every user of the command records.
#include "records/records.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

SharedRpn share_rpn(RpnView rpn) { return symbols_state.rpn_pool.keep(rpn); }

SharedRpn intern_rpn(RpnList&& rpn) { return symbols_state.rpn_pool.intern(std::move(rpn)); }

SharedRpn intern_rpn(RpnView rpn) { return symbols_state.rpn_pool.intern(rpn); }

RecordedValue RecordedValue::integer(int64_t n) {
  RecordedValue r;
  r.value_ = frame_state.value_pool.intern_integer(n);
  return r;
}

std::string_view directive_word(const Command& cmd) {
  return visit_command(
      [](const auto& c) -> std::string_view {
        using T = std::decay_t<decltype(c)>;
        if constexpr (T::kind == CMD_TYPE::DIRECTIVE)
          return vorel::directive_word(c.directive);
        else
          return {};
      },
      cmd);
}

ScopeId command_scope(const Command& cmd) {
  return visit_command(
      [](const auto& c) -> ScopeId {
        using T = std::decay_t<decltype(c)>;
        if constexpr (T::kind == CMD_TYPE::DIR_LEVEL)
          return c.dir;
        else
          return c.eval_scope;
      },
      cmd);
}

const Command& CommandSpan::at(size_t k) const {
  if (k >= size()) throw std::out_of_range("no such record");
  return (*this)[k];
}

// Whether the two records are scope changes into a scope and then into a
// child of it, neither already standing for two.
static bool enters_child(const Command& a, const Command& b) {
  if (a.kind() != CMD_TYPE::DIR_LEVEL || b.kind() != CMD_TYPE::DIR_LEVEL) return false;
  const DirLevelCmd& first = *command_shape<DirLevelCmd>(a);
  const DirLevelCmd& second = *command_shape<DirLevelCmd>(b);
  return !first.from_parent && !second.from_parent && nametable_level_up(second.dir) == first.dir;
}

// How many records a line's records are kept as, its scope changes into a
// child joined.
static size_t stored_count(CommandSpan records) {
  size_t count = records.size();
  for (size_t k = 0; k + 1 < records.size(); ++k)
    if (enters_child(records[k], records[k + 1])) --count, ++k;
  return count;
}

// A new chunk for `count` consecutive records, as large as they need when
// that is more than a chunk holds. Out of line: most lines fit where they are.
[[gnu::noinline]] Command* CommandLines::start_record_chunk(size_t count) {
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
[[gnu::noinline]] void CommandLines::start_group() {
  if ((slots_ & ENTRY_MASK) == 0) {
    constexpr size_t bytes = (ENTRY_MASK + 1) * sizeof(uint32_t);
    entries_ = static_cast<uint32_t*>(bulk_allocate(bytes));
    entry_chunks_.emplace_back(entries_, BulkDeleter{bytes});
  }
  // A reader has read the last scope change kept as one by now.
  const uint32_t last_scope_word = pending_scope_ ? *pending_scope_ : scope_word_before_;
  groups_.push_back(Group{record_count_, static_cast<uint32_t>(size_),
                          Cursor{last_.line, last_.scope, last_scope_word}});
}

// A new triple of `line_nr`, `directive` and `rpn`, or DATA_TRIPLES when no
// more can be made. Out of line: a loop's lines find theirs in the cache. A
// triple that the cache has lost is made again: the table is bounded, and
// the lines of a loop body, the ones that repeat, stay in the cache.
[[gnu::noinline]] uint32_t CommandLines::new_triple(int line_nr, Directive directive,
                                                    SharedRpn rpn) {
  if (triples_.size() == DATA_TRIPLES) return DATA_TRIPLES;
  triples_.push_back(Triple{line_nr, directive, rpn});
  return static_cast<uint32_t>(triples_.size() - 1);
}

// The word of an entry kept whole among the long entries: `word` is its
// count or its lone scope change. Out of line: few entries need one.
[[gnu::noinline]] uint32_t CommandLines::long_word(int line_nr, uint32_t word) {
  long_entries_.push_back(LongEntry{line_nr, word, 0});
  fold_at_ = LONG_FOLD;
  return Word::LONG | static_cast<uint32_t>(long_entries_.size() - 1);
}

// The word of a lone scope change into `change.dir`, standing for two when
// `from_parent`; it becomes the scope that data bytes kept in entries are
// evaluated in.
inline uint32_t CommandLines::scope_word(int line_nr, const DirLevelCmd& change, bool from_parent) {
  const uint32_t lines = difference(line_nr, last_.line);
  const uint32_t scopes = change.dir - last_.scope;
  last_.scope = change.dir;
  if (!fits(lines, 6) || !fits(scopes, 16))
    return long_word(
        line_nr, LongEntry::SCOPE_CHANGE | (from_parent ? LongEntry::FROM_PARENT : 0) | change.dir);
  fold_at_ = 16;
  if (pending_scope_) scope_word_before_ = *pending_scope_;
  pending_scope_ = &entries_[slots_ & ENTRY_MASK];
  pending_after_ = slots_ + 1;
  return Word::SCOPE | (from_parent ? Word::FROM_PARENT : 0) | (lines & 0x3f) << 22 |
         (scopes & 0xffff);
}

// The line's last scope change when that is all its records come to (a
// pair entering a child counts as one from the parent) and the entry can
// hold it; else null.
static const DirLevelCmd* lone_scope_change(CommandSpan records) {
  const DirLevelCmd* change = nullptr;
  if (records.size() == 1)
    change = command_shape<DirLevelCmd>(records[0]);
  else if (records.size() == 2 && enters_child(records[0], records[1]))
    change = command_shape<DirLevelCmd>(records[1]);
  if (!change || change->dir >= CommandLines::IN_ENTRY_SCOPES) return nullptr;
  return change;
}

// Copies a line's records after those kept so far, its scope changes into a
// child joined; returns how many are kept. Out of line: the lone scope change
// of a looping `next`, the common entry that gets to entry_word, needs none
// of this.
[[gnu::noinline]] uint32_t CommandLines::store_records(CommandSpan records) {
  // A line that may not fit as it is is counted exactly before moving on.
  Command* out = room_;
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
// to a lone scope change.
uint32_t CommandLines::entry_word(int line_nr, CommandSpan records) {
  if (const DirLevelCmd* change = lone_scope_change(records))
    return scope_word(line_nr, *change, change->from_parent || records.size() == 2);
  return stored_word(line_nr, records);
}

// The word of an entry whose records are kept among the records. Out of
// line: the lone scope change of a looping `next` needs none of it.
[[gnu::noinline]] uint32_t CommandLines::stored_word(int line_nr, CommandSpan records) {
  return records_word(line_nr, records.empty() ? 0 : store_records(records));
}

// The end is only compared by position. Any other entry is found from the
// last group that starts at or before it, going through the group's stored
// entries as ++ does.
CommandLines::const_iterator::const_iterator(const CommandLines* lines, size_t k)
    : lines_(lines), k_(k) {
  if (k >= lines->size_) return;
  const std::vector<Group>& groups = lines->groups_;
  auto after = std::upper_bound(groups.begin(), groups.end(), k,
                                [](size_t v, const Group& g) { return v < g.first_entry; });
  const Group& group = *(after - 1);
  slot_ = static_cast<size_t>(after - 1 - groups.begin()) << ENTRY_GROUP_BITS;
  rec_ = group.first_record;
  cursor_ = group.cursor;
  read(lines->word(slot_));
  size_t at = group.first_entry;  // the index of the first entry the word holds
  while (k - at >= part_count_) {
    at += part_count_;
    rec_ += cur_.count;
    read(lines->word(++slot_));
  }
  part_ = static_cast<uint8_t>(k - at);
  to_chunk_of(rec_);
}

// Finds the record chunk of record number `first`: the last one that starts
// at or before it (an entry without records may sit at the start of the
// chunk after its predecessor's).
void CommandLines::const_iterator::to_chunk_of(uint32_t first) {
  const std::vector<RecordChunk>& chunks = lines_->record_chunks_;
  if (chunks.empty()) return;
  auto after =
      std::upper_bound(chunks.begin() + static_cast<std::ptrdiff_t>(chunk_), chunks.end(), first,
                       [](uint32_t v, const RecordChunk& c) { return v < c.first; });
  chunk_ = static_cast<size_t>(after - chunks.begin()) - 1;
  data_ = chunks[chunk_].data.get();
  data_first_ = chunks[chunk_].first;
  next_chunk_first_ = after == chunks.end() ? UINT32_MAX : after->first;
}

LineCommands CommandLines::at(size_t k) const {
  if (k >= size_) throw std::out_of_range("no such entry of the command lines");
  return (*this)[k];
}

}  // namespace vorel
