#pragma once
// The lesson's pages for usage analytics: one page is open at a time (practice, assessment,
// results); opening another sends the time spent on the one before (unscaled seconds) and the
// loading of the new one. The first page opens on the first frame; the open page closes when
// the lesson scene goes (a reset or the end of the application).

#include <string>

#include "platform/scene/SceneComponent.h"

class LessonAnalytics : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_FirstPage = "Practice";
    std::string m_CurrentPage; // run-time state: empty while none is open
    float m_TimeOnPage = 0.0f; // run-time state

    // Closes the open page and opens `pageName`; nothing when it is the open page already.
    void OpenPage(const std::string& pageName);
    // Sends the time spent on the open page and closes it.
    void ClosePage();

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;
};
