#pragma once
// The forbidden-word filter for names the player chooses: two word lists from the game data,
// a few built-in words and characters, and texts 457 and 458 of the text table. Words and
// texts are GBK bytes and are searched character by character, never inside a character.

#include "data/data.hpp"
#include "data/keys.hpp"
#include "tables/texts.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorn_3d::filter {

using Word = std::vector<std::uint8_t>;

inline constexpr std::size_t word_record_length = 20;

// Reads a word list of 20-byte records: each record unscrambled on its own, its word the bytes
// before the first zero byte. The first empty word ends the list; at most `max_records` words
// are taken; a trailing piece shorter than a record is ignored. An unreadable file gives no
// words, silently.
std::vector<Word> read_word_list(const data::DataDir& data, std::string_view name,
                                 std::size_t max_records, const data::TableKey& key);
inline std::vector<Word> read_word_list(const data::DataDir& data, std::string_view name,
                                        std::size_t max_records) {
    return read_word_list(data, name, max_records, data.keys().table);
}
// The same from a file's bytes.
std::vector<Word> parse_word_list(std::span<const std::uint8_t> bytes, std::size_t max_records,
                                  const data::TableKey& key = data::default_table_key());

// Whether `word` occurs in `text` at the start of a GBK character: from a byte in 0x81..0xFE
// the next try is two bytes on, from any other byte one.
bool contains_word(std::span<const std::uint8_t> text, std::span<const std::uint8_t> word);

class Filters {
public:
    static constexpr std::size_t max_names = 500;
    static constexpr std::size_t max_words = 1000;

    Filters() = default;
    Filters(std::vector<Word> names, std::vector<Word> words)
        : names_(std::move(names)), words_(std::move(words)) {}

    // Reads "Local\FilterName.bmd" (the first list) and "Local\Filter.bmd" (the second).
    static Filters load(const data::DataDir& data, const data::TableKey& key);
    static Filters load(const data::DataDir& data) { return load(data, data.keys().table); }

    // Whether the GBK text holds a forbidden word. The lists are searched in the text with its
    // spaces removed (the second list only unless the text starts with "/"); the built-in
    // words and texts 457 and 458 in the text as it stands.
    bool forbidden(std::span<const std::uint8_t> text, const texts::Texts& texts) const;

    std::span<const Word> names() const { return names_; }
    std::span<const Word> words() const { return words_; }

private:
    std::vector<Word> names_;
    std::vector<Word> words_;
};

// The GBK bytes of a typed name; none when some character has no GBK form.
std::optional<std::vector<std::uint8_t>> gbk_name(std::string_view name);

}  // namespace vorn_3d::filter
