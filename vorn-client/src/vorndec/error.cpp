/*
 * Renders each cipher error as debug text. The overload for CipherError visits the stored
 * alternative and passes it to the overload for that type, most of which share with_message.
 */
#include <vorn_client/debug.hpp>
#include <vorn_client/vorndec/error.hpp>

namespace vorn_client::vorndec {

namespace {
std::string with_message(std::string_view name, const std::string& message) {
    return debug::record(name, {{"message", debug::quoted(message)}});
}
}  // namespace

std::string debug_form(const InvalidLength& e) {
    return debug::record("InvalidLength", {{"expected", debug::form(e.expected)},
                                           {"actual", debug::form(e.actual)}});
}
std::string debug_form(const InvalidKey& e) {
    return with_message("InvalidKey", e.message);
}
std::string debug_form(const DecryptionFailed& e) {
    return with_message("DecryptionFailed", e.message);
}
std::string debug_form(const EncryptionFailed& e) {
    return with_message("EncryptionFailed", e.message);
}
std::string debug_form(const BufferError& e) {
    return with_message("BufferError", e.message);
}
// Shows the text from error.message() as an unnamed tuple element instead of a named field.
std::string debug_form(const IoError& e) {
    return debug::tuple("IoError", {debug::quoted(e.error.message())});
}
std::string debug_form(const Generic& e) {
    return with_message("Generic", e.message);
}

// An alternative added to CipherError needs its own debug_form overload, since the generic lambda
// picks one by type.
std::string debug_form(const CipherError& e) {
    return std::visit([](const auto& v) { return debug_form(v); }, e);
}

}  // namespace vorn_client::vorndec
