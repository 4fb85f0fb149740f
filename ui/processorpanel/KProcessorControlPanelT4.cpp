/*
 * Builds one page of live controls inside a scrolling viewport, binds the controls to entries of
 * the parameter model and handles button clicks. The constructor stores its arguments and lets
 * kbuildPage pick the builder for the page type. The helpers turn recipes into a model, kept in
 * items, with a view made by that model, kept in views, or into plain JUCE labels and buttons.
 * KsetPageVisible switches the subscriptions of the controls that follow the page together with
 * its visibility. A click is told apart by the list that holds the button, and the position in
 * that list gives the channel.
 */
#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include "dsp/KControlDSPData.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KParameterBlocks.h"
#include "foundation/KDeviceLinkTable.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "ui/canvas/KGUIComponent.h"

namespace
{
    constexpr int kLiveDisplayMode = 1;
    // The link buttons must be added channel by channel in runs of this length, because
    // ktoggleLink derives both channel and group from the list position.
    constexpr int kLinkGroupsPerChannel = 4;

    constexpr juce::uint32 kScrollBarThumb = 0xFFC0C0C0;
    constexpr juce::uint32 kScrollBarTrack = 0x1FC0C0C0;
    constexpr juce::uint32 kScrollBarBackground = 0xFF707070;

    /** The entry of a block through its own class's lookup; null when the block is of
        another class. */
    template <typename Block, typename... Arguments>
    KDSPData* entryOf (KParameterBase* block, Arguments... arguments)
    {
        auto* typed = dynamic_cast<Block*> (block);
        return typed != nullptr ? typed->KgetDSPData (arguments...) : nullptr;
    }
}

KProcessorControlPanelT4::KProcessorControlPanelT4 (KControlDSPData* data, juce::int32 type, juce::uint32 deviceIDLow,
                                                    juce::uint32 deviceIDHigh, juce::uint8 channel)
    : juce::Viewport (juce::String()),
      deviceID ((juce::uint64) deviceIDLow | ((juce::uint64) deviceIDHigh << 32))
{
    content = new juce::Component();
    // Passing true hands content to the viewport, which deletes it. The helpers add children to
    // content and kbuildPage switches on pageType, so all the members set here must be in place
    // before that call.
    setViewedComponent (content, true);
    controlData = data;
    pageType = type;
    channelIndex = channel;
    kbuildPage();

    setColour (juce::ScrollBar::thumbColourId, juce::Colour (kScrollBarThumb));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (kScrollBarTrack));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (kScrollBarBackground));
}

KProcessorControlPanelT4::~KProcessorControlPanelT4()
{
    // Views listen to their models: they go while the models still stand.
    views.clear (true);
    items.clear (true);
    subscriptions.clear();
    actionListeners.clear();
    // The buttons are children of content but not owned by it. They are deleted here, before the
    // viewport base deletes content.
    for (auto slot = singleButtons.rbegin(); slot != singleButtons.rend(); ++slot)
        slot->reset();
    for (auto list = buttonLists.rbegin(); list != buttonLists.rend(); ++list)
        list->clear (true);
}

void KProcessorControlPanelT4::kbuildPage()
{
    // The numbers are shared with the page type tables of KProcessorControlPanelEditorT4, so both
    // must change together. An unknown type gives an empty page, without an error.
    switch (pageType)
    {
        case 0:  KbuildInputRoutingPage (0); break;
        case 1:  KbuildMixerPage(); break;
        case 2:  KbuildOutputRoutingPage(); break;
        case 3:  KbuildInputOverviewPage(); break;
        case 4:  KbuildOutputOverviewPage(); break;
        case 5:  KbuildInputChannelPage(); break;
        case 6:  KbuildCompressorPage(); break;
        case 7:  KbuildOutputChannelSection(); break;
        case 8:  KbuildOutputStripPage(); break;
        case 9:  KbuildOutputProcessingPage(); break;
        case 10: KbuildDynamicEQPage(); break;
        case 11: KbuildRMSCompressorPage(); break;
        case 12: KbuildLimiterPage(); break;
        case 13: KbuildFIRPage(); break;
        case 14: KbuildPresetSection(); break;
        case 15: KbuildInputRoutingPage (15); break;
        default: break;
    }
}

//==============================================================================
void KProcessorControlPanelT4::KaddActionListener (KProcessorPanelActionListener* listener)
{
    if (listener != nullptr)
        actionListeners.addIfNotAlreadyThere (listener);
}

void KProcessorControlPanelT4::KsetPageVisible (bool visible)
{
    // Controls whose recipe does not set followsPage are not in this list, so hiding the page
    // leaves their subscription as it is.
    for (auto* control : subscriptions)
        control->KsetDSPSubscription (visible);
    setVisible (visible);
}

void KProcessorControlPanelT4::KsetContentScale (float scale)
{
    // A call replaces the last transform, so 1.5 followed by 1 gives the original size, not 1.5
    // times it. The viewport keeps its own bounds.
    if (content != nullptr)
        content->setTransform (juce::AffineTransform::scale (scale));
}

void KProcessorControlPanelT4::KaddLabel (const juce::String& text, juce::Rectangle<int> bounds, const juce::var& objectColour,
                                          const juce::var& borderColour, const juce::var& textColour)
{
    kaddDrawingItem<KDrawingLabelComponent> (kDrawingLabelObjectID, bounds,
                                             { { kComponentColourProperty, objectColour },
                                               { kBorderColourProperty, borderColour },
                                               { kTextColourProperty, textColour },
                                               { kLabelTextProperty, text } });
}

void KProcessorControlPanelT4::kbringUpDrawingItem (std::unique_ptr<KSizableComponent> made, juce::Rectangle<int> bounds,
                                                    const std::vector<std::pair<int, juce::var>>& properties)
{
    auto* item = made.get();
    // items owns the model from here on. Size and properties are set before kbringUpView because
    // the new view takes its data and bounds from the model there.
    items.add (made.release());
    item->KsetComponentSizeAndPosition (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    for (const auto& [number, value] : properties)
        item->KsetPropertyData (number, value);
    kbringUpView (*item);
}

void KProcessorControlPanelT4::paint (juce::Graphics&) {}

juce::int32 KProcessorControlPanelT4::KgetPageSide() const noexcept
{
    // Side 0 selects the input channel pages in the editor. The input overview, input channel and
    // compressor pages (3, 5, 6) answer 0, and other types answer 1.
    return (pageType == 3 || pageType == 5 || pageType == 6) ? 0 : 1;
}

juce::TextButton* KProcessorControlPanelT4::KgetSingleButton (int slot) const
{
    return juce::isPositiveAndBelow (slot, kNumSingleButtons) ? singleButtons[(size_t) slot].get() : nullptr;
}

//==============================================================================
void KProcessorControlPanelT4::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    const auto positionIn = [button] (const juce::OwnedArray<juce::TextButton>& list) {
        return list.indexOf (dynamic_cast<juce::TextButton*> (button));
    };

    // The list position is sent as the channel, so buttons must be added in channel order. The
    // third filter button of the input overview (type 3) sends action 0, side 0, index 2, and the
    // editor shows its third input channel page. The compressor index is sent too, but the
    // editor's compressor action does not use it.
    if (const int k = positionIn (buttonLists[kFilterButtons]); k >= 0)
        ktellActionListeners (0, KgetPageSide(), (juce::uint8) k);
    else if (const int c = positionIn (buttonLists[kCompressorButtons]); c >= 0)
        ktellActionListeners (1, KgetPageSide(), (juce::uint8) c);
    else if (const int n = positionIn (buttonLists[kChannelButtons]); n >= 0)
        ktellActionListeners (0, KgetPageSide(), (juce::uint8) n);
    else if (const int l = positionIn (buttonLists[kLinkButtons]); l >= 0)
        ktoggleLink (*button, l);
    else
        kpresetButtonClicked (button);
}

void KProcessorControlPanelT4::ktellActionListeners (juce::int32 action, juce::int32 side, juce::uint8 index)
{
    // Runs from the last added to the first, so a listener that drops out during its own call
    // makes the loop skip nobody; an index past a shortened list gives null.
    for (int i = actionListeners.size(); --i >= 0;)
        if (auto* listener = actionListeners[i])
            listener->KprocessorPanelAction (action, side, index);
}

void KProcessorControlPanelT4::ktoggleLink (juce::Button& toggle, int position)
{
    // The state is flipped here by hand, so link buttons need clickingTogglesState false in their
    // recipe: JUCE would otherwise flip the button before this call and the two would cancel out.
    toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification);
    const int side = pageType == 4 ? 1 : 0;
    // Position 6 gives channel 6 / 4 = 1 and group 6 % 4 = 2.
    const auto channel = (juce::uint8) (position / kLinkGroupsPerChannel);
    auto* table = KDeviceLinkTable::KgetInstance();
    if (toggle.getToggleState())
        table->KsetLink (deviceID, side, position % kLinkGroupsPerChannel, channel);
    else
        table->KremoveLink (deviceID, side, channel);
}

//==============================================================================
KDSPData* KProcessorControlPanelT4::kfindDSPEntry (const KParameterAddress& address) const
{
    if (controlData == nullptr || (address.side != 0 && address.side != 1))
        return nullptr;

    auto* block = controlData->KgetParameter (address.side, address.blockType, address.blockIndex);
    if (block == nullptr)
        return nullptr;

    // Lookups differ by class: blocks such as gain and mute need the channel, others also the code
    // of the value, and the EQ, mixer and DYMEQ blocks a second index between the two.
    const auto channel = address.channel;
    const auto second = address.secondIndex;
    const int code = address.code;
    switch (address.blockType)
    {
        case K_BLOCK_GAIN:        return entryOf<KParameterGain> (block, channel);
        case K_BLOCK_MUTE:        return entryOf<KParameterMute> (block, channel);
        case K_BLOCK_POLARITY:    return entryOf<KParameterPolarity> (block, channel);
        case K_BLOCK_DELAY:       return entryOf<KParameterDelay> (block, channel, code);
        case K_BLOCK_LOW_SHELF:
        case K_BLOCK_HIGH_SHELF:  return entryOf<KParameterHLShelf> (block, channel, code);
        case K_BLOCK_EQ:          return entryOf<KParameterPEQ> (block, channel, second, code);
        case K_BLOCK_HPF:
        case K_BLOCK_LPF:         return entryOf<KParameterHLPF> (block, channel, code);
        case K_BLOCK_COMPRESSOR:  return entryOf<KParameterComperssor> (block, channel, code);
        case K_BLOCK_METER:       return entryOf<KParameterMeter> (block, channel);
        case K_BLOCK_MIXER:       return entryOf<KParameterMixer> (block, channel, second, code);
        case K_BLOCK_FIR:         return entryOf<KParameterFIR> (block, channel, code);
        case K_BLOCK_DYMEQ:       return entryOf<KParameterDymeq> (block, channel, second, code);
        case K_BLOCK_LIMITER:     return entryOf<KParameterLimiter> (block, channel, code);
        case K_BLOCK_ALLPASS:     return entryOf<KParameterAllPassSecond> (block, channel, code);
        default:                  return nullptr;
    }
}

void KProcessorControlPanelT4::kbringUpFactoryControl (std::unique_ptr<KControlBaseComponent> made, KDSPData* entry,
                                                       const KControlRecipe& recipe)
{
    auto* control = made.get();
    items.add (made.release());

    if (entry != nullptr)
    {
        // The entry makes an identifier for this page's device, and the control takes ownership of
        // it. It must be handed over before KupdateDSPParameterCache, which needs it to bind the
        // control.
        std::unique_ptr<KDSPParameterID> identifier = entry->KcreateParameterIDForDevice (deviceID);
        control->KaddDSPParameterID (std::move (identifier));
    }
    // Without an identifier this logs and the control stays unbound.
    control->KupdateDSPParameterCache();
    control->KremapToNewDevice (deviceID, nullptr);

    control->KsetComponentSizeAndPosition (recipe.bounds.getX(), recipe.bounds.getY(), recipe.bounds.getWidth(),
                                           recipe.bounds.getHeight());

    auto* dial = dynamic_cast<KControlDialComponent*> (control);
    auto* button = dynamic_cast<KControlButtonComponent*> (control);
    if (recipe.style.has_value())
    {
        // The same number means a dial type for a dial and a button type for a button; a control
        // of another kind ignores it. The horizontal slider is the one dial style with a setter of
        // its own.
        const auto style = *recipe.style;
        if (dial != nullptr && style == kHorizontalSimpleSliderStyle)
            dial->KsetHorizontalSimpleSliderType();
        else if (dial != nullptr)
            dial->KsetDialType (style);
        else if (button != nullptr)
            button->KsetButtonType (style);
    }

    // Applied after the style, so a property has the last word where both set the same thing.
    for (const auto& [number, value] : recipe.properties)
        control->KsetPropertyData (number, value);

    // Dials and buttons follow the device-link table through this reference.
    if (dial != nullptr || button != nullptr)
    {
        const auto& address = recipe.address;
        control->KsetChannelLinkContext (deviceID, 0, address.side, address.blockType, address.blockIndex,
                                         (juce::uint8) address.code, address.channel, address.secondIndex);
    }

    kbringUpView (*control);

    if (recipe.followsPage)
        subscriptions.add (control);
}

bool KProcessorControlPanelT4::kbringUpView (KBaseObject& model)
{
    // The unique_ptr deletes the view when it turns out not to be a component; the model then
    // stays in items without a view.
    std::unique_ptr<KGUIComponent> view (model.KcreateGUIComponent (nullptr));
    auto* component = dynamic_cast<juce::Component*> (view.get());
    if (component == nullptr)
        return false;

    view->KobtainDataFromModel();
    view->KapplyBounds();
    view->KsetDisplayMode (kLiveDisplayMode, false);
    view.release();
    component->setVisible (true);
    // The -1 puts the view on top, so where items overlap the one built later covers the earlier.
    content->addAndMakeVisible (component, -1);
    views.add (component);
    return true;
}

juce::Label* KProcessorControlPanelT4::kaddPlainLabel (const KPlainLabelRecipe& recipe)
{
    auto made = std::make_unique<juce::Label> (juce::String(), juce::String());
    auto* label = made.get();
    // Plain labels have no model; views owns them next to the model views, so the destructor
    // deletes both together.
    views.add (std::move (made));
    label->setText (recipe.text, juce::dontSendNotification);
    label->setBounds (recipe.bounds);
    label->setColour (juce::Label::backgroundColourId, recipe.background);
    label->setColour (juce::Label::textColourId, recipe.textColour);
    label->setFont (juce::Font (recipe.fontHeight, recipe.fontStyle));
    label->setJustificationType (recipe.justification);
    content->addAndMakeVisible (label, -1);
    return label;
}

juce::TextButton* KProcessorControlPanelT4::kmakeButton (const KButtonRecipe& recipe)
{
    auto button = std::make_unique<juce::TextButton> (recipe.text);
    button->setBounds (recipe.bounds);
    button->setColour (juce::TextButton::buttonColourId, recipe.button);
    if (recipe.buttonOn.has_value())
        button->setColour (juce::TextButton::buttonOnColourId, *recipe.buttonOn);
    button->setColour (juce::TextButton::textColourOffId, recipe.textOff);
    button->setColour (juce::TextButton::textColourOnId, recipe.textOn);
    if (recipe.radioGroup != 0)
        button->setRadioGroupId (recipe.radioGroup, juce::dontSendNotification);
    button->setClickingTogglesState (recipe.clickingTogglesState);
    button->addListener (this);
    content->addAndMakeVisible (button.get(), -1);
    // The caller must take ownership at once; content holds the button as a child without owning
    // it.
    return button.release();
}

juce::TextButton* KProcessorControlPanelT4::kaddListButton (KButtonList list, const KButtonRecipe& recipe)
{
    if (! juce::isPositiveAndBelow ((int) list, (int) kNumButtonLists))
        return nullptr;
    // The place in the list is what buttonClicked works from, so the order of calls matters.
    return buttonLists[(size_t) list].add (kmakeButton (recipe));
}

juce::TextButton* KProcessorControlPanelT4::kaddSingleButton (int slot, const KButtonRecipe& recipe)
{
    if (! juce::isPositiveAndBelow (slot, kNumSingleButtons))
        return nullptr;
    // The old button is deleted first, so it has left content before its replacement is added.
    singleButtons[(size_t) slot].reset();
    singleButtons[(size_t) slot].reset (kmakeButton (recipe));
    return singleButtons[(size_t) slot].get();
}

void KProcessorControlPanelT4::ksetContentSize (int width, int height)
{
    // This is the size before KsetContentScale; the viewport scrolls when the result is larger
    // than its view area.
    content->setSize (width, height);
}
