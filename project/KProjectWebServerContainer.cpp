/*
 * Asks for one editor per web page rather than one for the whole container, and makes new pages
 * through the object factory. Both editor methods pass webServerIsPage as the test for which
 * children count as pages, so they go by the same rule.
 */
#include "project/KProjectWebServerContainer.h"

#include "foundation/KLogger.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

namespace
{
    // A null child counts as no page, since dynamic_cast of null gives null.
    bool webServerIsPage (KBaseObject* child)
    {
        return dynamic_cast<KControlPanelWebContainer*> (child) != nullptr;
    }
}

KProjectWebServerContainer::KProjectWebServerContainer()
{
    KsetAcceptedChildTags ({ KProjectXml::WEB_PANEL });
}

KProjectWebServerContainer::~KProjectWebServerContainer() = default;

bool KProjectWebServerContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = kEditorLayout;
    kcreateChildEditors (kWebPageEditorObjectID, parentView, editors, webServerIsPage);
    // True even when there are no pages and the list gains no editor.
    return true;
}

KBaseObject* KProjectWebServerContainer::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    return kcreateChildEditor (kWebPageEditorObjectID, parentView, child, webServerIsPage,
                               "KProjectWebServerContainer->KcreateObjectEditorForChild: Child not found!");
}

KBaseObject* KProjectWebServerContainer::KcreateDefaultChild()
{
    // The unique_ptr owns the page until KaddChild takes it over; the pointer returned at the end
    // is not the caller's to delete.
    std::unique_ptr<KBaseObject> page (KBaseObject::KcreateObject (kWebPageObjectID, kgetModelObject(), nullptr));
    if (page == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KProjectWebServerContainer::KcreateDefaultChild: Error creating child web panel");
        return nullptr;
    }

    return KaddChild (std::move (page));
}

bool KProjectWebServerContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::WEB_SERVER,
                                       [&] { return KNamedContainer::KsaveXML (stream, a, b, c); });
}
