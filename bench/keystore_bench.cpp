// create_wallet and unlock_wallet end to end against the one scrypt derivation
// (N = 16384, r = 8, p = 1, 32 bytes) that each must run, measured in the same
// run with rounds interleaved so that drift in machine load hits all three
// alike. Everything besides the derivation (sealing, the JSON text, the
// whole-file replacement with its flushes) should be noise next to it.
// Prints "ratio NAME VALUE target TARGET" lines.
#include "bench_support.hpp"
#include "wallet/keystore.hpp"
#include "wallet/keystore_seal.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korvel::bench::check;
using korvel::bench::median;
using korvel::bench::seconds;

namespace fs = std::filesystem;

constexpr int ROUNDS = 15;
constexpr double TARGET = 1.10;
constexpr const char* SECRET = "legal winner thank year wave sausage worth useful legal winner thank yellow";
constexpr const char* PASSWORD = "correct horse battery staple";

// The physical cost: one derivation straight from OpenSSL, fresh salt each time.
void raw_derivation() {
    std::array<unsigned char, 16> salt{};
    std::array<unsigned char, 32> key{};
    check(RAND_bytes(salt.data(), static_cast<int>(salt.size())) == 1, "random");
    check(EVP_PBE_scrypt(PASSWORD, std::char_traits<char>::length(PASSWORD), salt.data(), salt.size(), 16384, 8, 1,
                         64ull << 20, key.data(), key.size()) == 1,
          "scrypt");
}

void create() {
    auto done = korvel::create_wallet(SECRET, PASSWORD);
    check(done.ok(), "create_wallet: " + (done.ok() ? std::string() : done.error()));
}

void unlock() {
    auto secret = korvel::unlock_wallet(PASSWORD);
    check(secret.ok() && secret->view() == SECRET, "unlock_wallet");
}

// unlock_wallet prints its migration line on standard output each time; it goes
// to /dev/null while measuring, so that only the ratio lines remain.
class QuietStdout {
public:
    QuietStdout() : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        check(saved_ >= 0 && null_fd >= 0 && ::dup2(null_fd, STDOUT_FILENO) >= 0, "redirect stdout");
        ::close(null_fd);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "korvel-keystore-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    ::setenv("HOME", pattern.c_str(), 1);
    int status = 0;
    try {
        std::vector<double> raw, created, unlocked;
        {
            QuietStdout quiet;
            create();  // warm-up: the data directory, page cache, OpenSSL's lazy set-up
            unlock();
            raw_derivation();
            for (int round = 0; round < ROUNDS; ++round) {
                raw.push_back(seconds(raw_derivation));
                created.push_back(seconds(create));
                unlocked.push_back(seconds(unlock));
            }
        }
        const double base = median(raw);
        std::printf("# medians of %d: scrypt %.1f ms, create_wallet %.1f ms, unlock_wallet %.1f ms\n", ROUNDS, base * 1e3,
                    median(created) * 1e3, median(unlocked) * 1e3);
        std::printf("# minima: scrypt %.1f ms, create_wallet %.1f ms, unlock_wallet %.1f ms\n",
                    *std::min_element(raw.begin(), raw.end()) * 1e3, *std::min_element(created.begin(), created.end()) * 1e3,
                    *std::min_element(unlocked.begin(), unlocked.end()) * 1e3);
        std::printf("ratio keystore_unlock %.3f target %.2f\n", median(unlocked) / base, TARGET);
        std::printf("ratio keystore_create %.3f target %.2f\n", median(created) / base, TARGET);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keystore_bench: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return status;
}
