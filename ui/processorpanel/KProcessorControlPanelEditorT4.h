#pragma once

#include "ui/processorpanel/KProcessorControlPanelEditor.h"
#include "ui/processorpanel/KProcessorControlPanelT4.h"
#include "ui/processorpanel/KProcessorPanelActionListener.h"

#include <array>
#include <memory>

class KControlDSPData;

/** The live editor of the T4 processor: six tab buttons over a stack of pages, one page shown
    at a time. Its constructor makes every page: seven fixed ones (input routing, mixer, output
    routing, input and output overview, compressor, presets) and one per input and per output
    channel of the shared parameter model; the input overview starts shown. A page's buttons
    come back through KprocessorPanelAction and show a channel or the compressor page.

    Switching always hides the old page before the new one is shown, so that only the shown
    page keeps its DSP subscriptions. Without a parameter record no page is made and the
    editor shows its tabs over nothing. Message thread only. */
class KProcessorControlPanelEditorT4 : public KProcessorControlPanelEditor,
                                       public KProcessorPanelActionListener
{
public:
    static constexpr int kObjectID = 220100;
    /** The device model of the T4 processor, whose unit's tile opens this editor. */
    static constexpr int kT4DeviceObjectID = 702200;
    /** The device model of the T2 processor: its input routing page is the variant. */
    static constexpr int kT2DeviceObjectID = 702210;
    /** The pages sit below the tab row. */
    static constexpr int kPageTop = 65;

    /** The fixed pages, in the order they are made (and deleted in reverse). */
    enum KFixedPage : int
    {
        kInputRoutingPage = 0,
        kMixerPage,
        kOutputRoutingPage,
        kInputOverviewPage,
        kOutputOverviewPage,
        kCompressorPage,
        kPresetPage,
        kNumFixedPages
    };

    /** The tab buttons, left to right. */
    enum KTab : int
    {
        kInputSelectTab = 0,
        kInputsTab,
        kMixerTab,
        kOutputsTab,
        kOutputSelectTab,
        kPresetTab,
        kNumTabs
    };

    /** The parent is not used; the device ID comes as two halves, low first (the factory
        gives zeros). The pages bind to the shared parameter model. */
    KProcessorControlPanelEditorT4 (juce::Component* parent, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh);

    /** The same on another parameter model (not owned; null or one without a record gives no
        pages). */
    KProcessorControlPanelEditorT4 (juce::Component* parent, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh,
                                    KControlDSPData* controlData);

    /** The tabs go first ("Preset" back to "Input Select"), then the output and input channel
        pages, then the fixed pages from the presets back to the input routing. */
    ~KProcessorControlPanelEditorT4() override;

    /** Action 0 shows the channel page of (side, index), action 1 the compressor page; an
        index past the pages, another side or another action changes nothing. */
    void KprocessorPanelAction (juce::int32 action, juce::int32 side, juce::uint8 index) override;

    /** A tab shows its page; a click on the shown page's tab, on a tab without a page or on
        any other button changes nothing. */
    void buttonClicked (juce::Button* button) override;

    /** Every page gets the area below the tabs. */
    void resized() override;

    /** Scales the tabs and the content of every page uniformly. */
    void KsetZoomScale (float scale) override;

    // --- what the editor holds ---

    KProcessorControlPanelT4* KgetCurrentPage() const noexcept { return currentPage; }
    KProcessorControlPanelT4* KgetFixedPage (KFixedPage page) const;
    const juce::OwnedArray<KProcessorControlPanelT4>& KgetInputChannelPages() const noexcept { return inputChannelPages; }
    const juce::OwnedArray<KProcessorControlPanelT4>& KgetOutputChannelPages() const noexcept { return outputChannelPages; }
    juce::TextButton* KgetTab (KTab tab) const;

private:
    void kbuildPages (KControlDSPData* controlData);
    void kbuildTabs();
    juce::int32 kinputRoutingPageType() const;
    void kshowPage (KProcessorControlPanelT4* page);

    KProcessorControlPanelT4* currentPage = nullptr;
    std::array<std::unique_ptr<KProcessorControlPanelT4>, kNumFixedPages> fixedPages;
    juce::OwnedArray<KProcessorControlPanelT4> inputChannelPages;
    juce::OwnedArray<KProcessorControlPanelT4> outputChannelPages;
    std::array<std::unique_ptr<juce::TextButton>, kNumTabs> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProcessorControlPanelEditorT4)
};
