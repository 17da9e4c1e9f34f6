/*
 * Adds the save controller, with its two authored fields, and the helper asset, with its three
 * clearing operations, to the registry that TypeRegistry::Get returns. The settings lists are left
 * out, as the controller fills them when it is created.
 */
#include "framework/io/SaveTypes.h"

#include "framework/io/SaveController.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::IO
{

void RegisterSaveTypes()
{
    Platform::TypeRegistry& r = Platform::TypeRegistry::Get();
    r.Component<SaveController>("Corvane::IO::SaveController")
        .Base<Platform::SceneComponent>()
        .Field("m_SaveFile", &SaveController::m_SaveFile)
        .Field("m_DefaultSettings", &SaveController::m_DefaultSettings);
    r.Asset<SaveHelperObject>("Corvane::IO::SaveHelperObject")
        .Base<Platform::DataAsset>()
        .Operation<&SaveHelperObject::ClearAllData>("ClearAllData")
        .Operation<&SaveHelperObject::ClearSaveData>("ClearSaveData")
        .Operation<&SaveHelperObject::ClearTransientData>("ClearTransientData");
}

} // namespace Corvane::IO
