/*
 * Builds the canvas, raycaster and event system that routing tests share, and turns the messages
 * that widgets receive into a list of strings to compare. A test places widgets with Element and
 * attaches a Recorder with Record, then feeds input and steps the world. The recorders hold a
 * pointer to the fixture's m_Log and append to it in order of delivery, so one list shows the
 * order between objects too. TakeLog hands that list over and starts a new one.
 */
#pragma once
// A screen-space canvas on an 800 x 600 screen with an event dispatcher, and a component that
// writes down every pointer message it gets, for routing tests.

#include <string>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

namespace UiTest
{

// Records "<object>:<message>" into a shared list for the messages in m_Messages.
class Recorder final : public Platform::SceneComponent, public Platform::PointerHandler
{
public:
    std::vector<std::string>* m_Log = nullptr;
    // All bits set: a recorder takes every message unless Record narrows the mask.
    std::uint32_t m_Messages = ~0u;

    std::uint32_t HandledMessages() const override { return m_Messages; }
    void OnPointerEnter(const Platform::PointerEventData&) override { Write("enter"); }
    void OnPointerExit(const Platform::PointerEventData&) override { Write("exit"); }
    void OnPointerDown(const Platform::PointerEventData&) override { Write("down"); }
    void OnPointerUp(const Platform::PointerEventData&) override { Write("up"); }
    void OnPointerClick(const Platform::PointerEventData&) override { Write("click"); }
    void OnBeginDrag(const Platform::PointerEventData&) override { Write("begindrag"); }
    void OnDrag(const Platform::PointerEventData&) override { Write("drag"); }
    void OnEndDrag(const Platform::PointerEventData&) override { Write("enddrag"); }
    void OnScroll(const Platform::PointerEventData&) override { Write("scroll"); }
    void OnSelect(const Platform::BaseEventData&) override { Write("select"); }
    void OnDeselect(const Platform::BaseEventData&) override { Write("deselect"); }
    void OnSubmit(const Platform::BaseEventData&) override { Write("submit"); }

private:
    // Does not look at m_Messages: the mask works only through HandledMessages, by which the
    // dispatcher learns what this handler wants.
    void Write(const char* message)
    {
        if (m_Log)
        {
            m_Log->push_back(GetObject().GetName() + ":" + message);
        }
    }
};

class UiFixture : public TestSupport::WorldFixture
{
protected:
    UiFixture()
    {
        // Set before the canvas is made. The size is static state that outlives the fixture, so
        // the destructor sets a fixed size again for the tests that follow in this process.
        Platform::Screen::SetSize(800, 600);
        m_Canvas = Make("Canvas");
        m_Canvas->AddComponent<Platform::Canvas>();
        m_Canvas->AddComponent<Platform::GraphicRaycaster>();
        // The canvas is as large as the screen, so one canvas unit is one pixel and the position
        // helpers need only shift the origin.
        m_Canvas->AddComponent<Platform::RectTransform>()->m_SizeDelta = {800.0f, 600.0f};
        m_Events = Make("EventSystem")->AddComponent<Platform::EventSystem>();
    }
    ~UiFixture() override { Platform::Screen::SetSize(1920, 1080); }

    // An image element of `size` at `position` (canvas units from the parent's position).
    Platform::SceneObject* Element(const std::string& name, Platform::SceneObject* parent,
                                   Platform::Vec2 position, Platform::Vec2 size)
    {
        // Without a parent the element goes under the canvas, where the raycaster can find it.
        Platform::SceneObject* o = Make(name, parent ? parent : m_Canvas);
        o->AddComponent<Platform::RectTransform>()->m_SizeDelta = size;
        o->AddComponent<Platform::Image>();
        o->SetLocalPosition({position.x, position.y, 0.0f});
        return o;
    }
    Recorder* Record(Platform::SceneObject* o, std::uint32_t messages = ~0u)
    {
        auto* r = o->AddComponent<Recorder>();
        r->m_Log = &m_Log;
        r->m_Messages = messages;
        return r;
    }
    // The screen point (origin bottom left) of a canvas point (origin at the screen's centre).
    static Platform::Vec2 ScreenPoint(Platform::Vec2 canvasPoint)
    {
        // For example, (100, 100) on the canvas is (500, 400) on the screen. Y points up in both.
        return canvasPoint + Platform::Vec2(400.0f, 300.0f);
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        // The swap empties m_Log but keeps the vector object in place, so the recorders' pointers
        // to it stay good.
        taken.swap(m_Log);
        return taken;
    }

    Platform::SceneObject* m_Canvas = nullptr;
    Platform::EventSystem* m_Events = nullptr;
    std::vector<std::string> m_Log;
};

} // namespace UiTest
