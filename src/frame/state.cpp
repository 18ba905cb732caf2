// The assembler state and the logical program counter's setter.
#include "frame/state.h"

#include <cmath>
#include <cstring>
#include <random>

namespace vorel {

AssemblerState& state = *new AssemblerState;

namespace {

uint64_t text_hash(std::string_view text) {
  // FNV-1a: names are short, and this needs no call.
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  return h;
}

}  // namespace

Name NameLookup::find(std::string_view text) const {
  const Cell* c = cells_.find(text_hash(text), [&](const Cell& k) { return *k.name == text; });
  return c ? c->name : nullptr;
}

void NameLookup::insert(Name name) {
  const uint64_t h = text_hash(*name);
  cells_.find_or_add(
      h, [](const Cell&) { return false; },
      [&] {
        return Cell{h, name};
      });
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

const Value* ValuePool::intern(Value v) {
  const uint64_t h = value_hash(v);
  return cells_
      .find_or_add(
          h, [&](const Cell& c) { return same_value_bits(*c.value, v); },
          [&] {
            return Cell{h, &values_.emplace_back(std::move(v))};
          })
      .first->value;
}

const Value* intern_value(Value v) { return state.value_pool.intern(std::move(v)); }

Name intern(std::string_view text) {
  if (Name known = state.name_index.find(text)) return known;
  const std::string& s = state.name_pool.emplace_back(InternedName{std::string(text), {}}).text;
  state.name_index.insert(&s);
  return &s;
}

const NameTraits& name_traits(Name name) {
  // The deque never moves its elements, and interning the lower-case form
  // below only appends.
  InternedName& entry = interned(name);
  if (!entry.traits_known) {
    const Name lower = intern(to_lower(entry.text));
    entry.traits = NameTraits{lower, operator_index(*lower), is_directive(*lower)};
    entry.traits_known = true;
  }
  return entry.traits;
}

static bool same_value(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (is_float(a)) {
    double x = std::get<double>(a), y = std::get<double>(b);
    return (std::isnan(x) && std::isnan(y)) || x == y;
  }
  return a == b;
}

bool ForInfo::operator==(const ForInfo& o) const {
  return line_i == o.line_i && token_t == o.token_t && for_var == o.for_var &&
         same_value(for_end, o.for_end) && same_value(for_step, o.for_step) && file_id == o.file_id;
}

void RandomGenerator::seed_from_system() {
  std::random_device rd;
  mpz_class seed = 0;
  for (int i = 0; i < 4; ++i) {
    seed <<= 32;
    seed += static_cast<unsigned long>(rd());
  }
  gen = std::make_unique<gmp_randclass>(gmp_randinit_mt);
  gen->seed(seed);
}

void RandomGenerator::seed_from_value(const Value& v) {
  // Every value maps to one integer seed; equal values give equal seeds.
  mpz_class seed;
  if (is_int(v)) {
    seed = std::get<mpz_class>(v);
    if (seed < 0)
      seed = -seed * 2 + 1;  // keep negative seeds distinct
    else
      seed *= 2;
  } else if (is_float(v)) {
    double d = std::get<double>(v);
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    mpz_import(seed.get_mpz_t(), 1, 1, sizeof bits, 0, 0, &bits);
    seed = seed * 3 + 1;
  } else {
    const std::string& s = std::get<std::string>(v);
    seed = 1;
    if (!s.empty()) {
      mpz_class bytes;
      mpz_import(bytes.get_mpz_t(), s.size(), 1, 1, 0, 0, s.data());
      seed = (bytes << 8) + 2;
    }
  }
  gen = std::make_unique<gmp_randclass>(gmp_randinit_mt);
  gen->seed(seed);
}

double RandomGenerator::draw_double() {
  if (!gen) seed_from_system();
  mpz_class bits = gen->get_z_bits(53);
  return std::ldexp(static_cast<double>(bits.get_ui()), -53);
}

mpz_class RandomGenerator::draw_int(const mpz_class& lo, const mpz_class& hi) {
  if (!gen) seed_from_system();
  mpz_class span = hi - lo + 1;
  if (span <= 0) return lo;
  return lo + gen->get_z_range(span);
}

void reset_state() {
  AssemblerState& s = state;
  s.nametable.clear();
  s.nametable_next_level.assign(MAX_SCOPE + 10, 0);
  s.if_stack.clear();
  s.if_env = ENV_TYPE::TRUE_BLOCK;
  s.for_stack.clear();
  s.loop_iterations = 0;
  s.stored_records = 0;
  s.in_macro_def.clear();
  s.early_macro_defs.clear();
  s.current_pass = 1;
  s.PC = 0;
  s.LPC = 0;
  s.datetime_asmstart = std::time(nullptr);
  s.random.seed_from_system();
  s.guard_addresses.reset();
  s.save_found = false;
  s.anon_label_counter = 0;
  s.all_labels_pc.clear();
  s.all_labels_lpc.clear();
  s.verbose_output = false;
  s.canvas_value = 0;
  s.cpu_type = CPU::_6502;
  s.global_constants.clear();
  s.global_constants_set.clear();
  s.show_optimisations = false;
  s.warn_state = 1;
  s.prev_warn_state = s.warn_state;
  s.source_files.clear();
  s.source_files_set.clear();
  s.scopes.clear();
  s.rpn_pool.clear();
  s.name_index.clear();
  s.name_pool.clear();
  s.value_pool.clear();
  interrupt_pending = 0;
}

static constexpr std::string_view LPC_MESSAGE = "logical PC out of bounds (check 'org' directive)";

void set_LPC(const mpz_class& lpc, Name fname, int line_nr) {
  if (lpc < 0 || lpc > 65535) error(LPC_MESSAGE, fname, line_nr);
  state.LPC = lpc.get_si();
}

void set_LPC(int64_t lpc, Name fname, int line_nr) {
  if (lpc < 0 || lpc > 65535) error(LPC_MESSAGE, fname, line_nr);
  state.LPC = lpc;
}

}  // namespace vorel
