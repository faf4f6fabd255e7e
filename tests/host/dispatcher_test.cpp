/*
 * Checks the text-level dispatcher and the data-directory helpers. A fixture builds its own
 * CommandTable with two handlers. echo_name reads two string arguments in order, and throws raises
 * an exception. Each call goes through dispatch_text with a HostState built on a fresh
 * ActiveWalletState. A table of cases fixes the exact answer or error text for good calls, unknown
 * commands, missing, mistyped and repeated keys, non-object arguments and handler exceptions.
 * Further tests check that broken argument text is never echoed, that command_table holds only
 * known host command names, and how data_directory and home_directory treat HOME.
 */
#include "common/paths.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"

#include "../support/temp_home.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <stdexcept>

namespace korvel {
namespace {

// Reads `first` and then `second`, returning at the first failure, so a call where both are bad
// reports only `first`. On success it joins the two with a plus: "a" and "b" give a+b.
Result<Json> echo_name(const CommandArgs& args, HostState&) {
    auto first = args.text("first");
    if (!first) return std::move(first).take_error();
    auto second = args.text("second");
    if (!second) return std::move(second).take_error();
    // The answer text is this value written as JSON, so the cases expect it with its quotes, as
    // "a+b" and "+b".
    return Json(*first + "+" + *second);
}

// Lets the table check that an exception thrown by a handler comes back from dispatch_text as the
// error text "Internal error: boom" rather than leaving it.
Result<Json> throws(const CommandArgs&, HostState&) { throw std::runtime_error("boom"); }

class DispatcherTest : public ::testing::Test {
protected:
    DispatcherTest() {
        // Only these two names are registered, so "unlock" and the empty name fall through to the
        // not-found text.
        table_.emplace("echo_name", echo_name);
        table_.emplace("throws", throws);
    }
    Result<std::string> call(std::string_view name, std::string_view args_json) {
        return dispatch_text(table_, state_, name, args_json);
    }
    // state_ is initialised from wallet_. This works because members are constructed in
    // declaration order and wallet_ is declared first; swapping the two declarations would pass
    // HostState an unconstructed wallet.
    CommandTable table_;
    ActiveWalletState wallet_;
    HostState state_{wallet_};
};

TEST_F(DispatcherTest, AnswersAndRejectsWithTheContractTexts) {
    struct Case {
        std::string_view name;
        std::string_view args;
        bool ok;
        std::string_view text;
    };
    const Case cases[] = {
        {"echo_name", R"({"first":"a","second":"b","extra":1})", true, R"("a+b")"},
        {"echo_name", R"({"second":"b","first":""})", true, R"("+b")"},
        {"unlock", R"({})", false, "command unlock not found"},
        {"", R"({})", false, "command  not found"},
        {"echo_name", R"({"second":"b"})", false,
         "invalid args `first` for command `echo_name`: command echo_name missing required key first"},
        // Arguments are read in table order: the first failure is reported.
        {"echo_name", R"({"first":1})", false, "invalid args `first` for command `echo_name`: invalid type: number, expected a string"},
        {"echo_name", R"({"first":"a","second":null})", false,
         "invalid args `second` for command `echo_name`: invalid type: null, expected a string"},
        {"echo_name", R"([1,2])", false,
         "invalid args `first` for command `echo_name`: the arguments must be a JSON object, not array"},
        {"throws", R"({})", false, "Internal error: boom"},
        // A key given twice is refused when the argument it sits under is read,
        // and ignored with an argument that nobody reads.
        {"echo_name", R"({"first":"a","first":"b","second":"c"})", false,
         "invalid args `first` for command `echo_name`: duplicate field `first`"},
        {"echo_name", R"({"first":"a","second":{"x":1,"x":2}})", false,
         "invalid args `second` for command `echo_name`: duplicate field `x`"},
        {"echo_name", R"({"second":"b","second":"c"})", false,
         "invalid args `first` for command `echo_name`: command echo_name missing required key first"},
        {"echo_name", R"({"first":"a","second":"b","extra":1,"extra":{"y":1,"y":2}})", true, R"("a+b")"},
    };
    // ASSERT on the success flag ends the test at the first case on the wrong side, so the next
    // line never reads the value of a failed answer or the error of a good one.
    for (const auto& c : cases) {
        auto answer = call(c.name, c.args);
        ASSERT_EQ(answer.ok(), c.ok) << c.name << " " << c.args;
        // One expected string serves both outcomes: the answer text on success, the error text on
        // failure.
        EXPECT_EQ(c.ok ? *answer : answer.error(), c.text) << c.name << " " << c.args;
    }
}

// The page shows error texts and may log them: a broken argument text is
// answered with the reader's position, never with a piece of the text, which
// may be a password.
TEST_F(DispatcherTest, MalformedArgumentTextIsAnErrorThatQuotesNothing) {
    // Four broken texts: cut off after the colon, an unclosed string, a string with a byte
    // sequence that is not UTF-8, and a bare word. Each holds the marked word where reading fails
    // or just before it.
    const std::string texts[] = {R"({"first":)", R"({"first":"hunter2)", "{\"first\":\"hunter2\xc3(\"}", R"({"first":hunter2})"};
    for (const auto& text : texts) {
        auto answer = call("echo_name", text);
        ASSERT_FALSE(answer.ok()) << text;
        // rfind at position 0 is a starts-with test. Only the prefix up to the column is fixed,
        // because the column differs between the four texts.
        EXPECT_EQ(answer.error().rfind("invalid args for command `echo_name`: [json.exception.parse_error.101] parse error at line 1, column ", 0), 0u)
            << answer.error();
        EXPECT_EQ(answer.error().find("hunter2"), std::string::npos) << answer.error();
    }
}

TEST_F(DispatcherTest, CommandTableHoldsOnlyHostCommands) {
    // Checks names only, and in one direction: a listed command missing from the table passes,
    // while any name not listed fails.
    for (const auto& [name, body] : command_table()) {
        // Being static, the set is built once, on the first pass of the loop.
        static const std::set<std::string> kKnown = {"check_wallet_exists", "generate_mnemonic", "create_wallet",
                                                     "unlock_wallet",       "set_active_key",    "encrypt_audio",
                                                     "cache_transaction",   "get_cached_transactions"};
        EXPECT_TRUE(kKnown.count(name)) << name;
    }
}

TEST(DataDirectory, HomeRuleAndCreation) {
    testing::TempHome home;
    // The home lies two levels below the temporary directory and does not exist yet, so
    // data_directory has to create the missing parents as well.
    const auto nested = home.path() / "a" / "b";
    ::setenv("HOME", nested.c_str(), 1);
    auto dir = data_directory("no home");
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(*dir, nested / ".korvel");
    EXPECT_TRUE(std::filesystem::is_directory(*dir));
    // Masking with perms::all keeps only the permission bits. These must be owner read, write and
    // execute and nothing else, that is 0700.
    EXPECT_EQ(std::filesystem::status(*dir).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    // An empty HOME falls back to the user database.
    ::setenv("HOME", "", 1);
    // Only the lookup is tested here. The result is checked to be non-empty, not compared, because
    // it depends on the account running the test.
    auto fallback = home_directory();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_FALSE(fallback->empty());
}

TEST(DataDirectory, ADataPathThatCannotBeCreatedGivesTheOsText) {
    testing::TempHome home;
    // HOME names a regular file, so creating the data directory below it fails with the system's
    // text for ENOTDIR, which is expected word for word.
    std::ofstream(home.path() / "file") << "x";
    ::setenv("HOME", (home.path() / "file").c_str(), 1);
    auto dir = data_directory("no home");
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), "Not a directory");
}

}  // namespace
}  // namespace korvel
