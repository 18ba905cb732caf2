// Small readers shared by every user of the command records.
#include "records/records.h"

#include <stdexcept>

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

SharedRpn share_rpn(RpnView rpn) { return symbols_state.rpn_pool.keep(rpn); }

SharedRpn intern_rpn(RpnList&& rpn) { return symbols_state.rpn_pool.intern(std::move(rpn)); }

SharedRpn intern_rpn(RpnView rpn) { return symbols_state.rpn_pool.intern(rpn); }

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
  if (a.kind != CMD_TYPE::DIR_LEVEL || b.kind != CMD_TYPE::DIR_LEVEL) return false;
  const DirLevelCmd& first = std::get<DirLevelCmd>(a.shape);
  const DirLevelCmd& second = std::get<DirLevelCmd>(b.shape);
  return !first.from_parent && !second.from_parent && nametable_level_up(second.dir) == first.dir;
}

void CommandLines::add(Name fname, int line_nr, CommandSpan records) {
  fname_ = fname;
  entries_.push_back(Entry{line_nr, static_cast<uint32_t>(records_.size())});
  for (size_t k = 0; k < records.size(); ++k) {
    if (k + 1 < records.size() && enters_child(records[k], records[k + 1])) {
      records_.push_back(DirLevelCmd{std::get<DirLevelCmd>(records[++k].shape).dir, true});
      continue;
    }
    records_.push_back(records[k]);
  }
}

LineCommands CommandLines::at(size_t k) const {
  if (k >= entries_.size()) throw std::out_of_range("no such entry of the command lines");
  return (*this)[k];
}

}  // namespace vorel
