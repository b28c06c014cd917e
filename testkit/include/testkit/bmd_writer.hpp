#pragma once
// Writes model files of versions 10 and 12 from a model record (quaternions are ignored; the
// reader computes them from the Euler rotations).

#include "data/keys.hpp"
#include "model/bmd.hpp"

#include <cstdint>
#include <vector>

namespace testkit {

// The plain body, as version 10 stores it after its 4-byte header.
std::vector<std::uint8_t> bmd_body(const vorn_3d::bmd::Bmd& model);

// A whole version 10 file.
std::vector<std::uint8_t> bmd_v10(const vorn_3d::bmd::Bmd& model);

// A whole version 12 file, its body enciphered with `cipher`.
std::vector<std::uint8_t> bmd_v12(const vorn_3d::bmd::Bmd& model,
                                  const vorn_3d::data::FileCipher& cipher);

// The inverse of the reader's running-byte step.
std::vector<std::uint8_t> bmd_encipher(std::span<const std::uint8_t> plain,
                                       const vorn_3d::data::FileCipher& cipher);

// A cipher made for tests, different from the built-in one.
vorn_3d::data::FileCipher test_file_cipher();

// A small model with two meshes, two actions (one with locked positions) and three bones
// (one a dummy), for tests that need a real file.
vorn_3d::bmd::Bmd sample_model();

}  // namespace testkit
