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
out vec4 o_color;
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
    }
    o_color = vec4(c, v_color.a);
}
