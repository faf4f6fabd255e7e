/*
 * Checks the shell's URI helpers: which addresses belong to the app's own origin, which count as
 * web addresses, how a URL is cut down to scheme, host and port, and how the content security
 * policy is built from connect sources. The last test ties the policy to the build's peer list, so
 * a peer that cannot be written as an origin fails the build's tests.
 */
#include "shell/app_origin.hpp"

#include "main/app_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace shell {
namespace {

// The match is exact and case-sensitive on the host; a port, user info or a longer host name all
// make the address foreign.
TEST(AppOrigin, OwnOriginIsExactlyKorvelAppLocalhost) {
    const struct {
        const char* uri;
        bool own;
    } cases[] = {
        {"korvel-app://localhost", true},
        {"korvel-app://localhost/", true},
        {"korvel-app://localhost/index.html?x=1", true},
        {"korvel-app://localhost.evil/index.html", false},
        {"korvel-app://localhost:8080/index.html", false},
        {"korvel-app://user@localhost/index.html", false},
        {"korvel-app://LOCALHOST/index.html", false},
        {"korvel-app://other/index.html", false},
        {"korvel-audio://localhost/a.mp3", false},
        {"https://localhost/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_own_origin(c.uri), c.own) << c.uri;
}

// The scheme is compared case-insensitively, but it must start the text and be followed by "//": a
// leading space or "http:/a" fails.
TEST(AppOrigin, OnlyHttpAndHttpsAreWebAddresses) {
    const struct {
        const char* uri;
        bool web;
    } cases[] = {
        {"https://www.korvel.example/download/", true},
        {"http://127.0.0.1:18602/", true},
        {"HTTPS://WWW.KORVEL.EXAMPLE/", true},
        {"file:///etc/passwd", false},
        {"data:text/html,hi", false},
        {"javascript:alert(1)", false},
        {"httpx://a/", false},
        {"http:/a", false},
        {" https://a/", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_web_address(c.uri), c.web) << c.uri;
}

// Scheme and host are lowercased, the port and IPv6 brackets are kept, and path, query and
// fragment are dropped; user info, an empty host, spaces, semicolons or any scheme other than http
// or https give no origin.
TEST(AppOrigin, WebOriginKeepsSchemeHostAndPortOnly) {
    const struct {
        const char* url;
        std::optional<std::string> origin;
    } cases[] = {
        {"https://rpc.korvel.example", "https://rpc.korvel.example"},
        {"https://api.korvel.example/rpc", "https://api.korvel.example"},
        {"http://127.0.0.1:18545", "http://127.0.0.1:18545"},
        {"HTTPS://Faucet.Korvel.Example/api?x=1#y", "https://faucet.korvel.example"},
        {"http://[::1]:8545/", "http://[::1]:8545"},
        {"https://user:pw@host.example/", std::nullopt},
        {"https://", std::nullopt},
        {"https://a b/", std::nullopt},
        {"https://host;script-src *", std::nullopt},
        {"wss://host.example", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(web_origin(c.url), c.origin) << c.url;
}

TEST(ContentSecurityPolicy, ListsEachOriginOnceAndNothingElse) {
    const std::vector<std::string> sources = {"https://rpc.example", "https://api.example/rpc", "https://api.example",
                                              "http://127.0.0.1:18546/", "korvel-audio:"};
    // Both api.example sources reduce to one origin, listed where it first appears; the trailing
    // slash is dropped and "korvel-audio:" passes through as a scheme source.
    EXPECT_EQ(content_security_policy(sources),
              "default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self'; img-src 'self' data: blob:; "
              "media-src blob:; connect-src https://rpc.example https://api.example http://127.0.0.1:18546 "
              "korvel-audio:; frame-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'");

    // A source that cannot be written as an origin would end the directive or
    // widen it; the policy is not built at all.
    for (const char* bad : {"https://a.example; script-src *", "ftp://files.example", "*", "'unsafe-eval'"}) {
        // A single bad entry among good ones rejects the whole list.
        const std::vector<std::string> with_bad = {"https://rpc.example", bad};
        EXPECT_EQ(content_security_policy(with_bad), std::nullopt) << bad;
    }
}

// The policy the window really serves, from the deployment profile this build
// was made with: every peer's origin and the audio scheme, nothing more.
TEST(ContentSecurityPolicy, TheBuiltProfileGivesAPolicy) {
    const WindowConfig config = korvel::main_window_config();
    const auto policy = content_security_policy(config.connect_sources);
    ASSERT_TRUE(policy.has_value());
    std::string expected_connect = "connect-src";
    std::vector<std::string> listed;
    // Builds the expected connect-src list the same way: origins of the peers without repeats, in
    // first-seen order, then the audio scheme.
    for (std::string_view peer : korvel::PAGE_NETWORK_PEERS) {
        const auto origin = web_origin(peer);
        ASSERT_TRUE(origin.has_value()) << peer;
        if (std::find(listed.begin(), listed.end(), *origin) == listed.end()) listed.push_back(*origin);
    }
    for (const std::string& origin : listed) expected_connect += " " + origin;
    // The closing semicolon makes the check fail if the policy lists any source after the audio
    // scheme.
    expected_connect += " korvel-audio:;";
    EXPECT_NE(policy->find(expected_connect), std::string::npos) << *policy;
}

}  // namespace
}  // namespace shell
