// Faces are lit flat from the screen-space derivatives of the world position: the low-poly look
// without normals in the vertex data.
in vec3 v_world;
in vec4 v_color;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_camPos;
uniform float u_tiles;
uniform float u_grain;
uniform float u_groundY;
out vec4 o_color;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
// Smooth value noise in 0..1.
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
void main() {
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    if (dot(n, u_camPos - v_world) < 0.0) n = -n;
    float diff = max(dot(n, -u_lightDir), 0.0);
    vec3 amb = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    vec3 c = v_color.rgb * (amb + u_lightColor * diff);
    // A faint checker on level ground shows movement over large flat areas.
    if (n.y > 0.95) {
        vec2 cell = floor(v_world.xz * 0.5);
        c *= 1.0 - u_tiles * mod(cell.x + cell.y, 2.0);
        // The ground itself (not the tops of things on it): broad patches of lighter and darker grass
        // with a fine speckle, fixed to the world so that they slide by as the camera follows. Cheap:
        // five hashes a pixel, for software renderers.
        if (abs(v_world.y - u_groundY) < 0.08) {
            float patches = noise(v_world.xz * 0.35);
            float speckle = hash(floor(v_world.xz * 5.0));
            c *= 1.0 + u_grain * (1.6 * (patches - 0.5) + 0.3 * (speckle - 0.5));
        }
    }
    o_color = vec4(c, v_color.a);
}
