// The built-in key tables. They are the client's defaults; the server must hold the matching
// counterparts (the same moduli and XOR words, the inverse multipliers). A `keys.toml` may
// replace any of them.

#include <vorn_client/vorndec/keys.hpp>

namespace vorn_client::vorndec::keys {

const KeyTables& default_tables() {
    static const KeyTables tables{
        .chain = {0xC7, 0x19, 0xFD, 0x79, 0xF0, 0x27, 0x83, 0x89, 0x38, 0x43, 0x3B,
                  0x45, 0xE6, 0x72, 0xA3, 0x6C, 0x8B, 0x87, 0x86, 0x38, 0x9D, 0xC6,
                  0xB0, 0xC1, 0xFE, 0xAD, 0x04, 0x8E, 0x63, 0x72, 0xC1, 0x1B},
        .inbound =
            {
                .modulus = {0x2ECE1, 0x109FC, 0x15632, 0x13A9F},
                .multiplier = {0x4032, 0x7D3F, 0xB757, 0xC0DE},
                .xor_word = {0x909A, 0x3F21, 0x5644, 0xA438},
            },
        .outbound =
            {
                .modulus = {0x16007, 0x24B9F, 0x1E59D, 0x30C35},
                .multiplier = {0x4ECA, 0x372B, 0x660A, 0x0E55},
                .xor_word = {0x762C, 0xB8B7, 0x03A4, 0x4F60},
            },
        .check = 0x93,
        .length_mask = 0x8B,
        .login_mask = {0x26, 0x11, 0xA1},
        .serial = "AWaQnGhwmP88OxAt",
    };
    return tables;
}

}  // namespace vorn_client::vorndec::keys
