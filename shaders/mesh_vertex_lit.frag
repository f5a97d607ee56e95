// The ground's checker and grass on the faces mesh_vertex_lit.vert lit: the same patterns as mesh.frag.
in vec3 v_world;
flat in vec4 v_color;
flat in float v_level;
uniform float u_tiles;
uniform float u_grain;
uniform float u_groundY;
out vec4 o_color;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
void main() {
    vec3 c = v_color.rgb;
    if (v_level > 0.5) {
        vec2 cell = floor(v_world.xz * 0.5);
        c *= 1.0 - u_tiles * mod(cell.x + cell.y, 2.0);
        if (abs(v_world.y - u_groundY) < 0.08) {
            float patches = noise(v_world.xz * 0.35);
            float speckle = hash(floor(v_world.xz * 5.0));
            c *= 1.0 + u_grain * (1.6 * (patches - 0.5) + 0.3 * (speckle - 0.5));
        }
    }
    o_color = vec4(c, v_color.a);
}
