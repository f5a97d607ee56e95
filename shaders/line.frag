// Solid, dotted (pattern 1) or dashed (pattern 2) lines.
in vec4 v_color;
in vec2 v_uv;
in float v_pattern;
out vec4 o_color;
void main() {
    float a = 1.0;
    if (v_pattern > 1.5) {
        a = step(fract(v_uv.x), 0.6);
    } else if (v_pattern > 0.5) {
        vec2 p = vec2(fract(v_uv.x) - 0.5, v_uv.y - 0.5);
        a = 1.0 - smoothstep(0.32, 0.42, length(p));
    }
    if (a < 0.01) discard;
    o_color = vec4(v_color.rgb, v_color.a * a);
}
