/*
 * Prints one diagnostic line on standard output, joined with its newline and written in a single
 * fwrite while a mutex is held.
 */
#include "common/diagnostics.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace korvel {

void print_diagnostic_line(std::string_view line) {
    // A function-local static, created once and shared by all callers on every thread.
    static std::mutex mutex;
    std::string text(line);
    text.push_back('\n');
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed while still locked, so the whole line leaves the buffer before another caller
    // writes.
    std::fflush(stdout);
}

}  // namespace korvel
