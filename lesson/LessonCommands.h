#pragma once
// Operations a tester drives the lesson with from the debug console: the dwell length of every
// selector of the lesson's scene, the jump from the practice to the assessment, the submission,
// and the stereo view. A DebugCommandReceiver beside it names the commands.

#include <cstdint>

#include "lesson/TrussPlacementController.h"
#include "platform/scene/SceneComponent.h"

class LessonCommands final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<TrussPlacementController> m_Practice;
    Platform::Ref<TrussPlacementController> m_Assessment;

    // Sets m_SelectionLength of every selector in this scene; refuses lengths that are not a
    // positive number of seconds.
    void SetDwellLength(float seconds);
    void SetDwellLengthSeconds(std::int32_t seconds) { SetDwellLength(static_cast<float>(seconds)); }
    // Ends the practice as its last placement would: the assessment's slots are offered.
    void SkipToAssessment();
    // Scores the assessment and fills the results board.
    void Submit();
    // The stereo (viewer) or mono view of the active renderer; nothing without one.
    void SetStereo(bool stereo);
    void ToggleStereo();
};
