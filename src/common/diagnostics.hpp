// Host diagnostics: single lines on standard output. Safe from any thread; a
// line is written whole, never interleaved with another.
#pragma once

#include <string_view>

namespace korvel {

void print_diagnostic_line(std::string_view line);

}  // namespace korvel
