#pragma once
// The introduction clip on its panel at the start of the lesson: a key (Space or Return, the
// viewer's button on a desktop) skips it, and the panel goes away when the clip has ended.

#include "framework/media/CorvaneVideo.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneComponent.h"

class IntroductionVideo final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Corvane::CorvaneVideo> m_Video;

    // Skips to the end of the clip (also a target for authored controls).
    void Skip();
    // Hides the panel (this object); wired to the video's ended event.
    void Hide();

protected:
    void OnFrame() override;
};
