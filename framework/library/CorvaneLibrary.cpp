/*
 * Provides helpers for scene queries, arrays, number conversion, rectangles and random positions.
 * The functions here store nothing between calls; the scene list and the random generator come
 * from the current World. Conversions from floating point to integer go through TruncateToInt32,
 * so they saturate instead of overflowing. GetRectWithOffsets and SetRectTransformRect both take x
 * and y as the upper-left corner with y growing upward, so the result of one can be passed to the
 * other. Without a world, GetSceneIsLoaded answers false, while SharedRandom throws.
 */
#include "framework/library/CorvaneLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/app/Screen.h"
#include "platform/scene/World.h"

using namespace Platform;

namespace
{

// Double to 32-bit integer by truncation; out-of-range values saturate and NaN gives 0.
std::int32_t TruncateToInt32(double value)
{
    // NaN has to be caught first: it compares false with both limits below and would reach the
    // cast.
    if (std::isnan(value))
    {
        return 0;
    }
    // Casting a double outside the integer's range is undefined behaviour in C++, so both ends are
    // cut off before the cast. Both limits are exactly representable as doubles.
    if (value >= 2147483647.0)
    {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0)
    {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

// --- Scene streaming and orientation ---------------------------------------------------------

bool CorvaneLibrary::CheckAsyncOperationIsReadyToActivate(const AsyncOperation* operation)
{
    // A null operation counts as not ready.
    return operation && operation->GetProgress() >= 0.9f;
}

// A scene counts as loaded when the current world's scene list has an entry with exactly this
// name.
bool CorvaneLibrary::GetSceneIsLoaded(const std::string& sceneName)
{
    World* world = World::Current();
    if (!world)
    {
        return false;
    }
    SceneManager& scenes = world->Scenes();
    bool found = false;
    for (std::size_t i = 0; i < scenes.GetSceneCount(); ++i)
    {
        found = found || scenes.GetSceneAt(i)->GetName() == sceneName;
    }
    return found;
}

// This and GetOrientationIsPortrait are not opposites: an orientation outside the four values they
// name gives false from both.
bool CorvaneLibrary::GetOrientationIsLandscape()
{
    const ScreenOrientation o = Screen::GetOrientation();
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

bool CorvaneLibrary::GetOrientationIsPortrait()
{
    const ScreenOrientation o = Screen::GetOrientation();
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

// --- Arrays ------------------------------------------------------------------------------------

std::vector<bool> CorvaneLibrary::AddToBoolArray(bool newBool, const std::vector<bool>& existingArray)
{
    return Appended(existingArray, newBool);
}

std::vector<std::int32_t> CorvaneLibrary::AddToIntArray(std::int32_t newInt,
                                                        const std::vector<std::int32_t>& existingArray)
{
    return Appended(existingArray, newInt);
}

std::vector<float> CorvaneLibrary::AddToFloatArray(float newFloat, const std::vector<float>& existingArray)
{
    return Appended(existingArray, newFloat);
}

std::vector<std::string> CorvaneLibrary::AddToStringArray(const std::string& newString,
                                                          const std::vector<std::string>& existingArray)
{
    return Appended(existingArray, newString);
}

std::vector<bool> CorvaneLibrary::RemoveFromBoolArray(std::int32_t elementToRemove,
                                                      const std::vector<bool>& existingArray)
{
    return Removed(existingArray, elementToRemove, "RemoveFromBoolArray");
}

std::vector<std::int32_t> CorvaneLibrary::RemoveFromIntArray(std::int32_t elementToRemove,
                                                             const std::vector<std::int32_t>& existingArray)
{
    return Removed(existingArray, elementToRemove, "RemoveFromIntArray");
}

std::vector<float> CorvaneLibrary::RemoveFromFloatArray(std::int32_t elementToRemove,
                                                        const std::vector<float>& existingArray)
{
    return Removed(existingArray, elementToRemove, "RemoveFromFloatArray");
}

std::vector<std::string> CorvaneLibrary::RemoveFromStringArray(std::int32_t elementToRemove,
                                                               const std::vector<std::string>& existingArray)
{
    return Removed(existingArray, elementToRemove, "RemoveFromStringArray");
}

std::vector<std::int32_t> CorvaneLibrary::GetRandomisedIndices(std::int32_t length)
{
    // Checked before the cast to std::size_t, which would turn -1 into an enormous length. Zero is
    // allowed and gives an empty array.
    if (length < 0)
    {
        throw std::invalid_argument("GetRandomisedIndices: the length " + std::to_string(length) +
                                    " is negative");
    }
    std::vector<std::int32_t> indices(static_cast<std::size_t>(length));
    std::iota(indices.begin(), indices.end(), 0);
    Shuffle(indices);
    return indices;
}

// Returns the world's own generator by reference, so every draw advances the state that its other
// users see. The operation name serves only the error message.
Random& CorvaneLibrary::SharedRandom(const char* operation)
{
    World* world = World::Current();
    if (!world)
    {
        throw std::logic_error(std::string(operation) + ": there is no world to draw random numbers from");
    }
    return world->GetRandom();
}

// Destroys the whole scene object that holds the component, whereas DestroyComponent passes only
// the component itself.
void CorvaneLibrary::DestroyObjectOf(SceneComponent& component)
{
    component.GetWorld().Destroy(&component.GetObject());
}

void CorvaneLibrary::DestroyComponent(SceneComponent& component)
{
    component.GetWorld().Destroy(&component);
}

void CorvaneLibrary::ThrowBadIndex(const char* operation, std::int32_t index, std::size_t length)
{
    throw std::out_of_range(std::string(operation) + ": index " + std::to_string(index) +
                            " is outside an array of length " + std::to_string(length));
}

// --- Numbers -----------------------------------------------------------------------------------

float CorvaneLibrary::ClampToNearestInterval(float value, float interval)
{
    // fmod keeps the sign of value, so the result moves toward zero: with interval 2, 7.5 gives 6
    // and -7.5 gives -6. An interval of 0 gives NaN.
    return value - std::fmod(value, interval);
}

std::int32_t CorvaneLibrary::DoubleCeilingToInt(double value)
{
    return TruncateToInt32(std::ceil(value));
}

std::int32_t CorvaneLibrary::DoubleFloorToInt(double value)
{
    return TruncateToInt32(std::floor(value));
}

// Cuts off the extra decimals toward zero: 2.789 with 2 places becomes 278.9, then 278, then 2.78.
// The scaled value passes through a 32-bit integer, so with 2 places results stop at 21474836.47,
// and NaN gives 0.
double CorvaneLibrary::RoundDouble(double doubleToRound, std::int32_t numberOfDecimalPoints)
{
    const double factor = static_cast<double>(std::pow(10.0f, static_cast<float>(numberOfDecimalPoints)));
    return static_cast<double>(TruncateToInt32(factor * doubleToRound)) / factor;
}

float CorvaneLibrary::RoundFloat(float floatToRound, std::int32_t numberOfDecimalPoints)
{
    const float factor = std::pow(10.0f, static_cast<float>(numberOfDecimalPoints));
    // The product is formed in float before it is widened, so float precision decides which whole
    // number is left after truncation.
    return static_cast<float>(TruncateToInt32(static_cast<double>(factor * floatToRound))) / factor;
}

std::int32_t CorvaneLibrary::RoundDoubleToInt(double doubleToRound)
{
    const double whole = std::trunc(doubleToRound);
    const double fraction = doubleToRound - whole;
    const bool wholeIsEven = std::fmod(whole, 2.0) == 0.0;
    // The fraction carries the sign of the input, so negative values need their own tie test
    // against -0.5 and step away from zero by subtracting.
    if (doubleToRound >= 0.0)
    {
        if (fraction == 0.5)
        {
            return TruncateToInt32(wholeIsEven ? whole : whole + 1.0);
        }
        return TruncateToInt32(std::floor(doubleToRound + 0.5));
    }
    if (fraction == -0.5)
    {
        return TruncateToInt32(wholeIsEven ? whole : whole - 1.0);
    }
    return TruncateToInt32(std::ceil(doubleToRound - 0.5));
}

// t may lie outside 0 to 1 and then extrapolates: from 10 to 20 with t = 1.5 the result is 30 - 5
// = 25.
float CorvaneLibrary::LerpUnclamped(float a, float b, float t)
{
    return b * t + (1.0f - t) * a;
}

Vec3 CorvaneLibrary::LerpUnclamped(const Vec3& a, const Vec3& b, float t)
{
    return {LerpUnclamped(a.x, b.x, t), LerpUnclamped(a.y, b.y, t), LerpUnclamped(a.z, b.z, t)};
}

// Bits are numbered from 1, as in GetBitMask: in mask 5, bits 1 and 3 are set and bit 2 is clear.
bool CorvaneLibrary::GetBitIsSet(std::int32_t maskToCheck, std::int32_t bit)
{
    return (static_cast<std::uint32_t>(maskToCheck) & static_cast<std::uint32_t>(GetBitMask(bit))) != 0;
}

// Bit 1 gives 1 and bit 4 gives 8. Bit 32 gives the sign bit, as does bit 0 through the wrap, and
// bit 33 gives 1 again.
std::int32_t CorvaneLibrary::GetBitMask(std::int32_t bit)
{
    const auto shift = static_cast<std::uint32_t>(bit - 1) & 31u; // the count wraps modulo 32
    return static_cast<std::int32_t>(1u << shift);
}

// maximumValue is exclusive, so an array length fits: with 3, index 1 steps to 2 and index 2 gives
// valueToWrapTo.
std::int32_t CorvaneLibrary::GetNextValidIndex(std::int32_t currentIndex, std::int32_t maximumValue,
                                               std::int32_t valueToWrapTo)
{
    return currentIndex + 1 < maximumValue ? currentIndex + 1 : valueToWrapTo;
}

// minimumValue is exclusive too: with -1, index 1 steps to 0 and index 0 gives valueToWrapTo.
std::int32_t CorvaneLibrary::GetPreviousValidIndex(std::int32_t currentIndex, std::int32_t minimumValue,
                                                   std::int32_t valueToWrapTo)
{
    return currentIndex - 1 > minimumValue ? currentIndex - 1 : valueToWrapTo;
}

// --- Rectangles and positions ------------------------------------------------------------------

Rect CorvaneLibrary::GetRectWithOffsets(const Offsets& offsets, float scaleFactor, const Rect& rectToBaseOff)
{
    // Positive offsets move the edges inward. The rectangle {0, 100, 200, 50} with left 10, right
    // 20, upper 5, lower 5 and scale 2 becomes {20, 90, 140, 30}.
    const float s = scaleFactor;
    return {rectToBaseOff.x + offsets.m_LeftOffset * s, rectToBaseOff.y - offsets.m_UpperOffset * s,
            rectToBaseOff.width - offsets.m_RightOffset * s - offsets.m_LeftOffset * s,
            rectToBaseOff.height - offsets.m_LowerOffset * s - offsets.m_UpperOffset * s};
}

Rect CorvaneLibrary::GetFillWithinRectTransforms(const Offsets& offsets, float scaleFactor,
                                                 const SceneObject& upperLeft, const SceneObject& upperRight,
                                                 const SceneObject& /*lowerRight*/,
                                                 const SceneObject& lowerLeft)
{
    // The upper-left object gives the corner, and its distances to the upper-right and lower-left
    // objects give width and height. Distances carry no direction, so any rotation of the corners
    // is lost.
    const Vec3 corner = upperLeft.GetPosition();
    const Rect fill{corner.x, corner.y, glm::distance(corner, upperRight.GetPosition()),
                    glm::distance(corner, lowerLeft.GetPosition())};
    return GetRectWithOffsets(offsets, scaleFactor, fill);
}

Rect CorvaneLibrary::GetScaledRect(float scaleFactor, const Rect& rectToScale)
{
    return {rectToScale.x * scaleFactor, rectToScale.y * scaleFactor, rectToScale.width * scaleFactor,
            rectToScale.height * scaleFactor};
}

Rect CorvaneLibrary::GetSpriteUVs(const Sprite& sprite)
{
    const Texture* texture = sprite.m_TextureAsset.Get();
    // The size test also keeps the divisions below from dividing by zero.
    if (!texture || texture->m_Width <= 0 || texture->m_Height <= 0)
    {
        throw std::invalid_argument("GetSpriteUVs: sprite \"" + sprite.GetName() +
                                    "\" has no texture of known size");
    }
    // Expresses the sprite's rectangle as fractions of the texture: {64, 0, 32, 32} in a 128 by 64
    // texture gives {0.5, 0, 0.25, 0.5}.
    const auto width = static_cast<float>(texture->m_Width);
    const auto height = static_cast<float>(texture->m_Height);
    return {sprite.m_Rect.x / width, sprite.m_Rect.y / height, sprite.m_Rect.width / width,
            sprite.m_Rect.height / height};
}

void CorvaneLibrary::SetRectTransformRect(RectTransform& transform, const Rect& rect)
{
    transform.m_SizeDelta = {rect.width, rect.height};
    // Moves from the upper-left corner to the centre: {20, 90, 140, 30} places the object at (90,
    // 75). Its z is reset to 0.
    transform.GetObject().SetPosition({rect.x + rect.width / 2.0f, rect.y - rect.height / 2.0f, 0.0f});
}

// Here the scaled x and y become the object's position directly, without the half-size shift that
// SetRectTransformRect applies. z is reset to 0 as well.
void CorvaneLibrary::SetRectTransformFromUnscaledRect(RectTransform& transform, const Rect& rect,
                                                      float scaleFactor)
{
    transform.m_SizeDelta = {rect.width * scaleFactor, rect.height * scaleFactor};
    transform.GetObject().SetPosition({rect.x * scaleFactor, rect.y * scaleFactor, 0.0f});
}

float CorvaneLibrary::GetRandomHorizontalPositionFromRectTransform(const RectTransform& transform)
{
    // Takes the object's position as the middle of the rectangle: x = 100 with width 40 draws
    // between 80 and 120.
    const float x = transform.GetObject().GetPosition().x;
    const float half = transform.GetRect().width / 2.0f;
    return SharedRandom("GetRandomHorizontalPositionFromRectTransform").Range(x - half, x + half);
}

float CorvaneLibrary::GetRandomVerticalPositionFromRectTransform(const RectTransform& transform)
{
    const float y = transform.GetObject().GetPosition().y;
    const float half = transform.GetRect().height / 2.0f;
    return SharedRandom("GetRandomVerticalPositionFromRectTransform").Range(y - half, y + half);
}

Vec3 CorvaneLibrary::GetRandomPositionFromRectTransform(const RectTransform& transform, float z)
{
    // Two draws from the shared generator, x first; swapping them would give different positions
    // from the same generator state.
    const float x = GetRandomHorizontalPositionFromRectTransform(transform);
    const float y = GetRandomVerticalPositionFromRectTransform(transform);
    return {x, y, z};
}

// x and y go to ScreenPointToRay unchanged, so they must be in the coordinates it expects; the z
// of viewportPosition is ignored.
Vec3 CorvaneLibrary::GetProjectedWorldPosition(const Plane& projectionPlane, const Vec3& viewportPosition,
                                               const Camera& camera)
{
    const Ray ray = ScreenPointToRay(camera, {viewportPosition.x, viewportPosition.y, 0.0f});
    float distance = 0.0f;
    if (!projectionPlane.Raycast(ray, distance))
    {
        // A ray that misses the plane gives the world origin, which a caller cannot tell apart
        // from a real hit there.
        return Vec3(0.0f);
    }
    return ray.origin + ray.direction * distance;
}
