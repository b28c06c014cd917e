#pragma once
// Sound effects and music. For now only the silent form exists: it holds the data source the
// clips and music will be read from and produces no audio.

#include "data/data.hpp"

namespace vorn_3d::sound {

class Sound {
public:
    // A silent sound state, without an audio output, reading from `source`.
    explicit Sound(data::DataDir source);

    // Has no audio output: plays keep their bookkeeping but nothing sounds.
    bool silent() const { return true; }
    const data::DataDir& source() const { return source_; }

private:
    data::DataDir source_;
};

}  // namespace vorn_3d::sound
