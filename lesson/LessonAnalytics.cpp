#include "lesson/LessonAnalytics.h"

#include "framework/analytics/GoogleAnalytics.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

using Corvane::GoogleAnalytics::GoogleAnalytics;

void LessonAnalytics::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<LessonAnalytics>("LessonAnalytics").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_FirstPage);
    REFLECT_NOT_AUTHORED(type, m_CurrentPage);
    REFLECT_NOT_AUTHORED(type, m_TimeOnPage);
    REFLECT_OPERATION(type, OpenPage);
    REFLECT_OPERATION(type, ClosePage);
}

void LessonAnalytics::OpenPage(const std::string& pageName)
{
    if (pageName == m_CurrentPage)
    {
        return;
    }
    ClosePage();
    m_CurrentPage = pageName;
    m_TimeOnPage = 0.0f;
    GoogleAnalytics::Event_PageLoaded(m_CurrentPage);
}

void LessonAnalytics::ClosePage()
{
    if (m_CurrentPage.empty())
    {
        return;
    }
    GoogleAnalytics::Event_PageUnloaded(m_CurrentPage, m_TimeOnPage);
    m_CurrentPage.clear();
}

void LessonAnalytics::OnFirstFrame()
{
    OpenPage(m_FirstPage);
}

void LessonAnalytics::OnFrame()
{
    m_TimeOnPage += GetWorld().Time().unscaledDeltaTime;
}

void LessonAnalytics::OnDestroy()
{
    ClosePage();
}
