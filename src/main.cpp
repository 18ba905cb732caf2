#include "driver/driver.h"
#include "frame/state.h"

int main(int argc, char** argv) {
  const int status = vorel::run(argc, argv);
  // A request to terminate ends the process by its signal once the run has
  // unwound, so that the parent sees how it ended.
  vorel::end_by_signal(vorel::frame_state.ending_signal);
  return status;
}
