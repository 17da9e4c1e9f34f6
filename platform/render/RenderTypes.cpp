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

    r.Asset<RenderTexture>("RenderTexture")
        .Base<DataAsset>()
        .Field("m_Width", &RenderTexture::m_Width)
        .Field("m_Height", &RenderTexture::m_Height);
    r.Enum<PrimitiveType>("PrimitiveType", {{"None", PrimitiveType::None},
                                            {"Cube", PrimitiveType::Cube},
                                            {"Quad", PrimitiveType::Quad},
                                            {"Plane", PrimitiveType::Plane},
                                            {"Cylinder", PrimitiveType::Cylinder},
                                            {"Sphere", PrimitiveType::Sphere}});
    r.Asset<Mesh>("Mesh")
        .Base<DataAsset>()
        .Field("m_File", &Mesh::m_File)
        .Field("m_Primitive", &Mesh::m_Primitive);
    r.Enum<MaterialBlend>("MaterialBlend",
                          {{"Opaque", MaterialBlend::Opaque}, {"Transparent", MaterialBlend::Transparent}});
    r.Asset<Material>("Material")
        .Base<DataAsset>()
        .Field("m_Colour", &Material::m_Colour)
        .Field("m_Texture", &Material::m_Texture)
        .Field("m_Blend", &Material::m_Blend)
        .Field("m_Lit", &Material::m_Lit);
    r.Component<MeshFilter>("MeshFilter").Base<SceneComponent>().Field("m_Mesh", &MeshFilter::m_Mesh);
    r.Component<Light>("Light")
        .Base<SceneComponent>()
        .Field("m_Colour", &Light::m_Colour)
        .Field("m_Intensity", &Light::m_Intensity)
        .Field("m_AmbientColour", &Light::m_AmbientColour);
    r.Enum<CameraClearFlags>("CameraClearFlags", {{"SolidColour", CameraClearFlags::SolidColour},
                                                  {"DepthOnly", CameraClearFlags::DepthOnly},
                                                  {"Nothing", CameraClearFlags::Nothing}});
}

} // namespace Platform
