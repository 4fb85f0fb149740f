/*
 * Builds a processor's control panel from a configuration loaded into a control device: the panel
 * containers among the device's children become pages, and at most one page is shown as a child of
 * the panel. The pages are bound to containers held by that device, so KclearPages has to drop the
 * pages before the device. A page asks for another one by name, and the handler turns the name
 * into an index for kchangePage, which also moves the control subscription. Resizing scales each
 * page to the panel.
 */
#include "ui/processorpanel/KProcessorControlPanel.h"

#include "devices/KPembraControlDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/KObjectFactory.h"
#include "project/KNamedContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "ui/editors/KControlDisplay.h"

KProcessorControlPanel::KProcessorControlPanel (juce::Component* parent, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh)
    : KProcessorControlPanelEditor (parent, deviceIDLow, deviceIDHigh)
{
    KsetupLookAndFeel();
    KloadControlPanelFromConfig (deviceID);
    // Loading already shows page 0 when there is one. After a failed load pages is empty, and
    // indexing it gives null, so nothing happens.
    KshowCurrentPage();
}

KProcessorControlPanel::~KProcessorControlPanel()
{
    KclearPages();
}

bool KProcessorControlPanel::KloadControlPanelFromConfig (juce::uint64 panelDeviceID)
{
    KclearPages();

    controlDevice = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (kControlDeviceObjectID, nullptr, nullptr);
    if (controlDevice == nullptr)
        return false;

    if (! KloadConfigInto (*controlDevice))
    {
        KUtility::KwriteLogText (K_LOG_INFO, juce::String ("MainControl->~KloadControlPanelFromConfig: Error Loading in File:") + kConfigResourceName);
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kLoadErrorMessage));
        return false;
    }

    // Takes the children by display order from 0 up and ends at the first number that no child
    // has: orders 0, 1 and 3 give only the first two. Among children with the same order, the
    // first one counts.
    for (int number = 0;; ++number)
    {
        KBaseObject* found = nullptr;
        for (int i = 0; i < controlDevice->KgetNumChildren() && found == nullptr; ++i)
            if (controlDevice->KgetChild (i)->KgetDisplayOrder() == number)
                found = controlDevice->KgetChild (i);
        if (found == nullptr)
            break;

        // A child of another type uses up its number without giving a page, so page indices can
        // fall behind display orders.
        auto* container = dynamic_cast<KPembraControlPanelContainer*> (found);
        if (container == nullptr)
            continue;

        auto display = KObjectFactory::KcreateObjectAs<KControlDisplay> (kPageDisplayObjectID, nullptr, static_cast<KBaseObject*> (container));
        if (display == nullptr)
            continue;
        display->KinstantiateContainerGUIComponent();
        display->KaddPageChangeListener (this);
        display->KsetDrawingItemsClickThrough();
        // The document's controls address the processor by its parameter model alone: they
        // serve the processor that this panel shows.
        if (panelDeviceID != 0)
            display->KremapControlsToDevice (panelDeviceID);
        // The page passes from the unique pointer to pages.
        pages.add (display.release());
    }

    if (! pages.isEmpty())
        kchangePage (0);
    return true;
}

void KProcessorControlPanel::KclearPages()
{
    // Pages are added only once a device exists, so without one there is nothing to clear. This
    // also makes a second call harmless.
    if (controlDevice == nullptr)
        return;

    for (auto* page : pages)
    {
        KsetPageSubscription (*page, false, false);
        if (page->getParentComponent() == this)
            removeChildComponent (page);
        page->KremoveAllChildComponents();
    }
    pages.clear();
    currentPage = -1;
    controlDevice.reset();
}

void KProcessorControlPanel::kchangePage (int page)
{
    if (page < 0 || page >= pages.size())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KProcessorControlPanel->kchangePage: Invalid Page Number" + juce::String (page));
        return;
    }

    // When currentPage is out of range, as the -1 set by KclearPages is, the lookup gives null and
    // there is no page to take down.
    if (auto* shown = pages[currentPage]; shown != nullptr && shown->getParentComponent() == this)
    {
        KsetPageSubscription (*shown, false, true);
        removeChildComponent (shown);
    }

    currentPage = page;
    auto* next = pages.getUnchecked (page);
    next->setVisible (true);
    if (next->getParentComponent() != this)
        addChildComponent (next, -1);
    KsetPageSubscription (*next, true, true);
}

void KProcessorControlPanel::KshowCurrentPage()
{
    if (auto* page = pages[currentPage]; page != nullptr && page->getParentComponent() != this)
    {
        page->setVisible (true);
        addChildComponent (page, -1);
    }
}

bool KProcessorControlPanel::KloadConfigInto (KPembraControlDevice& device)
{
    return device.KloadFromControlPanelConfig();
}

// Callers pass a as true for the page that comes in and false for one that goes, and b as false
// only when clearing.
void KProcessorControlPanel::KsetPageSubscription (KControlDisplay& page, bool a, bool b)
{
    page.KsetControlSubscription (a, b);
}

//==============================================================================
void KProcessorControlPanel::KpageChangeRequestHandler (const juce::String& pageName)
{
    // The first page with the name wins, and an unknown name leaves the shown page in place.
    for (int i = 0; i < pages.size(); ++i)
    {
        auto* container = dynamic_cast<KNamedContainer*> (pages.getUnchecked (i)->KgetBoundContainer());
        const juce::String name = container != nullptr ? container->KgetName() : juce::String();
        if (name == pageName)
        {
            kchangePage (i);
            return;
        }
    }
}

void KProcessorControlPanel::KpageLogoutRequestHandler()
{
    KUtility::KwriteLog (K_LOG_INFO, "KProcessorControlPanel->KpageLogoutRequestHandler");
}

void KProcessorControlPanel::KpanelLogoutRequestHandler()
{
    KUtility::KwriteLog (K_LOG_INFO, "KProcessorControlPanel->KpanelLogoutRequestHandler");
}

void KProcessorControlPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // Hidden pages are scaled too, because kchangePage adds a page just as it is.
    for (auto* page : pages)
    {
        auto* container = page->KgetBoundContainer();
        if (container == nullptr || container->KgetContainerWidth() <= 0 || container->KgetContainerHeight() <= 0)
            continue;
        // The smaller ratio makes the whole container fit: a 1000 x 600 container in an 800 x 600
        // panel gets 0.8, not 1.0.
        const float scale = juce::jmin ((float) width / (float) container->KgetContainerWidth(),
                                        (float) height / (float) container->KgetContainerHeight());
        // A panel without width or height gives 0, which must not reach the division below.
        if (scale <= 0.0f)
            continue;
        page->setTransform (juce::AffineTransform::scale (scale));
        // Bounds are set before scaling, so dividing by the scale makes the page fill the panel:
        // 800 x 600 at 0.8 becomes 1000 x 750.
        page->setBounds (0, 0, (int) ((float) width / scale), (int) ((float) height / scale));
    }
}
