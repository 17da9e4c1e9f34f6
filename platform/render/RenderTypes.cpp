/*
 * Enters the render assets, the scene components and their enums into the shared TypeRegistry.
 * Each class is registered with its base first, and the handle that returns then takes its fields
 * one at a time. Nothing is drawn or loaded here.
 */
#include "platform/render/RenderTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace Platform
{

void RegisterRenderTypes()
{
    TypeRegistry& r = TypeRegistry::Get();

    auto renderTexture = r.Asset<RenderTexture>("RenderTexture").Base<DataAsset>();
    REFLECT_FIELD(renderTexture, m_Width);
    REFLECT_FIELD(renderTexture, m_Height);
    // The enumerators are listed by hand, so one added to the enum has to be added here too before
    // this call can register it.
    REFLECT_ENUM(r, "PrimitiveType", PrimitiveType, None, Cube, Quad, Plane, Cylinder, Sphere);
    auto mesh = r.Asset<Mesh>("Mesh").Base<DataAsset>();
    REFLECT_FIELD(mesh, m_File);
    REFLECT_FIELD(mesh, m_Primitive);
    REFLECT_ENUM(r, "MaterialBlend", MaterialBlend, Opaque, Transparent);
    auto material = r.Asset<Material>("Material").Base<DataAsset>();
    REFLECT_FIELD(material, m_Colour);
    REFLECT_FIELD(material, m_Texture);
    REFLECT_FIELD(material, m_Blend);
    REFLECT_FIELD(material, m_Lit);
    auto meshFilter = r.Component<MeshFilter>("MeshFilter").Base<SceneComponent>();
    REFLECT_FIELD(meshFilter, m_Mesh);
    auto light = r.Component<Light>("Light").Base<SceneComponent>();
    REFLECT_FIELD(light, m_Colour);
    REFLECT_FIELD(light, m_Intensity);
    REFLECT_FIELD(light, m_AmbientColour);
    // Only the enum is entered here; this function registers no Camera type.
    REFLECT_ENUM(r, "CameraClearFlags", CameraClearFlags, SolidColour, DepthOnly, Nothing);
}

} // namespace Platform
