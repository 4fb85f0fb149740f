/*
 * Sorts a device's editors into web pages, which go to the multi-page base class, and two list
 * editors held here, then swaps them as the tab bar reports selections. KsetSiteManagerEditors
 * fills the two slots; a tab change arrives through KtabSelectionChanged and ends in KtabSelected,
 * which binds the editor, sets leftInset and calls resized() for the new layout. What resized()
 * and the destructor do depends on whether KgetEditor() is one of the two list editors, since
 * those are owned here.
 */
#include "app/KSiteManagerEditorPanel.h"

#include "app/KSidePanels.h"
#include "devices/KCalvoriaSMDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "ui/editors/KAvailableHeightEditor.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KControlPanelEditor.h"

namespace
{
    // Interface text rows of the tab names.
    constexpr int kTextWebPagesTab = 702;
    constexpr int kTextSchedulerTab = 703;
    constexpr int kTextThirdPartyControlTab = 704;

    // Below the tab bar: its top gap and the panel's bottom edge.
    constexpr int kListEditorMargin = 29;
    // Also the side gap of the tab band. The 29 above equals this gap, the 25 of kTabBarHeight and
    // this gap again, so the three change together.
    constexpr int kTabBarMargin = 2;

    /** Takes the editor out of the array into the slot, deleting the one held before. */
    void ktakeEditor (juce::OwnedArray<KBaseObject>& editors, KBaseEditor* editor, std::unique_ptr<KBaseEditor>& slot)
    {
        // False keeps the array from deleting the editor, which the slot owns from the next line
        // on.
        editors.removeObject (editor, false);
        slot.reset (editor);
    }
}

KSiteManagerEditorPanel::KSiteManagerEditorPanel (KBaseTitleBarPanel* owner)
    : KMultiPageEditorPanel (owner)
{
    tabBackground.setColour (juce::Label::backgroundColourId, juce::Colour (kTabColour));
    // Added before the tab bar, so it stays behind it.
    addAndMakeVisible (tabBackground);

    // The band under the title bar that the tabs take.
    topInset = kTabBarHeight;

    // The order must match kWebPagesTab, kSchedulerTab and kThirdPartyControlTab, as the bar
    // reports a tab by its index.
    const juce::StringArray tabNames { KUtility::KgetLocalizedText (kTextWebPagesTab), KUtility::KgetLocalizedText (kTextSchedulerTab),
                                       KUtility::KgetLocalizedText (kTextThirdPartyControlTab) };
    tabBar = std::make_unique<KTabSelectionTitleBar> (tabNames, juce::Colour (kTabColour));
    tabBar->KaddListener (this);
    addAndMakeVisible (*tabBar);
}

KSiteManagerEditorPanel::~KSiteManagerEditorPanel()
{
    // Neither list editor may stay the shown one once deleted.
    if (KgetEditor() != nullptr && (KgetEditor() == schedulerEditor.get() || KgetEditor() == thirdPartyControlEditor.get()))
        kdetachEditor();
    schedulerEditor.reset();
    thirdPartyControlEditor.reset();
    tabBar->KremoveListener (this);
    tabBar.reset();
    scheduleContainer = nullptr;
    thirdPartyControlContainer = nullptr;
}

//==============================================================================
void KSiteManagerEditorPanel::KsetSiteManagerEditors (KBaseObject* parent, juce::OwnedArray<KBaseObject>& editors, KBaseContainer* container)
{
    // A null container fails the cast too; the return then leaves the array and the panel
    // untouched.
    auto* device = dynamic_cast<KCalvoriaSMDevice*> (container);
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSiteManagerEditorPanel::KsetSiteManagerEditors. Invalid container object! Abort.");
        return;
    }

    juce::OwnedArray<KBaseObject> pageEditors;
    // No increment here: a removal moves the next object to index i. With a page, the scheduler
    // editor and an unknown object, i stays 0 for two rounds and reaches 1 only after the unknown
    // one, which remains the caller's.
    for (int i = 0; i < editors.size();)
    {
        auto* object = editors[i];
        auto* editor = dynamic_cast<KBaseEditor*> (object);
        if (dynamic_cast<KControlPanelEditor*> (object) != nullptr)
        {
            editors.removeObject (object, false);
            pageEditors.add (object);
        }
        else if (editor != nullptr && object->KgetObjectID() == kSchedulerEditorObjectID)
        {
            ktakeEditor (editors, editor, schedulerEditor);
        }
        else if (editor != nullptr && object->KgetObjectID() == kThirdPartyControlEditorObjectID)
        {
            ktakeEditor (editors, editor, thirdPartyControlEditor);
        }
        else
        {
            ++i;
        }
    }

    KsetPages (parent, pageEditors, device->KgetWebServerContainer());
    scheduleContainer = device->KgetScheduleContainer();
    thirdPartyControlContainer = device->KgetThirdPartyControlContainer();

    // Tests the slots, so an editor kept from an earlier call counts as present.
    if (schedulerEditor == nullptr || thirdPartyControlEditor == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KSiteManagerEditorPanel::KsetSiteManagerEditors. Not all editors are available! Abort.");
}

//==============================================================================
void KSiteManagerEditorPanel::KtabSelectionChanged (int tabIndex, const juce::String&)
{
    KtabSelected (tabIndex);
}

void KSiteManagerEditorPanel::KtabSelected (int tabIndex)
{
    // Also keeps the index into modes below within its three entries.
    if (tabIndex < kWebPagesTab || tabIndex > kThirdPartyControlTab)
        return;

    // Selecting the current tab again skips the swap but still sets the palette mode.
    if (tabIndex != currentTab)
    {
        currentTab = tabIndex;
        if (tabIndex == kWebPagesTab)
        {
            ksetPageListShown (true);
            kshowPage (KgetCurrentPage());
            leftInset = kisPageListCollapsed() ? kCollapsedPageListWidth : kgetPageListWidth();
            KgetPageList().setVisible (true);
        }
        else
        {
            ksetPageListShown (false);
            auto* listEditor = tabIndex == kSchedulerTab ? schedulerEditor.get() : thirdPartyControlEditor.get();
            if (listEditor != nullptr)
                kbindEditor (listEditor);
            leftInset = 0;
            KgetPageList().setVisible (false);
        }
        // Comes after the binding because resized() sizes the editor that KgetEditor() returns.
        resized();
    }

    const int modes[] = { kWebPagesPalette, kSchedulerPalette, kNoPalette };
    KComponentSelectionPanel::KgetInstance()->KgetPalette().KsetPaletteMode (modes[tabIndex]);
}

//==============================================================================
void KSiteManagerEditorPanel::resized()
{
    const int titleHeight = KgetTitleBarHeight();
    KMultiPageEditorPanel::resized();

    // For a panel 400 wide and 600 high with a title of 30, the band is 396 by 25 at (2, 32) and
    // ends at 57; a list editor gets 600 - 30 - 29 = 541.
    const juce::Rectangle<int> band (kTabBarMargin, titleHeight + kTabBarMargin, getWidth() - 2 * kTabBarMargin, kTabBarHeight);
    tabBackground.setBounds (band);
    if (tabBar != nullptr)
        tabBar->setBounds (band);

    auto* shown = KgetEditor();
    // Web pages keep the layout the base class gave them.
    if (shown == nullptr || (shown != schedulerEditor.get() && shown != thirdPartyControlEditor.get()))
        return;
    if (auto* listEditor = dynamic_cast<KAvailableHeightEditor*> (shown))
    {
        listEditor->KsetAvailableHeight (getHeight() - titleHeight - kListEditorMargin);
        listEditor->KupdateEditorSize();
    }
}
