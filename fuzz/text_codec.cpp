// Fuzz target: the shared text codec. Decoding any bytes gives valid UTF-8; a text that GBK can
// encode decodes back to itself; the lossy UTF-8 and UTF-16 readers give valid UTF-8 and leave
// valid UTF-8 as it is.
#include "fuzz.hpp"
#include "support.hpp"

#include <vorn_client/text/gbk.hpp>
#include <vorn_client/text/unicode.hpp>

#include <cstdlib>
#include <span>

using namespace vorn_client::text;

namespace {
void valid(std::string_view s) {
    if (!is_utf8(s))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view raw = fuzz_support::text_of(data, size);

    const std::string decoded = gbk::decode(bytes);
    valid(decoded);
    valid(gbk::decode_sniffed(bytes));
    if (auto encoded = gbk::encode(decoded); encoded && gbk::decode(*encoded) != decoded)
        std::abort();
    const auto referenced = gbk::encode_with_references(raw);
    if (!gbk::encode(gbk::decode(referenced)))
        std::abort();  // every character was given a GBK form

    const std::string lossy = utf8_lossy(bytes);
    valid(lossy);
    if (is_utf8(raw) && lossy != raw)
        std::abort();
    valid(utf16_lossy(bytes, false));
    valid(utf16_lossy(bytes, true));
    valid(trim_white_space(lossy));
    const auto head = utf8_head(lossy, size % 7);
    if (!is_char_boundary(lossy, head.size()))
        std::abort();
    return 0;
}

std::vector<std::vector<std::uint8_t>> vorn_fuzz_seeds() {
    using fuzz_support::bytes_of;
    return {bytes_of("plain ascii"), bytes_of("\xd6\xd0\xce\xc4\x80\x81\x30\x81\x30"),
            bytes_of("\xef\xbb\xbf\xe5\x89\x91\xe5\xa3\xab"), bytes_of("\xff\xfe\x2d\x52\x01\xd8"),
            bytes_of("\xe2\x80\x83 text \xc3\xa9&#233;")};
}
