#pragma once
// The analytics sender: usage events as Measurement Protocol (version 1) event hits, one HTTP
// POST per event to the collection endpoint, category, action, label and value in the query
// string and the form body "v=1". The class-wide Event_ operations build the framework's
// standard events and hand them to the registered sender, which posts each from a frame routine
// of its own; the routine resumes when the transfer is done and logs the outcome. There is no
// queue, batching or retry: a failed hit is logged and dropped.
//
// The collection endpoint is an authored address (an empty one sends nothing) with an optional
// certificate file to trust for it (a collector with a self-signed certificate); a run can
// replace both for every sender (SetCollectorOverride). In the browser build, the default
// address stands for the page's own server ("/collect").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/FrameRoutine.h"
#include "platform/scene/SceneComponent.h"

namespace Corvane::GoogleAnalytics
{

class GoogleAnalytics : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    static constexpr std::string_view kDefaultCollectorAddress = "https://localhost:8443/collect";
    // The client-identifier parameter: every installation reports the same client "Android".
    static constexpr std::string_view CID = "&cid=Android";

    // --- Authored ----------------------------------------------------------------------------
    std::string m_TrackingID; // sent as "tid" exactly as stored
    bool m_AnalyticsEnabled = true;
    bool m_HandleLaunchEvent = true;
    bool m_HandleClosedEvent = true;
    bool m_EnableDebugging = false;
    // The collection endpoint, path included ("https://host:port/collect"); empty: no hits.
    std::string m_CollectorAddress{kDefaultCollectorAddress};
    // PEM file of the certificates to trust for the endpoint instead of the system's; empty: the system's.
    std::string m_CollectorCertificate;

    static inline Platform::Ref<GoogleAnalytics> s_Instance;

    // --- Standard events (class-wide) ----------------------------------------------------------
    // Each sends one hit through the registered sender when its guard holds, and then writes
    // its information line when the registered sender's m_EnableDebugging is true.
    static void Event_AppLaunched();
    static void Event_AppClosed();
    static void Event_PageLoaded(const std::string& pageName);
    // The value is the time rounded to whole seconds, ties to even.
    static void Event_PageUnloaded(const std::string& pageName, float timeSpentOnPage);
    // Sends only for more than 300 seconds; the value is 1.
    static void Event_AppWentInactive(float timeSinceLastInteraction);
    static void Event_UserPlayedVideo(const std::string& videoTitle);
    static void Event_UserClickedSection(const std::string& sectionName);
    static void Event_CustomAppEvent(const std::string& eventAction, const std::string& eventLabel,
                                     std::int64_t eventValue);
    static void Event_CustomPageEvent(const std::string& eventAction, const std::string& eventLabel,
                                      std::int64_t eventValue);
    static void Event_CustomVideoEvent(const std::string& eventAction, const std::string& eventLabel,
                                       std::int64_t eventValue);
    static void Event_CustomSectionEvent(const std::string& eventAction, const std::string& eventLabel,
                                         std::int64_t eventValue);

    // Starts the hit's routine on the registered sender, if there is one, it exists and its
    // analytics are enabled (and its address is not empty); otherwise does nothing.
    static void LogEvent(const std::string& eventCategory, const std::string& eventAction,
                         const std::string& eventLabel, std::int64_t value);

    // --- The endpoint of a run -------------------------------------------------------------------
    // Replaces every sender's authored address and certificate file until cleared (the command
    // line's --collector and --collector-ca).
    static void SetCollectorOverride(std::string address, std::string certificateFile);
    static void ClearCollectorOverride();
    // The address and certificate file hits go to now.
    std::string GetCollectorAddress() const;
    std::string GetCollectorCertificate() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct EventCategory
    {
        static constexpr const char* App = "App";
        static constexpr const char* Page = "Page";
        static constexpr const char* Video = "Video";
        static constexpr const char* Section = "Section";
    };
    struct EventAction
    {
        static constexpr const char* AppLaunched = "App Launched";
        static constexpr const char* AppClosed = "App Closed";
        static constexpr const char* TimeAppWasActive = "Time App Was Active";
        static constexpr const char* PageLoaded = "Page Loaded";
        static constexpr const char* TimeSpentOnPage = "Time Spent On Page";
        static constexpr const char* PlayedVideo = "User Played Video";
        static constexpr const char* ClickedSection = "User Clicked Section";
    };

    struct CollectorOverride
    {
        std::string address;
        std::string certificateFile;
    };
    static inline std::optional<CollectorOverride> s_CollectorOverride;

    static void CustomEvent(const char* category, const std::string& eventAction,
                            const std::string& eventLabel, std::int64_t eventValue);
    // Posts one hit and logs its outcome.
    Platform::FrameRoutine SendToGoogle(std::string eventCategory, std::string eventAction,
                                        std::string eventLabel, std::string value);
};

namespace detail
{
// Appends `text` escaped for a hit's query: space to "+", the unreserved bytes (letters, digits
// and "()*-._~") as they are, every other byte as "%" and two lowercase hexadecimal digits.
void AppendEscaped(std::string& out, std::string_view text);
// The escaped length of `text`.
std::size_t EscapedLength(std::string_view text);
// The hit's address: `address` + "?v=1&tid=" + the tracking identifier (as it is) + "&cid=Android&t=event"
// + the escaped "&ec=", "&ea=", "&el=" and "&ev=". Allocates once.
std::string BuildHitUrl(std::string_view address, std::string_view trackingId, std::string_view category,
                        std::string_view action, std::string_view label, std::string_view value);
// Seconds rounded to the nearest whole number, ties to even (NaN is 0; beyond the range, its end).
std::int64_t RoundSeconds(float seconds);
} // namespace detail

} // namespace Corvane::GoogleAnalytics
