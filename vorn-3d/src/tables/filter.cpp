/*
 * Decides whether a name's GBK bytes hold a forbidden word. Loading unscrambles two lists into
 * byte strings kept in a `Filters` object; a check then runs the text past the first list, the
 * second list, the built-in words and two texts of the text table, and stops at the first hit. The
 * searches go through `contains_word`, which counts an empty word as found, so the list reader and
 * the check for empty texts keep such words away from it.
 */
#include "tables/filter.hpp"

#include "tables/records.hpp"

#include <vorn_client/text/gbk.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace vorn_3d::filter {

namespace gbk = vorn_client::text::gbk;

std::vector<Word> parse_word_list(std::span<const std::uint8_t> bytes, std::size_t max_records,
                                  const data::TableKey& key) {
    std::vector<Word> words;
    const std::size_t whole = bytes.size() / word_record_length;
    std::array<std::uint8_t, word_record_length> record{};
    for (std::size_t r = 0; r < whole && words.size() < max_records; ++r) {
        // The record step works in place and the input is read-only, so a copy is unscrambled. The
        // key starts anew at each record: 20 is no multiple of 3, so one run over the whole file
        // would go wrong from the second record on.
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(r * word_record_length),
                    record.size(), record.begin());
        records::record_step(record, key);
        const auto word = records::cut_at_zero(record);
        if (word.empty())
            break;
        words.emplace_back(word.begin(), word.end());
    }
    return words;
}

std::vector<Word> read_word_list(const data::DataDir& data, std::string_view name,
                                 std::size_t max_records, const data::TableKey& key) {
    return parse_word_list(records::read_or_empty(data, name), max_records, key);
}

bool contains_word(std::span<const std::uint8_t> text, std::span<const std::uint8_t> word) {
    if (word.size() > text.size())
        return false;
    for (std::size_t at = 0; at + word.size() <= text.size();) {
        if (std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(at)))
            return true;
        // Stepping over whole characters avoids false hits: in B0 A1 B0 the word A1 B0 stands at
        // byte 1, but the search goes from 0 to 2 and rightly misses it.
        at += (text[at] >= 0x81 && text[at] <= 0xFE) ? 2 : 1;
    }
    return false;
}

Filters Filters::load(const data::DataDir& data, const data::TableKey& key) {
    return Filters(read_word_list(data, "Local\\FilterName.bmd", max_names, key),
                   read_word_list(data, "Local\\Filter.bmd", max_words, key));
}

namespace {

// The built-in words in GBK: space, ideographic space, full stop, middle dot, horizontal
// ellipsis, and one name in four spellings.
const std::vector<Word>& built_in_words() {
    static const std::vector<Word> words = [] {
        const std::array<std::string_view, 9> texts = {
            " ", "\u3000", ".", "\u00B7", "\u2026", "Dravlen", "DravLen", "dravlen", "DRAVLEN",
        };
        std::vector<Word> out;
        for (const std::string_view t : texts) {
            if (auto bytes = gbk::encode(t))
                out.push_back(std::move(*bytes));
        }
        return out;
    }();
    return words;
}

bool any_word(std::span<const std::uint8_t> text, std::span<const Word> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const Word& w) { return contains_word(text, w); });
}

}  // namespace

bool Filters::forbidden(std::span<const std::uint8_t> text, const texts::Texts& texts) const {
    // 0x20 is never the second byte of a GBK character, so dropping these bytes splits none; "b a
    // d" is checked as "bad".
    Word spaceless;
    spaceless.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(spaceless),
                 [](std::uint8_t b) { return b != 0x20; });

    if (any_word(spaceless, names_))
        return true;
    const bool command = !text.empty() && text[0] == '/';
    if (!command && any_word(spaceless, words_))
        return true;
    // This needs the text with its spaces, since the space is itself one of the built-in words.
    if (any_word(text, built_in_words()))
        return true;
    for (const std::size_t n : {457u, 458u}) {
        const std::string_view t = texts.get(n);
        if (t.empty())
            continue;
        // A text that GBK cannot hold cannot be typed as a GBK name either.
        const auto bytes = gbk::encode(t);
        if (bytes && contains_word(text, *bytes))
            return true;
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> gbk_name(std::string_view name) {
    auto bytes = gbk::encode(name);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

}  // namespace vorn_3d::filter
