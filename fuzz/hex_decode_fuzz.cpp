// The keystore's hex reader on arbitrary text: it either gives bytes that
// encode back to the same digits, or one of its two error texts, pointing at a
// byte that really is no digit.
#include "fuzz_support.hpp"
#include "wallet/hex.hpp"

#include <cctype>
#include <string>

namespace {

bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::check;
    const std::string_view text = korvel::fuzz::text_of(data, size);
    auto decoded = korvel::hex_decode(text);
    if (decoded) {
        check(decoded->size() * 2 == text.size(), "two digits per byte");
        std::string lower(text);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        check(korvel::hex_encode(*decoded) == lower, "decoded bytes encode back to the digits");
        return 0;
    }
    const std::string& error = decoded.error();
    if (text.size() % 2 != 0) {
        check(error == "Odd number of digits", "odd length is reported as such");
        return 0;
    }
    const std::string_view marker = " at position ";
    const auto at = error.rfind(marker);
    check(error.rfind("Invalid character '", 0) == 0 && at != std::string::npos, "invalid character text");
    const std::size_t position = std::stoul(error.substr(at + marker.size()));
    check(position < text.size() && !is_hex_digit(text[position]), "the position names a non-digit");
    for (std::size_t i = 0; i < position; ++i) check(is_hex_digit(text[i]), "the first non-digit is named");
    return 0;
}
