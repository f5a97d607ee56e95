// Particles as camera-facing quads, turned by their rotation; confetti is a flattened quad.
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_posSize;
layout(location = 2) in vec4 i_color;
layout(location = 3) in vec4 i_rotLook;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
out float v_look;
void main() {
    float c = cos(i_rotLook.x), s = sin(i_rotLook.x);
    vec2 k = a_corner;
    if (i_rotLook.y > 1.5) k.y *= 0.55;
    vec2 r = vec2(k.x * c - k.y * s, k.x * s + k.y * c);
    vec3 w = i_posSize.xyz + (u_right * r.x + u_up * r.y) * i_posSize.w * 0.5;
    v_uv = a_corner;
    v_look = i_rotLook.y;
    // Confetti catches the light as it turns.
    v_color = i_rotLook.y > 1.5 ? vec4(i_color.rgb * (0.65 + 0.35 * abs(c)), i_color.a) : i_color;
    gl_Position = u_viewProj * vec4(w, 1.0);
}
