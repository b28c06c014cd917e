/*
 * Builds the key tables of each family from the configured `Keys`, passing the built-in values
 * along to each read. The family readers check the key names, read the values one by one and
 * return at the first error, so no half-filled table gets out. `data_keys` combines the four
 * families that the data files need. `packet_tables` stands apart, with further checks on the
 * finished values, and `check_tables` looks at the family names alone.
 */
#include "config/key_families.hpp"

#include <fmt/format.h>

#include <utility>

namespace vorn_3d::keys {

namespace vk = vorn_client::vorndec::keys;

std::expected<data::PackKey, std::string> pack_key(const Keys& keys) {
    const data::PackKey builtin = data::default_pack_key();
    // These are the names read below; a new setting has to be added in both places.
    if (auto known = keys.check_keys("pack", {"key", "stream_id"}); !known)
        return std::unexpected(known.error());
    auto key = keys.bytes("pack", "key", builtin.key);
    if (!key)
        return std::unexpected(key.error());
    // Widened before the shift because moving a 32-bit value by 32 is undefined. High word 1 and
    // low word 2 give 0x100000002, and the return statement splits the number the same way again.
    const std::uint64_t builtin_stream = (std::uint64_t{builtin.stream_high} << 32) | builtin.stream_low;
    auto stream = keys.u64("pack", "stream_id", builtin_stream);
    if (!stream)
        return std::unexpected(stream.error());
    return data::PackKey{
        .key = *key,
        .stream_low = static_cast<std::uint32_t>(*stream),
        .stream_high = static_cast<std::uint32_t>(*stream >> 32),
    };
}

std::expected<data::FileCipher, std::string> file_cipher(const Keys& keys) {
    const data::FileCipher builtin = data::default_file_cipher();
    if (auto known = keys.check_keys("model", {"table", "start", "addend"}); !known)
        return std::unexpected(known.error());
    auto table = keys.bytes("model", "table", builtin.table);
    if (!table)
        return std::unexpected(table.error());
    // The limit of 255 given to the read matches the byte the value is cast to below; the same
    // holds for `addend`.
    auto start = keys.u64("model", "start", builtin.start, 255);
    if (!start)
        return std::unexpected(start.error());
    auto addend = keys.u64("model", "addend", builtin.addend, 255);
    if (!addend)
        return std::unexpected(addend.error());
    return data::FileCipher{.table = *table,
                            .start = static_cast<std::uint8_t>(*start),
                            .addend = static_cast<std::uint8_t>(*addend)};
}

std::expected<data::TableKey, std::string> table_key(const Keys& keys) {
    const data::TableKey builtin = data::default_table_key();
    if (auto known = keys.check_keys("table", {"key"}); !known)
        return std::unexpected(known.error());
    auto key = keys.bytes("table", "key", builtin.key);
    if (!key)
        return std::unexpected(key.error());
    return data::TableKey{.key = *key};
}

namespace {

// `side` is the prefix of the key names, so "inbound" reads `inbound_modulus`,
// `inbound_multiplier` and `inbound_xor`; these must stay in step with the list in
// `packet_tables`.
std::expected<vk::KeySet, std::string> key_set(const Keys& keys, std::string_view side, const vk::KeySet& builtin) {
    vk::KeySet out;
    auto m = keys.u32_list("packet", std::string(side) + "_modulus", builtin.modulus);
    if (!m)
        return std::unexpected(m.error());
    auto k = keys.u32_list("packet", std::string(side) + "_multiplier", builtin.multiplier);
    if (!k)
        return std::unexpected(k.error());
    auto x = keys.u32_list("packet", std::string(side) + "_xor", builtin.xor_word);
    if (!x)
        return std::unexpected(x.error());
    out.modulus = *m;
    out.multiplier = *k;
    out.xor_word = *x;
    return out;
}

}  // namespace

std::expected<vk::KeyTables, std::string> packet_tables(const Keys& keys) {
    const vk::KeyTables& builtin = vk::default_tables();
    // Without the family the built-in tables are returned as they are, and the checks at the end
    // are not run on them.
    if (!keys.has_family("packet"))
        return builtin;
    if (auto known = keys.check_keys("packet", {"chain", "inbound_modulus", "inbound_multiplier", "inbound_xor",
                                                "outbound_modulus", "outbound_multiplier", "outbound_xor", "check",
                                                "length_mask", "login_mask", "serial"});
        !known)
        return std::unexpected(known.error());
    // Starts as a copy of the built-in tables and is overwritten field by field; it is returned
    // only after the checks at the end.
    vk::KeyTables out = builtin;
    auto chain = keys.bytes("packet", "chain", builtin.chain);
    if (!chain)
        return std::unexpected(chain.error());
    out.chain = *chain;
    auto inbound = key_set(keys, "inbound", builtin.inbound);
    if (!inbound)
        return std::unexpected(inbound.error());
    out.inbound = *inbound;
    auto outbound = key_set(keys, "outbound", builtin.outbound);
    if (!outbound)
        return std::unexpected(outbound.error());
    out.outbound = *outbound;
    auto check = keys.u64("packet", "check", builtin.check, 255);
    if (!check)
        return std::unexpected(check.error());
    out.check = static_cast<std::uint8_t>(*check);
    auto mask = keys.u64("packet", "length_mask", builtin.length_mask, 255);
    if (!mask)
        return std::unexpected(mask.error());
    out.length_mask = static_cast<std::uint8_t>(*mask);
    auto login = keys.bytes("packet", "login_mask", builtin.login_mask);
    if (!login)
        return std::unexpected(login.error());
    out.login_mask = *login;
    auto serial = keys.text("packet", "serial", builtin.serial, vk::kSerialLength);
    if (!serial)
        return std::unexpected(serial.error());
    out.serial = *serial;
    // The messages name the keys of the set at fault and the word, never a value.
    for (const auto& [side, set] : {std::pair{"inbound", &out.inbound}, std::pair{"outbound", &out.outbound}}) {
        // A set is checked as a whole once everything is read, since its three lists come from
        // separate reads and have to fit together.
        const std::string name = fmt::format("keys.toml: `packet.{0}_modulus`, `packet.{0}_multiplier`, `packet.{0}_xor`", side);
        if (auto ok = vk::check(*set, name); !ok)
            return std::unexpected(ok.error());
    }
    // Runs after both sets have passed on their own, so an error here is put down to the serial.
    if (auto ok = vk::check(out); !ok)
        return std::unexpected("keys.toml: `packet.serial`: " + ok.error());
    return out;
}

std::expected<terrain::Scramble, std::string> terrain_scramble(const Keys& keys) {
    const terrain::Scramble builtin = terrain::default_scramble();
    if (auto known = keys.check_keys("terrain", {"table", "start", "mask"}); !known)
        return std::unexpected(known.error());
    auto table = keys.bytes("terrain", "table", builtin.table);
    if (!table)
        return std::unexpected(table.error());
    // `start` is a single number bounded to one byte, while the table and the mask are read as
    // byte sequences.
    auto start = keys.u64("terrain", "start", builtin.start, 255);
    if (!start)
        return std::unexpected(start.error());
    auto mask = keys.bytes("terrain", "mask", builtin.mask);
    if (!mask)
        return std::unexpected(mask.error());
    return terrain::Scramble{.table = *table, .start = static_cast<std::uint8_t>(*start), .mask = *mask};
}

std::expected<data::DataKeys, std::string> data_keys(const Keys& keys) {
    // The order decides which error is reported when several families are wrong: pack, then model,
    // table and terrain. Packet keys are not part of the result and are fetched through
    // `packet_tables`.
    auto pack = pack_key(keys);
    if (!pack)
        return std::unexpected(pack.error());
    auto model = file_cipher(keys);
    if (!model)
        return std::unexpected(model.error());
    auto table = table_key(keys);
    if (!table)
        return std::unexpected(table.error());
    auto terrain = terrain_scramble(keys);
    if (!terrain)
        return std::unexpected(terrain.error());
    return data::DataKeys{.pack = *pack, .model = *model, .table = *table, .terrain = *terrain};
}

std::expected<void, std::string> check_tables(const Keys& keys) {
    // A new family has to be listed here besides getting its reader. `server_ip` is listed
    // although no reader above handles it.
    return keys.check_families({"pack", "model", "table", "packet", "terrain", "server_ip"});
}

}  // namespace vorn_3d::keys
