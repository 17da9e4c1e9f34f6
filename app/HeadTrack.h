#pragma once
// A recorded head track: the main camera's world rotation over time (docs/head-track.md).

#include <string>
#include <vector>

#include "app/HeadDriver.h"
#include "platform/core/Math.h"

namespace TrussTrainer
{

struct HeadSample
{
    double time = 0.0; // seconds since the lesson started
    Platform::Quat rotation = Platform::IdentityRotation();
};

class HeadTrack
{
public:
    // Reads a track file. Throws std::runtime_error naming the file, the line and what was
    // expected when the file is missing or malformed; nothing is returned half-read.
    static HeadTrack Load(const std::string& path);
    // Reads track text; `name` is used in messages.
    static HeadTrack Parse(const std::string& text, const std::string& name);

    void Add(double time, const Platform::Quat& rotation) { m_Samples.push_back({time, rotation}); }
    // Writes the track; throws std::runtime_error when the file cannot be written.
    void Save(const std::string& path) const;
    std::string ToText() const;

    bool IsEmpty() const { return m_Samples.empty(); }
    double GetEndTime() const { return m_Samples.empty() ? 0.0 : m_Samples.back().time; }
    const std::vector<HeadSample>& GetSamples() const { return m_Samples; }
    // The rotation at `time`: a sample's own rotation at its time, the shorter-arc blend between
    // neighbours, the first sample before it and the last after it.
    Platform::Quat Sample(double time) const;

private:
    std::vector<HeadSample> m_Samples; // strictly increasing times
    mutable std::size_t m_Cursor = 0;  // replay moves forward; remembered to keep lookups short
};

// Replays a recorded head track; the run ends after its last sample.
class HeadTrackPlayer final : public HeadDriver
{
public:
    explicit HeadTrackPlayer(const HeadTrack& track) : m_Track(track) {}
    bool Pose(double time, Platform::Quat& rotation) override
    {
        if (time > m_Track.GetEndTime() + 1e-9)
        {
            return false;
        }
        rotation = m_Track.Sample(time);
        return true;
    }

private:
    const HeadTrack& m_Track;
};

} // namespace TrussTrainer
