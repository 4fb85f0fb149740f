#include "tests/support/KExpectedAssertion.h"
#include "tests/support/KModelTestSupport.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/processorpanel/KProcessorControlPanelEditor.h"

#include <gtest/gtest.h>

// The base of the processor panel editors: what it hosts, and the colours it gives the
// look-and-feel that its tab buttons use.
namespace
{
    /** A view that records the display mode it is put in. */
    class ModeRecordingView : public KGUISizableComponent
    {
    public:
        ModeRecordingView() : KGUISizableComponent (nullptr) {}
        // The base class runs first, so the view really changes mode; the entry is then added as
        // text, for example "1 live" for mode 1 without editing.
        void KsetDisplayMode (int mode, bool editable) override
        {
            KGUISizableComponent::KsetDisplayMode (mode, editable);
            modes.add (juce::String (mode) + (editable ? " editable" : " live"));
        }
        juce::StringArray modes;
    };

    /** A model object that is neither a view nor a component. */
    class PlainObject : public KBaseObject
    {
    };

    /** A component that takes part in the object model without being a view. */
    class ObjectComponent : public juce::Component,
                            public KBaseObject
    {
    };

    juce::uint32 argbOf (juce::Colour colour) { return colour.getARGB(); }
}

TEST (ProcessorControlPanelEditorTest, CarriesTheDeviceIDAndPaintsItsBackground)
{
    // The low half of the device ID is passed before the high half: 0x89ABCDEF and 0x01234567 join
    // to 0x0123456789ABCDEF.
    KProcessorControlPanelEditor editor (nullptr, 0x89ABCDEFu, 0x01234567u);
    EXPECT_EQ (0x0123456789ABCDEFull, editor.KgetDeviceID());
    EXPECT_EQ (kNoObjectID, editor.KgetObjectID());
    EXPECT_EQ (nullptr, editor.KgetParent());

    editor.setSize (20, 10);
    // The snapshot is taken at scale 1, so pixel (10, 5) is the middle of the 20 by 10 editor.
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (0xFF505050u, argbOf (picture.getPixelAt (10, 5)));
    // Not installed on the editor itself: its children keep the look of its parents.
    EXPECT_NE (static_cast<juce::LookAndFeel*> (editor.KgetLookAndFeel()), &editor.getLookAndFeel());
}

TEST (ProcessorControlPanelEditorTest, AddsViewsAndComponentsAndIgnoresOtherObjects)
{
    KProcessorControlPanelEditor editor (nullptr, 1, 0);
    editor.setSize (400, 300);

    ModeRecordingView view;
    // Hidden beforehand, so that the visibility check below proves that adding the view shows it.
    view.setVisible (false);
    editor.KaddGUIComponent (&view);
    EXPECT_EQ ("1 live", view.modes.joinIntoString (","));
    EXPECT_EQ (&editor, view.getParentComponent());
    EXPECT_TRUE (view.isVisible());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 100, 100), view.getBounds());

    ObjectComponent component;
    // These odd bounds show that adding a component replaces its position and size, and does not
    // just fill in missing ones.
    component.setBounds (50, 60, 7, 8);
    editor.KaddGUIComponent (&component);
    EXPECT_EQ (&editor, component.getParentComponent());
    EXPECT_TRUE (component.isVisible());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 100, 100), component.getBounds());
    EXPECT_EQ (&component, editor.getChildComponent (editor.getNumChildComponents() - 1)); // on top

    PlainObject plain;
    editor.KaddGUIComponent (&plain);
    editor.KaddGUIComponent (nullptr);
    EXPECT_EQ (2, editor.getNumChildComponents());

    // A zoom that took effect would shrink 400 by 300 to 100 by 75; the base editor has to keep
    // its own bounds and those of its children.
    editor.KsetZoomScale (0.25f);
    EXPECT_EQ (2, editor.getNumChildComponents());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 400, 300), editor.getBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 100, 100), component.getBounds());
}

TEST (ProcessorControlPanelEditorTest, SettingUpTheLookAndFeelAgainReplacesIt)
{
    KProcessorControlPanelEditor editor (nullptr, 1, 0);
    // The weak reference turns null when its object is deleted. Comparing addresses would prove
    // nothing, because the new object may be given the old one's address.
    juce::WeakReference<juce::LookAndFeel> first (editor.KgetLookAndFeel());
    ASSERT_NE (nullptr, first.get());
    {
        // A look-and-feel deleted while something still refers to it says so: the reference
        // held here proves that the first one is gone.
        KTest::KScopedExpectedAssertion deleted;
        editor.KsetupLookAndFeel();
    }
    EXPECT_EQ (nullptr, first.get());
    EXPECT_NE (nullptr, editor.KgetLookAndFeel());
}

TEST (ProcessorControlPanelEditorTest, PaletteAndColourAssignments)
{
    KProcessorControlPanelEditor editor (nullptr, 1, 0);

    static const juce::uint32 palette[] = {
        0xFF505050, 0xFF424241, 0xFFFFFFFF, 0xFF000000, 0xFF26BA90, 0xFF000000, 0xFF26BA90, 0xFFFFFFFF, 0xFFA9A9A9,
        0xFFE0EC65, 0xFF000000, 0xFFAAAAAA, 0xFFFFFFFF, 0xFF373737, 0xFFA9A9A9, 0xFF000000, 0xFFFFFFFF, 0xFFDDDDDD,
    };
    // The loop runs to kPaletteSize, so a palette that grows needs its new colour in the array
    // above too. Colour IDs follow the index: entry 4 is 0x2340004 and has to be 0xFF26BA90.
    for (int i = 0; i < KProcessorControlPanelEditor::kPaletteSize; ++i)
        EXPECT_EQ (palette[i], argbOf (editor.findColour (0x2340000 + i))) << "palette entry " << i;

    auto* look = editor.KgetLookAndFeel();
    ASSERT_NE (nullptr, look);

    // The same colour as palette entry 9; the tick colour below equals entries 4 and 6. Several
    // assignments are variations of these two, such as highlight at alpha 0.75, which gives
    // 0xBFE0EC65.
    const auto highlight = juce::Colour (0xFFE0EC65);
    const auto tick = juce::Colour (0xFF26BA90);
    const struct
    {
        int colourID;
        juce::Colour expected;
    } assignments[] = {
        { 0x1000281, juce::Colour (0xFFFFFFFF) },
        { 0x1000284, juce::Colour (0xFF000000) },
        { 0x1000202, highlight.withAlpha (0.75f) },
        { 0x1000203, juce::Colour (0xFF000000) },
        { 0x1000205, juce::Colour (0x00000000) },
        { 0x1000206, juce::Colour (0x00000000) },
        { 0x1000200, juce::Colour (0xFFFFFFFF) },
        { 0x1000201, juce::Colour (0xFF000000) },
        { 0x1000100, tick },
        { 0x1000400, juce::Colour (0xFFD0D8E0) },
        { 0x100E403, juce::Colour (0x00000000) },
        { 0x100E401, juce::Colour (0xFFFFFFFF) },
        { 0x100E402, juce::Colour (0xFF000000) },
        { 0x100E803, juce::Colour (0x00000000) },
        { 0x100E801, juce::Colour (0xFFFFFFFF) },
        { 0x1006503, juce::Colour (0xFFA9A9A9) },
        { 0x1006502, tick.withBrightness (juce::jmin (1.0f, tick.getBrightness() * 1.3f)) },
        { 0x1004500, juce::Colour (0xFF424241) },
        { 0x1004505, juce::Colour (0xFFAAAAAA) },
        { 0x1004504, juce::Colour (0xFF505050) },
        { 0x1004502, highlight.withAlpha (0.5f) },
        { 0x1000204, tick },
        { 0x1000503, highlight },
        { 0x1000900, highlight.withAlpha (0.75f) },
        { 0x1000800, juce::Colour (0xFF000000) },
        { 0x1000440, highlight.withAlpha (0.3f) },
    };
    for (const auto& a : assignments)
    {
        // Checked apart from the value, because JUCE answers black for a colour that was not set,
        // and several of the expected colours are black.
        EXPECT_TRUE (look->isColourSpecified (a.colourID)) << std::hex << a.colourID;
        EXPECT_EQ (a.expected.getARGB(), argbOf (look->findColour (a.colourID))) << std::hex << a.colourID;
    }
    // The tick is brighter than the fill it comes from, but not past full brightness.
    EXPECT_GT (look->findColour (0x1006502).getBrightness(), tick.getBrightness());

    // The scheme holds values of its own that are close to the palette but not equal to it, such
    // as 0xFF424242 beside 0xFF424241 and 0xFF21BA90 beside 0xFF26BA90. They are not to be evened
    // out.
    const auto& scheme = look->getCurrentColourScheme();
    using Ui = juce::LookAndFeel_V4::ColourScheme;
    const struct
    {
        Ui::UIColour which;
        juce::uint32 argb;
    } schemeColours[] = {
        { Ui::windowBackground, 0xFF505050 }, { Ui::widgetBackground, 0xFF424242 }, { Ui::menuBackground, 0xFF606060 },
        { Ui::outline, 0xFFA6A6A6 },          { Ui::defaultText, 0xFFFFFFFF },      { Ui::defaultFill, 0xFF21BA90 },
        { Ui::highlightedText, 0xFF000000 },  { Ui::highlightedFill, 0xFFFFFFFF },  { Ui::menuText, 0xFFFFFFFF },
    };
    for (const auto& s : schemeColours)
        EXPECT_EQ (s.argb, argbOf (scheme.getUIColour (s.which))) << (int) s.which;
}
