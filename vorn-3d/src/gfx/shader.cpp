/*
 * Builds GLSL text by putting the version line, which must come first, and a 0-or-1 define before
 * a fixed body whose opening newline ends the define.
 */
#include "gfx/shader.hpp"

namespace vorn_3d::gfx::shader {

namespace {

// The remap is z' = 2z − w: at w = 1 a depth of 0.25 becomes −0.5.
constexpr const char* VERTEX = R"(
layout(std140) uniform View {
    mat4 view_matrix;
};

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;

out vec2 v_uv;
out vec4 v_color;

void main() {
    gl_Position = view_matrix * vec4(position, 1.0);
#if !DEPTH_ZERO_TO_ONE
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
#endif
    v_uv = uv;
    v_color = clamp(color, 0.0, 1.0);
}
)";

// Texture and vertex alpha are multiplied before the test: 0.5 × 0.5 gives 0.25, which is
// discarded.
constexpr const char* FRAGMENT = R"(
uniform sampler2D tex;

in vec2 v_uv;
in vec4 v_color;

layout(location = 0) out vec4 out_color;

void main() {
    vec4 c = texture(tex, v_uv) * v_color;
#if ALPHA_TEST
    if (c.a <= 0.25) discard;
#endif
    out_color = c;
}
)";

}  // namespace

std::string vertex_source(bool depth_zero_to_one) {
    return std::string("#version 330 core\n#define DEPTH_ZERO_TO_ONE ") +
           (depth_zero_to_one ? "1" : "0") + VERTEX;
}

std::string fragment_source(bool alpha_test) {
    return std::string("#version 330 core\n#define ALPHA_TEST ") + (alpha_test ? "1" : "0") +
           FRAGMENT;
}

}  // namespace vorn_3d::gfx::shader
