#pragma once
// The paged results board: shows one page of rows at a time, with a forward and a back arrow.

#include <cstdint>
#include <vector>

#include "lesson/UIResultRow.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"

// The rows of one page.
struct UIPage
{
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<UIResultRow>> m_UIResultRow;
};

class UIResultsController : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<UIPage> m_UIPages;
    std::int32_t m_PageIndex = 0; // the page shown, from 0
    Platform::Ref<Platform::SceneObject> m_ForwardArrow;
    Platform::Ref<Platform::SceneObject> m_BackArrow;

    // Page one, the back arrow hidden, the forward arrow shown when there is more than one page.
    void DisplayPageOne();
    void PageForwardSelected();
    void PageBackSelected();
    // Shows the page at m_PageIndex and hides every other one.
    void UpdatePages();
    // Sets the active flag of every row of the page; out-of-range pages are ignored.
    void EnablePage(std::int32_t pageIndex, bool enable);

private:
    std::int32_t PageCount() const { return static_cast<std::int32_t>(m_UIPages.size()); }
    static void SetActive(const Platform::Ref<Platform::SceneObject>& object, bool active);
};
