// Instanced model parts: one matrix and colour per instance.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 i_m0;
layout(location = 2) in vec4 i_m1;
layout(location = 3) in vec4 i_m2;
layout(location = 4) in vec4 i_m3;
layout(location = 5) in vec4 i_color;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec4 v_color;
void main() {
    vec4 w = mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_color = i_color;
    gl_Position = u_viewProj * w;
}
