/*
 * Puts a processor's pages and a row of tabs into one editor and decides which page is live. The
 * constructor sets up the look-and-feel, builds the pages from the parameter record, builds the
 * tabs and then shows the input overview. A page changes in two ways, by a tab click or by an
 * action sent up from a button inside a page, and both end in kshowPage, which moves currentPage.
 * That pointer is borrowed: the array and the two lists own the pages. Without a record it stays
 * null and neither way has an effect.
 */
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "dsp/KControlDSPData.h"
#include "proxies/KCalvoriaDeviceProxy.h"

namespace
{
    /** One tab: its text, its page, its place in the row and the edges it shares. */
    struct KTabRecipe
    {
        const char* text;
        // Named here because tab order and page order differ: the second tab, "Inputs", leads to
        // fixed page 3.
        KProcessorControlPanelEditorT4::KFixedPage page;
        int x;
        int width;
        int connectedEdges;
    };

    // The tabs end at 25 + 30 = 55, ten above kPageTop (65); a taller row needs a larger kPageTop.
    constexpr int kTabTop = 25;
    constexpr int kTabHeight = 30;
    constexpr int kTabRadioGroup = 1;
    constexpr int kLeftEdge = juce::Button::ConnectedOnLeft;
    constexpr int kRightEdge = juce::Button::ConnectedOnRight;

    // Each tab starts where the one before it ends.
    constexpr KTabRecipe kTabRecipes[KProcessorControlPanelEditorT4::kNumTabs] = {
        { "Input Select", KProcessorControlPanelEditorT4::kInputRoutingPage, 25, 100, kRightEdge },
        { "Inputs", KProcessorControlPanelEditorT4::kInputOverviewPage, 125, 68, kLeftEdge | kRightEdge },
        { "Mixer", KProcessorControlPanelEditorT4::kMixerPage, 193, 68, kLeftEdge | kRightEdge },
        { "Outputs", KProcessorControlPanelEditorT4::kOutputOverviewPage, 261, 68, kLeftEdge | kRightEdge },
        { "Output Select", KProcessorControlPanelEditorT4::kOutputRoutingPage, 329, 100, kLeftEdge | kRightEdge },
        { "Preset", KProcessorControlPanelEditorT4::kPresetPage, 429, 68, kLeftEdge },
    };

    /** The page type of each fixed page (the input routing page's is decided per device). */
    constexpr juce::int32 kFixedPageTypes[KProcessorControlPanelEditorT4::kNumFixedPages] = { 0, 1, 2, 3, 4, 6, 14 };
    constexpr juce::int32 kInputRoutingVariant = 15;
    constexpr juce::int32 kInputChannelPageType = 5;
    constexpr juce::int32 kOutputChannelPageType = 7;

    // These match the numbers KProcessorControlPanelT4::buttonClicked sends; change both sides
    // together.
    constexpr juce::int32 kShowChannelAction = 0;
    constexpr juce::int32 kShowCompressorAction = 1;
}

KProcessorControlPanelEditorT4::KProcessorControlPanelEditorT4 (juce::Component* parent, juce::uint32 deviceIDLow,
                                                                juce::uint32 deviceIDHigh)
    : KProcessorControlPanelEditorT4 (parent, deviceIDLow, deviceIDHigh, KControlDSPData::KgetInstance())
{
}

KProcessorControlPanelEditorT4::KProcessorControlPanelEditorT4 (juce::Component* parent, juce::uint32 deviceIDLow,
                                                                juce::uint32 deviceIDHigh, KControlDSPData* controlData)
    : KProcessorControlPanelEditor (parent, deviceIDLow, deviceIDHigh)
{
    // The base constructor has made one already, which this call replaces and deletes. It must
    // come before kbuildTabs, as the tabs refer to the look they are given.
    KsetupLookAndFeel();
    kbuildPages (controlData);
    kbuildTabs();
    kshowPage (fixedPages[kInputOverviewPage].get());
}

KProcessorControlPanelEditorT4::~KProcessorControlPanelEditorT4()
{
    currentPage = nullptr;
    // The tabs use the look-and-feel owned by the base class, so they must be gone before the base
    // is destroyed.
    for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab)
        tab->reset();
    for (int i = outputChannelPages.size(); --i >= 0;)
        outputChannelPages.remove (i);
    for (int i = inputChannelPages.size(); --i >= 0;)
        inputChannelPages.remove (i);
    for (auto page = fixedPages.rbegin(); page != fixedPages.rend(); ++page)
        page->reset();
}

//==============================================================================
void KProcessorControlPanelEditorT4::kbuildPages (KControlDSPData* controlData)
{
    // The channel counts are read here once, while the editor is constructed; a later change of
    // the record adds or removes no pages.
    const auto* record = controlData != nullptr ? controlData->KgetConfiguration() : nullptr;
    if (record == nullptr)
        return;

    const auto low = (juce::uint32) (deviceID & 0xffffffffu);
    const auto high = (juce::uint32) (deviceID >> 32);
    const auto makePage = [&] (juce::int32 pageType, juce::uint8 channel) {
        auto page = std::make_unique<KProcessorControlPanelT4> (controlData, pageType, low, high, channel);
        page->KaddActionListener (this);
        return page;
    };

    for (int i = 0; i < kNumFixedPages; ++i)
    {
        const auto pageType = i == kInputRoutingPage ? kinputRoutingPageType() : kFixedPageTypes[i];
        fixedPages[(size_t) i] = makePage (pageType, 0);
    }
    // addChildComponent leaves a page hidden; it appears when kshowPage reaches it.
    for (auto& page : fixedPages)
        addChildComponent (page.get(), -1);

    for (int i = 0; i < record->inputCount; ++i)
        addChildComponent (inputChannelPages.add (makePage (kInputChannelPageType, (juce::uint8) i).release()), -1);
    for (int i = 0; i < record->outputCount; ++i)
        addChildComponent (outputChannelPages.add (makePage (kOutputChannelPageType, (juce::uint8) i).release()), -1);
}

juce::int32 KProcessorControlPanelEditorT4::kinputRoutingPageType() const
{
    // Only a T2 that has been discovered shows the variant; looking must not make a manager.
    auto* manager = KPhysicalDeviceManager::KfindInstance();
    // Each link of this chain may be missing, and then the plain type 0 is used. The choice is
    // made once, while the pages are built, so a device discovered later does not change it.
    auto* device = manager != nullptr ? dynamic_cast<KPembraDSPPhysicalDevice*> (manager->KgetPhysicalDevice (deviceID)) : nullptr;
    auto* proxy = device != nullptr ? dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy()) : nullptr;
    const auto* definition = proxy != nullptr ? proxy->KgetDeviceDefinition() : nullptr;
    return definition != nullptr && definition->KgetID() == kT2DeviceObjectID ? kInputRoutingVariant : kFixedPageTypes[kInputRoutingPage];
}

void KProcessorControlPanelEditorT4::kbuildTabs()
{
    for (int i = 0; i < kNumTabs; ++i)
    {
        const auto& recipe = kTabRecipes[i];
        auto tab = std::make_unique<juce::TextButton> (recipe.text);
        tab->setBounds (recipe.x, kTabTop, recipe.width, kTabHeight);
        tab->setLookAndFeel (KgetLookAndFeel());
        tab->addListener (this);
        tab->setRadioGroupId (kTabRadioGroup, juce::dontSendNotification);
        tab->setClickingTogglesState (true);
        tab->setConnectedEdges (recipe.connectedEdges);
        addAndMakeVisible (tab.get());
        tabs[(size_t) i] = std::move (tab);
    }
    // Lights the tab without a click, since the constructor shows the matching page itself.
    tabs[kInputsTab]->setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
void KProcessorControlPanelEditorT4::kshowPage (KProcessorControlPanelT4* page)
{
    if (page == nullptr)
        return;
    // The old page lets go of its subscriptions before the new one takes its own.
    if (currentPage != nullptr)
        currentPage->KsetPageVisible (false);
    currentPage = page;
    currentPage->KsetPageVisible (true);
}

void KProcessorControlPanelEditorT4::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < kNumTabs; ++i)
    {
        if (tabs[(size_t) i].get() != button)
            continue;
        // The comparison is with the shown page, not the lit tab. After a channel page was opened
        // from the overview the "Inputs" tab is still lit, and clicking it again leads back.
        auto* target = fixedPages[(size_t) kTabRecipes[i].page].get();
        if (target != nullptr && target != currentPage)
            kshowPage (target);
        return;
    }
}

void KProcessorControlPanelEditorT4::KprocessorPanelAction (juce::int32 action, juce::int32 side, juce::uint8 index)
{
    if (action == kShowCompressorAction)
    {
        // Shown again even when it is the shown page: its controls subscribe afresh.
        kshowPage (fixedPages[kCompressorPage].get());
        return;
    }
    if (action != kShowChannelAction || (side != 0 && side != 1))
        return;

    // With two inputs, side 0 and index 1 show the second input page; index 2 is past the end and
    // ignored. The tabs keep their state.
    const auto& pages = side == 0 ? inputChannelPages : outputChannelPages;
    if (index < pages.size())
        kshowPage (pages[index]);
}

//==============================================================================
void KProcessorControlPanelEditorT4::resized()
{
    // In an editor 600 high the pages get y 65 and height 535. Hidden pages are sized too, so a
    // switch needs no layout.
    const juce::Rectangle<int> area (0, kPageTop, getWidth(), getHeight() - kPageTop);
    for (auto& page : fixedPages)
        if (page != nullptr)
            page->setBounds (area);
    for (auto* page : inputChannelPages)
        page->setBounds (area);
    for (auto* page : outputChannelPages)
        page->setBounds (area);
}

void KProcessorControlPanelEditorT4::KsetZoomScale (float scale)
{
    // The transform replaces the previous one, so the scale is absolute, and it works from the
    // origin: at 2 the tab at x 125 is drawn at x 250. Page bounds stay as they are; just their
    // content is scaled.
    const auto transform = juce::AffineTransform::scale (scale);
    for (auto& tab : tabs)
        if (tab != nullptr)
            tab->setTransform (transform);

    for (auto& page : fixedPages)
        if (page != nullptr)
            page->KsetContentScale (scale);
    for (auto* page : inputChannelPages)
        page->KsetContentScale (scale);
    for (auto* page : outputChannelPages)
        page->KsetContentScale (scale);
}

//==============================================================================
KProcessorControlPanelT4* KProcessorControlPanelEditorT4::KgetFixedPage (KFixedPage page) const
{
    // The enum's count value and other numbers out of range give null, as does a page that was not
    // made.
    return juce::isPositiveAndBelow ((int) page, (int) kNumFixedPages) ? fixedPages[(size_t) page].get() : nullptr;
}

juce::TextButton* KProcessorControlPanelEditorT4::KgetTab (KTab tab) const
{
    return juce::isPositiveAndBelow ((int) tab, (int) kNumTabs) ? tabs[(size_t) tab].get() : nullptr;
}
