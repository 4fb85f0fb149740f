/*
 * Keeps a button that links to a page, with its type, page name, label and picture, and passes
 * them through XML, the inspector and the web page. buttonType steers the output: it decides
 * whether the inspector offers label or picture, and which object type the web entry gets. The
 * page name is stored as given and turned into a link when the web entry is written. The logout
 * kinds at the end reuse the button's property list and take the page out of it.
 */
#include "pages/KDrawingPageButtonComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KPathTexts.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "pages/KPageXmlNames.h"

namespace
{
    constexpr const char* pageButtonPageAttribute = "PAGE_NAME";

    constexpr int pageButtonPropertyPage = 21;
    constexpr int pageButtonPropertyLabel = 83;
    constexpr int pageButtonPropertyImage = 84;
    constexpr int pageButtonPropertyType = 85;

    /** Logout buttons name no page: the inspector does not offer it. */
    bool pageButtonWithoutPage (KDrawingPageButtonComponent& button, KObjectPropertyList& list, bool editFlag, bool editableFlag)
    {
        // The qualified name switches off virtual dispatch. A plain call on a logout button would
        // land in its override, which calls this helper again, without end.
        if (! button.KDrawingPageButtonComponent::KgetPropertyData (list, editFlag, editableFlag))
            return false;

        // Has to follow the call above, which sets the page property; a reset before it would be
        // undone.
        list.KresetProperty (pageButtonPropertyPage);
        return true;
    }
}

KDrawingPageButtonComponent::KDrawingPageButtonComponent() = default;
KDrawingPageButtonComponent::~KDrawingPageButtonComponent() = default;

void KDrawingPageButtonComponent::KobjectInitialize()
{
    buttonType = kTextButton;
    pageName.clear();
    label.clear();
    image.name.clear();
    image.systemImage = true;
    kinitialiseDrawing (kItemOptionFlags, 80, 40);
}

void KDrawingPageButtonComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KExpandableComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KDrawingPageButtonComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDrawingPageButtonComponent::KobjectClone: Invalid object type!");
        return;
    }

    // The base values are already in the clone at this point, also when the class check above has
    // failed.
    target->pageName = pageName;
    target->label = label;
    target->image.name = image.name;
}

bool KDrawingPageButtonComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KExpandableComponent::KloadXMLAttribute (element))
        return false;

    // A file without the attribute gives a text button.
    buttonType = kreadIntegerAttribute (element, KPageXml::BUTTON_TYPE, kTextButton);
    pageName = element.getStringAttribute (pageButtonPageAttribute);
    label = KUtility::KreadLineTextAttribute (element, KObjectXml::NAME);
    image.KloadXMLAttributes (element);
    return true;
}

bool KDrawingPageButtonComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // Type 0 is left out of the file, and a missing type loads as kTextButton, so saving and
    // loading agree only while kTextButton is 0. Omitted attributes count as success and keep the
    // chain going.
    return KExpandableComponent::KsaveXMLAttribute (stream, b, c)
        && (buttonType == 0 || kwriteAttribute (stream, KPageXml::BUTTON_TYPE, juce::String (buttonType)))
        && (pageName.isEmpty() || kwriteAttribute (stream, pageButtonPageAttribute, KUtility::KescapeXMLText (pageName)))
        && (label.isEmpty() || kwriteAttribute (stream, KObjectXml::NAME, KUtility::KescapeXMLText (label)))
        && image.KsaveXMLAttributes (stream);
}

bool KDrawingPageButtonComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = kisPropertyReadOnly (editFlag, editableFlag);
    if (! KSizableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (pageButtonPropertyType, readOnly, buttonType);
    list.KsetProperty (pageButtonPropertyPage, readOnly, pageName);

    // The inspector offers the one that the button shows; a type that is neither of the two gets
    // no such property.
    if (buttonType == kTextButton)
        list.KsetProperty (pageButtonPropertyLabel, readOnly, label);
    else if (buttonType == kImageButton)
        list.KsetProperty (pageButtonPropertyImage, readOnly, image.name);

    return true;
}

bool KDrawingPageButtonComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The base is asked first, so a number that it accepts does not reach the switch.
    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case pageButtonPropertyPage:
            pageName = value.toString();
            return kreportPropertyChange();

        case pageButtonPropertyLabel:
            label = value.toString();
            return kreportPropertyChange();

        case pageButtonPropertyImage:
            image.name = value.toString();
            // The bytes present still belong to the earlier name; the flag says so until
            // KloadImage succeeds.
            needsLoading = true;
            return kreportPropertyChange();

        case pageButtonPropertyType:
        {
            const int newType = (int) value;
            // Choosing the present type again marks nothing as modified. The caller gets the same
            // false as for an unknown property number.
            if (newType == buttonType)
                return false;

            buttonType = newType;
            return kreportPropertyChange();
        }

        default:
            return false;
    }
}

// A file base of "A&B" ends up as PAGE=A%26B.html, so the ampersand does not start a second query
// value. The ending is added after the escaping because its characters need none.
juce::String KDrawingPageButtonComponent::KgetWebPageLink (const juce::String& pageName)
{
    // The file the page writer made for that name, as a query value: no page name can reach
    // outside the web folder or end the link early.
    return "cgi/KLogin.php?PAGE=" + juce::URL::addEscapeChars (KUtility::KgetWebPageFileBase (pageName), true) + ".html";
}

bool KDrawingPageButtonComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                     int& pageIndex, int& objectCounter)
{
    // A type that is neither of the two still takes an index and gets an entry, with an empty
    // object type.
    const char* objectType = buttonType == kTextButton ? "PageButton" : (buttonType == kImageButton ? "PageImageButton" : "");
    const auto name = kgetWebObjectName();

    juce::String properties;
    // Written first and with its own comma, because the label and page that follow are there for
    // each type.
    if (buttonType == kImageButton)
        properties << "image:" << kgetWebText (image.name) << ", ";

    // The link is escaped twice for two readers: as a query value inside KgetWebPageLink, then as
    // a JavaScript string here. No comma follows, as kwriteWebEntry closes the object next.
    properties << "objLabel:" << kgetWebText (label, true) << ", page:" << kgetWebText (KgetWebPageLink (pageName)) << "\n";

    // The three ids share the stem of the script entry: for component 12 they are K_12_Obj,
    // K_12_Name and K_12_Action.
    return kwriteWebEntry (page, script, pageMap, pageIndex, objectCounter, objectType, properties,
                           "   <!-- Page Button -->\n"
                           "   <div class=\"KButtonObject\" id=\"" + name + "_Obj\" >\n"
                           "   <div class=\"KButtonName\" id=\"" + name + "_Name\"></div>\n"
                           "   <div class=\"KButtonAction\" id=\"" + name + "_Action\"></div>\n"
                           "   </div>\n");
}

bool KDrawingPageButtonComponent::KloadImage (juce::String& errorText)
{
    // A failed load leaves needsLoading as it was, so the load can be repeated.
    if (! image.KloadImage (errorText))
        return false;

    needsLoading = false;
    return true;
}

bool KDrawingPageButtonComponent::KloadImageFile (const juce::String& path, juce::String& errorText)
{
    return image.KloadImageFile (path, errorText);
}

bool KDrawingPageButtonComponent::KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    return image.KaddToPanelImageConfig (config, warningFlag, warningText);
}

//==============================================================================
bool KDrawingPageLogoutButtonComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    // Starts from the plain button's list, so a property added there appears here too.
    return pageButtonWithoutPage (*this, list, editFlag, editableFlag);
}

bool KDrawingPanelLogoutButtonComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    // Shares the helper with the page logout button; a change made there reaches both.
    return pageButtonWithoutPage (*this, list, editFlag, editableFlag);
}
