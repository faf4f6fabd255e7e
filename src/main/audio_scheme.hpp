// The korvel-audio URI scheme: serves a local audio file to the page's player,
// decrypted when it is protected under the current active key, unchanged
// otherwise. Only audio: a page script that turned hostile must not read the
// user's other files through it.
#pragma once

#include "common/secure_memory.hpp"
#include "shell/scheme_response.hpp"
#include "wallet/active_wallet_state.hpp"

#include <string>
#include <string_view>

namespace korvel {

inline constexpr const char* AUDIO_SCHEME = "korvel-audio";

// The file path named by a request's path component: every percent escape is
// decoded to its byte (so UTF-8 names arrive whole; an invalid escape stays as
// written), then one leading "/" is removed. "//home/u/a%20b.mp3" names
// "/home/u/a b.mp3"; "/music/a.mp3" names the relative "music/a.mp3".
std::string audio_request_path(std::string_view request_path);

// Answers one request exactly once: 200 with the file's bytes (one protection
// layer removed when the tag verifies under `active_key`), "Content-Type:
// audio/mpeg" and "Access-Control-Allow-Origin" naming the page's origin;
// otherwise 500 with a text and nothing of the file: "Encrypted audio file not
// found", the I/O error text, "Not a regular file" (a FIFO, a device, a
// socket), a refusal for the wallet's data directory and for /proc, /sys and
// /dev, or a refusal for bytes that do not begin like audio. Blocks for the
// whole read and decryption; the handler runs it on a worker thread.
void serve_protected_audio(const std::string& file_path, const SecureString& active_key,
                           shell::SchemeResponder responder);

// The handler registered for "korvel-audio": copies the active key under the
// lock, then serves the request on a new detached thread. `state` must outlive
// every request.
shell::SchemeHandler make_audio_scheme_handler(ActiveWalletState& state);

}  // namespace korvel
