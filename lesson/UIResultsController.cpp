/*
 * Pages through the results by switching the scene objects of the rows on and off. m_PageIndex is
 * the shared state: the navigation methods change it, then UpdatePages applies it to all pages,
 * and the arrows are set to match.
 */
#include "lesson/UIResultsController.h"

#include "platform/reflect/TypeRegistry.h"

void UIResultsController::SetActive(const Platform::Ref<Platform::SceneObject>& object, bool active)
{
    if (object)
    {
        object->SetActive(active);
    }
}

void UIResultsController::DisplayPageOne()
{
    SetActive(m_ForwardArrow, PageCount() > 1);
    SetActive(m_BackArrow, false);
    // Set before UpdatePages, which reads it to decide which page to show.
    m_PageIndex = 0;
    UpdatePages();
}

void UIResultsController::PageForwardSelected()
{
    m_PageIndex += 1;
    if (m_PageIndex < PageCount())
    {
        UpdatePages();
    }
    else
    {
        // Steps back onto the last page. With three pages, going forward from index 2 gives 3,
        // which returns to 2 without redrawing.
        m_PageIndex = PageCount() - 1;
    }
    if (m_PageIndex >= PageCount() - 1)
    {
        SetActive(m_ForwardArrow, false);
    }
    // With three pages, moving from index 0 to 1 shows the back arrow and leaves the forward one;
    // moving on to 2 hides the forward arrow.
    if (m_PageIndex > 0)
    {
        SetActive(m_BackArrow, true);
    }
}

void UIResultsController::PageBackSelected()
{
    m_PageIndex -= 1;
    if (m_PageIndex < 0)
    {
        m_PageIndex = 0;
        SetActive(m_BackArrow, false);
    }
    else
    {
        UpdatePages();
        if (m_PageIndex == 0)
        {
            SetActive(m_BackArrow, false);
        }
    }
    // After a step back there is usually a page ahead again; with a single page the forward arrow
    // is left alone.
    if (m_PageIndex < PageCount() - 1)
    {
        SetActive(m_ForwardArrow, true);
    }
}

void UIResultsController::UpdatePages()
{
    for (std::int32_t p = 0; p < PageCount(); ++p)
    {
        EnablePage(p, p == m_PageIndex);
    }
}

void UIResultsController::EnablePage(std::int32_t pageIndex, bool enable)
{
    if (pageIndex < 0 || pageIndex >= PageCount())
    {
        return;
    }
    for (const Platform::Ref<UIResultRow>& row : m_UIPages[static_cast<std::size_t>(pageIndex)].m_UIResultRow)
    {
        if (row)
        {
            row->GetObject().SetActive(enable);
        }
    }
}

void UIPage::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<UIPage>("UIPage");
    REFLECT_FIELD(type, m_UIResultRow);
}

void UIResultsController::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<UIResultsController>("UIResultsController").Base<SceneComponent>();
    REFLECT_FIELD(type, m_UIPages);
    REFLECT_FIELD(type, m_PageIndex);
    REFLECT_FIELD(type, m_ForwardArrow);
    REFLECT_FIELD(type, m_BackArrow);
    REFLECT_OPERATION(type, DisplayPageOne);
    REFLECT_OPERATION(type, PageForwardSelected);
    REFLECT_OPERATION(type, PageBackSelected);
    REFLECT_OPERATION(type, UpdatePages);
}
