/*
 * Unscrambles the stored bytes in place, then decodes them record by record into strings, so that
 * a text's number is its index.
 */
#include "tables/texts.hpp"

#include "tables/records.hpp"

namespace vorn_3d::texts {

Texts Texts::load(const data::DataDir& data, const data::TableKey& key) {
    return parse(records::read_or_empty(data, "Local\\Text.bmd"), key);
}

Texts Texts::parse(std::vector<std::uint8_t> bytes, const data::TableKey& key) {
    records::records_step(bytes, record_length, key);
    std::vector<std::string> texts;
    const std::size_t count = bytes.size() / record_length;
    texts.reserve(count);
    const std::span<const std::uint8_t> all(bytes);
    // An empty record still gets its entry; skipping it would shift the numbers of the texts after
    // it.
    for (std::size_t n = 0; n < count; ++n)
        texts.push_back(records::text_field(all.subspan(n * record_length, record_length)));
    return Texts(std::move(texts));
}

std::string_view Texts::get(std::size_t n) const {
    return n < texts_.size() ? std::string_view(texts_[n]) : std::string_view();
}

}  // namespace vorn_3d::texts
