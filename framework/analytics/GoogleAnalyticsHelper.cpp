/*
 * Forwards reflected operations to the static events of GoogleAnalytics, keeping no state of its
 * own.
 */
#include "framework/analytics/GoogleAnalyticsHelper.h"

#include "framework/analytics/GoogleAnalytics.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::GoogleAnalytics
{

void GoogleAnalyticsHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<GoogleAnalyticsHelper>("Corvane::GoogleAnalytics::GoogleAnalyticsHelper")
                    .Base<Platform::SceneComponent>();
    REFLECT_OPERATION(type, Analytics_PlayVideo);
    REFLECT_OPERATION(type, Analytics_ClickSection);
}

// Passes the name on unchecked, because the event itself ignores an empty one;
// Analytics_ClickSection relies on the same rule.
void GoogleAnalyticsHelper::Analytics_PlayVideo(const std::string& videoName)
{
    GoogleAnalytics::Event_UserPlayedVideo(videoName);
}

void GoogleAnalyticsHelper::Analytics_ClickSection(const std::string& sectionName)
{
    GoogleAnalytics::Event_UserClickedSection(sectionName);
}

} // namespace Corvane::GoogleAnalytics
