// Small readers shared by every user of the command records.
#include "records/records.h"

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

SharedRpn share_rpn(RpnList rpn) { return std::make_shared<const RpnList>(std::move(rpn)); }

SharedRpn intern_rpn(RpnList rpn) { return symbols_state.rpn_pool.intern(std::move(rpn)); }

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

}  // namespace vorel
