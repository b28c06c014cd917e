#pragma once
// The packet cipher's error value. Its debug form (variant name and fields) is what frame
// errors carry as their text.

#include <cstddef>
#include <string>
#include <system_error>
#include <variant>

namespace vorn_client::vorndec {

// A cipher body does not end on a whole block: `expected` is the block size, `actual` the
// number of bytes left.
struct InvalidLength {
    std::size_t expected = 0;
    std::size_t actual = 0;
    bool operator==(const InvalidLength&) const = default;
};
struct InvalidKey {
    std::string message;
    bool operator==(const InvalidKey&) const = default;
};
// A block's check byte does not match its plain bytes.
struct DecryptionFailed {
    std::string message;
    bool operator==(const DecryptionFailed&) const = default;
};
struct EncryptionFailed {
    std::string message;
    bool operator==(const EncryptionFailed&) const = default;
};
struct BufferError {
    std::string message;
    bool operator==(const BufferError&) const = default;
};
struct IoError {
    std::error_code error;
    bool operator==(const IoError&) const = default;
};
struct Generic {
    std::string message;
    bool operator==(const Generic&) const = default;
};

using CipherError = std::variant<InvalidLength, InvalidKey, DecryptionFailed, EncryptionFailed,
                                 BufferError, IoError, Generic>;

// The text of a failed check byte.
inline constexpr const char* kValidationFailed = "Validation failed during C3 decryption";

// Debug forms: `InvalidLength { expected: 11, actual: 10 }`,
// `DecryptionFailed { message: "Validation failed during C3 decryption" }`.
std::string debug_form(const InvalidLength& e);
std::string debug_form(const InvalidKey& e);
std::string debug_form(const DecryptionFailed& e);
std::string debug_form(const EncryptionFailed& e);
std::string debug_form(const BufferError& e);
std::string debug_form(const IoError& e);
std::string debug_form(const Generic& e);
std::string debug_form(const CipherError& e);

}  // namespace vorn_client::vorndec
