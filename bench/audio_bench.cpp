// Protected audio against its plain baselines, for a 64 MiB file, in one run:
//  - encrypt_audio vs read + GCM into a second buffer + the same whole-file write;
//  - a korvel-audio request served end to end (handler, worker thread,
//    responder) vs read + in-place GCM decryption;
//  - the peak memory either adds, against the file size.
// Prints "ratio NAME VALUE target TARGET" lines.
#include "bench_support.hpp"
#include "common/file_io.hpp"
#include "main/audio_scheme.hpp"
#include "wallet/active_wallet_state.hpp"
#include "wallet/audio_protection.hpp"

#include <openssl/evp.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korvel::bench::check;
using korvel::bench::median;
using korvel::bench::seconds;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t FILE_SIZE = std::size_t{64} << 20;
constexpr int ROUNDS = 7;
constexpr const char* KEY = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";

struct Files {
    fs::path dir, plain, protected_file, tiny_plain, tiny_protected, out_encrypt, out_baseline;
};

// The plain baseline of encryption: what any implementation has to do.
void baseline_encrypt(const Files& files, const korvel::AudioKey& key) {
    auto plain = korvel::read_whole_file(files.plain);
    check(plain.ok(), "read");
    Bytes out(plain->size() + korvel::AUDIO_TAG_SIZE);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::uint8_t nonce[korvel::AUDIO_NONCE_SIZE] = {};
    int n = 0, tail = 0;
    check(ctx && EVP_EncryptInit_ex2(ctx, EVP_aes_256_gcm(), key.bytes().data(), nonce, nullptr) == 1 &&
              EVP_EncryptUpdate(ctx, out.data(), &n, plain->data(), static_cast<int>(plain->size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, out.data() + n, &tail) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + plain->size()) == 1,
          "encrypt");
    EVP_CIPHER_CTX_free(ctx);
    check(korvel::replace_file(files.out_baseline, out, 0666).ok(), "write");
}

// The plain baseline of serving: read, then decrypt in place and verify.
void baseline_serve(const Files& files, const korvel::AudioKey& key) {
    auto bytes = korvel::read_whole_file(files.protected_file);
    check(bytes.ok(), "read");
    const std::size_t n = bytes->size() - korvel::AUDIO_TAG_SIZE;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::uint8_t nonce[korvel::AUDIO_NONCE_SIZE] = {};
    int out = 0, tail = 0;
    check(ctx && EVP_DecryptInit_ex2(ctx, EVP_aes_256_gcm(), key.bytes().data(), nonce, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, bytes->data() + n) == 1 &&
              EVP_DecryptUpdate(ctx, bytes->data(), &out, bytes->data(), static_cast<int>(n)) == 1 &&
              EVP_DecryptFinal_ex(ctx, bytes->data() + n, &tail) == 1,
          "decrypt");
    EVP_CIPHER_CTX_free(ctx);
}

void run_encrypt_audio(const korvel::ActiveWalletState& state, const fs::path& input, const fs::path& output) {
    auto done = korvel::encrypt_audio(state, input, output);
    check(done.ok(), "encrypt_audio: " + (done.ok() ? std::string() : done.error()));
}

std::size_t serve(const shell::SchemeHandler& handler, const fs::path& file) {
    std::promise<shell::SchemeResponse> answer;
    auto future = answer.get_future();
    handler(shell::SchemeRequest{"", "/" + file.string()},
            shell::SchemeResponder([&answer](shell::SchemeResponse r) { answer.set_value(std::move(r)); }));
    const shell::SchemeResponse response = future.get();
    check(response.status == 200, "serve");
    return response.body.size();
}

// Peak resident size (bytes) of a child that runs `body` once. Measured in a
// child so that each figure starts from the same state and none inherits
// another's high-water mark.
double child_peak_rss(const std::function<void()>& body) {
    int pipe_fds[2];
    check(::pipe(pipe_fds) == 0, "pipe");
    const pid_t pid = ::fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        ::close(pipe_fds[0]);
        long kib = -1;
        try {
            body();
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            kib = usage.ru_maxrss;
        } catch (...) {
        }
        const ssize_t written = ::write(pipe_fds[1], &kib, sizeof kib);
        ::_exit(written == sizeof kib ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    long kib = -1;
    const ssize_t got = ::read(pipe_fds[0], &kib, sizeof kib);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    check(got == sizeof kib && kib > 0, "child measurement failed");
    return static_cast<double>(kib) * 1024.0;
}

void print_ratio(std::FILE* out, const char* name, double value, double target) {
    std::fprintf(out, "ratio %s %.3f target %.1f\n", name, value, target);
    std::fflush(out);
}

Files make_files() {
    std::string pattern = (fs::temp_directory_path() / "korvel-audio-bench-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    Files files;
    files.dir = pattern;
    files.plain = files.dir / "track.mp3";
    files.protected_file = files.dir / "track.kvl";
    files.tiny_plain = files.dir / "tiny.mp3";
    files.tiny_protected = files.dir / "tiny.kvl";
    files.out_encrypt = files.dir / "out-encrypt.kvl";
    files.out_baseline = files.dir / "out-baseline.kvl";

    Bytes plain(FILE_SIZE);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i < plain.size(); i += 8) {
        const std::uint64_t word = random();
        for (std::size_t j = 0; j < 8; ++j) plain[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // The scheme serves only what begins like audio: an ID3 tag header here.
    const std::uint8_t id3[] = {'I', 'D', '3', 4, 0, 0};
    std::copy(std::begin(id3), std::end(id3), plain.begin());
    check(korvel::replace_file(files.plain, plain, 0600).ok(), "write plain");
    const korvel::AudioKey key = korvel::derive_audio_key(KEY);
    check(korvel::seal_audio_in_place(plain, key).ok(), "seal");
    check(korvel::replace_file(files.protected_file, plain, 0600).ok(), "write protected");
    Bytes tiny = {'I', 'D', '3'};
    check(korvel::replace_file(files.tiny_plain, tiny, 0600).ok(), "write tiny");
    check(korvel::seal_audio_in_place(tiny, key).ok(), "seal tiny");
    check(korvel::replace_file(files.tiny_protected, tiny, 0600).ok(), "write tiny protected");
    return files;
}

}  // namespace

int main() {
    // Figures go to the real standard output; the handler's per-request
    // diagnostic lines, also on standard output, would drown them.
    std::FILE* report = ::fdopen(::dup(STDOUT_FILENO), "w");
    if (report == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    try {
        const Files files = make_files();
        korvel::ActiveWalletState state;
        state.set_active_key(KEY);
        const korvel::AudioKey key = korvel::derive_audio_key(KEY);

        // Memory first, while this process has no other thread: each child
        // does the same work, on a 3-byte file for the reference.
        const double size = static_cast<double>(FILE_SIZE);
        const double encrypt_reference = child_peak_rss([&] { run_encrypt_audio(state, files.tiny_plain, files.out_encrypt); });
        const double encrypt_peak = child_peak_rss([&] { run_encrypt_audio(state, files.plain, files.out_encrypt); });
        const double serve_reference = child_peak_rss([&] { serve(korvel::make_audio_scheme_handler(state), files.tiny_protected); });
        const double serve_peak = child_peak_rss([&] { serve(korvel::make_audio_scheme_handler(state), files.protected_file); });

        const auto handler = korvel::make_audio_scheme_handler(state);
        std::vector<double> encrypt, encrypt_base, served, serve_base;
        for (int round = -1; round < ROUNDS; ++round) {  // round -1 warms the page cache
            const double e = seconds([&] { run_encrypt_audio(state, files.plain, files.out_encrypt); });
            const double eb = seconds([&] { baseline_encrypt(files, key); });
            const double s = seconds([&] { check(serve(handler, files.protected_file) == FILE_SIZE, "size"); });
            const double sb = seconds([&] { baseline_serve(files, key); });
            if (round < 0) continue;
            encrypt.push_back(e);
            encrypt_base.push_back(eb);
            served.push_back(s);
            serve_base.push_back(sb);
        }
        std::fprintf(stderr, "# 64 MiB, median of %d: encrypt_audio %.1f ms (baseline %.1f ms), serve %.1f ms (baseline %.1f ms)\n",
                     ROUNDS, median(encrypt) * 1e3, median(encrypt_base) * 1e3, median(served) * 1e3,
                     median(serve_base) * 1e3);
        std::error_code ignored;
        fs::remove_all(files.dir, ignored);

        print_ratio(report, "encrypt_audio_time", median(encrypt) / median(encrypt_base), 1.2);
        print_ratio(report, "serve_audio_time", median(served) / median(serve_base), 1.2);
        print_ratio(report, "encrypt_audio_peak_memory", (encrypt_peak - encrypt_reference) / size, 1.1);
        print_ratio(report, "serve_audio_peak_memory", (serve_peak - serve_reference) / size, 1.1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "audio_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
