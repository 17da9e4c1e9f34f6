/*
 * Turns usage events into HTTP requests. An event operation checks its argument, hands category,
 * action, label and number to LogEvent, then writes a debug line. LogEvent finds the sender held
 * in s_Instance and starts SendToGoogle on it as a frame routine, which builds the URL with the
 * detail helpers, sends it and waits for the reply. The registered sender and the collector
 * override are class-wide, so events raised before a sender's OnCreate has run are dropped
 * silently.
 */
#include "framework/analytics/GoogleAnalytics.h"

#include <cmath>
#include <limits>

#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane::GoogleAnalytics
{

namespace
{

constexpr const char* kPrefix = "<GoogleAnalytics> ";

// Spelled out as ASCII ranges so the result does not depend on the locale. EscapedLength and
// AppendEscaped both rely on it, which keeps the computed length equal to the text written.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '(' ||
           c == ')' || c == '*' || c == '-' || c == '.' || c == '_' || c == '~';
}

// The registered sender, when it still exists.
GoogleAnalytics* Registered()
{
    return GoogleAnalytics::s_Instance.Get();
}

// The switch is read from the registered sender, not from the one doing the work, so with several
// senders the last one created decides for all.
bool Debugging()
{
    const GoogleAnalytics* sender = Registered();
    return sender && sender->m_EnableDebugging;
}

void DebugLine(const std::string& text)
{
    if (Debugging())
    {
        Platform::Log::Info(kPrefix + text);
    }
}

std::string Quoted(const std::string& text)
{
    return "('" + text + "')";
}

} // namespace

namespace detail
{

// Mirrors the three cases of AppendEscaped: "a b&" counts 1 + 1 + 1 + 3 = 6, for "a+b%26". The
// result only sizes a reservation, so a mismatch would cost a reallocation, not wrong output.
std::size_t EscapedLength(std::string_view text)
{
    std::size_t length = 0;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        length += (byte == ' ' || IsUnreserved(byte)) ? 1 : 3;
    }
    return length;
}

void AppendEscaped(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text)
    {
        // Where char is signed, a byte such as 0xC3 would be negative and the shift below would
        // index outside kHex. As unsigned it gives "%c3".
        const auto byte = static_cast<unsigned char>(c);
        // Tested first because a space is not unreserved and would otherwise become "%20". A
        // literal plus sign goes out as "%2b", so the two stay distinct.
        if (byte == ' ')
        {
            out += '+';
        }
        else if (IsUnreserved(byte))
        {
            out += c;
        }
        else
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
}

// Only the four event texts are escaped. The address and trackingId go in raw, so the address must
// not have a query of its own and the identifier must already fit in one. Action "App Launched"
// with value "1" yields "&ea=App+Launched" and "&ev=1".
std::string BuildHitUrl(std::string_view address, std::string_view trackingId, std::string_view category,
                        std::string_view action, std::string_view label, std::string_view value)
{
    static constexpr std::string_view kVersion = "?v=1&tid=";
    static constexpr std::string_view kType = "&t=event";
    static constexpr std::string_view kCategory = "&ec=";
    static constexpr std::string_view kAction = "&ea=";
    static constexpr std::string_view kLabel = "&el=";
    static constexpr std::string_view kValue = "&ev=";
    std::string url;
    // Each piece appended below has its term in this sum; a new parameter needs one too, or the
    // string may have to grow while it is being built.
    url.reserve(address.size() + kVersion.size() + trackingId.size() + GoogleAnalytics::CID.size() +
                kType.size() + kCategory.size() + EscapedLength(category) + kAction.size() +
                EscapedLength(action) + kLabel.size() + EscapedLength(label) + kValue.size() +
                EscapedLength(value));
    url.append(address).append(kVersion).append(trackingId).append(GoogleAnalytics::CID).append(kType);
    url.append(kCategory);
    AppendEscaped(url, category);
    url.append(kAction);
    AppendEscaped(url, action);
    url.append(kLabel);
    AppendEscaped(url, label);
    url.append(kValue);
    AppendEscaped(url, value);
    return url;
}

std::int64_t RoundSeconds(float seconds)
{
    // NaN fails both range tests below and would reach the integer cast, where the conversion is
    // undefined.
    if (std::isnan(seconds))
    {
        return 0;
    }
    // The default rounding mode rounds halves to even.
    const double rounded = std::nearbyint(static_cast<double>(seconds));
    // The range is checked while the value is still a double, since casting one that does not fit
    // is undefined. The largest int64, 2^63 - 1, has no exact double, so the upper test uses >=
    // against 2^63. Infinities end up in these two branches as well.
    constexpr double kLimit = 9.2233720368547748e18; // 2^63, the first double past the range
    if (rounded >= kLimit)
    {
        return std::numeric_limits<std::int64_t>::max();
    }
    // Strictly less, because -2^63 itself is a valid int64 and converts exactly.
    if (rounded < -kLimit)
    {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(rounded);
}

} // namespace detail

// Registers the per-object settings only; s_Instance and the collector override belong to the
// class and stay out.
void GoogleAnalytics::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<GoogleAnalytics>("Corvane::GoogleAnalytics::GoogleAnalytics")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_TrackingID);
    REFLECT_FIELD(type, m_AnalyticsEnabled);
    REFLECT_FIELD(type, m_HandleLaunchEvent);
    REFLECT_FIELD(type, m_HandleClosedEvent);
    REFLECT_FIELD(type, m_EnableDebugging);
    REFLECT_FIELD(type, m_CollectorAddress);
    REFLECT_FIELD(type, m_CollectorCertificate);
}

// --- Lifecycle -------------------------------------------------------------------------------

void GoogleAnalytics::OnCreate()
{
    // Must come before the launch event, which reaches its sender through s_Instance and would
    // otherwise be lost or go to an earlier sender. A sender created later takes over the
    // registration.
    s_Instance = this;
    if (m_HandleLaunchEvent)
    {
        Event_AppLaunched();
    }
}

void GoogleAnalytics::OnDestroy()
{
    // The hit's request starts now; its routine ends with this sender, so the reply is not awaited.
    if (m_HandleClosedEvent)
    {
        // Goes through s_Instance, not through this object: if another sender has registered
        // since, that one posts the closing hit.
        Event_AppClosed();
    }
}

// --- The endpoint ----------------------------------------------------------------------------

void GoogleAnalytics::SetCollectorOverride(std::string address, std::string certificateFile)
{
    // Both values are replaced together. An empty certificateFile hides the authored one instead
    // of falling back to it, and an empty address stops the hits of every sender.
    s_CollectorOverride = CollectorOverride{std::move(address), std::move(certificateFile)};
}

void GoogleAnalytics::ClearCollectorOverride()
{
    s_CollectorOverride.reset();
}

std::string GoogleAnalytics::GetCollectorAddress() const
{
    const std::string& address = s_CollectorOverride ? s_CollectorOverride->address : m_CollectorAddress;
#ifdef __EMSCRIPTEN__
    // The page is served by the collector's own server.
    if (address == kDefaultCollectorAddress)
    {
        // The comparison runs after the override is applied, so an override equal to the default
        // address is mapped too.
        return "/collect";
    }
#endif
    return address;
}

// Tests whether an override is present, not whether it has text, so an empty override certificate
// is returned as it is.
std::string GoogleAnalytics::GetCollectorCertificate() const
{
    return s_CollectorOverride ? s_CollectorOverride->certificateFile : m_CollectorCertificate;
}

// --- Events ------------------------------------------------------------------------------------

void GoogleAnalytics::LogEvent(const std::string& eventCategory, const std::string& eventAction,
                               const std::string& eventLabel, std::int64_t value)
{
    GoogleAnalytics* sender = Registered();
    if (!sender || !sender->m_AnalyticsEnabled || sender->GetCollectorAddress().empty())
    {
        return;
    }
    // The routine can outlive this call, so SendToGoogle takes its strings by value; references to
    // the caller's arguments could dangle once it suspends.
    sender->StartRoutine(sender->SendToGoogle(eventCategory, eventAction, eventLabel, std::to_string(value)));
}

// The action text doubles as the label. The debug line is written even when LogEvent dropped the
// hit, for example with analytics disabled, so it shows that the event was raised, not that it was
// sent.
void GoogleAnalytics::Event_AppLaunched()
{
    LogEvent(EventCategory::App, EventAction::AppLaunched, EventAction::AppLaunched, 1);
    DebugLine("Event_AppLaunched()");
}

void GoogleAnalytics::Event_AppClosed()
{
    LogEvent(EventCategory::App, EventAction::AppClosed, EventAction::AppClosed, 1);
    DebugLine("Event_AppClosed()");
}

void GoogleAnalytics::Event_PageLoaded(const std::string& pageName)
{
    if (pageName.empty())
    {
        return;
    }
    LogEvent(EventCategory::Page, EventAction::PageLoaded, pageName, 1);
    DebugLine("Event_PageLoaded" + Quoted(pageName));
}

void GoogleAnalytics::Event_PageUnloaded(const std::string& pageName, float timeSpentOnPage)
{
    if (pageName.empty())
    {
        return;
    }
    // Only the hit carries the rounded time: 12.5 seconds is sent as 12, while the debug line
    // below gets the unrounded value.
    LogEvent(EventCategory::Page, EventAction::TimeSpentOnPage, pageName,
             detail::RoundSeconds(timeSpentOnPage));
    DebugLine("Event_PageUnloaded('" + Platform::FloatText(timeSpentOnPage) + "', '" + pageName + "')");
}

void GoogleAnalytics::Event_AppWentInactive(float timeSinceLastInteraction)
{
    // Written as a negated comparison so that NaN is turned away too. Exactly 300 returns here;
    // 301 passes.
    if (!(timeSinceLastInteraction > 300.0f))
    {
        return;
    }
    // The elapsed time is not part of the hit; it appears only in the debug line.
    LogEvent(EventCategory::App, EventAction::TimeAppWasActive, EventAction::TimeAppWasActive, 1);
    DebugLine("Event_AppWentInactive" + Quoted(Platform::FloatText(timeSinceLastInteraction)));
}

void GoogleAnalytics::Event_UserPlayedVideo(const std::string& videoTitle)
{
    if (videoTitle.empty())
    {
        return;
    }
    LogEvent(EventCategory::Video, EventAction::PlayedVideo, videoTitle, 1);
    DebugLine("Event_UserPlayedVideo" + Quoted(videoTitle));
}

void GoogleAnalytics::Event_UserClickedSection(const std::string& sectionName)
{
    if (sectionName.empty())
    {
        return;
    }
    LogEvent(EventCategory::Section, EventAction::ClickedSection, sectionName, 1);
    DebugLine("Event_UserClickedSection" + Quoted(sectionName));
}

// Only the action is required; an empty label is still sent, as a bare "&el=". Action "Zoom" with
// label "Map" gives the debug line "Event_Zoom('Map')".
void GoogleAnalytics::CustomEvent(const char* category, const std::string& eventAction,
                                  const std::string& eventLabel, std::int64_t eventValue)
{
    if (eventAction.empty())
    {
        return;
    }
    LogEvent(category, eventAction, eventLabel, eventValue);
    DebugLine("Event_" + eventAction + Quoted(eventLabel));
}

// This and the three wrappers below differ only in the category they fix, since EventCategory is
// private to the class.
void GoogleAnalytics::Event_CustomAppEvent(const std::string& eventAction, const std::string& eventLabel,
                                           std::int64_t eventValue)
{
    CustomEvent(EventCategory::App, eventAction, eventLabel, eventValue);
}

void GoogleAnalytics::Event_CustomPageEvent(const std::string& eventAction, const std::string& eventLabel,
                                            std::int64_t eventValue)
{
    CustomEvent(EventCategory::Page, eventAction, eventLabel, eventValue);
}

void GoogleAnalytics::Event_CustomVideoEvent(const std::string& eventAction, const std::string& eventLabel,
                                             std::int64_t eventValue)
{
    CustomEvent(EventCategory::Video, eventAction, eventLabel, eventValue);
}

void GoogleAnalytics::Event_CustomSectionEvent(const std::string& eventAction, const std::string& eventLabel,
                                               std::int64_t eventValue)
{
    CustomEvent(EventCategory::Section, eventAction, eventLabel, eventValue);
}

// --- The hit -----------------------------------------------------------------------------------

Platform::FrameRoutine GoogleAnalytics::SendToGoogle(std::string eventCategory, std::string eventAction,
                                                     std::string eventLabel, std::string value)
{
    // The tracking identifier comes from the registered sender, but the address and certificate
    // come from this one. LogEvent starts the routine on the registered sender, so they normally
    // agree; with none registered the identifier is empty.
    const GoogleAnalytics* registered = Registered();
    const std::string address = GetCollectorAddress();
    Platform::HttpRequest request;
    request.method = Platform::HttpMethod::Post;
    request.url = detail::BuildHitUrl(address, registered ? std::string_view(registered->m_TrackingID) : "",
                                      eventCategory, eventAction, eventLabel, value);
    request.body = "v=1";
    request.certificateFile = GetCollectorCertificate();
    DebugLine("Sending Action: " + eventAction + " | Label: " + eventLabel + " | Value: " + value);

    // The request is moved from here and must not be read again. The handle is a local of the
    // routine, so it survives the suspension and the result can be read afterwards.
    const Platform::HttpHandle hit = GetWorld().Http().Send(std::move(request));
    co_await Platform::AsyncHandle(hit);

    // Failures are logged whatever the debug setting; any other result only produces a debug line
    // with the response code.
    if (hit->GetResult() == Platform::HttpResult::ConnectionError ||
        hit->GetResult() == Platform::HttpResult::ProtocolError)
    {
        // The std::string is needed because kPrefix and the literal are both character pointers,
        // which cannot be added.
        Platform::Log::Error(kPrefix + std::string("Request Failed: ") + hit->GetError());
    }
    else
    {
        DebugLine("Request responded with: " + std::to_string(hit->GetResponseCode()));
    }
}

} // namespace Corvane::GoogleAnalytics
