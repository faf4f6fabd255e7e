// wallet.json of arbitrary bytes: the reader refuses it with a text or gives a
// record that writes and reads back unchanged; unlocking it (within a time
// budget, as scrypt is slow) answers without crashing and leaves the file's
// bytes as they were.
#include "common/file_io.hpp"
#include "fuzz_support.hpp"
#include "wallet/keystore.hpp"
#include "wallet/keystore_format.hpp"
#include "wallet/utf8.hpp"

#include <sys/stat.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvel::fuzz::sandbox();
    korvel::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::check;
    static korvel::fuzz::SlowPathBudget budget;
    const std::span<const std::uint8_t> bytes(data, size);

    if (korvel::check_utf8(bytes)) {
        auto record = korvel::parse_keystore_json(korvel::fuzz::text_of(data, size));
        if (record) {
            auto reread = korvel::parse_keystore_json(korvel::keystore_json_text(*record));
            check(reread && reread->ciphertext == record->ciphertext && reread->nonce == record->nonce &&
                      reread->salt == record->salt,
                  "a keystore read back after writing is the same record");
        } else {
            check(!record.error().empty(), "a refusal has a text");
        }
    }

    budget.run([&] {
        const auto& sandbox = korvel::fuzz::sandbox();
        sandbox.reset();
        const auto path = sandbox.data_dir() / "wallet.json";
        std::filesystem::create_directories(sandbox.data_dir());
        check(korvel::replace_file(path, bytes, 0600).ok(), "the fixture file is written");
        auto opened = korvel::unlock_wallet("correct horse");
        check(opened || !opened.error().empty(), "a failed unlock has a text");
        auto after = korvel::read_whole_file(path);
        check(after && std::equal(after->begin(), after->end(), bytes.begin(), bytes.end()),
              "unlocking leaves the file's bytes as they were");
    });
    return 0;
}
