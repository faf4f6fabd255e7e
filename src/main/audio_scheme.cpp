#include "main/audio_scheme.hpp"

#include "common/diagnostics.hpp"
#include "common/file_guard.hpp"
#include "common/file_io.hpp"
#include "shell/app_origin.hpp"
#include "wallet/audio_container.hpp"
#include "wallet/audio_protection.hpp"

#include <openssl/crypto.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace korvel {
namespace {

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

shell::SchemeResponse failure(std::string_view text) {
    shell::SchemeResponse response;
    response.status = 500;
    response.body.assign(text.begin(), text.end());
    return response;
}

shell::SchemeResponse answer_audio_request(const std::string& file_path, const SecureString& active_key) {
    // A NUL byte (from "%00") cannot be part of a file name; the system calls
    // would silently cut the path there and open some other file.
    std::error_code status_error;
    const bool present = file_path.find('\0') == std::string::npos &&
                         std::filesystem::exists(std::filesystem::path(file_path), status_error);
    if (!present && !status_error) return failure("Encrypted audio file not found");
    // Only the player reads this scheme, so only audio is served: never a
    // FIFO or a device (which could block the worker or act on being opened),
    // nothing of the wallet's own files, nothing the kernel makes up.
    auto file = open_regular_file(file_path);
    if (!file) return failure(file.error());
    switch (place_of_open_file(file->get())) {
    case Place::data_directory:
        return failure("Refused: files in the wallet's data directory are not served");
    case Place::system_tree:
        return failure("Refused: files under /proc, /sys and /dev are not served");
    case Place::ordinary:
        break;
    }
    // No spare room: decryption only ever shrinks the buffer.
    auto bytes = read_open_file(file->get());
    if (!bytes) return failure(bytes.error());
    file->reset();
    const AudioKey key = derive_audio_key(active_key.view());
    const bool decrypted = open_audio_in_place(*bytes, key);
    if (decrypted) print_diagnostic_line("🔒 Decrypted DRM audio successfully in memory");
    if (!looks_like_audio(*bytes)) {
        // It may be anything the page pointed at, a secret included.
        OPENSSL_cleanse(bytes->data(), bytes->size());
        return failure("Refused: not an audio file (only audio is served)");
    }
    if (!decrypted) print_diagnostic_line("🔓 File is not encrypted or decryption failed, serving raw bytes");
    shell::SchemeResponse response;
    response.status = 200;
    response.headers = {{"Content-Type", "audio/mpeg"}, {"Access-Control-Allow-Origin", std::string(shell::kAppOrigin)}};
    response.body = std::move(*bytes);
    return response;
}

// What one worker owns: nothing in it is shared with the main thread once the
// worker runs.
struct AudioRequest {
    std::string file_path;
    SecureString active_key;
    shell::SchemeResponder responder;
};

}  // namespace

std::string audio_request_path(std::string_view request_path) {
    std::string path;
    path.reserve(request_path.size());
    for (std::size_t i = 0; i < request_path.size(); ++i) {
        if (request_path[i] == '%' && i + 2 < request_path.size()) {
            const auto high = hex_digit(request_path[i + 1]);
            const auto low = hex_digit(request_path[i + 2]);
            if (high && low) {
                path.push_back(static_cast<char>((*high << 4) | *low));
                i += 2;
                continue;
            }
        }
        path.push_back(request_path[i]);
    }
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    return path;
}

void serve_protected_audio(const std::string& file_path, const SecureString& active_key,
                           shell::SchemeResponder responder) {
    try {
        responder.respond(answer_audio_request(file_path, active_key));
    } catch (const std::bad_alloc&) {
        responder.respond(failure(os_error_text(ENOMEM)));
    }
}

shell::SchemeHandler make_audio_scheme_handler(ActiveWalletState& state) {
    return [&state](const shell::SchemeRequest& request, shell::SchemeResponder responder) {
        // The worker keeps the key copied here even if the active key changes
        // while the file is being served.
        auto job = std::make_shared<AudioRequest>(
            AudioRequest{audio_request_path(request.path), state.copy_active_key(), std::move(responder)});
        try {
            std::thread([job] {
                try {
                    serve_protected_audio(job->file_path, job->active_key, std::move(job->responder));
                } catch (...) {
                    // An exception leaving a thread would end the process. The
                    // responder, unwound unanswered, has answered 500 itself.
                }
            }).detach();
        } catch (const std::system_error& error) {
            // No thread, no worker: answer here rather than leave the player waiting.
            job->responder.respond(failure(os_error_text(error.code().value())));
        }
    };
}

}  // namespace korvel
