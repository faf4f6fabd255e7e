// korvel-hostctl as a process: the start-up texts on standard error, which it
// shares with the window, and call lines as a support session types them.
#include "../support/temp_home.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Outcome of one hostctl run: the exit status, or -1 when the process did not exit normally, and
// the full text of its standard output and standard error.
struct Session {
    int status;
    std::string out;
    std::string err;
};

// Reads the file in binary mode, so every byte and line end is compared exactly as the process
// wrote it.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of korvel-hostctl with `home` as HOME and `input` on standard input.
// The files for its streams live in `scratch`.
Session run_hostctl(const fs::path& scratch, const fs::path& home, const std::string& input) {
    // Standard input comes from a file rather than a pipe, so the whole input is in place before
    // the process starts and std::system needs no extra plumbing.
    const fs::path in = scratch / "stdin", out = scratch / "stdout", err = scratch / "stderr";
    std::ofstream(in, std::ios::binary) << input;
    // Each path sits in single quotes for the shell. KORVEL_HOSTCTL is a string literal that the
    // compiler joins to the pieces on either side of it.
    const std::string command = "HOME='" + home.string() + "' '" KORVEL_HOSTCTL "' <'" + in.string() + "' >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    // WIFEXITED is false when hostctl ended by a signal. Such a run reports -1, which the start-up
    // test still counts as a nonzero status.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(out), read_text(err)};
}

TEST(HostctlStartup, AFailedStartWritesItsOneTextToStandardError) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& home);  // home exists and is empty
        const char* home_name;                  // HOME, relative to the prepared home
        const char* message;
    };
    const Case cases[] = {
        // The data directory cannot be created: the operating system's text alone.
        {"~/.korvel is a file", [](const fs::path& home) { std::ofstream(home / ".korvel") << "x"; }, "", "Not a directory"},
        {"HOME is a file", [](const fs::path& home) { std::ofstream(home / "file") << "x"; }, "file", "Not a directory"},
        {"~/.korvel is a link to nothing", [](const fs::path& home) { fs::create_symlink(home / "gone", home / ".korvel"); },
         "", "No such file or directory"},
        {"cache.db is not a database",
         [](const fs::path& home) {
             // A cache.db holding plain text makes the cache open fail. The expected message puts
             // the host's prefix before the library's own text.
             fs::create_directory(home / ".korvel");
             std::ofstream(home / ".korvel" / "cache.db") << "not a database, only some text to fill the header page";
         },
         "", "Failed to initialize SQLite database cache: file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scratch directory, so a file prepared for one case cannot affect
        // the next.
        testing::TempHome scratch;
        const fs::path home = scratch.path() / "home";
        fs::create_directory(home);
        c.prepare(home);
        // home_name is appended to the prepared home: empty keeps the home itself, and "file"
        // points HOME at the regular file made by prepare. A valid call is sent, so an empty
        // standard output shows that start-up failed before any call was read.
        const Session session = run_hostctl(scratch.path(), home / c.home_name, "[\"check_wallet_exists\",{}]\n");
        EXPECT_NE(session.status, 0);
        // The whole of standard error must be the one message and a newline, with nothing before
        // or after it.
        EXPECT_EQ(session.err, std::string(c.message) + "\n");
        EXPECT_EQ(session.out, "") << "no call is answered after a failed start";
    }
}

TEST(HostctlSession, RefusesRepeatedFieldsAndQuotesNoBrokenLine) {
    testing::TempHome home;
    // Each pair is a call line and its exact answer line, all sent in one session, so the later
    // answers show that a refused or broken line does not end it. The empty list shows the refused
    // transaction was not stored. The false shows the refused create_wallet wrote no keystore. The
    // broken unlock line is answered with a position and no part of the password.
    const std::string lines[][2] = {
        {R"(["cache_transaction",{"tx":{"tx_hash":"0x1","from_address":"0xF","to_address":"0xT","amount":"1 KVL","timestamp":5,"status":"Success","amount":"100 KVL"}}])",
         R"({"error":"invalid args `tx` for command `cache_transaction`: duplicate field `amount`"})"},
        {R"(["get_cached_transactions",{}])", R"({"ok":[]})"},
        {R"(["create_wallet",{"mnemonic":"m","password":"hunter2","password":"other"}])",
         R"({"error":"invalid args `password` for command `create_wallet`: duplicate field `password`"})"},
        {R"(["unlock_wallet",{"password":"hunter2)",
         R"({"error":"invalid call line: [json.exception.parse_error.101] parse error at line 1, column 38: syntax error while parsing value - invalid string: missing closing quote"})"},
        {R"(["check_wallet_exists",{}])", R"({"ok":false})"},
    };
    std::string input, expected;
    for (const auto& [line, answer] : lines) {
        input += line + "\n";
        expected += answer + "\n";
    }
    // home.path() serves as both scratch and HOME, so the three stream files sit beside .korvel in
    // the same directory.
    const Session session = run_hostctl(home.path(), home.path(), input);
    // A zero status shows that refused and unreadable lines are answered and the process still
    // ends normally once its input runs out.
    EXPECT_EQ(session.status, 0) << session.err;
    EXPECT_EQ(session.out, expected);
}

}  // namespace
}  // namespace korvel
