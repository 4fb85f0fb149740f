/*
 * Keeps a set of CAN pages, one editor per page, and builds new ones from a named template. A new
 * page is loaded, then named and given its bus ID, and only then handed to the base container,
 * which owns it from there. Nothing here refuses a bus ID already in use, so callers ask for a
 * free one first. The bus and name queries scan the current children afresh and store nothing.
 */
#include "project/KCANControllerContainer.h"

#include "dsp/KUniqueName.h"
#include "foundation/KLogger.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

#include <memory>

namespace
{
    bool canControllerIsPage (KBaseObject* child)
    {
        return dynamic_cast<KControlPanelCANContainer*> (child) != nullptr;
    }
}

KCANControllerContainer::KCANControllerContainer()
{
    KsetAcceptedChildTags ({ KProjectXml::CAN_PANEL });
}

KCANControllerContainer::~KCANControllerContainer() = default;

bool KCANControllerContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = kEditorLayout;
    // The result is true even when no page yields an editor, so an empty list is not a failure.
    kcreateChildEditors (kCANPageEditorObjectID, parentView, editors, canControllerIsPage);
    return true;
}

KBaseObject* KCANControllerContainer::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    return kcreateChildEditor (kCANPageEditorObjectID, parentView, child, canControllerIsPage,
                               "KCANControllerContainer->KcreateObjectEditorForChild: Child not found!");
}

KBaseObject* KCANControllerContainer::KcreateDefaultChild()
{
    KUtility::KwriteLog (K_LOG_ERROR, "KCANControllerContainer::KcreateDefaultChild: CAN Controller does not support create default child");
    return nullptr;
}

KBaseObject* KCANControllerContainer::KcreateSpecificChild (const juce::String& resourceName, const juce::String& pageName,
                                                            juce::uint8 busID)
{
    std::unique_ptr<KControlPanelCANContainer> page;
    // A bus ID above 15, kNoFreeBusID (99) included, leaves page null and so ends in the failure
    // branch below.
    if (busID <= kHighestBusID)
        page = KObjectFactory::KcreateObjectAs<KControlPanelCANContainer> (kCANPageObjectID, kgetModelObject(), nullptr);

    // The null test must come first; a page whose template fails to load is deleted by its
    // unique_ptr on return.
    if (page == nullptr || ! page->KloadContainerXMLFromResource (resourceName))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCANControllerContainer::KcreateSpecificChild: Error creating child web panel :"
                                                  + resourceName + " ID :" + juce::String ((int) busID));
        return nullptr;
    }

    // These are set before KaddChild, which makes the name unique and tells the listeners, so they
    // meet a finished page.
    page->KsetName (pageName);
    page->KsetBusID (busID);
    page->KsetResourceName (resourceName);

    auto* added = page.release();
    KaddChild (added);
    return added;
}

juce::uint8 KCANControllerContainer::KgetFreeBusID() const
{
    // Counting upwards gives the lowest gap: with 0, 1 and 3 used, the answer is 2.
    for (int busID = 0; busID <= kHighestBusID; ++busID)
        if (KisBusIDFree ((juce::uint8) busID))
            return (juce::uint8) busID;
    return kNoFreeBusID;
}

bool KCANControllerContainer::KisBusIDFree (juce::uint8 busID) const
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (const auto* page = dynamic_cast<const KControlPanelCANContainer*> (KgetChild (i)); page != nullptr && page->KgetBusID() == busID)
            return false;
    return true;
}

juce::String KCANControllerContainer::KgetUniquePanelName (const juce::String& name) const
{
    KUniqueName taken;
    const auto take = [&taken] (const juce::String& pageName)
    {
        // A page's two names, or those of two pages, may coincide, so each is entered once.
        if (! taken.KhasName (pageName))
            taken.KaddName (pageName);
    };
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (const auto* page = dynamic_cast<const KControlPanelCANContainer*> (KgetChild (i)))
        {
            take (page->KgetName());
            take (page->KgetPanelName());
        }

    // A candidate must pass both the container's registry and the taken names, hence the loop. If
    // a page's name without bus text is "Panel", the registry may allow "Panel", but taken turns
    // it into "Panel 1", which is tested against both again. Nothing is reserved.
    auto unique = KgetUniqueChildName (name);
    while (taken.KhasName (unique))
        unique = KgetUniqueChildName (taken.KgetUniqueName (unique));
    return unique;
}

bool KCANControllerContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::CAN_CONTROLLER,
                                       [&] { return KNamedContainer::KsaveXML (stream, a, b, c); });
}
