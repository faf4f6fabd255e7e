// Inputs that once brought the host down, kept as regression cases.
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

Result<Json> reads_nothing(const CommandArgs&, HostState&) { return Json("done"); }

// The bridge wipes every string of an argument object after the call. Nesting
// deep enough overflowed the stack of that walk (under ASan from about 20,000
// levels, some 40 KB of text) and ended the process.
TEST(HostileInput, DeeplyNestedArgumentTextIsAnsweredNotACrash) {
    CommandTable table;
    table.emplace("reads_nothing", reads_nothing);
    ActiveWalletState wallet;
    HostState state{wallet};
    constexpr std::size_t depth = 300'000;
    const std::string nested = std::string(depth, '[') + "\"secret\"" + std::string(depth, ']');

    const struct {
        const char* name;
        std::string args;
    } cases[] = {
        {"nested array as the arguments", nested},
        {"nested array under a key", "{\"ignored\":" + nested + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = dispatch_text(table, state, "reads_nothing", c.args);
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(*answer, "\"done\"");
    }
}

}  // namespace
}  // namespace korvel
