#pragma once
// The renderer's one shader, as GLSL 3.30 text: a vertex stage and two fragment variants.

#include <string>

namespace vorn_3d::gfx::shader {

// Attribute locations, matching `Vertex`.
inline constexpr unsigned POSITION = 0;
inline constexpr unsigned UV = 1;
inline constexpr unsigned COLOR = 2;
// The uniform block "View" (one mat4) is read from this binding point; the texture from unit 0.
inline constexpr unsigned VIEW_BINDING = 0;

// `depth_zero_to_one`: the context already maps clip depth 0..1 to window depth 0..1 (clip
// control); otherwise the vertex stage remaps it for GL's −1..1.
std::string vertex_source(bool depth_zero_to_one);
// `alpha_test`: discard fragments whose alpha is at most 0.25.
std::string fragment_source(bool alpha_test);

}  // namespace vorn_3d::gfx::shader
