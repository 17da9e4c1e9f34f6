#pragma once
// Lets authored event hooks send the video and section events of the analytics sender.

#include <string>

#include "platform/scene/SceneComponent.h"

namespace Corvane::GoogleAnalytics
{

class GoogleAnalyticsHelper : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // GoogleAnalytics::Event_UserPlayedVideo(videoName).
    void Analytics_PlayVideo(const std::string& videoName);
    // GoogleAnalytics::Event_UserClickedSection(sectionName).
    void Analytics_ClickSection(const std::string& sectionName);
};

} // namespace Corvane::GoogleAnalytics
