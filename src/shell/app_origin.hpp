// The page's own origin and what it may reach: the addresses the shell treats
// as its own, the web addresses it hands to the browser, and the content
// security policy that every page file carries. Free of GTK, so the rules can
// be tested without a window.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kAppScheme = "korvel-app";
inline constexpr std::string_view kAppHost = "localhost";
// Serialised as WebKit serialises the origin of a korvel-app URL, which is
// also what an Access-Control-Allow-Origin answer must name exactly.
inline constexpr std::string_view kAppOrigin = "korvel-app://localhost";
// The pattern WebKit's user content matches against the same addresses.
inline constexpr std::string_view kAppUrlPattern = "korvel-app://localhost/*";

// True for "korvel-app://localhost" itself and for every address below it
// ("korvel-app://localhost/..."). Another host, a port, user information or a
// different letter case is another origin.
bool is_own_origin(std::string_view uri);

// True for http and https addresses (scheme in any letter case), the only
// addresses the shell hands to the desktop.
bool is_web_address(std::string_view uri);

// The origin ("scheme://host[:port]", scheme and host lower-cased) of an http
// or https URL, for a source list; nullopt when `url` is neither or names no
// host, or carries characters that would end a source expression.
std::optional<std::string> web_origin(std::string_view url);

// The policy of every page file. `connect_sources` are the addresses the page
// may fetch from: http(s) URLs (reduced to their origins, each listed once)
// and scheme sources such as "korvel-audio:". Nothing else is allowed beyond
// the page's own scripts, styles, fonts and images, data: and blob: images and
// blob: media; no frames, plug-ins, forms or base address. Returns nullopt
// when a source is neither an http(s) URL nor a scheme source: a policy that
// silently dropped it would break the page in a way no test of the shell sees.
std::optional<std::string> content_security_policy(std::span<const std::string> connect_sources);

}  // namespace shell
