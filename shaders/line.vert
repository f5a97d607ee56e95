// Line renderer strips in world space.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in float a_pattern;
uniform mat4 u_viewProj;
out vec4 v_color;
out vec2 v_uv;
out float v_pattern;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    v_pattern = a_pattern;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
