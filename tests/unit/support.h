// Shared helpers of the unit tests.
#pragma once

#include <functional>
#include <string>

namespace vorel::test {

// What one call produced: the exit status (0 when it returned normally) and
// the text it wrote to the two standard streams.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs `f` with both standard streams captured; an `error` inside it ends
// the call with its status instead of the test.
Outcome capture(const std::function<void()>& f);

}  // namespace vorel::test
