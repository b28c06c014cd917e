#pragma once
// The numbered texts of the game: text n is record n of "Local\Text.bmd" (300-byte records,
// each one text field).

#include "data/data.hpp"
#include "data/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::texts {

class Texts {
public:
    static constexpr std::size_t record_length = 300;

    Texts() = default;
    explicit Texts(std::vector<std::string> texts) : texts_(std::move(texts)) {}

    // Reads "Local\Text.bmd"; a file that cannot be read gives no texts, silently.
    static Texts load(const data::DataDir& data, const data::TableKey& key);
    static Texts load(const data::DataDir& data) { return load(data, data.keys().table); }
    // The texts of a scrambled file's bytes.
    static Texts parse(std::vector<std::uint8_t> bytes,
                       const data::TableKey& key = data::default_table_key());

    std::size_t size() const { return texts_.size(); }
    bool has(std::size_t n) const { return n < texts_.size(); }
    // Text n, or the empty text beyond the table.
    std::string_view get(std::size_t n) const;
    std::span<const std::string> all() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

}  // namespace vorn_3d::texts
