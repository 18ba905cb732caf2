// The pseudo-random generator of `rnd(` and `randomize`.
#include <cmath>
#include <cstring>
#include <random>

#include "expr/expr.h"

namespace vorel {

// Draws random fractions and big integers from one shared Mersenne Twister, which each seeding
// replaces. A draw made before any seeding takes its seed from the system first.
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
    // Non-negative values become even and negative ones odd: 3 gives 6, -3 gives 7.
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
  // A double holds 53 bits exactly, so nothing rounds up and the result stays below 1.
  mpz_class bits = gen->get_z_bits(53);
  return std::ldexp(static_cast<double>(bits.get_ui()), -53);
}

mpz_class RandomGenerator::draw_int(const mpz_class& lo, const mpz_class& hi) {
  if (!gen) seed_from_system();
  mpz_class span = hi - lo + 1;
  // Both ends count: 3 to 5 gives span 3, offsets 0 to 2. When hi is below lo, lo is returned
  // without drawing.
  if (span <= 0) return lo;
  return lo + gen->get_z_range(span);
}

}  // namespace vorel
