#pragma once
// The framework's toolbox: stateless helpers over arrays, numbers, rectangles, text, scene
// objects, user-interface pieces, animation, audio, cameras, input and scenes.
//
// Contents: scene streaming and orientation · arrays · numbers · rectangles and positions ·
// text and launch arguments · scene objects and components · user-interface pieces ·
// animation, audio, camera and input.
//
// Conventions: array helpers return a new array and never change their input; text is UTF-8
// but lengths and indices count 16-bit code units; randomness comes from the current world's
// shared generator; helpers that make objects put them in the current world's active scene.
// Helpers that need a world throw std::logic_error when there is none.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/Easing.h"
#include "framework/library/AutoAssign.h"
#include "framework/library/LibraryRecords.h"
#include "platform/anim/Animator.h"
#include "platform/anim/LegacyAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/event/AsyncOperation.h"
#include "platform/image/Texture.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Projection.h"
#include "platform/render/Renderer.h"
#include "platform/scene/FrameRoutine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace Platform
{
class TypeInfo;
} // namespace Platform

namespace LibraryDetail
{
template <class T>
struct IsComponentRef : std::false_type
{
};
template <class T>
struct IsComponentRef<Platform::Ref<T>> : std::is_base_of<Platform::SceneComponent, T>
{
};
} // namespace LibraryDetail

class CorvaneLibrary
{
public:
    CorvaneLibrary() = delete;

    // --- Scene streaming and orientation -----------------------------------------------------
    // True when the operation's progress is at least 0.9 (a scene load held back from
    // activation stops there). False for no operation.
    static bool CheckAsyncOperationIsReadyToActivate(const Platform::AsyncOperation* operation);
    static bool CheckAsyncOperationIsReadyToActivate(const Platform::AsyncHandle& operation)
    {
        return CheckAsyncOperationIsReadyToActivate(operation.get());
    }
    // True when an open scene has exactly this name.
    static bool GetSceneIsLoaded(const std::string& sceneName);
    static bool GetOrientationIsLandscape();
    static bool GetOrientationIsPortrait();

    // --- Easing ------------------------------------------------------------------------------
    // One of the nine easing functions; the formulas live beside the timers and tweens.
    static float Ease(Corvane::EasingFunctions function, float alpha)
    {
        return Corvane::Ease(function, alpha);
    }

    // --- Arrays ------------------------------------------------------------------------------
    // A new array one longer, the new value last.
    static std::vector<bool> AddToBoolArray(bool newBool, const std::vector<bool>& existingArray);
    static std::vector<std::int32_t> AddToIntArray(std::int32_t newInt,
                                                   const std::vector<std::int32_t>& existingArray);
    static std::vector<float> AddToFloatArray(float newFloat, const std::vector<float>& existingArray);
    static std::vector<std::string> AddToStringArray(const std::string& newString,
                                                     const std::vector<std::string>& existingArray);
    template <class T>
    static std::vector<Platform::Ref<T>>
    AddToComponentArray(T* newComponent, const std::vector<Platform::Ref<T>>& existingArray)
    {
        return Appended(existingArray, Platform::Ref<T>(newComponent));
    }

    // A new array without the element at `elementToRemove`; later elements move down one place.
    // Throws std::out_of_range when the index is not one of the array's.
    static std::vector<bool> RemoveFromBoolArray(std::int32_t elementToRemove,
                                                 const std::vector<bool>& existingArray);
    static std::vector<std::int32_t> RemoveFromIntArray(std::int32_t elementToRemove,
                                                        const std::vector<std::int32_t>& existingArray);
    static std::vector<float> RemoveFromFloatArray(std::int32_t elementToRemove,
                                                   const std::vector<float>& existingArray);
    static std::vector<std::string> RemoveFromStringArray(std::int32_t elementToRemove,
                                                          const std::vector<std::string>& existingArray);
    // As above; with `destroyComponent` the removed component is also destroyed (deferred).
    template <class T>
    static std::vector<Platform::Ref<T>>
    RemoveFromComponentArray(std::int32_t elementToRemove, bool destroyComponent,
                             const std::vector<Platform::Ref<T>>& existingArray)
    {
        std::vector<Platform::Ref<T>> result =
            Removed(existingArray, elementToRemove, "RemoveFromComponentArray");
        if (T* removed = existingArray[static_cast<std::size_t>(elementToRemove)].Get();
            destroyComponent && removed)
        {
            DestroyComponent(*removed);
        }
        return result;
    }

    template <class T>
    static bool ArrayContains(const std::vector<T>& arrayToCheck, const T& elementToCheck)
    {
        bool found = false;
        for (const T& element : arrayToCheck)
        {
            found = found || element == elementToCheck;
        }
        return found;
    }

    // For an array of components (pointers or references): destroys the scene object of every
    // element that is there. Nothing for an absent array or elements that are not components.
    template <class T>
    static void DestroyArraySceneObjects(const std::vector<T>* arrayToCheck)
    {
        if (!arrayToCheck)
        {
            return;
        }
        for (const T& element : *arrayToCheck)
        {
            if (Platform::SceneComponent* component = AsComponent(element))
            {
                DestroyObjectOf(*component);
            }
        }
    }
    template <class T>
    static void DestroyArraySceneObjects(const std::vector<T>& arrayToCheck)
    {
        DestroyArraySceneObjects(&arrayToCheck);
    }

    // In-place Fisher-Yates shuffle with the shared random generator.
    template <class T>
    static void Shuffle(std::vector<T>& arrayToShuffle)
    {
        Platform::Random& random = SharedRandom("Shuffle");
        for (std::size_t n = arrayToShuffle.size(); n > 1; --n)
        {
            const auto r = static_cast<std::size_t>(random.Range(0, static_cast<int>(n)));
            std::swap(arrayToShuffle[n - 1], arrayToShuffle[r]);
        }
    }
    // A random permutation of 0..length-1. Throws std::invalid_argument for a negative length.
    static std::vector<std::int32_t> GetRandomisedIndices(std::int32_t length);

    // --- Numbers -----------------------------------------------------------------------------
    // value - fmod(value, interval): toward zero for negative values.
    static float ClampToNearestInterval(float value, float interval);
    static std::int32_t DoubleCeilingToInt(double value);
    static std::int32_t DoubleFloorToInt(double value);
    // Truncates (does not round) to `numberOfDecimalPoints` decimals.
    static double RoundDouble(double doubleToRound, std::int32_t numberOfDecimalPoints);
    static float RoundFloat(float floatToRound, std::int32_t numberOfDecimalPoints);
    // Round half to even.
    static std::int32_t RoundDoubleToInt(double doubleToRound);
    static float LerpUnclamped(float a, float b, float t);
    static Platform::Vec3 LerpUnclamped(const Platform::Vec3& a, const Platform::Vec3& b, float t);
    // Bits are numbered from 1; the shift count wraps modulo 32.
    static bool GetBitIsSet(std::int32_t maskToCheck, std::int32_t bit);
    template <class M, class B>
    requires((std::is_integral_v<M> ||
              std::is_enum_v<M>)&&(std::is_integral_v<B> ||
                                   std::is_enum_v<B>)) static bool GetBitIsSet(M maskToCheck, B bit)
    {
        return GetBitIsSet(static_cast<std::int32_t>(maskToCheck), static_cast<std::int32_t>(bit));
    }
    static std::int32_t GetBitMask(std::int32_t bit);
    // currentIndex + 1 when below maximumValue, else valueToWrapTo.
    static std::int32_t GetNextValidIndex(std::int32_t currentIndex, std::int32_t maximumValue,
                                          std::int32_t valueToWrapTo);
    // currentIndex - 1 when above minimumValue, else valueToWrapTo.
    static std::int32_t GetPreviousValidIndex(std::int32_t currentIndex, std::int32_t minimumValue,
                                              std::int32_t valueToWrapTo);

    // --- Rectangles and positions ------------------------------------------------------------
    static Platform::Rect GetRectWithOffsets(const Offsets& offsets, float scaleFactor,
                                             const Platform::Rect& rectToBaseOff);
    static Platform::Rect GetFillWithinRectTransforms(const Offsets& offsets, float scaleFactor,
                                                      const Platform::SceneObject& upperLeft,
                                                      const Platform::SceneObject& upperRight,
                                                      const Platform::SceneObject& lowerRight,
                                                      const Platform::SceneObject& lowerLeft);
    static Platform::Rect GetScaledRect(float scaleFactor, const Platform::Rect& rectToScale);
    // The sprite's rectangle in texture units (0..1). Throws std::invalid_argument when the
    // sprite has no texture of known size.
    static Platform::Rect GetSpriteUVs(const Platform::Sprite& sprite);
    static void SetRectTransformRect(Platform::RectTransform& transform, const Platform::Rect& rect);
    static void SetRectTransformFromUnscaledRect(Platform::RectTransform& transform,
                                                 const Platform::Rect& rect, float scaleFactor);
    static float GetRandomHorizontalPositionFromRectTransform(const Platform::RectTransform& transform);
    static float GetRandomVerticalPositionFromRectTransform(const Platform::RectTransform& transform);
    static Platform::Vec3 GetRandomPositionFromRectTransform(const Platform::RectTransform& transform,
                                                             float z);
    // Where the camera's ray through the screen point (x, y) meets the plane; (0, 0, 0) when it
    // does not.
    static Platform::Vec3 GetProjectedWorldPosition(const Platform::Plane& projectionPlane,
                                                    const Platform::Vec3& viewportPosition,
                                                    const Platform::Camera& camera);

    // --- Text and launch arguments -----------------------------------------------------------
    // True when `stringToCheckFor` occurs at code unit `startingIndex` (false for a negative index).
    static bool CheckSubstring(const std::string& stringToCheck, const std::string& stringToCheckFor,
                               std::int32_t startingIndex);
    // Shortens text that does not fit and appends the clip indicator.
    static std::string ClipStringToLength(const std::string& stringToClip, float preferredWidth,
                                          float preferredHeight, float maximumWidth, float maximumHeight,
                                          const std::string& clipIndicator,
                                          std::int32_t numberOfCharactersWhenClipped);
    // The value of `parameterName` (normally ending in "=") among launch arguments given as an
    // address ("scheme://a=1&b=2") or, when `isJsonParameter`, after a "?".
    static ArgResult ParseParameterFromArguments(const std::vector<std::string>& arguments,
                                                 const std::string& parameterName, bool isJsonParameter);
    // The number of letter, digit, symbol and punctuation code units from `parameterLength` on.
    static std::int32_t GetValueLength(const std::string& fullString, std::int32_t parameterLength);
    // { the `valueLength` code units after the parameter, true }.
    static ArgResult GetArgResult(const std::string& fullString, std::int32_t parameterLength,
                                  std::int32_t valueLength);

    // --- Scene objects and components --------------------------------------------------------
    static Platform::SceneObject* CreateSceneObject(const std::string& objectName,
                                                    const Platform::Vec3& position);
    // Adds one component of each type in order, then AutoAssignSceneObject. Throws
    // std::invalid_argument, before making anything, when a type is not a concrete component type.
    static Platform::SceneObject*
    CreateSceneObjectWithComponents(const std::string& objectName, const Platform::Vec3& position,
                                    const std::vector<const Platform::TypeInfo*>& componentTypes);
    static Platform::SceneObject* AttachNewChild(const std::string& objectName, Platform::SceneObject& parent,
                                                 const Platform::Vec3& relativePosition);
    static Platform::SceneObject*
    AttachNewChildWithComponents(const std::string& objectName, Platform::SceneObject& parent,
                                 const Platform::Vec3& relativePosition,
                                 const std::vector<const Platform::TypeInfo*>& componentTypes);
    static Platform::SceneObject* InstantiateObject(const Platform::SceneObject& theObject,
                                                    Platform::SceneObject* parentTransform);
    // None for no object; else its component of that type, added when it has none.
    static Platform::SceneComponent* EnsureHasComponent(Platform::SceneObject* objectToCheck,
                                                        const Platform::TypeInfo& componentType);
    template <class T>
    static T* EnsureHasComponent(Platform::SceneObject* objectToCheck)
    {
        if (!objectToCheck)
        {
            return nullptr;
        }
        T* existing = objectToCheck->GetComponent<T>();
        return existing ? existing : objectToCheck->AddComponent<T>();
    }
    static void AutoAssignSceneObject(Platform::SceneObject& objectToAutoAssign);
    static void AutoAssignComponent(Platform::SceneComponent& componentToAutoAssign);
    // Children "PersistentCanvas" (canvas and ray-caster) and "EventSystem" (dispatcher and
    // input module) of `parentObject`; returns the canvas child.
    static Platform::SceneObject* CreatePersistentCanvas(Platform::SceneObject& parentObject,
                                                         Platform::CanvasRenderMode renderMode,
                                                         std::int32_t sortingOrder);
    // Destroys (deferred) every descendant tagged `tag`, looking below the ones it keeps.
    static void DeleteAllChildrenWithTag(Platform::SceneObject& root, const std::string& tag);
    static void DeleteAllEditorOnlyChildren(Platform::SceneObject& root);
    // "Root/Child/Object/".
    static std::string GetObjectHierarchyPath(const Platform::SceneObject& theObject);
    // The action on each direct child in order; with `allChildren`, pre-order depth first.
    static void PerformActionOnChildren(Platform::SceneObject& root, bool allChildren,
                                        const std::function<void(Platform::SceneObject&)>& action);

    // --- User-interface pieces ---------------------------------------------------------------
    // The colour arguments below are not applied (the image keeps its own colour).
    static Platform::Button* AttachButtonComponentNoTransition(Platform::SceneObject& object,
                                                               const Platform::Vec2& sizeDelta,
                                                               Platform::Sprite* image,
                                                               Platform::ImageType imageType,
                                                               const Platform::Colour& color);
    static Platform::Button*
    AttachButtonComponentTwoStateTransition(Platform::SceneObject& object, const Platform::Vec2& sizeDelta,
                                            Platform::Sprite* defaultSprite, Platform::Sprite* pressedSprite,
                                            Platform::ImageType imageType, const Platform::Colour& color);
    static Platform::Image* AttachImageComponent(Platform::SceneObject& object,
                                                 const Platform::Vec2& sizeDelta, Platform::Sprite* image,
                                                 Platform::ImageType imageType,
                                                 const Platform::Colour& color);
    static Platform::Text* AttachTextComponent(Platform::SceneObject& object, const std::string& text,
                                               Platform::Font* font, const Platform::Colour& color,
                                               std::int32_t fontSize, const Platform::Vec2& sizeDelta,
                                               Platform::TextAnchor anchor);
    static Platform::CanvasGroup* AttachCanvasGroupComponent(Platform::SceneObject& object,
                                                             float startingAlpha, bool interactable,
                                                             bool blockRaycasts);
    static void EnableCanvasGroup(Platform::CanvasGroup& canvasGroup, float alpha);
    static void DisableCanvasGroup(Platform::CanvasGroup& canvasGroup, float alpha);
    // A sprite over the whole texture, pivot in the centre, 100 pixels per unit; none for none.
    static std::unique_ptr<Platform::Sprite> GenerateSpriteFromTexture(Platform::Texture* texture);
    static void
    ApplyPropertyBlockToRenderers(const Platform::MaterialPropertyBlock& block,
                                  const std::vector<Platform::Ref<Platform::Renderer>>* renderers);

    // --- Animation, audio, camera, input -----------------------------------------------------
    static void AppendAnimations(const Platform::Animation& animationsToAppend,
                                 Platform::Animation& animationsToAddTo);
    // Removes every clip whose name contains none of `animationsToKeep`.
    static void ClearAnimations(const std::vector<std::string>& animationsToKeep,
                                Platform::Animation& animationsToClear);
    static void ResetAllAnimatorOverrides(Platform::Animator& animator);
    // The pitch argument is not applied.
    static void PlayClip(Platform::AudioSource& source, Platform::AudioClip* clip, float volume, float pitch);
    static void AssignCameraSettings(Platform::Camera& cameraToAffect, const CameraSettings& cameraSettings);
    // Any key went down this frame / is held / went up this frame.
    static bool InputStarted(const std::vector<Platform::KeyCode>& keycodes);
    static bool InputIsPressed(const std::vector<Platform::KeyCode>& keycodes);
    static bool InputEnded(const std::vector<Platform::KeyCode>& keycodes);

    // --- Web requests --------------------------------------------------------------------------
    // Called once per request: the reply's body and false, or the error text and true.
    using WebRequestCallback = std::function<void(const std::string& result, bool wasError)>;
    // Form fields of a POST body, sent as application/x-www-form-urlencoded in this order.
    using WebForm = std::vector<std::pair<std::string, std::string>>;
    // Routines that perform one request on the current world's HTTP client and then call
    // `callback`: start them with a component's StartRoutine. No 100-continue handshake,
    // redirects not followed, the whole reply buffered; `priority` orders requests waiting to
    // start. A connection error or an error status calls back with the error text. Throws
    // std::logic_error when the routine starts without a world.
    static Platform::FrameRoutine WebGetRequest(std::string url, WebRequestCallback callback, int priority);
    static Platform::FrameRoutine WebPostRequest(std::string url, WebForm form, WebRequestCallback callback,
                                                 int priority);
    // The form as a body: "name=value" pairs joined by "&", each escaped as in analytics hits.
    static std::string EncodeForm(const WebForm& form);

private:
    static Platform::Random& SharedRandom(const char* operation);
    static void DestroyObjectOf(Platform::SceneComponent& component);
    static void DestroyComponent(Platform::SceneComponent& component);
    [[noreturn]] static void ThrowBadIndex(const char* operation, std::int32_t index, std::size_t length);

    template <class T>
    static std::vector<T> Appended(const std::vector<T>& existing, const T& value)
    {
        std::vector<T> result;
        result.reserve(existing.size() + 1);
        result.insert(result.end(), existing.begin(), existing.end());
        result.push_back(value);
        return result;
    }
    template <class T>
    static std::vector<T> Removed(const std::vector<T>& existing, std::int32_t index, const char* operation)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= existing.size())
        {
            ThrowBadIndex(operation, index, existing.size());
        }
        std::vector<T> result;
        result.reserve(existing.size() - 1);
        result.insert(result.end(), existing.begin(), existing.begin() + index);
        result.insert(result.end(), existing.begin() + index + 1, existing.end());
        return result;
    }
    template <class T>
    static Platform::SceneComponent* AsComponent(const T& element)
    {
        if constexpr (std::is_pointer_v<T> &&
                      std::is_base_of_v<Platform::SceneComponent, std::remove_pointer_t<T>>)
        {
            return element; // a raw pointer must point to a live component
        }
        else if constexpr (LibraryDetail::IsComponentRef<T>::value)
        {
            return element.Get();
        }
        else
        {
            return nullptr;
        }
    }
};
