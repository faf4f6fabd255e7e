// The korvel-audio scheme under load: hundreds of requests in flight at once,
// for protected and plain files, while the main thread keeps replacing the
// active key. Each request must be answered exactly once with the bytes its
// copied key calls for, and once every worker is done the process must hold
// no more heap than before the load.
#include "main/audio_scheme.hpp"

#include "wallet/audio_protection.hpp"

#include "audio_test_files.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVEL_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVEL_SANITIZER_HEAP 1
#endif
#endif

#ifdef KORVEL_SANITIZER_HEAP
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace korvel {
namespace {

using testing::Bytes;
using testing::audio_bytes;
using testing::ScratchDir;

// Heap bytes in use: the sanitizer's own allocator when one runs, else glibc's
// count over all arenas (workers allocate in arenas of their own).
std::size_t heap_in_use() {
#ifdef KORVEL_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

struct Track {
    std::string request_path;
    std::optional<std::string> protected_under;  // nullopt: a plain file
    Bytes stored;
};

class AudioSchemeLoad : public ::testing::Test {
protected:
    AudioSchemeLoad() {
        const Track plain{"", std::nullopt, plain_};
        tracks_.push_back(with_file("plain.mp3", plain));
        for (const std::string& key : keys_) {
            Bytes sealed = plain_;
            EXPECT_TRUE(seal_audio_in_place(sealed, derive_audio_key(key)).ok());
            tracks_.push_back(with_file("under-" + std::to_string(tracks_.size()) + ".kvl", {"", key, sealed}));
        }
    }

    Track with_file(const std::string& name, Track track) const {
        track.request_path = "/" + dir_.write(name, track.stored).string();
        return track;
    }

    // Sends `count` requests without waiting, replacing the active key before
    // each one and once more right after it, as page calls between requests
    // would; then waits for every answer and checks it.
    void run_burst(int count) {
        std::mutex mutex;
        std::condition_variable answered;
        std::map<int, int> answers_per_request;
        std::map<int, shell::SchemeResponse> responses;
        std::vector<const Bytes*> expected;

        for (int r = 0; r < count; ++r) {
            const std::string& key = keys_[static_cast<std::size_t>(r) % keys_.size()];
            const Track& track = tracks_[static_cast<std::size_t>(r / 3) % tracks_.size()];
            wallet_.set_active_key(key);
            // A protected file under another key is its ciphertext, which is
            // not audio and so is refused rather than served as stored.
            const bool served = !track.protected_under || *track.protected_under == key;
            expected.push_back(served ? &plain_ : nullptr);
            handler_(shell::SchemeRequest{"", track.request_path},
                     shell::SchemeResponder([&, r](shell::SchemeResponse response) {
                         std::lock_guard lock(mutex);
                         ++answers_per_request[r];
                         responses[r] = std::move(response);
                         answered.notify_all();
                     }));
            wallet_.set_active_key("a key that no request copies");
        }
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(120),
                                          [&] { return static_cast<int>(responses.size()) == count; }))
                << responses.size() << " of " << count << " answered";
        }
        // A second answer from some worker would come late; give it time to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard lock(mutex);
        for (int r = 0; r < count; ++r) {
            SCOPED_TRACE("request " + std::to_string(r));
            EXPECT_EQ(answers_per_request[r], 1);
            const Bytes* body = expected[static_cast<std::size_t>(r)];
            EXPECT_EQ(responses[r].status, body != nullptr ? 200 : 500);
            if (body != nullptr) {
                EXPECT_TRUE(responses[r].body == *body);
            }
        }
    }

    // Workers free their buffers after answering, on their own time.
    std::size_t settled_heap(std::size_t baseline, std::size_t tolerance) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::size_t now = heap_in_use();
        while (now > baseline + tolerance && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            now = heap_in_use();
        }
        return now;
    }

    const std::vector<std::string> keys_ = {"0x" + std::string(64, 'a'), "0x" + std::string(64, 'b'), ""};
    const Bytes plain_ = audio_bytes(96 * 1024 + 7);
    ScratchDir dir_;
    std::vector<Track> tracks_;
    ActiveWalletState wallet_;
    shell::SchemeHandler handler_ = make_audio_scheme_handler(wallet_);
};

TEST_F(AudioSchemeLoad, EveryRequestAnsweredOnceWithItsKeysBytesAndTheHeapReturnsToItsBaseline) {
    constexpr int kBurst = 300;
    // Far below one file (about 100 KiB), far above the allocator's own noise.
    constexpr std::size_t kTolerance = 64 * 1024;

    ::testing::internal::CaptureStdout();
    // The first requests set up what lives for the whole process (thread and
    // crypto library state); the baseline is taken after them.
    run_burst(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t baseline = heap_in_use();
    for (int round = 0; round < 3 && !HasFailure(); ++round) {
        run_burst(kBurst);
        const std::size_t after = settled_heap(baseline, kTolerance);
        EXPECT_LE(after, baseline + kTolerance) << "round " << round << ": " << after - baseline
                                                << " bytes still held after every answer";
    }
    ::testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace korvel
