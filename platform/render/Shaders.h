/*
 * Holds three vertex and fragment program pairs as string constants: lit meshes, interface quads
 * and the lens pass. Attribute locations and uniform names are the contract with the code that
 * feeds them, so both sides must change together. The mesh program builds its model matrix from
 * four per-instance columns and transforms normals by the inverse transpose, which keeps them
 * perpendicular under uneven scaling. The lens program needs no vertex data, as it derives its
 * oversized triangle from gl_VertexID.
 */
#pragma once
// The renderer's GLSL ES 3.00 programs (the same text runs on WebGL2).

namespace Platform::detail
{

// Meshes, instanced: per-vertex position, normal, uv; per-instance model matrix and colour.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Model0;
layout(location = 4) in vec4 a_Model1;
layout(location = 5) in vec4 a_Model2;
layout(location = 6) in vec4 a_Model3;
layout(location = 7) in vec4 a_Colour;
uniform mat4 u_ViewProjection;
out vec3 v_Normal;
out vec2 v_Uv;
out vec4 v_Colour;
void main()
{
    mat4 model = mat4(a_Model0, a_Model1, a_Model2, a_Model3);
    v_Normal = transpose(inverse(mat3(model))) * a_Normal;
    v_Uv = a_Uv;
    v_Colour = a_Colour;
    gl_Position = u_ViewProjection * (model * vec4(a_Position, 1.0));
}
)";

// The normal is normalised again because interpolation and scaling change its length; u_ToLight
// must have unit length too. With ambient 0.35, light 1.0 and a dot product of 0.5, the colour is
// multiplied by 0.85. Surfaces facing away keep the ambient part, u_Lit at 0 leaves the colour
// unlit, and alpha is never shaded.
inline constexpr const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Colour;
uniform sampler2D u_Texture;
uniform vec3 u_ToLight;
uniform vec3 u_LightColour;
uniform vec3 u_Ambient;
uniform float u_Lit;
out vec4 o_Colour;
void main()
{
    vec4 c = texture(u_Texture, v_Uv) * v_Colour;
    vec3 n = normalize(v_Normal);
    vec3 light = u_Ambient + u_LightColour * max(dot(n, u_ToLight), 0.0);
    c.rgb *= mix(vec3(1.0), light, u_Lit);
    o_Colour = c;
}
)";

// User-interface quads: images (optionally with a radial fill) and text glyphs.
// a_Fill: quad-local x and y (-1..1), fill amount, mode (0 image, 1 radial fill, 2 text).
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in vec4 a_Fill;
uniform mat4 u_ViewProjection;
out vec2 v_Uv;
out vec4 v_Colour;
out vec4 v_Fill;
void main()
{
    v_Uv = a_Uv;
    v_Colour = a_Colour;
    v_Fill = a_Fill;
    gl_Position = u_ViewProjection * vec4(a_Position, 1.0);
}
)";

// Modes are compared at 0.5 and 1.5 because they arrive as interpolated floats. Text takes its
// alpha from the red channel. The swapped atan arguments put zero at the top: the right edge (1,
// 0) gives share 0.25 and the left edge 0.75, so a fill of 0.5 keeps the right half.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 v_Uv;
in vec4 v_Colour;
in vec4 v_Fill;
uniform sampler2D u_Texture;
out vec4 o_Colour;
void main()
{
    vec4 t = texture(u_Texture, v_Uv);
    if (v_Fill.w > 1.5)
    {
        t = vec4(1.0, 1.0, 1.0, t.r);
    }
    else if (v_Fill.w > 0.5)
    {
        // Radial fill from the top, clockwise.
        float angle = atan(v_Fill.x, v_Fill.y);
        float share = angle < 0.0 ? angle / 6.2831853 + 1.0 : angle / 6.2831853;
        if (v_Fill.z <= 0.0 || share > v_Fill.z)
        {
            discard;
        }
    }
    vec4 c = t * v_Colour;
    if (c.a < 0.002)
    {
        discard;
    }
    o_Colour = c;
}
)";

// The lens pass of the stereo view: one full-screen triangle per eye.
inline constexpr const char* kDistortVertex = R"(#version 300 es
out vec2 v_Screen;
void main()
{
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_Screen = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Works in tangents of the viewing angle. With u_K (0.34, 0.55) and t (0.5, 0), r2 is 0.25 and the
// factor about 1.119, so the picture is read at 0.56. Points beyond the picture turn black before
// u_EyeRect is applied, which keeps one eye from sampling outside its own part of the texture.
inline constexpr const char* kDistortFragment = R"(#version 300 es
precision highp float;
in vec2 v_Screen;
uniform sampler2D u_Eye;
uniform vec4 u_EyeRect;
uniform vec2 u_ScreenTan;
uniform vec2 u_ImageTan;
uniform vec2 u_K;
out vec4 o_Colour;
void main()
{
    vec2 t = v_Screen * u_ScreenTan;
    float r2 = dot(t, t);
    vec2 d = t * (1.0 + u_K.x * r2 + u_K.y * r2 * r2);
    vec2 uv = d / u_ImageTan * 0.5 + 0.5;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0)
    {
        o_Colour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    o_Colour = texture(u_Eye, u_EyeRect.xy + uv * u_EyeRect.zw);
}
)";

} // namespace Platform::detail
