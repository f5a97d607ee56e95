// Instanced model parts lit a face at a time in this stage (the cheap form for software rasterisers):
// each vertex carries its face's normal, so the fragment stage only shades the ground. Draws as
// mesh.vert with mesh.frag does.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 i_m0;
layout(location = 2) in vec4 i_m1;
layout(location = 3) in vec4 i_m2;
layout(location = 4) in vec4 i_m3;
layout(location = 5) in vec4 i_color;
layout(location = 6) in vec3 a_normal;
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_camPos;
out vec3 v_world;
flat out vec4 v_color;  // lit
flat out float v_level;  // 1 on a level face: the checker and the grass
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    // The normal through the part's matrix by its cofactors, right under any scale; turned to the
    // camera, as the face's plane is the same at all three corners.
    vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
    vec3 n = normalize(cross(c1, c2) * a_normal.x + cross(c2, c0) * a_normal.y + cross(c0, c1) * a_normal.z);
    if (dot(n, u_camPos - w.xyz) < 0.0) n = -n;
    float diff = max(dot(n, -u_lightDir), 0.0);
    vec3 amb = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    v_color = vec4(i_color.rgb * (amb + u_lightColor * diff), i_color.a);
    v_level = n.y > 0.95 ? 1.0 : 0.0;
    v_world = w.xyz;
    gl_Position = u_viewProj * w;
}
