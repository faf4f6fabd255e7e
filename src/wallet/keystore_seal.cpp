/*
 * Implements the password seal behind the keystore. derive_keystore_key runs scrypt with the
 * header's parameters and an explicit memory ceiling. seal_keystore draws the salt and nonce,
 * derives the key, encrypts with gcm_seal and hex-encodes all three fields. open_keystore decodes
 * the fields, rejects a wrong nonce length before paying for the derivation, verifies and decrypts
 * with gcm_open, and insists the result is UTF-8. Both GCM helpers build their context with
 * gcm_context and feed data through update_all. Failures inside the cipher map to one of two fixed
 * texts, so no error carries library detail.
 */
#include "wallet/keystore_seal.hpp"

#include "wallet/hex.hpp"
#include "wallet/utf8.hpp"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

namespace korvel {
namespace {

// The derivation needs 128 * r * N bytes (16 MiB) plus a little; OpenSSL's
// default ceiling is 32 MiB, stated here so a library default cannot change it.
constexpr std::uint64_t kScryptMaxMemory = 64ull * 1024 * 1024;
// GCM's own limit on one message: 2^36 - 32 bytes.
constexpr std::uint64_t kGcmMaxPlaintext = (1ull << 36) - 32;
// EVP lengths are ints: longer inputs go through in slices of this size.
constexpr std::size_t kUpdateSlice = std::size_t{1} << 30;

// Fixed texts: every cipher-level failure collapses into one of these two strings.
constexpr std::string_view kEncryptionFailed = "Encryption failed: Error";
constexpr std::string_view kIncorrectPassword = "Incorrect password or corrupted file";

// The deleter lets every early return free the context without explicit cleanup.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

using UpdateFunction = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);

// Runs `update` over `input` into `output` (same size, stream mode).
bool update_all(EVP_CIPHER_CTX* context, UpdateFunction update, std::span<const std::uint8_t> input,
                std::uint8_t* output) {
    // For example, a 3 GiB input runs as three 1 GiB slices. GCM is a stream mode, so each update
    // must write exactly as many bytes as it reads; any other count is treated as failure.
    for (std::size_t done = 0; done < input.size();) {
        const std::size_t slice = std::min(kUpdateSlice, input.size() - done);
        int written = 0;
        if (update(context, output + done, &written, input.data() + done, static_cast<int>(slice)) != 1 ||
            static_cast<std::size_t>(written) != slice)
            return false;
        done += slice;
    }
    return true;
}

// The key and nonce are passed without their lengths, so callers must supply 32 and 12 bytes. The
// derivation and seal_keystore's arrays guarantee this, and open_keystore checks the nonce first.
// On an init failure, the returned null drops the context through its deleter.
CipherContext gcm_context(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce) {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return nullptr;
    const int ready = encrypt ? EVP_EncryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.data(), nonce.data(), nullptr)
                              : EVP_DecryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.data(), nonce.data(), nullptr);
    if (ready != 1) return nullptr;
    return context;
}

// Plain bytes -> ciphertext followed by the tag.
Result<std::vector<std::uint8_t>> gcm_seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                                           std::span<const std::uint8_t> plain) {
    // Tested first, before any context is created.
    if (plain.size() > kGcmMaxPlaintext) return fail(std::string(kEncryptionFailed));
    CipherContext context = gcm_context(true, key, nonce);
    if (!context) return fail(std::string(kEncryptionFailed));
    // The ciphertext plus a 16-byte tag: a 5-byte secret gives 21 bytes, which become 42 hex
    // digits.
    std::vector<std::uint8_t> sealed(plain.size() + KEYSTORE_TAG_SIZE);
    int final_size = 0;
    // The final call produces no bytes in GCM, and final_size must confirm that. The tag is then
    // read into the 16 bytes that follow the ciphertext.
    if (!update_all(context.get(), EVP_EncryptUpdate, plain, sealed.data()) ||
        EVP_EncryptFinal_ex(context.get(), sealed.data() + plain.size(), &final_size) != 1 || final_size != 0 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(KEYSTORE_TAG_SIZE),
                            sealed.data() + plain.size()) != 1)
        return fail(std::string(kEncryptionFailed));
    return sealed;
}

// Ciphertext followed by the tag -> plain bytes, only when the tag verifies.
Result<SecureBytes> gcm_open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                             std::span<const std::uint8_t> sealed) {
    // Too short to hold a tag gets the same text as a wrong password, so the error does not reveal
    // which check failed.
    if (sealed.size() < KEYSTORE_TAG_SIZE) return fail(std::string(kIncorrectPassword));
    // The last 16 bytes are the tag, and everything before them is the body to decrypt.
    const auto body = sealed.first(sealed.size() - KEYSTORE_TAG_SIZE);
    std::array<std::uint8_t, KEYSTORE_TAG_SIZE> tag{};
    std::copy(sealed.end() - KEYSTORE_TAG_SIZE, sealed.end(), tag.begin());
    CipherContext context = gcm_context(false, key, nonce);
    if (!context) return fail(std::string(kIncorrectPassword));
    SecureBytes plain(body.size());
    // Receives nothing in GCM: the decrypt final only verifies the tag, and final_size must stay
    // 0.
    std::uint8_t final_block[16];
    int final_size = 0;
    // The tag must be set before the final call, because the tag is compared there. A wrong
    // password or any altered byte fails at that comparison.
    if (!update_all(context.get(), EVP_DecryptUpdate, body, plain.data()) ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(tag.size()), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), final_block, &final_size) != 1 || final_size != 0)
        return fail(std::string(kIncorrectPassword));  // `plain` is wiped on the way out
    return plain;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The password's bytes go in as given, with no normalisation. The salt length is not checked, so
// any decoded salt is used as it is.
Result<SecureBytes> derive_keystore_key(std::string_view password, std::span<const std::uint8_t> salt) {
    SecureBytes key(KEYSTORE_KEY_SIZE);
    if (EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), KEYSTORE_SCRYPT_N,
                       KEYSTORE_SCRYPT_R, KEYSTORE_SCRYPT_P, kScryptMaxMemory, key.data(), key.size()) != 1)
        return fail("Key derivation failed");
    return key;
}

Result<EncryptedKeystore> seal_keystore(std::string_view secret, std::string_view password) {
    std::array<std::uint8_t, KEYSTORE_SALT_SIZE> salt{};
    std::array<std::uint8_t, KEYSTORE_NONCE_SIZE> nonce{};
    // The salt is drawn first, then the nonce.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
        RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
        return fail(std::string(kEncryptionFailed));
    // A derivation failure is reported as the fixed encryption text, not as the derivation's own
    // message.
    auto key = derive_keystore_key(password, salt);
    if (!key) return fail(std::string(kEncryptionFailed));
    auto sealed = gcm_seal(*key, nonce, bytes_of(secret));
    if (!sealed) return std::move(sealed).take_error();
    // The fields are in the record's order: ciphertext, nonce, salt.
    return EncryptedKeystore{hex_encode(*sealed), hex_encode(nonce), hex_encode(salt)};
}

Result<SecureString> open_keystore(const EncryptedKeystore& keystore, std::string_view password) {
    // The decode order (salt, then nonce, then ciphertext) decides which hex error is reported
    // when several fields are bad.
    auto salt = hex_decode(keystore.salt);
    if (!salt) return std::move(salt).take_error();
    auto nonce = hex_decode(keystore.nonce);
    if (!nonce) return std::move(nonce).take_error();
    auto sealed = hex_decode(keystore.ciphertext);
    if (!sealed) return std::move(sealed).take_error();
    // Checked before the derivation: the answer is the same, without its cost.
    if (nonce->size() != KEYSTORE_NONCE_SIZE) return fail("Invalid nonce length: expected 12 bytes");
    auto key = derive_keystore_key(password, *salt);
    if (!key) return std::move(key).take_error();
    auto plain = gcm_open(*key, *nonce, *sealed);
    if (!plain) return std::move(plain).take_error();
    // Checked after the tag verified, so only genuinely opened but non-UTF-8 secrets reach this
    // error.
    if (auto text = check_utf8(*plain); !text) return std::move(text).take_error();
    return SecureString(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
}

}  // namespace korvel
