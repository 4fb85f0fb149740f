#pragma once

#include "model/KObjectFactory.h"
#include "ui/controlviews/KProcessorNameBox.h"
#include "ui/processorpanel/KProcessorPanelActionListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KBaseObject;
class KControlBaseComponent;
class KControlDSPData;
class KDSPData;
class KGUIComponent;
class KSizableComponent;

/** One scrolled page of the T4 processor's live editor, built in code when it is made: its
    page type picks the builder, which places labels, plain buttons and controls bound to the
    processor's DSP parameters for one channel into the content component through the few
    recipes below. The panel owns every model, view and button it made; it subscribes the
    controls of its subscription list only while it is visible and passes the clicks of its
    page buttons on to its action listeners, the last registered first.

    Page types: 0 input routing, 1 mixer, 2 output routing, 3 input overview, 4 output
    overview, 5 input channel, 6 compressor, 7 output channel, 8 output strip, 9 output
    processing, 10 dynamic equaliser, 11 RMS compressor, 12 limiter, 13 FIR, 14 presets,
    15 input routing (variant); any other builds nothing.

    Message thread only. */
class KProcessorControlPanelT4 : public juce::Viewport,
                                 public juce::Button::Listener
{
public:
    /** The panel's button lists, in the order buttonClicked searches them. */
    enum KButtonList : int
    {
        kFilterButtons = 0,     ///< a click asks for the channel page (action 0)
        kCompressorButtons = 1, ///< a click asks for the compressor page (action 1)
        kChannelButtons = 2,    ///< a click asks for the channel page (action 0)
        kLinkButtons = 3,       ///< four toggles per channel: channel k / 4, link group k mod 4
        kNumButtonLists = 4
    };

    static constexpr int kNumSingleButtons = 9;
    /** The single-button slots of the preset page's three buttons. */
    static constexpr int kImportSpeakerParametersSlot = 0;
    static constexpr int kImportPresetSlot = 1;
    static constexpr int kSavePresetSlot = 2;
    static constexpr juce::int32 kPresetPageType = 14;

    // --- what the builders give the factory and the items ---

    // Object IDs of the control-page items the pages make.
    static constexpr int kDialObjectID = 112000;
    static constexpr int kVerticalSliderObjectID = 112001;
    static constexpr int kHorizontalSliderObjectID = 112002;
    static constexpr int kMeterObjectID = 112003;
    static constexpr int kToggleButtonObjectID = 112005;
    static constexpr int kLedObjectID = 112006;
    static constexpr int kVerticalPeakMeterObjectID = 112007;
    static constexpr int kHorizontalPeakMeterObjectID = 112008;
    static constexpr int kDrawingLabelObjectID = 112100;
    static constexpr int kRectangleObjectID = 112102;

    // Property numbers of the items.
    static constexpr int kComponentColourProperty = 7;
    static constexpr int kBorderColourProperty = 8;
    static constexpr int kTextColourProperty = 9;
    static constexpr int kFontSizeProperty = 22;
    static constexpr int kReverseProperty = 32;
    static constexpr int kLabelTextProperty = 33;
    static constexpr int kButtonOnTextProperty = 78;
    static constexpr int kButtonTextProperty = 79;
    static constexpr int kButtonOffColourProperty = 82;

    // Styles (DIAL_TYPE, BUTTON_TYPE).
    static constexpr juce::int32 kDialStyle = 1;
    static constexpr juce::int32 kOptionDialStyle = 7;
    static constexpr juce::int32 kVerticalSimpleSliderStyle = 9;
    static constexpr juce::int32 kHorizontalSimpleSliderStyle = 10;
    static constexpr juce::int32 kToggleStyle = 10;

    /** Builds the page of that type for the processor (device ID as two 32-bit halves, low
        first) and channel; the control data is not owned and may be null (then the builders
        that need it build nothing). */
    KProcessorControlPanelT4 (KControlDSPData* controlData, juce::int32 pageType, juce::uint32 deviceIDLow,
                              juce::uint32 deviceIDHigh, juce::uint8 channelIndex);

    /** The views go first, while their models still stand, then the models, the buttons, the
        name boxes (each with its own view) and, with the viewport, the content component. */
    ~KProcessorControlPanelT4() override;

    /** Adds a listener for the page buttons; null and one already added are ignored. */
    void KaddActionListener (KProcessorPanelActionListener* listener);

    /** Subscribes (or unsubscribes) the controls of the subscription list, in list order,
        then shows (or hides) the panel. */
    void KsetPageVisible (bool visible);

    /** Scales the content component uniformly (the panel itself keeps its size). */
    void KsetContentScale (float scale);

    /** A drawing label with that text and colours (colour names; "DEFAULT" gives the item's
        defaults), live in the content. */
    void KaddLabel (const juce::String& text, juce::Rectangle<int> bounds, const juce::var& objectColour,
                    const juce::var& borderColour, const juce::var& textColour);

    /** Draws nothing: the page is what its items draw. */
    void paint (juce::Graphics& g) override;

    /** A button of the filter, compressor or channel list tells every action listener (action,
        side of the page, position in the list); a link toggle flips and puts its channel into
        its link group or takes it out. On the preset page, the three buttons of its slots open
        the speaker-parameter dialog, import a preset file into the device (muted meanwhile) or
        save the device's parameters to one. Other buttons do nothing here. */
    void buttonClicked (juce::Button* button) override;

    // --- what the page holds ---

    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }
    KControlDSPData* KgetControlData() const noexcept { return controlData; }
    juce::int32 KgetPageType() const noexcept { return pageType; }
    juce::uint8 KgetChannelIndex() const noexcept { return channelIndex; }
    /** The side the page's actions and links name: 0 (inputs) for page types 3, 5 and 6, else 1. */
    juce::int32 KgetPageSide() const noexcept;

    juce::Component* KgetContentComponent() const noexcept { return content; }
    const juce::OwnedArray<KBaseObject>& KgetItems() const noexcept { return items; }
    const juce::OwnedArray<juce::Component>& KgetViews() const noexcept { return views; }
    const juce::Array<KControlBaseComponent*>& KgetSubscriptions() const noexcept { return subscriptions; }
    const juce::OwnedArray<juce::TextButton>& KgetButtonList (KButtonList list) const { return buttonLists[(size_t) list]; }
    juce::TextButton* KgetSingleButton (int slot) const;
    int KgetNumActionListeners() const noexcept { return actionListeners.size(); }
    /** The boxes of the names the processor keeps (the preset page's channel names); each owns
        its control and view, the view shown in the content. */
    const juce::OwnedArray<KProcessorNameBox>& KgetNameBoxes() const noexcept { return nameBoxes; }

protected:
    // --- the recipes every builder uses ---

    /** Where a control's parameter sits, and the processor reference a dial or button records
        (the second index is the equaliser band or the mixer's output). */
    struct KParameterAddress
    {
        int side = 0; ///< 0 the input set, 1 the output set
        int blockType = 0;
        juce::uint8 blockIndex = 0;
        int code = 0;
        juce::uint8 channel = 0;
        juce::uint8 secondIndex = 0;
    };

    /** What a page gives for one factory control. */
    struct KControlRecipe
    {
        int objectID = 0;
        KParameterAddress address;
        juce::Rectangle<int> bounds;
        /** The style (DIAL_TYPE or BUTTON_TYPE); none when unset; 10 goes through
            KsetHorizontalSimpleSliderType. */
        std::optional<juce::int32> style;
        /** Property number and value, set in this order. */
        std::vector<std::pair<int, juce::var>> properties;
        /** Made and left unbound when its entry is missing (otherwise dropped). */
        bool makeWithoutEntry = false;
        /** Its subscription follows the page's visibility (the page's meters). */
        bool followsPage = false;
    };

    /** What a page gives for one plain label. */
    struct KPlainLabelRecipe
    {
        KPlainLabelRecipe() = default;
        KPlainLabelRecipe (juce::String labelText, juce::Rectangle<int> labelBounds)
            : text (std::move (labelText)), bounds (labelBounds)
        {
        }

        juce::String text;
        juce::Rectangle<int> bounds;
        juce::Colour background { 0xFF8A8A8A };
        juce::Colour textColour { 0xFFFFFFFF };
        float fontHeight = 16.0f;
        int fontStyle = juce::Font::plain;
        juce::Justification justification = juce::Justification::centred;
    };

    /** What a page gives for one button of its own. */
    struct KButtonRecipe
    {
        KButtonRecipe() = default;
        KButtonRecipe (juce::String buttonText, juce::Rectangle<int> buttonBounds)
            : text (std::move (buttonText)), bounds (buttonBounds)
        {
        }

        juce::String text;
        juce::Rectangle<int> bounds;
        juce::Colour button { 0xFF708090 };
        std::optional<juce::Colour> buttonOn;
        juce::Colour textOff { 0xFFFFFFFF };
        juce::Colour textOn { 0xFFFFFFFF };
        int radioGroup = 0;
        bool clickingTogglesState = false;
    };

    /** The entry of the address in the control data: the side's block of that type and index,
        checked to be of its type's class, then the class's own lookup by channel (and code,
        band or second index where the class has them). Null without control data, for a
        missing block or entry, and for the name stores (their boxes are KProcessorNameBox). */
    KDSPData* kfindDSPEntry (const KParameterAddress& address) const;

    /** A factory control of the class the object ID makes, bound to the address's entry for
        the panel's device, placed, styled, given its properties, its processor reference
        (dials and buttons) and a live view. Null when it was dropped: its entry is missing
        (unless made without), or the factory made nothing of that class. */
    template <typename ControlClass>
    ControlClass* kaddFactoryControl (const KControlRecipe& recipe)
    {
        auto* entry = kfindDSPEntry (recipe.address);
        if (entry == nullptr && ! recipe.makeWithoutEntry)
            return nullptr;

        auto made = KObjectFactory::KcreateObjectAs<ControlClass> (recipe.objectID, nullptr, nullptr);
        if (made == nullptr)
            return nullptr;

        auto* control = made.get();
        kbringUpFactoryControl (std::move (made), entry, recipe);
        return control;
    }

    /** A drawing item (label, rectangle) of the class the object ID makes, placed directly,
        given its properties in order and a live view. Null when the factory made nothing of
        that class. */
    template <typename DrawingClass>
    DrawingClass* kaddDrawingItem (int objectID, juce::Rectangle<int> bounds,
                                   const std::vector<std::pair<int, juce::var>>& properties)
    {
        auto made = KObjectFactory::KcreateObjectAs<DrawingClass> (objectID, nullptr, nullptr);
        if (made == nullptr)
            return nullptr;

        auto* item = made.get();
        kbringUpDrawingItem (std::move (made), bounds, properties);
        return item;
    }

    /** A juce::Label in the content, owned by the view list. */
    juce::Label* kaddPlainLabel (const KPlainLabelRecipe& recipe);

    /** A text button in the content, the panel as its listener, appended to a list. */
    juce::TextButton* kaddListButton (KButtonList list, const KButtonRecipe& recipe);

    /** A text button in the content, the panel as its listener, in a single-button slot (0 to
        8; the button the slot held is deleted first). Null for a slot outside. */
    juce::TextButton* kaddSingleButton (int slot, const KButtonRecipe& recipe);

    /** The content's size once the page is built; its position stays. */
    void ksetContentSize (int width, int height);

    /** A view made for a model goes live into the content and the view list; false when the
        object has no view that is a component. */
    bool kbringUpView (KBaseObject& model);

    // --- the builders, one per page type ---

    void KbuildInputRoutingPage (juce::int32 variant);
    void KbuildMixerPage();
    void KbuildOutputRoutingPage();
    void KbuildInputOverviewPage();
    void KbuildOutputOverviewPage();
    void KbuildInputChannelPage();
    void KbuildCompressorPage();
    void KbuildOutputChannelSection();
    void KbuildOutputStripPage();
    void KbuildOutputProcessingPage();
    void KbuildDynamicEQPage();
    void KbuildRMSCompressorPage();
    void KbuildLimiterPage();
    void KbuildFIRPage();
    void KbuildPresetSection();

private:
    struct KOverviewLayout;
    struct KRoutingLayout;

    void kbuildPage();

    // What the channel pages of both sides share: colours, labels, dials, toggles (reading
    // "Bypass" when asked) and the tab bar of the channels, the shown channel's marked.
    static std::vector<std::pair<int, juce::var>> kgetPageItemColours();
    void kaddPageLabel (const juce::String& text, juce::Rectangle<int> bounds);
    void kaddPageDial (int objectID, const KParameterAddress& address, juce::Rectangle<int> bounds, juce::int32 style);
    void kaddPageToggle (const KParameterAddress& address, juce::Rectangle<int> bounds, bool readsBypass);
    void kaddChannelTabs (const juce::StringArray& names);

    // What the input channel strip and the compressor page share.
    /** One input's compressor from its bypass button (at the origin) to its LED; the bounds
        planned last, where the compressor page goes on. Needs the control data. */
    juce::Rectangle<int> kaddInputCompressorGroup (juce::Point<int> origin, juce::uint8 channel);

    void kbuildOverviewPage (const KOverviewLayout& layout);
    void kbuildRoutingPage (const KRoutingLayout& layout);
    void kbringUpDrawingItem (std::unique_ptr<KSizableComponent> made, juce::Rectangle<int> bounds,
                              const std::vector<std::pair<int, juce::var>>& properties);
    void kbringUpFactoryControl (std::unique_ptr<KControlBaseComponent> made, KDSPData* entry, const KControlRecipe& recipe);
    juce::TextButton* kmakeButton (const KButtonRecipe& recipe);
    void ktellActionListeners (juce::int32 action, juce::int32 side, juce::uint8 index);
    void ktoggleLink (juce::Button& toggle, int position);
    bool kpresetButtonClicked (juce::Button* button);
    void kimportSpeakerParameters();
    void kimportPreset();
    void ksavePreset();

    juce::uint64 deviceID = 0;
    KControlDSPData* controlData = nullptr;
    juce::int32 pageType = -1;
    juce::uint8 channelIndex = 0;
    juce::Component* content = nullptr; // owned by the viewport
    juce::OwnedArray<KBaseObject> items;
    juce::OwnedArray<juce::Component> views;
    juce::Array<KControlBaseComponent*> subscriptions;
    std::array<juce::OwnedArray<juce::TextButton>, kNumButtonLists> buttonLists;
    std::array<std::unique_ptr<juce::TextButton>, kNumSingleButtons> singleButtons;
    juce::Array<KProcessorPanelActionListener*> actionListeners;
    juce::OwnedArray<KProcessorNameBox> nameBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProcessorControlPanelT4)
};
