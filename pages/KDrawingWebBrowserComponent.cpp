/*
 * Keeps the settings of a web browser item on a control page: an address, a menu bar flag and
 * three button flags for reload, back and forward. The buttons depend on the bar: the property
 * list shows them as off while it is hidden, and hiding it through a property clears them. Loading
 * and saving carry all five values, cloning only the address. The item has no web output and logs
 * a warning instead.
 */
#include "pages/KDrawingWebBrowserComponent.h"

#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"

namespace
{
    // Attribute names of the stored file, used by both loading and saving, so the two stay in step
    // only through these constants.
    constexpr const char* browserURLAttribute = "WEB_URL";
    constexpr const char* browserMenuAttribute = "WEB_MENU";
    constexpr const char* browserReloadAttribute = "WEB_RELOAD";
    constexpr const char* browserBackAttribute = "WEB_BACK";
    constexpr const char* browserForwardAttribute = "WEB_FORWARD";

    constexpr int browserPropertyURL = 147;
    constexpr int browserPropertyMenu = 148;
    constexpr int browserPropertyBack = 149;
    constexpr int browserPropertyForward = 150;
    constexpr int browserPropertyReload = 151;
}

KDrawingWebBrowserComponent::KDrawingWebBrowserComponent() = default;
KDrawingWebBrowserComponent::~KDrawingWebBrowserComponent() = default;

void KDrawingWebBrowserComponent::KobjectInitialize()
{
    url.clear();
    showMenuBar = reloadButton = backButton = forwardButton = false;
    kinitialiseDrawing (kItemOptionFlags, 300, 200);
}

void KDrawingWebBrowserComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KExpandableComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KDrawingWebBrowserComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDrawingWebBrowserComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Only the address is copied. The target keeps its own menu bar and button flags.
    target->url = url;
}

bool KDrawingWebBrowserComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KExpandableComponent::KloadXMLAttribute (element))
        return false;

    url = element.getStringAttribute (browserURLAttribute);
    // The flags are read independently of each other. A file with WEB_RELOAD set but no WEB_MENU
    // keeps reloadButton true, though the property list shows it as off.
    showMenuBar = kreadBoolAttribute (element, browserMenuAttribute);
    reloadButton = kreadBoolAttribute (element, browserReloadAttribute);
    backButton = kreadBoolAttribute (element, browserBackAttribute);
    forwardButton = kreadBoolAttribute (element, browserForwardAttribute);
    return true;
}

bool KDrawingWebBrowserComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // An unset flag yields true without writing, so the chain below goes on to the next one. Only
    // a failed write gives false and ends it.
    const auto flag = [&stream] (bool set, const char* name) { return ! set || kwriteAttribute (stream, name, KObjectXml::TRUE_TEXT); };

    return KExpandableComponent::KsaveXMLAttribute (stream, b, c)
        && (url.isEmpty() || kwriteAttribute (stream, browserURLAttribute, KUtility::KescapeXMLText (url)))
        && flag (showMenuBar, browserMenuAttribute)
        && flag (reloadButton, browserReloadAttribute)
        && flag (backButton, browserBackAttribute)
        && flag (forwardButton, browserForwardAttribute);
}

bool KDrawingWebBrowserComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = kisPropertyReadOnly (editFlag, editableFlag);
    if (! KSizableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (browserPropertyURL, readOnly, url);
    list.KsetProperty (browserPropertyMenu, readOnly, showMenuBar);

    // Without the bar its buttons are shown off and cannot be edited.
    list.KsetProperty (browserPropertyReload, readOnly || ! showMenuBar, showMenuBar && reloadButton);
    list.KsetProperty (browserPropertyBack, readOnly || ! showMenuBar, showMenuBar && backButton);
    list.KsetProperty (browserPropertyForward, readOnly || ! showMenuBar, showMenuBar && forwardButton);
    return true;
}

bool KDrawingWebBrowserComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber == browserPropertyURL)
    {
        // The address is stored without comparison, so setting the same text again still reports a
        // change, unlike the flags below.
        url = value.toString();
        return kreportPropertyChange();
    }

    // Pointing at the chosen flag lets the comparison, the assignment and the menu bar rule be
    // written once for all four.
    bool* target = nullptr;
    switch (propertyNumber)
    {
        case browserPropertyMenu:    target = &showMenuBar; break;
        case browserPropertyReload:  target = &reloadButton; break;
        case browserPropertyBack:    target = &backButton; break;
        case browserPropertyForward: target = &forwardButton; break;
        default: return false;
    }

    const bool newValue = (bool) value;
    // False here means that nothing changed, and callers cannot tell it from the false for an
    // unknown number.
    if (newValue == *target)
        return false;

    *target = newValue;

    // A button flag set while the bar is off is kept; switching the bar off clears them.
    if (target == &showMenuBar && ! showMenuBar)
        reloadButton = backButton = forwardButton = false;

    // Reached only after a flag has really changed. Buttons cleared along with the bar are covered
    // by this one report.
    return kreportPropertyChange();
}

// Leaves the streams, the page map and both counters untouched. It returns true, so the omitted
// item is not reported to the caller as a failure.
bool KDrawingWebBrowserComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    KUtility::KwriteLog (K_LOG_WARNING, "KDrawingWebBrowserComponent::KgenerateWebFiles: no web form for a web browser item, not written");
    return true;
}
