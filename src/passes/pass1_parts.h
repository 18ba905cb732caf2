// The stages of pass 1 besides the driver itself: loading a source file into
// its tokenised lines, and the debug dump of a file's command lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parser/parser.h"
#include "tokeniser/tokeniser.h"

namespace vorel {

// Reads the file at the normalised path `input_file` (announced first with
// -v) and returns the tokenised lines of its lines that have tokens. Lines
// end at LF, CRLF or a lone CR; trailing white space is dropped, and one
// leading byte-order mark. A file that cannot be read, or that is no
// regular file, ends the run with "failed to open source file '<path>':
// <reason>".
std::vector<TokenisedLine> load_source_file(const std::string& input_file);

// Splits a file's text into its lines with trailing white space removed.
std::vector<std::string> split_source_lines(std::string_view text);

// Writes the debug dump of one file's command lines to stdout.
void commands_pretty_print(const CommandLines& command_lines);

}  // namespace vorel
