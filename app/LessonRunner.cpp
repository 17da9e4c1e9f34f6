/*
 * Boots the application in a world of its own and steps it until the lesson can be used, then
 * steps the lesson with a given head rotation per frame. Starting and running are loops over
 * single-step methods, which a caller with its own clock can use directly, in the order
 * BeginStart, StepStart until it returns true, then StepLesson. Log lines go to one listener
 * during the boot and to another during the lesson, where errors end the run. The lesson scene can
 * vanish and return between frames, so the pointers to it are checked after each lesson step and
 * the scores and placement times start afresh with each scene found.
 */
#include "app/LessonRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "app/App.h"
#include "app/ContentCheck.h"
#include "framework/fade/FadeManager.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "framework/streaming/StreamingBoot.h"
#include "lesson/TrussPlacementController.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/reflect/Json.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"

namespace TrussTrainer
{

namespace
{
constexpr const char* kLessonScene = "Lesson";

// The controller of the assessment: the one whose pieces are not practice pieces.
TrussPlacementController* FindAssessment(const Platform::Scene& scene)
{
    TrussPlacementController* found = nullptr;
    std::vector<const Platform::SceneObject*> stack;
    // Pushed last to first because the stack hands back the newest entry: roots A, B are pushed as
    // B, A and A is visited first. Children are treated alike, so the search runs depth first in
    // hierarchy order and the first match wins.
    for (std::size_t i = scene.GetRootCount(); i-- > 0;)
    {
        stack.push_back(scene.GetRoot(i));
    }
    while (!stack.empty() && !found)
    {
        const Platform::SceneObject* o = stack.back();
        stack.pop_back();
        for (TrussPlacementController* c : o->GetComponents<TrussPlacementController>())
        {
            // One piece that is not for practice is enough. Empty slots are skipped, so a
            // controller with no pieces, or only practice ones, never matches.
            const bool assessment =
                std::any_of(c->m_TrussPieceController.begin(), c->m_TrussPieceController.end(),
                            [](const auto& p) { return p && !p->m_IsPractice; });
            if (assessment)
            {
                found = c;
                break;
            }
        }
        for (std::size_t i = o->GetChildCount(); i-- > 0;)
        {
            stack.push_back(o->GetChild(i));
        }
    }
    return found;
}

} // namespace

LessonRunner::LessonRunner(std::string contentDir) : m_ContentDir(std::move(contentDir)) {}

LessonRunner::~LessonRunner()
{
    // The log is not owned by the runner and would go on calling it. Which listener is registered
    // depends on how far the start got, so both are removed.
    Platform::Log::OnLine().RemoveListener<&LessonRunner::OnLogLine>(this);
    Platform::Log::OnLine().RemoveListener<&LessonRunner::OnBootLogLine>(this);
    // The boot was started on the world, so it goes first. Resetting both here also ends the world
    // while the runner's other members still exist.
    m_Boot.reset();
    m_World.reset();
}

Platform::Scene& LessonRunner::GetScene()
{
    // Also true before the lesson has been found for the first time.
    if (!m_Scene)
    {
        throw std::logic_error("the lesson scene is being replaced");
    }
    return *m_Scene;
}

Platform::SceneObject& LessonRunner::GetHead()
{
    if (!m_Head)
    {
        throw std::logic_error("the lesson scene is being replaced");
    }
    return *m_Head;
}

void LessonRunner::Start()
{
    BeginStart();
    // Ends when StepStart returns true or throws; its frame limit keeps this from looping forever.
    while (!StepStart(1.0f / static_cast<float>(kFramesPerSecond)))
    {
    }
}

void LessonRunner::BeginStart()
{
    m_StartedAt = std::chrono::steady_clock::now();
    RegisterAllTypes();
    // Everything the start-up would open is checked first, so that a bad file is reported by
    // itself, before anything runs.
    const CheckedContent checked = CheckContent(m_ContentDir, Platform::Files::GetStreamingAssetsPath());
    m_BootStats.checkSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_StartedAt).count();

    m_World = std::make_unique<Platform::World>();
    m_Boot = std::make_unique<Corvane::StreamingBoot>();
    // Registered before the boot starts, so that warnings logged by the start itself are passed on
    // too.
    Platform::Log::OnLine().AddListener<&LessonRunner::OnBootLogLine>(this);
    m_Boot->Start(*m_World, {m_ContentDir});
    checked.ServeScenes(m_World->Scenes()); // the scenes load from what the check parsed
    m_BootFrames = 0;
}

// Needs m_Boot, so it may be called only between BeginStart and the end of a successful start-up.
// A fade manager that does not exist yet counts as not ready, and so does an alpha of 0 while a
// fade is still active.
bool LessonRunner::IsInteractive() const
{
    const Corvane::FadeManager* fade = Corvane::FadeManager::s_Instance.Get();
    return m_Boot->IsLoadingFinished() && fade && fade->GetAlpha() == 0.0f && !fade->IsActive();
}

bool LessonRunner::StepStart(float deltaSeconds)
{
    if (!m_Boot)
    {
        throw std::logic_error("LessonRunner::StepStart without BeginStart");
    }
    // Counted in frames: 30 seconds at 60 per second make 1800.
    const long long maxFrames = static_cast<long long>(kMaxBootSeconds * kFramesPerSecond);
    if (!IsInteractive() && m_BootFrames < maxFrames)
    {
        StepFrame(deltaSeconds);
        ++m_BootFrames;
        // Asked again after the step, so that the frame which completes the start-up, or uses up
        // the limit, is dealt with in this same call. After frame 1800 the call falls through and
        // either succeeds or throws.
        if (!IsInteractive() && m_BootFrames < maxFrames)
        {
            return false;
        }
    }
    // Removed for success and failure alike. The lesson's listener is added only at the very end,
    // so errors logged during the boot do not end the lesson.
    Platform::Log::OnLine().RemoveListener<&LessonRunner::OnBootLogLine>(this);
    if (!IsInteractive())
    {
        throw std::runtime_error(std::string("the start-up did not reach the lesson within ") +
                                 std::to_string(static_cast<int>(kMaxBootSeconds)) + " seconds (" +
                                 (m_Boot->IsLoadingFinished() ? "the view did not fade in"
                                                              : "the scenes did not finish streaming") +
                                 ")");
    }
    if (!FindLesson())
    {
        throw std::runtime_error(std::string("the start-up finished without the lesson: the scene \"") +
                                 kLessonScene +
                                 "\" is not open, or has no main camera (a Camera tagged \"MainCamera\") "
                                 "or no TrussPlacementController with assessment pieces");
    }
    // IsInteractive is not needed from here on. Without the boot object, another StepStart throws.
    m_Boot.reset();
    m_BootStats.frames = m_BootFrames;
    m_BootStats.totalSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_StartedAt).count();
    Platform::Log::OnLine().AddListener<&LessonRunner::OnLogLine>(this);
    return true;
}

void LessonRunner::StepFrame(float deltaSeconds)
{
    m_World->Bundles().WaitForReads();
    m_World->Step(deltaSeconds);
    // Drawn after the step so that the line shows this frame's state. Lesson frames come through
    // here too, so a reload shows its progress as well.
    ShowProgress();
}

void LessonRunner::ShowProgress()
{
    if (!m_ProgressOut)
    {
        return;
    }
    const Corvane::SceneStreamingManager* streaming = Corvane::SceneStreamingManager::s_Instance.Get();
    const auto busy = [](const std::vector<Corvane::StreamingJob>& slots)
    {
        return std::any_of(slots.begin(), slots.end(),
                           [](const Corvane::StreamingJob& job)
                           { return job.m_Status != Corvane::StreamingJobStatus::Inactive; });
    };
    // Bundles still waiting to be loaded count as streaming even while every slot is inactive;
    // otherwise the line would be cleared between two loads.
    const bool streamingNow =
        streaming && (busy(streaming->GetLoadSlots()) || busy(streaming->GetUnloadSlots()) ||
                      !streaming->GetBundlesToLoad().empty());
    if (streamingNow)
    {
        // Rounds to the nearest percent: 0.426 gives 42.6, then 43.1 after adding a half, then 43.
        const int percent = static_cast<int>(std::floor(streaming->GetStreamingProgress() * 100.0f + 0.5f));
        if (percent != m_ProgressShown)
        {
            const std::string line = "Loading scenes: " + std::to_string(percent) + "%";
            // Keeps the longest length written, so that clearing blanks all of it: "Loading
            // scenes: 100%" takes 20 characters, with 5% only 18.
            m_ProgressWidth = std::max(m_ProgressWidth, line.size());
            m_ProgressOut("\r" + line);
            m_ProgressShown = percent;
        }
    }
    else if (m_ProgressShown >= 0)
    {
        ClearProgress();
    }
}

// Callers must have checked that m_ProgressOut is set. Setting the shown percent to -1 keeps the
// line from being cleared twice and makes the next streaming frame draw it again.
void LessonRunner::ClearProgress()
{
    m_ProgressOut("\r" + std::string(m_ProgressWidth, ' ') + "\r");
    m_ProgressShown = -1;
}

bool LessonRunner::FindLesson()
{
    Platform::Scene* scene = m_World->Scenes().GetSceneByName(kLessonScene);
    if (!scene || !scene->IsLoaded())
    {
        return false;
    }
    Platform::Camera* camera = Platform::Camera::GetMain(m_World.get());
    TrussPlacementController* assessment = FindAssessment(*scene);
    // Everything is looked up before any member changes, so a failed search leaves the runner as
    // it was and can be repeated every frame.
    if (!camera || !assessment)
    {
        return false;
    }
    m_Scene = scene;
    m_Head = &camera->GetObject();
    m_Assessment = assessment;
    // A fresh lesson: nothing submitted, nothing placed.
    m_LocationScore.reset();
    m_OrderScore.reset();
    m_PlacementTimes.clear();
    // A reloaded scene brings a new controller, so the listeners are added for each lesson found.
    // m_Submissions is not reset above, which lets it count across reloads.
    assessment->m_TrussLocationScoreUpdate.AddListener<&LessonRunner::OnLocationScore>(this);
    assessment->m_TrussOrderScoreUpdate.AddListener<&LessonRunner::OnOrderScore>(this);
    ++m_LessonCount;
    return true;
}

bool LessonRunner::LoseLessonIfGone()
{
    // With no lesson held there is nothing to lose, so a loss is reported once. Otherwise either
    // reference turning empty means that the scene has gone.
    if (!m_Scene || (m_Assessment && m_Head))
    {
        return false;
    }
    // m_Scene is a plain pointer and does not notice that its scene has gone; clearing it makes
    // GetScene throw and StepLesson search again.
    m_Scene = nullptr;
    m_Head.Reset();
    m_Assessment.Reset();
    return true;
}

// Lines of the analytics sender: a collector that cannot be reached is not the lesson's failure
// (the front end shows them when the run names a collector).
static bool IsAnalyticsLine(const Platform::LogLine& line)
{
    return line.text.starts_with("<GoogleAnalytics> ");
}

void LessonRunner::OnBootLogLine(const Platform::LogLine& line)
{
    if (m_DiagnosticOut && line.level != Platform::LogLevel::Info && !IsAnalyticsLine(line))
    {
        // The progress line has no line break, so it is blanked first or the message would run
        // into it.
        if (m_ProgressOut && m_ProgressShown >= 0)
        {
            ClearProgress();
        }
        m_DiagnosticOut("truss-trainer: " + std::string(line.text) + "\n");
    }
}

void LessonRunner::OnLogLine(const Platform::LogLine& line)
{
    if ((line.level == Platform::LogLevel::Error || line.level == Platform::LogLevel::Exception ||
         line.level == Platform::LogLevel::Assert) &&
        !IsAnalyticsLine(line))
    {
        // The list is never emptied: after one entry every later StepLesson returns false.
        m_Errors.emplace_back(line.text);
    }
}

LessonResults LessonRunner::Run(HeadDriver& driver, HeadTrack* record)
{
    if (!m_World || !m_Scene)
    {
        throw std::logic_error("LessonRunner::Run before Start");
    }
    const long long maxFrames = static_cast<long long>(kMaxSeconds * kFramesPerSecond);
    double time = 0.0;
    long long frame = 0;
    // Stays in use as the last known rotation while the head is missing during a reload.
    Platform::Quat rotation = m_Head->GetRotation();
    for (; frame < maxFrames; ++frame)
    {
        // Computed from the frame number, not summed up, so rounding errors do not build up: frame
        // 90 is exactly 1.5.
        time = static_cast<double>(frame) / kFramesPerSecond;
        if (Platform::SceneObject* head = m_Head.Get())
        {
            // The driver starts from the rotation the head really has, which the last step may
            // have changed.
            rotation = head->GetRotation();
        }
        if (!driver.Pose(time, rotation))
        {
            break;
        }
        if (!StepLesson(time, 1.0f / static_cast<float>(kFramesPerSecond), rotation, record, &driver))
        {
            break;
        }
    }
    // The loop can end for several reasons, told apart here. A driver's failure is reported before
    // a lesson error, and reaching maxFrames (3600 x 60 = 216000) means that neither break was
    // taken.
    if (const char* failure = driver.GetFailure())
    {
        throw std::runtime_error(failure);
    }
    if (!m_Errors.empty())
    {
        throw std::runtime_error("the lesson reported an error: " + m_Errors.front());
    }
    if (frame == maxFrames)
    {
        throw std::runtime_error("the lesson did not end within " +
                                 std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
    }
    return GetResults(time);
}

bool LessonRunner::StepLesson(double time, float deltaSeconds, const Platform::Quat& rotation,
                              HeadTrack* record, HeadDriver* driver)
{
    // Only the world is required. A missing scene is normal during a reload, and stepping is what
    // brings it back.
    if (!m_World)
    {
        throw std::logic_error("LessonRunner::StepLesson before Start");
    }
    Platform::Quat applied = rotation;
    if (Platform::SceneObject* head = m_Head.Get())
    {
        head->SetRotation(rotation);
        // Read back so that the track records what the head took on. Without a head the requested
        // rotation is recorded, which keeps one sample per frame.
        applied = head->GetRotation();
    }
    if (record)
    {
        record->Add(time, applied);
    }
    StepFrame(deltaSeconds);
    // The loss is handled before the search, so a scene replaced within one step gives the driver
    // both calls, nulls first. In both conditions `driver` is tested last, because the lesson must
    // be dropped and found again without a driver too.
    if (LoseLessonIfGone() && driver)
    {
        driver->OnLessonChanged(nullptr, nullptr);
    }
    if (!m_Scene && FindLesson() && driver)
    {
        driver->OnLessonChanged(m_Scene, m_Head.Get());
    }
    if (const TrussPlacementController* assessment = m_Assessment.Get())
    {
        const std::size_t placed = assessment->m_Placements.size();
        // Follows the placement count in both directions. With times 1, 2, 3 and one placement
        // taken back, 1, 2 remain; a new one at time 5 gives 1, 2, 5.
        m_PlacementTimes.resize(std::min(m_PlacementTimes.size(), placed));
        while (m_PlacementTimes.size() < placed)
        {
            m_PlacementTimes.push_back(time);
        }
    }
    return m_Errors.empty() && !m_World->IsQuitRequested();
}

LessonResults LessonRunner::GetResults(double duration) const
{
    // Collect dereferences the controller, so its absence during a reload has to be caught here.
    if (!m_Assessment)
    {
        throw std::runtime_error("the run ended while the lesson scene was being reloaded");
    }
    return Collect(duration);
}

LessonResults LessonRunner::Collect(double duration) const
{
    // A score without a value means that this lesson has not sent it yet.
    return ReadResults(*m_Assessment, m_LocationScore, m_OrderScore, m_PlacementTimes, duration);
}

} // namespace TrussTrainer
