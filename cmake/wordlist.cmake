# The BIP-39 English word list goes into the executable as the bytes of
# data/bip39-english.txt, so the list stays data that can be checked against its
# published digest, and the program needs no file at run time.
set(KORVEL_WORDLIST_FILE "${CMAKE_SOURCE_DIR}/data/bip39-english.txt")
set(KORVEL_WORDLIST_CPP "${KORVEL_GENERATED_DIR}/bip39_english_file.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KORVEL_WORDLIST_FILE}")

file(READ "${KORVEL_WORDLIST_FILE}" _wordlist_hex HEX)
string(LENGTH "${_wordlist_hex}" _wordlist_hex_length)
math(EXPR KORVEL_WORDLIST_SIZE "${_wordlist_hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," KORVEL_WORDLIST_BYTES "${_wordlist_hex}")
# Sixteen bytes a line keeps the generated file readable in a debugger.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " KORVEL_WORDLIST_BYTES "${KORVEL_WORDLIST_BYTES}")

file(CONFIGURE OUTPUT "${KORVEL_WORDLIST_CPP}" @ONLY CONTENT [=[
// Generated from data/bip39-english.txt by cmake/wordlist.cmake; do not edit.
#include "wallet/bip39_english.hpp"

namespace korvel {
namespace {

constexpr unsigned char kFileBytes[@KORVEL_WORDLIST_SIZE@] = {
    @KORVEL_WORDLIST_BYTES@
};

}  // namespace

std::span<const unsigned char> bip39_english_file() noexcept { return kFileBytes; }

}  // namespace korvel
]=])

target_sources(korvel_core PRIVATE "${KORVEL_WORDLIST_CPP}")
