// A soft round shadow, fading out towards the rim.
in vec2 v_uv;
in float v_alpha;
out vec4 o_color;
void main() {
    float d = length(v_uv);
    o_color = vec4(0.0, 0.0, 0.0, v_alpha * (1.0 - smoothstep(0.45, 1.0, d)));
}
