#pragma once

#include "app/KMultiPageEditorPanel.h"
#include "ui/widgets/KTabSelectionTitleBar.h"

#include <memory>

/** The panel of a site master in the project: under its title a tab bar switches between the
    device's web pages (the multi-page machinery with its page list), its scheduler editor and
    its 3rd-party control list editor. The tab of an editor the device did not hand over does
    not change the content. Each tab also sets the component palette's mode. Owns the two list
    editors. Message thread only. */
class KSiteManagerEditorPanel : public KMultiPageEditorPanel,
                                public KTabSelectionTitleBarListener
{
public:
    static constexpr int kWebPagesTab = 0;
    static constexpr int kSchedulerTab = 1;
    static constexpr int kThirdPartyControlTab = 2;

    /** Palette modes of the tabs. */
    static constexpr int kWebPagesPalette = 4;
    static constexpr int kSchedulerPalette = 5;
    static constexpr int kNoPalette = 0;

    static constexpr int kTabBarHeight = 25;
    static constexpr juce::uint32 kTabColour = 0xffeaeaea;

    /** Factory object IDs of the two list editors. */
    static constexpr int kThirdPartyControlEditorObjectID = 220014;
    static constexpr int kSchedulerEditorObjectID = 220015;

    explicit KSiteManagerEditorPanel (KBaseTitleBarPanel* owner);
    ~KSiteManagerEditorPanel() override;

    /** For a site master (anything else is logged and ignored): the page editors become the
        pages of its web server, the scheduler and 3rd-party control editors are taken out of
        the array and kept; a missing one is logged, the rest still works. */
    void KsetSiteManagerEditors (KBaseObject* parent, juce::OwnedArray<KBaseObject>& editors, KBaseContainer* container);

    /** Switches the content when the tab changes; sets the palette's mode for every tab. */
    void KtabSelected (int tabIndex);
    void KtabSelectionChanged (int tabIndex, const juce::String& tabName) override;

    int KgetCurrentTab() const noexcept { return currentTab; }
    KBaseEditor* KgetSchedulerEditor() const noexcept { return schedulerEditor.get(); }
    KBaseEditor* KgetThirdPartyControlEditor() const noexcept { return thirdPartyControlEditor.get(); }
    KBaseContainer* KgetScheduleContainer() const noexcept { return scheduleContainer; }
    KBaseContainer* KgetThirdPartyControlContainer() const noexcept { return thirdPartyControlContainer; }
    KTabSelectionTitleBar& KgetTabBar() noexcept { return *tabBar; }

    void resized() override;

private:
    int currentTab = kWebPagesTab;
    juce::Label tabBackground;
    std::unique_ptr<KTabSelectionTitleBar> tabBar;
    std::unique_ptr<KBaseEditor> schedulerEditor;
    std::unique_ptr<KBaseEditor> thirdPartyControlEditor;
    KBaseContainer* scheduleContainer = nullptr;         // not owned
    KBaseContainer* thirdPartyControlContainer = nullptr; // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSiteManagerEditorPanel)
};
