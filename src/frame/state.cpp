// The assembler state and the logical program counter's setter.
#include "frame/state.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <random>

namespace vorel {

Name NameLookup::find(std::string_view text, uint64_t hash) const {
  const Cell* c = cells_.find(hash, [&](const Cell& k) { return same_text(*k.name, text); });
  return c ? c->name : nullptr;
}

namespace {

uint64_t value_hash(const Value& v) {
  uint64_t h = v.index() * 0x9E3779B97F4A7C15ull;
  if (is_int(v)) {
    const mpz_class& z = std::get<mpz_class>(v);
    h ^= static_cast<uint64_t>(mpz_sgn(z.get_mpz_t())) + mpz_size(z.get_mpz_t());
    h = h * 0xBF58476D1CE4E5B9ull + mpz_getlimbn(z.get_mpz_t(), 0);
  } else if (is_float(v)) {
    uint64_t bits;
    const double d = std::get<double>(v);
    std::memcpy(&bits, &d, sizeof bits);
    h ^= bits;
  } else {
    h ^= std::hash<std::string>()(std::get<std::string>(v));
  }
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

// Equal as interned values: doubles by their bits.
bool same_value_bits(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (is_float(a)) {
    const double x = std::get<double>(a), y = std::get<double>(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

}  // namespace

const Value** ValuePool::small_slot(int64_t n) {
  // Compared before subtracting: the largest integers would overflow.
  if (n < SMALL_FIRST || n >= SMALL_FIRST + static_cast<int64_t>(SMALL_COUNT)) return nullptr;
  if (small_.empty()) small_.resize(SMALL_COUNT, nullptr);
  return &small_[static_cast<size_t>(n - SMALL_FIRST)];
}

const Value* ValuePool::intern(Value&& v) {
  const mpz_class* z = std::get_if<mpz_class>(&v);
  const std::optional<int64_t> n = z ? mpz_int64(*z) : std::nullopt;
  const Value** small = n ? small_slot(*n) : nullptr;
  if (small == nullptr) return intern_hashed(std::move(v));
  // A small integer goes through the hashed pool once, so it is the same
  // pooled value either way.
  if (*small == nullptr) *small = intern_hashed(std::move(v));
  return *small;
}

const Value* ValuePool::intern_hashed(Value&& v) {
  const uint64_t h = value_hash(v);
  return cells_
      .find_or_add(
          h, [&](const Cell& c) { return same_value_bits(*c.value, v); },
          [&] {
            // Pooled for the rest of the run.
            const Value& kept = values_.emplace_back(std::move(v));
            note_value_kept(kept);
            return Cell{h, &kept};
          })
      .first->value;
}

// An integer that is not a small one pooled already.
const Value* ValuePool::intern_new_integer(int64_t n) {
  return intern(Value(std::in_place_index<0>, static_cast<long>(n)));
}

void FrameState::reset() {
  current_pass = 1;
  PC = 0;
  LPC = 0;
  cpu_type = CPU::_6502;
  datetime_asmstart = std::time(nullptr);
  verbose_output = false;
  show_optimisations = false;
  warn_state = 1;
  prev_warn_state = warn_state;
  // A fresh run starts at a line's start, with no failed write and no
  // signal noted.
  stdout_line_open = false;
  stderr_line_open = false;
  stdout_error = 0;
  stdout_held = false;
  stdout_closed = false;
  ending_signal = 0;
  shortage_fname = nullptr;
  shortage_line_nr = 0;
  pending_signal = 0;
  termination_signal = 0;
  for (std::atomic<const char*>& entry : temp_files) entry = nullptr;
  name_index.clear();
  name_pool.clear();
  value_pool.clear();
  held_value_bytes = 0;
}

const Value* intern_value(Value&& v) { return frame_state.value_pool.intern(std::move(v)); }

const Value* intern_integer(int64_t n) { return frame_state.value_pool.intern_integer(n); }

Name add_to_name_pool(std::string_view text) {
  return &frame_state.name_pool.emplace_back(InternedName{std::string(text), {}}).text;
}

Name intern(std::string_view text) { return intern(text, name_hash(text)); }

const NameTraits& name_traits(Name name) {
  // The deque never moves its elements, and interning the lower-case form
  // below only appends.
  InternedName& entry = interned(name);
  if (!entry.traits_known) {
    const Name lower = intern(to_lower(entry.text));
    entry.traits = NameTraits{lower, find_directive(*lower)};
    entry.traits_known = true;
  }
  return entry.traits;
}

void too_many_held_value_bytes(Name fname, int line_nr) {
  error("values held exceed " + std::to_string(MAX_HELD_VALUE_BYTES) + " bytes (runaway loop?)",
        fname, line_nr);
}

static constexpr std::string_view LPC_MESSAGE = "logical PC out of bounds (check 'org' directive)";

// Every caller passes LPC plus the bytes it has just emitted or reserved, so
// the new value is one past the last of them: the top of 65536 admits a last
// byte at &FFFF (a vector table) and refuses every byte at 65536 or beyond.
void lpc_out_of_bounds(Name fname, int line_nr) { error(LPC_MESSAGE, fname, line_nr); }

void set_LPC(const mpz_class& lpc, Name fname, int line_nr) {
  if (lpc < 0 || lpc > COUNTER_TOP) lpc_out_of_bounds(fname, line_nr);
  frame_state.LPC = lpc.get_si();
}

}  // namespace vorel
