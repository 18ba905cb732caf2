// Small readers shared by every user of the command records.
#include "records/records.h"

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

}  // namespace vorel
