// Anonymous labels: reading a branch operand's run of signs in pass 1, and
// resolving such a reference to a label address in pass 2.
#include <algorithm>

#include "frame/state.h"
#include "symbols/symbols.h"

namespace vorel {

std::pair<std::string, int> get_anon_label(TokenView tokens) {
  // The first token's kind alone picks the sign; the run ends at any other
  // kind (the other sign too). Past the end the view yields EOL, which ends
  // every run.
  TOKEN sign = tokens[0].kind;
  if (sign != TOKEN::MINUS && sign != TOKEN::PLUS) return {std::string(), 0};
  size_t n = 0;
  while (n < tokens.size && tokens[n].kind == sign) ++n;
  return {std::string(n, sign == TOKEN::MINUS ? '-' : '+'), static_cast<int>(n)};
}

// Sorted addresses of the anonymous labels of every scope. Built with one
// walk of the table and kept until an anonymous label is stored again, so
// pass 2, which adds none, builds it once.
static const AnonLabelIndex& anon_label_index() {
  NameTable& table = symbols_state.nametable;
  AnonLabelIndex& index = table.anon;
  if (index.built_version == table.anon_version) return index;
  index.by_scope.clear();
  for (const NameSlot& slot : table.slots) {
    if (!is_anon_label_name(*slot.key.name)) continue;
    // An anonymous label holds the integer LPC of its definition.
    const Value* v = std::get_if<Value>(&slot.entry);
    if (v == nullptr || !is_int(*v)) continue;
    const mpz_class& address = std::get<mpz_class>(*v);
    if (!address.fits_slong_p()) continue;
    index.by_scope[slot.key.scope].push_back(address.get_si());
  }
  for (auto& [scope, addresses] : index.by_scope) std::sort(addresses.begin(), addresses.end());
  index.built_version = table.anon_version;
  return index;
}

int64_t find_anon_label(std::string_view s, ScopeId scope, Name fname, int line_nr) {
  // The reference is a run of one sign and nothing else.
  if (s.empty() || (s[0] != '-' && s[0] != '+') || s.find_first_not_of(s[0]) != s.npos)
    error("invalid reference to anonymous label", fname, line_nr);
  const char sign = s[0];
  const size_t n = s.size();

  static const std::vector<int64_t> none;
  const AnonLabelIndex& index = anon_label_index();
  auto it = index.by_scope.find(scope);
  const std::vector<int64_t>& labels = it == index.by_scope.end() ? none : it->second;

  // Labels below the reference address (the byte after the two-byte branch)
  // are behind it; those at or above it are ahead.
  int64_t reference = frame_state.LPC + 2;
  size_t behind = static_cast<size_t>(std::lower_bound(labels.begin(), labels.end(), reference) -
                                      labels.begin());
  size_t ahead = labels.size() - behind;
  if (sign == '-') {
    if (behind < n)
      error("anonymous label doesn't exist that far back in the current scope", fname, line_nr);
    return labels[behind - n];
  }
  if (ahead < n)
    error("anonymous label doesn't exist that far ahead in the current scope", fname, line_nr);
  return labels[behind + n - 1];
}

}  // namespace vorel
