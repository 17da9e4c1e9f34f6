// Pictures of the widgets and of a popup, drawn headless. They are checked here; with
// TRUSS_UI_PICTURES set to a folder they are also written there (scripts/make-doc-pictures.sh
// writes docs/pictures/ui-widgets.png and popup.png this way).

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/PopupManager.h"
#include "platform/app/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

// The canvas is given the same size as the view, so one canvas unit is one pixel. At() and the
// expected positions in the tests rest on that.
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 360;

struct Pixel
{
    int r, g, b;
};

// Sets up a headless device, a camera with a known background colour and a canvas, then lets each
// test build widgets, render them with Picture() and probe single pixels with At().
class UiPictures : public TestSupport::WorldFixture
{
protected:
    UiPictures()
    {
        // The context comes before the device, and the device is made active before any camera or
        // canvas exists. The reticle is switched off so that it cannot show up in a picture.
        context = std::make_unique<HeadlessContext>();
        device = std::make_unique<RenderDevice>();
        device->SetViewSize(kWidth, kHeight);
        device->View().m_ShowReticle = false;
        device->MakeActive();
        SceneObject* cam = Make("Camera");
        cam->AddComponent<Camera>()->m_BackgroundColour = {0.16f, 0.2f, 0.26f, 1.0f};
        canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        canvas->AddComponent<RectTransform>()->m_SizeDelta = {static_cast<float>(kWidth),
                                                              static_cast<float>(kHeight)};
        events = Make("EventSystem")->AddComponent<EventSystem>();
    }
    ~UiPictures() override
    {
        // The device goes while its context still exists. The screen size is static and outlives
        // the fixture, so it is set to 1920 by 1080 for whatever test runs next.
        device.reset();
        Screen::SetSize(1920, 1080);
    }

    // Without a parent the box goes straight onto the canvas. The position is local to the parent,
    // so a child at (0, 0) sits on its parent's own point.
    SceneObject* Box(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size, const Colour& colour)
    {
        SceneObject* o = Make(name, parent ? parent : canvas);
        o->AddComponent<RectTransform>()->m_SizeDelta = size;
        o->AddComponent<Image>()->m_Colour = colour;
        o->SetLocalPosition({at.x, at.y, 0.0f});
        return o;
    }
    // Follows the same parent and position rules as Box() but adds no Image, so what lies behind
    // the text stays visible. It returns the Text, not its object, for wiring into a field or
    // drop-down.
    Text* Label(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size, const std::string& text,
                float fontSize, TextAnchor alignment = TextAnchor::MiddleLeft,
                Colour colour = {1.0f, 1.0f, 1.0f, 1.0f})
    {
        SceneObject* o = Make(name, parent ? parent : canvas);
        o->AddComponent<RectTransform>()->m_SizeDelta = size;
        o->SetLocalPosition({at.x, at.y, 0.0f});
        auto* t = o->AddComponent<Text>();
        t->m_Text = text;
        t->m_FontSize = fontSize;
        t->m_Alignment = alignment;
        t->m_Colour = colour;
        return t;
    }
    // Steps a frame of no time and reads the view back; writes it when pictures are asked for.
    std::vector<std::uint8_t> Picture(const char* file)
    {
        // No time passes in this frame, so taking a picture does not move a running animation on;
        // the popup test needs its slide to stay exactly half-way.
        Step(1, 0.0f);
        std::vector<std::uint8_t> rgba;
        device->ReadViewPixels(rgba);
        if (const char* folder = std::getenv("TRUSS_UI_PICTURES"))
        {
            WriteFileBytes(std::string(folder) + "/" + file, EncodePng(kWidth, kHeight, rgba));
        }
        return rgba;
    }
    // The pixel at canvas point (x, y) (origin at the view's centre, y up).
    static Pixel At(const std::vector<std::uint8_t>& rgba, float x, float y)
    {
        // Moves the origin to the top left and turns y over, since pixel rows run downwards:
        // (-280, 110) becomes column 40, row 70, and so byte (70 * 640 + 40) * 4 = 179360. Points
        // must have x from -320 to below 320 and y from above -180 to 180.
        const auto px = static_cast<std::size_t>(static_cast<float>(kWidth) / 2.0f + x);
        const auto py = static_cast<std::size_t>(static_cast<float>(kHeight) / 2.0f - y);
        const std::size_t i = (py * kWidth + px) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    // Declared before the device, so that it is destroyed after it.
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<RenderDevice> device;
    SceneObject* canvas = nullptr;
    EventSystem* events = nullptr;
};

TEST_F(UiPictures, Widgets)
{
    const Colour panel{0.24f, 0.27f, 0.33f, 1.0f};
    const Colour face{0.85f, 0.87f, 0.9f, 1.0f};
    const Colour dark{0.1f, 0.1f, 0.12f, 1.0f};
    // Made first, so that the widgets added to the canvas after it are drawn over it.
    Box("Panel", nullptr, {0.0f, -10.0f}, {620.0f, 320.0f}, panel);
    Label("Title", nullptr, {0.0f, 160.0f}, {620.0f, 30.0f},
          "<color=#FFA500>Widgets</color> on a <color=#00FF00>screen-space</color> canvas", 20.0f,
          TextAnchor::MiddleCenter);

    // A button, highlighted by the pointer over it.
    SceneObject* buttonObject = Box("Button", nullptr, {-200.0f, 100.0f}, {180.0f, 40.0f}, face);
    auto* button = buttonObject->AddComponent<Button>();
    // The tint is applied to this image, so the colour on screen is the face colour multiplied by
    // the state's colour.
    button->m_TargetGraphic = buttonObject->GetComponent<Image>();
    button->m_Colours.m_HighlightedColour = {0.75f, 0.9f, 1.0f, 1.0f};
    Label("Label", buttonObject, {0.0f, 0.0f}, {180.0f, 40.0f}, "Submit", 18.0f, TextAnchor::MiddleCenter,
          dark);

    // A toggle, on.
    SceneObject* toggleObject = Box("Toggle", nullptr, {-275.0f, 45.0f}, {26.0f, 26.0f}, face);
    auto* toggle = toggleObject->AddComponent<Toggle>();
    // Nothing here switches the toggle on; the green check mark looked for below relies on a
    // toggle starting that way.
    toggle->m_Graphic = Box("Checkmark", toggleObject, {0.0f, 0.0f}, {14.0f, 14.0f}, {0.1f, 0.6f, 0.2f, 1.0f})
                            ->GetComponent<Image>();
    Label("Toggle Label", nullptr, {-170.0f, 45.0f}, {180.0f, 26.0f}, "Show warnings", 16.0f);

    // A slider at 0.6.
    SceneObject* sliderObject = Box("Slider", nullptr, {-200.0f, -10.0f}, {180.0f, 8.0f}, dark);
    SceneObject* fillArea = Make("Fill Area", sliderObject);
    fillArea->AddComponent<RectTransform>()->m_SizeDelta = {180.0f, 8.0f};
    // The fill has no size of its own. The stretch seen in the picture comes from the slider,
    // which lays it out inside the fill area according to its value.
    SceneObject* fill = Box("Fill", fillArea, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.2f, 0.55f, 0.95f, 1.0f});
    SceneObject* handleArea = Make("Handle Slide Area", sliderObject);
    handleArea->AddComponent<RectTransform>()->m_SizeDelta = {180.0f, 8.0f};
    SceneObject* handle = Box("Handle", handleArea, {0.0f, 0.0f}, {14.0f, 22.0f}, face);
    auto* slider = sliderObject->AddComponent<Slider>();
    slider->m_FillRect = fill->GetComponent<RectTransform>();
    slider->m_HandleRect = handle->GetComponent<RectTransform>();
    // Set once both rectangles are linked, so that the slider has its fill and handle to place.
    slider->SetValue(0.6f);

    // An input field, focused, the caret after its text.
    SceneObject* fieldObject = Box("Input Field", nullptr, {-200.0f, -70.0f}, {180.0f, 34.0f}, face);
    // Left empty on purpose: the words reach it through the field's SetText, once it is linked as
    // the text component.
    Text* fieldText =
        Label("Text", fieldObject, {0.0f, 0.0f}, {164.0f, 30.0f}, "", 18.0f, TextAnchor::MiddleLeft, dark);
    // Plain text, so that tags typed into the field would appear as typed rather than act as
    // markup.
    fieldText->m_RichText = false;
    auto* field = fieldObject->AddComponent<InputField>();
    field->m_TextComponent = fieldText;
    field->m_CaretWidth = 2.0f;
    field->SetText("dwell 1.5");

    // A drop-down showing its choice.
    SceneObject* dropdownObject = Box("Dropdown", nullptr, {-200.0f, -125.0f}, {180.0f, 34.0f}, face);
    auto* dropdown = dropdownObject->AddComponent<Dropdown>();
    dropdown->m_CaptionText = Label("Caption", dropdownObject, {6.0f, 0.0f}, {160.0f, 30.0f}, "", 16.0f,
                                    TextAnchor::MiddleLeft, dark);
    // The options go in before the value, which is an index into them, and the caption is linked
    // before both so that it can show the choice.
    dropdown->AddOptions({"Practice", "Assessment"});
    dropdown->SetValue(1);

    // A scroll view of coloured rows, as the debug output writes them, clipped by its viewport.
    SceneObject* view = Box("Scroll View", nullptr, {140.0f, 0.0f}, {300.0f, 230.0f}, dark);
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* viewport = Make("Viewport", view);
    // With the view at x 140 and an offset of -10, the viewport covers x -5 to 265 and y -110 to
    // 110. That leaves a bare strip of 5 units above and below it inside the 230-high view.
    viewport->AddComponent<RectTransform>()->m_SizeDelta = {270.0f, 220.0f};
    viewport->SetLocalPosition({-10.0f, 0.0f, 0.0f});
    viewport->AddComponent<RectMask2D>();
    SceneObject* content = Make("Content", viewport);
    auto* contentRect = content->AddComponent<RectTransform>();
    // The pivot is on the top edge, and the object is placed at the viewport's top (y 110), so the
    // content grows downwards as rows are added.
    contentRect->m_Pivot = {0.5f, 1.0f};
    // The height starts at zero and is left to the layout group; the scrollbar size checked at the
    // end depends on it having become the height of all rows.
    contentRect->m_SizeDelta = {270.0f, 0.0f};
    content->SetLocalPosition({0.0f, 110.0f, 0.0f});
    content->AddComponent<VerticalLayoutGroup>()->m_Spacing = 2.0f;
    const std::vector<std::string> rows = {
        "<color=#FFFFFF>Loaded scene Lesson</color>",
        "<color=#00FF00>(float) Executing Command 'dwell'</color>",
        "<color=#FFA500>Slot T3 is already in use</color>",
        "<color=#FF0000>Unknown command 'sumbit'</color>",
        "<color=#FFFFFF>Piece <b>T1</b> placed in T1</color>",
        "<color=#FFFFFF>Piece T2 placed in T4</color>",
        "<color=#00FF00>Executing Command 'submit'</color>",
        "<color=#FFFFFF>Score: location 5/6, order 4/6</color>",
        "<color=#FFA500>This row is cut by the viewport</color>",
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Even and odd rows differ in shade so that their edges can be seen. Both are clearly
        // brighter than the view's own background, which the clipping check needs.
        const float shade = i % 2 == 0 ? 0.2f : 0.26f;
        SceneObject* row = Box("Log Element " + std::to_string(i), content, {0.0f, 0.0f}, {270.0f, 24.0f},
                               {shade, shade, shade + 0.04f, 1.0f});
        Label("Text", row, {4.0f, 0.0f}, {262.0f, 24.0f}, rows[i], 14.0f);
    }
    SceneObject* barObject =
        Box("Scrollbar", view, {140.0f, 0.0f}, {12.0f, 220.0f}, {0.15f, 0.15f, 0.17f, 1.0f});
    auto* bar = barObject->AddComponent<Scrollbar>();
    bar->m_Direction = ScrollbarDirection::BottomToTop;
    SceneObject* sliding = Make("Sliding Area", barObject);
    sliding->AddComponent<RectTransform>()->m_SizeDelta = {12.0f, 220.0f};
    // As with the slider's fill, the size is left at zero because the scrollbar lays the handle
    // out along the sliding area.
    bar->m_HandleRect = Box("Handle", sliding, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.55f, 0.58f, 0.62f, 1.0f})
                            ->GetComponent<RectTransform>();
    // The scroll view ties the parts together: it compares the content with the viewport and
    // passes the visible share to the scrollbar.
    scroll->m_Content = contentRect;
    scroll->m_Viewport = viewport->GetComponent<RectTransform>();
    scroll->m_VerticalScrollbar = bar;
    scroll->m_Horizontal = false;
    scroll->m_MovementType = ScrollMovementType::Clamped;

    // One ordinary frame first, so that focus and pointer input meet widgets that have already
    // been updated and laid out.
    Step();
    field->ActivateInputField();
    field->MoveTextEnd(false);
    // Screen points count from the lower left corner, so canvas point (-200, 100) is (120, 280)
    // here. The pointer is moved before the picture is taken, or the tint would be missing from
    // it.
    events->ProcessScreenPointer(0, {320.0f - 200.0f, 180.0f + 100.0f}, false); // over the button
    const std::vector<std::uint8_t> picture = Picture("ui-widgets.png");

    EXPECT_TRUE(button->IsHighlighted());
    const Pixel buttonFace = At(picture, -280.0f, 110.0f);
    // 0.85 * 0.75 * 255 is about 162, against about 217 for the face without its tint, so a
    // tolerance of 3 cannot confuse the two.
    EXPECT_NEAR(buttonFace.r, static_cast<int>(0.85f * 0.75f * 255.0f), 3) << "the highlight tint";
    // The mark's green is about 153 and its red about 26, a gap well over 60; on the bare face the
    // two differ by only about 5.
    const Pixel check = At(picture, -275.0f, 45.0f);
    EXPECT_GT(check.g, check.r + 60) << "the toggle's check mark";
    // The slider runs from x -290 to -110, and 0.6 of its 180 units is 108, so the fill ends at
    // -182. The samples at -280 and -115 lie on either side of that, clear of the handle.
    const Pixel filled = At(picture, -200.0f - 90.0f + 10.0f, -10.0f);
    const Pixel empty = At(picture, -200.0f + 85.0f, -10.0f);
    EXPECT_GT(filled.b, 200) << "the slider's fill up to its value";
    EXPECT_LT(empty.b, 60);
    // Rows run on below the viewport's bottom edge (y -110) but are cut there.
    const Pixel belowViewport = At(picture, 140.0f, -113.0f);
    // The sample falls in the strip between the viewport's bottom and the view's edge at -115. The
    // last row would span y -98 to -122 if it were not cut; its red would be at least 51, while
    // the view's background has about 26.
    EXPECT_LT(belowViewport.r, 40);
    // Viewport height over content height: nine rows of 24 with eight gaps of 2 make 232, so the
    // handle covers 220 / 232, about 0.95 of the bar.
    EXPECT_FLOAT_EQ(bar->GetSize(), 220.0f / (9.0f * 24.0f + 8.0f * 2.0f));
}

// Stops the slide in the middle and checks it three ways: the popup's own progress, the panel's
// position, and the pixels on either side of its top edge.
TEST_F(UiPictures, PopupHalfWayUp)
{
    Label("Caption", nullptr, {0.0f, 140.0f}, {600.0f, 40.0f}, "A popup half-way through its slide", 22.0f,
          TextAnchor::MiddleCenter);
    // The starting y of -400 is well below the view. It is not where the slide begins: the popup
    // works out the panel's position itself.
    SceneObject* panel =
        Box("Keyboard Panel", nullptr, {0.0f, -400.0f}, {640.0f, 200.0f}, {0.2f, 0.3f, 0.55f, 1.0f});
    const char* keys = "QWERTYUIOP";
    for (int i = 0; i < 10; ++i)
    {
        SceneObject* key =
            Box(std::string("Key ") + keys[i], panel, {-270.0f + 60.0f * static_cast<float>(i), 40.0f},
                {50.0f, 50.0f}, {0.9f, 0.92f, 0.95f, 1.0f});
        Label("Key Label", key, {0.0f, 0.0f}, {50.0f, 50.0f}, std::string(1, keys[i]), 22.0f,
              TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.12f, 1.0f});
    }
    Box("Space", panel, {0.0f, -30.0f}, {360.0f, 50.0f}, {0.9f, 0.92f, 0.95f, 1.0f});
    auto* popup = Make("Popup")->AddComponent<Corvane::UI::PopupManager>();
    popup->m_MainObject = panel;
    popup->m_ParentRectTransform = panel->GetComponent<RectTransform>();
    // Equal to the panel's height, so hidden the panel lies just below the view's bottom edge at
    // -180, and shown it rests on that edge.
    popup->m_Height = 200.0f;
    // Lets the popup start in its hidden state without using up any time, so that the half second
    // below is the whole of the slide so far.
    Step(1, 0.0f);
    popup->SetShown(true);
    Step(1, 0.5f); // half of the one-second slide: the eased curve gives half the height
    const std::vector<std::uint8_t> picture = Picture("popup.png");
    // Checked after the picture, so it also proves that taking the picture did not move the slide
    // on.
    EXPECT_FLOAT_EQ(popup->m_CurrentShownCount, 0.5f);
    // Shown, the panel would span y -180..20; half-way it spans -280..-80: its top at -80.
    const Pixel inside = At(picture, 300.0f, -90.0f);
    const Pixel above = At(picture, 300.0f, -70.0f);
    // The two samples lie 10 units below and above the top edge, and x 300 is to the right of the
    // last key, which ends at 295. The panel's blue is about 140, the camera background's about
    // 66.
    EXPECT_GT(inside.b, 120);
    EXPECT_LT(above.b, 80);
    // The centre travels from -280 when hidden to -80 when shown; half of those 200 units gives
    // -180.
    EXPECT_FLOAT_EQ(panel->GetLocalPosition().y, -180.0f);
}

} // namespace
