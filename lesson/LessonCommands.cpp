#include "lesson/LessonCommands.h"

#include <cmath>
#include <string>

#include "lesson/SelectionController.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace
{

int SetDwellBelow(Platform::SceneObject& object, float seconds)
{
    int count = 0;
    for (auto* selector : object.GetComponents<SelectionController>())
    {
        selector->m_SelectionLength = seconds;
        ++count;
    }
    for (std::size_t i = 0; i < object.GetChildCount(); ++i)
    {
        count += SetDwellBelow(*object.GetChild(i), seconds);
    }
    return count;
}

std::string Seconds(float seconds)
{
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
    {
        text.pop_back();
    }
    return text;
}

} // namespace

void LessonCommands::SetDwellLength(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
    {
        Platform::Log::Warning("<LessonCommands> A dwell length must be a positive number of seconds, not " +
                               Seconds(seconds));
        return;
    }
    int count = 0;
    if (Platform::Scene* scene = GetObject().GetScene())
    {
        for (Platform::SceneObject* root : scene->GetRootObjects())
        {
            count += SetDwellBelow(*root, seconds);
        }
    }
    Platform::Log::Info("<LessonCommands> Dwell length " + Seconds(seconds) + " s on " +
                        std::to_string(count) + " selectors");
}

void LessonCommands::SkipToAssessment()
{
    TrussPlacementController* practice = m_Practice.Get();
    if (!practice)
    {
        Platform::Log::Warning("<LessonCommands> No practice to skip");
        return;
    }
    practice->GameComplete(true);
    Platform::Log::Info("<LessonCommands> Practice skipped: the assessment is open");
}

void LessonCommands::Submit()
{
    TrussPlacementController* assessment = m_Assessment.Get();
    if (!assessment)
    {
        Platform::Log::Warning("<LessonCommands> No assessment to submit");
        return;
    }
    assessment->SubmitResults();
    Platform::Log::Info("<LessonCommands> Assessment submitted with " +
                        std::to_string(assessment->m_Placements.size()) + " placements");
}

void LessonCommands::SetStereo(bool stereo)
{
    Platform::RenderDevice* device = Platform::RenderDevice::GetActive();
    if (!device)
    {
        Platform::Log::Warning("<LessonCommands> No view to switch: nothing is drawn in this run");
        return;
    }
    device->View().m_Stereo = stereo;
    Platform::Log::Info(stereo ? "<LessonCommands> Stereo view" : "<LessonCommands> Mono view");
}

void LessonCommands::ToggleStereo()
{
    if (Platform::RenderDevice* device = Platform::RenderDevice::GetActive())
    {
        SetStereo(!device->View().m_Stereo);
        return;
    }
    SetStereo(true);
}

void LessonCommands::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<LessonCommands>("LessonCommands").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Practice);
    REFLECT_FIELD(type, m_Assessment);
    REFLECT_OPERATION(type, SetDwellLength);
    REFLECT_OPERATION(type, SetDwellLengthSeconds);
    REFLECT_OPERATION(type, SkipToAssessment);
    REFLECT_OPERATION(type, Submit);
    REFLECT_OPERATION(type, SetStereo);
    REFLECT_OPERATION(type, ToggleStereo);
}
