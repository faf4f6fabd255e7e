// The "tx" argument of cache_transaction, as any JSON the page could send: the
// reader either refuses it with a text or gives a record that the history's
// list writer and both reader forms carry through unchanged.
#include "db/transaction_cache.hpp"
#include "fuzz_support.hpp"
#include "main/dispatcher.hpp"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::check;
    const Json value = Json::parse(korvel::fuzz::text_of(data, size), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return 0;
    auto tx = korvel::cached_tx_from_json(value);
    if (!tx) {
        check(!tx.error().empty(), "a refusal has a text");
        return 0;
    }

    // One element written as get_cached_transactions writes each row.
    std::string text;
    {
        korvel::JsonListWriter list(text);
        list.object(*tx);
        list.close();
    }
    const Json written = Json::parse(text).at(0);
    auto reread = korvel::cached_tx_from_json(written);
    check(reread && *reread == *tx, "the written object reads back as the same record");

    Json as_array = Json::array();
    for (const auto& [key, field] : written.items()) as_array.push_back(field);
    auto from_array = korvel::cached_tx_from_json(as_array);
    check(from_array && *from_array == *tx, "the array form reads as the same record");
    return 0;
}
