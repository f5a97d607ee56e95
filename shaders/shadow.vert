// Blob shadows: one ground quad per instance, sized by its radius.
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_posRadius;
layout(location = 2) in vec4 i_alpha;
uniform mat4 u_viewProj;
out vec2 v_uv;
out float v_alpha;
void main() {
    v_uv = a_corner;
    v_alpha = i_alpha.x;
    vec3 w = vec3(i_posRadius.x + a_corner.x * i_posRadius.w, i_posRadius.y, i_posRadius.z + a_corner.y * i_posRadius.w);
    gl_Position = u_viewProj * vec4(w, 1.0);
}
