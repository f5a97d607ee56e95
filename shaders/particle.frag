// Round soft particles (look 0); the other looks are flat.
in vec2 v_uv;
in vec4 v_color;
in float v_look;
out vec4 o_color;
void main() {
    float a = 1.0;
    if (v_look < 0.5) a = 1.0 - smoothstep(0.75, 1.0, length(v_uv));
    if (a < 0.01) discard;
    o_color = vec4(v_color.rgb, v_color.a * a);
}
