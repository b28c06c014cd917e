#pragma once
// Golden pictures: a rendered picture compared with one kept in the source tree, within a
// tolerance, since rasteriser versions round edges differently. With VORN_UPDATE_GOLDEN=1 in the
// environment the kept picture is first rewritten from the rendered one.

#include <testkit/render.hpp>

#include <cstddef>
#include <filesystem>

namespace testkit {

// How many pixels of `got` differ from the golden picture at `golden` by more than `tolerance`
// in some colour channel: every pixel when the sizes differ, and a recorded test failure (with
// every pixel counted) when there is no golden picture to read.
std::size_t golden_differences(const Picture& got, const std::filesystem::path& golden,
                               int tolerance = 24);

}  // namespace testkit
