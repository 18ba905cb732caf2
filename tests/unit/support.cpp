#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "frame/frame.h"

namespace vorel::test {

Outcome capture(const std::function<void()>& f) {
  Outcome o;
  std::fflush(stdout);
  std::fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    f();
  } catch (const ExitRequest& e) {
    o.status = e.status;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  return o;
}

}  // namespace vorel::test
