// Pass 1's helpers besides the driver itself: the debug dump of a file's
// command lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace vorel {

// Writes the debug dump of one file's command lines to stdout.
void commands_pretty_print(const CommandLines& command_lines);

}  // namespace vorel
