/*
 * Checks that a frame renders its cameras by ascending depth, that cameras of equal depth keep the
 * order in which they were added, and that a frame after the first ones allocates nothing while
 * doing so.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

class CameraRenderOrderTest : public TestSupport::WorldFixture
{
public:
    void OnRendered(Camera* camera) { order.push_back(camera->GetObject().GetName()); }
    std::vector<std::string> order;
};

TEST_F(CameraRenderOrderTest, CamerasRenderByDepthInEnablingOrderAmongEqualsWithoutAllocating)
{
    const std::vector<std::pair<std::string, float>> cameras = {
        {"a", 2}, {"b", 0}, {"c", 1}, {"d", 0}, {"e", 2}};
    for (const auto& [name, depth] : cameras)
    {
        Make(name)->AddComponent<Camera>()->m_Depth = depth;
    }
    Step(2); // the first frames are done
    Camera::OnRendered().AddListener<&CameraRenderOrderTest::OnRendered>(this);
    // The listener's push_back runs inside the counted scope, so the vector needs its room
    // beforehand; growing there would be counted as an allocation of the frame.
    order.reserve(16);
    std::size_t allocations = 0;
    {
        TestSupport::AllocationCounter counter;
        Step(1);
        allocations = counter.Count();
    }
    Camera::OnRendered().RemoveListener<&CameraRenderOrderTest::OnRendered>(this);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "c", "a", "e"}));
    EXPECT_EQ(allocations, 0u);
}

} // namespace
