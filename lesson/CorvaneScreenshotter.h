#pragma once
// Takes a picture of what one camera renders and saves it as a PNG into the photo gallery's album
// "Truss", hiding chosen objects while the picture is taken. A request hides the objects at once;
// the picture is taken when the camera next finishes rendering, so that rendering is already
// without them. Requests made before that rendering make one picture. Without a render texture
// the picture has the size of the view.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/image/Texture.h"
#include "platform/scene/SceneComponent.h"

class CorvaneScreenshotter : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    bool m_TakePicture = false;                                          // a capture is pending
    Platform::Ref<Platform::Camera> m_Camera;                            // whose rendering is captured
    std::vector<Platform::Ref<Platform::SceneObject>> m_ObjectsToToggle; // hidden while a capture is pending
    Platform::Ref<Platform::RenderTexture> m_RenderTexture;              // gives the picture's size

    static constexpr const char* kAlbum = "Truss";

    // Requests a capture: sets m_TakePicture and deactivates every object of m_ObjectsToToggle.
    void SaveImageAtRectTransform();

    // "Screenshot_" + the file time + ".png".
    static std::string FileNameFor(std::uint64_t fileTime);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnCameraRendered(Platform::Camera* camera);
    void Capture();
    void SetObjectsActive(bool active);
};
