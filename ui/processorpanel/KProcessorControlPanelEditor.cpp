#include "ui/processorpanel/KProcessorControlPanelEditor.h"

#include "ui/canvas/KGUIComponent.h"
#include "ui/widgets/KPopupMenuParent.h"

namespace
{
    constexpr juce::uint32 paletteColours[KProcessorControlPanelEditor::kPaletteSize] = {
        0xFF505050, 0xFF424241, 0xFFFFFFFF, 0xFF000000, 0xFF26BA90, 0xFF000000, 0xFF26BA90, 0xFFFFFFFF, 0xFFA9A9A9,
        0xFFE0EC65, 0xFF000000, 0xFFAAAAAA, 0xFFFFFFFF, 0xFF373737, 0xFFA9A9A9, 0xFF000000, 0xFFFFFFFF, 0xFFDDDDDD,
    };

    /** One colour of the look-and-feel: from the palette (entry >= 0), with an alpha when
        alpha >= 0, or the fixed colour when entry is -1. */
    struct ColourAssignment
    {
        int colourID;
        int entry;
        float alpha;
        juce::uint32 fixed;
    };

    constexpr juce::uint32 transparent = 0x00000000;
    // LassoComponent<T>::lassoFillColourId, which a template keeps out of reach here.
    constexpr int lassoFillColourID = 0x1000440;
    // The code editor's colour IDs: its module is not linked here, yet the editors that show
    // code under this look-and-feel read them.
    // Three text-editor colours by their numbers, as the panels have always set them: the
    // outline and focused outline become clear, and 0x1000204 keeps the accent colour.
    constexpr int textEditorColourID4 = 0x1000204;
    constexpr int textEditorColourID5 = 0x1000205;
    constexpr int textEditorColourID6 = 0x1000206;
    constexpr int codeEditorBackgroundColourID = 0x1004500;
    constexpr int codeEditorHighlightColourID = 0x1004502;
    constexpr int codeEditorLineNumberBackgroundColourID = 0x1004504;
    constexpr int codeEditorLineNumberTextColourID = 0x1004505;

    // The ToggleButton tick (brightened) is set on its own, between the disabled tick and the
    // code editor, in the order the assignments are made.
    constexpr ColourAssignment assignmentsBeforeTick[] = {
        { juce::Label::textColourId, 2, -1.0f, 0 },
        { juce::Label::textWhenEditingColourId, 3, -1.0f, 0 },
        { juce::TextEditor::highlightColourId, 9, 0.75f, 0 },
        { juce::TextEditor::highlightedTextColourId, 10, -1.0f, 0 },
        { textEditorColourID5, -1, -1.0f, transparent },
        { textEditorColourID6, -1, -1.0f, transparent },
        { juce::TextEditor::backgroundColourId, 16, -1.0f, 0 },
        { juce::TextEditor::textColourId, 3, -1.0f, 0 },
        { juce::TextButton::buttonColourId, 4, -1.0f, 0 },
        { juce::ScrollBar::thumbColourId, -1, -1.0f, 0xFFD0D8E0 },
        { juce::TextPropertyComponent::outlineColourId, -1, -1.0f, transparent },
        { juce::TextPropertyComponent::backgroundColourId, 16, -1.0f, 0 },
        { juce::TextPropertyComponent::textColourId, 3, -1.0f, 0 },
        { juce::BooleanPropertyComponent::outlineColourId, -1, -1.0f, transparent },
        { juce::BooleanPropertyComponent::backgroundColourId, 16, -1.0f, 0 },
        { juce::ToggleButton::tickDisabledColourId, -1, -1.0f, 0xFFA9A9A9 },
    };

    constexpr ColourAssignment assignmentsAfterTick[] = {
        { codeEditorBackgroundColourID, 1, -1.0f, 0 },
        { codeEditorLineNumberTextColourID, 11, -1.0f, 0 },
        { codeEditorLineNumberBackgroundColourID, 0, -1.0f, 0 },
        { codeEditorHighlightColourID, 9, 0.5f, 0 },
        { textEditorColourID4, 4, -1.0f, 0 },
        { juce::TreeView::selectedItemBackgroundColourId, 9, -1.0f, 0 },
        { juce::PopupMenu::highlightedBackgroundColourId, 9, 0.75f, 0 },
        { juce::PopupMenu::highlightedTextColourId, 10, -1.0f, 0 },
        { lassoFillColourID, 9, 0.3f, 0 },
    };
}

KProcessorControlPanelEditor::KProcessorControlPanelEditor (juce::Component*, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh)
    : deviceID (((juce::uint64) deviceIDHigh << 32) | deviceIDLow)
{
    KsetupLookAndFeel();
}

// The derived editors own their children and have deleted them by now; what is left was
// handed in and belongs to its caller. The look-and-feel goes last.
KProcessorControlPanelEditor::~KProcessorControlPanelEditor()
{
    removeAllChildren();
}

void KProcessorControlPanelEditor::KsetupLookAndFeel()
{
    auto made = std::make_unique<KMenusInWindowLook<juce::LookAndFeel_V4>> (juce::LookAndFeel_V4::ColourScheme (
        juce::Colour (0xFF505050), juce::Colour (0xFF424242), juce::Colour (0xFF606060), juce::Colour (0xFFA6A6A6),
        juce::Colour (0xFFFFFFFF), juce::Colour (0xFF21BA90), juce::Colour (0xFF000000), juce::Colour (0xFFFFFFFF),
        juce::Colour (0xFFFFFFFF)));

    for (int i = 0; i < kPaletteSize; ++i)
        setColour (kPaletteFirstColourID + i, juce::Colour (paletteColours[i]));

    const auto assign = [this, &made] (const ColourAssignment& a) {
        auto colour = a.entry >= 0 ? findColour (kPaletteFirstColourID + a.entry) : juce::Colour (a.fixed);
        if (a.alpha >= 0.0f)
            colour = colour.withAlpha (a.alpha);
        made->setColour (a.colourID, colour);
    };
    for (const auto& a : assignmentsBeforeTick)
        assign (a);
    const auto tick = findColour (kPaletteFirstColourID + 4);
    made->setColour (juce::ToggleButton::tickColourId, tick.withBrightness (juce::jmin (1.0f, tick.getBrightness() * 1.3f)));
    for (const auto& a : assignmentsAfterTick)
        assign (a);

    lookAndFeel = std::move (made);
}

void KProcessorControlPanelEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (kPaletteFirstColourID));
}

void KProcessorControlPanelEditor::KaddGUIComponent (KBaseObject* object)
{
    if (object == nullptr)
        return;
    if (auto* view = object->KasGUIComponent())
        view->KsetDisplayMode (1, false);
    if (auto* component = dynamic_cast<juce::Component*> (object))
    {
        component->setVisible (true);
        addChildComponent (component, -1);
        component->setBounds (0, 0, 100, 100);
    }
}

void KProcessorControlPanelEditor::KsetZoomScale (float) {}
