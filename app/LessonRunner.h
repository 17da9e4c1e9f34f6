#pragma once
// Starts the truss lesson in a headless world and runs it frame by frame, with the head turned
// by a HeadDriver; collects the results board, the scores and the placements.
//
// The lesson's start is in LessonRunner::Start and nowhere else: the shipped content is checked,
// then the application boots as it does on the device (entry scene -> core scene with the
// managers -> the streamed environment bundle and lesson scene), and the lesson counts as
// interactive once streaming has finished and the opening fade is clear. Lesson time starts
// there. The lesson scene may be replaced while the lesson runs (its Reset control reloads it);
// the runner finds the new one and tells the driver.
//
// Headless frames wait for background content-bundle reads to finish before they are stepped,
// so that the frame a read completes on, and with it the run, does not depend on thread timing.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/HeadDriver.h"
#include "app/HeadTrack.h"
#include "app/ResultsBoard.h"
#include "platform/core/Log.h"
#include "platform/scene/World.h"

#include "lesson/TrussPlacementController.h"

namespace Corvane
{
class StreamingBoot;
}

namespace TrussTrainer
{

// From the start of LessonRunner::Start to the lesson being interactive.
struct BootStats
{
    long long frames = 0;      // frames stepped
    double checkSeconds = 0.0; // wall time of the content check
    double totalSeconds = 0.0; // wall time in all, the check included
};

class LessonRunner
{
public:
    static constexpr int kFramesPerSecond = 60;
    static constexpr double kMaxSeconds = 3600.0;   // a run that goes on longer than this is stopped
    static constexpr double kMaxBootSeconds = 30.0; // simulated seconds the start-up may take

    explicit LessonRunner(std::string contentDir);
    ~LessonRunner();

    // Where the runner's text goes: each call is a piece of text to write out at once.
    using TextOutput = std::function<void(std::string_view)>;
    // The output that writes to `out` and flushes it.
    static TextOutput WriteTo(std::ostream& out)
    {
        return [&out](std::string_view text) { out << text << std::flush; };
    }

    // While scenes stream, writes the batch progress to `out` as one line rewritten in place
    // (carriage return), cleared when the batch is done. Empty (the default): nothing.
    void SetProgressOutput(TextOutput out) { m_ProgressOut = std::move(out); }
    // Warning and error lines logged during the start-up go to `out`, one per line (for
    // example the save controller's report of a save file it could not read). Empty: dropped.
    void SetDiagnosticOutput(TextOutput out) { m_DiagnosticOut = std::move(out); }

    // Checks the content (streaming assets from Platform::Files), boots and waits until the
    // lesson is interactive. Throws std::runtime_error with one line saying what is wrong when
    // the content is bad or the start-up does not reach the lesson.
    void Start();

    // Runs frames until the driver ends; records the head's rotation per frame into `record`
    // when given. Throws std::runtime_error when the driver fails or the lesson reports errors.
    LessonResults Run(HeadDriver& driver, HeadTrack* record = nullptr);

    // --- Frame by frame, for a front end with its own clock (Start and Run are built on these)
    // The content check and the start of the boot; throws as Start does for bad content.
    void BeginStart();
    // One start-up frame of `deltaSeconds`. False while the lesson is not interactive yet; true
    // once it is (lesson time starts then). Throws as Start does when the start-up fails.
    bool StepStart(float deltaSeconds);
    // One lesson frame at lesson time `time`: the head takes `rotation`, the world steps
    // `deltaSeconds`, a replaced lesson scene is found again (and `driver` told, when given).
    // False when the lesson reported an error or asked to quit: the run is over.
    bool StepLesson(double time, float deltaSeconds, const Platform::Quat& rotation,
                    HeadTrack* record = nullptr, HeadDriver* driver = nullptr);
    // The board, scores and placements now, `duration` lesson seconds in. Throws
    // std::runtime_error while the lesson scene is being reloaded.
    LessonResults GetResults(double duration) const;
    // How many times a lesson has sent its scores (submissions) since Start, reloads included.
    int GetSubmissionCount() const { return m_Submissions; }
    // The first lesson error logged since Start; empty when there is none.
    std::string GetFirstError() const { return m_Errors.empty() ? std::string() : m_Errors.front(); }

    Platform::World& GetWorld() { return *m_World; }
    // The lesson scene and its head (the main camera); throw std::logic_error while the lesson
    // scene is being replaced.
    Platform::Scene& GetScene();
    Platform::SceneObject& GetHead();
    // The assessment's placement controller; null while the lesson scene is being replaced.
    TrussPlacementController* GetAssessment() const { return m_Assessment.Get(); }
    // How many times the lesson scene has been found: 1 after Start, +1 per reload.
    int GetLessonCount() const { return m_LessonCount; }
    const BootStats& GetBootStats() const { return m_BootStats; }

private:
    void OnLocationScore(const std::string& score) { m_LocationScore = score; }
    void OnOrderScore(const std::string& score)
    {
        m_OrderScore = score;
        ++m_Submissions;
    }
    void OnLogLine(const Platform::LogLine& line);
    void OnBootLogLine(const Platform::LogLine& line);
    // One frame: waits for bundle reads, steps, shows the streaming progress.
    void StepFrame(float deltaSeconds);
    bool IsInteractive() const;
    void ShowProgress();
    void ClearProgress(); // blanks the progress line
    // Finds the lesson in the open Lesson scene; false when it is not (yet) there.
    bool FindLesson();
    // Drops the lesson once its scene has gone; true when it did.
    bool LoseLessonIfGone();
    LessonResults Collect(double duration) const;

    std::string m_ContentDir;
    std::unique_ptr<Platform::World> m_World;
    std::unique_ptr<Corvane::StreamingBoot> m_Boot;
    TextOutput m_ProgressOut;
    TextOutput m_DiagnosticOut;
    int m_ProgressShown = -1; // percent on the progress line; -1 when no line is shown
    std::size_t m_ProgressWidth = 0;
    Platform::Scene* m_Scene = nullptr;
    Platform::Ref<Platform::SceneObject> m_Head;
    Platform::Ref<TrussPlacementController> m_Assessment;
    int m_LessonCount = 0;
    BootStats m_BootStats;
    long long m_BootFrames = 0;
    std::chrono::steady_clock::time_point m_StartedAt;
    int m_Submissions = 0;
    std::optional<std::string> m_LocationScore;
    std::optional<std::string> m_OrderScore;
    std::vector<double> m_PlacementTimes;
    std::vector<std::string> m_Errors;
};

} // namespace TrussTrainer
