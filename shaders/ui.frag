// Vertex colour times the font atlas.
in vec2 v_uv;
in vec4 v_col;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = v_col * texture(u_tex, v_uv); }
