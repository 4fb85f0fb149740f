#include "project/KControlPanelContainer.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "foundation/KTextConversions.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"
#include "ui/editors/KObjectPropertyList.h"

namespace
{
    constexpr const char* panelDefaultBackgroundColour = "transparentBlack";

    // The inspector's choice that puts the colour back to the page's default.
    constexpr const char* panelDefaultColourChoice = "DEFAULT";

    // Properties of the bases that a page does not show: no component ID, name, position,
    // size, colour or font entry.
    constexpr int panelHiddenProperties[] = { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 };

    constexpr int panelMessageImageNotFound = 80;
    constexpr int panelMessageImageTooLarge = 81;
    constexpr int panelMessageImageNotOpened = 82;

    // BG_IMAGE_DATA holds "<byte count>.<6-bit characters>". The framework's reader sizes the
    // block by the count before it looks at the characters, so a count that is negative or
    // larger than the characters can carry (a damaged file) is refused here first.
    bool panelDecodeImageData (const juce::String& text, juce::MemoryBlock& data)
    {
        const int dot = text.indexOfChar ('.');
        if (dot < 0)
            return false;

        const auto countText = text.substring (0, dot);
        const auto encodedLength = (juce::int64) (text.length() - dot - 1);
        if (! countText.containsOnly ("0123456789") || countText.length() > 18
            || countText.getLargeIntValue() > (encodedLength * 6 + 7) / 8)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelContainer::KloadXMLAttribute: Invalid background image data, image data not loaded");
            return false;
        }

        juce::MemoryBlock decoded;
        if (! decoded.fromBase64Encoding (text))
            return false;

        data.swapWith (decoded);
        return true;
    }
}

KControlPanelContainer::KControlPanelContainer (const char* pageElementName, const char* pageClassName, int containerKind, int pageMaskBit)
    : elementName (pageElementName), className (pageClassName), maskBit (pageMaskBit)
{
    KsetContainerKind (containerKind);
    KsetAcceptedChildTags ({ KProjectXml::COMPONENT });
    KsetPredefinedSizes ({ "800 x 600", "1000 x 750", "1200 x 900" }, { 800, 1000, 1200 }, { 600, 750, 900 }, true);
    KsetContainerSize (800, 600);
}

KControlPanelContainer::~KControlPanelContainer() = default;

void KControlPanelContainer::KobjectInitialize()
{
    backgroundColour = panelDefaultBackgroundColour;
    backgroundImageName.clear();
    systemImage = true;
    backgroundImageChanged = false;
    KNamedComponent::KobjectInitialize();
}

void KControlPanelContainer::KobjectClone (KBaseObject* clone, bool flag)
{
    KNamedComponent::KobjectClone (clone, flag);

    auto* page = dynamic_cast<KControlPanelContainer*> (clone);
    if (page == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelContainer::KobjectClone: Invalid object type!");
        return;
    }

    page->password = password;
    page->autoLogout = autoLogout;
    page->timeoutLogout = timeoutLogout;
    page->timeoutHome = timeoutHome;
    page->timeoutTime = timeoutTime;
    page->backgroundColour = backgroundColour;
    page->backgroundImageData = backgroundImageData;
    page->backgroundImageName = backgroundImageName;
    page->systemImage = systemImage;
    page->backgroundImageChanged = backgroundImageChanged;
}

bool KControlPanelContainer::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KNamedComponent::KloadXMLAttribute (element))
        return false;

    password = KDefinitionXml::KgetTextAttribute (element, KProjectXml::PASSWORD);
    autoLogout = KDefinitionXml::KgetFlagAttribute (element, KProjectXml::AUTO_LOGOUT);
    timeoutLogout = KDefinitionXml::KgetFlagAttribute (element, KProjectXml::TIMEOUT_LOGOUT);
    timeoutHome = KDefinitionXml::KgetFlagAttribute (element, KProjectXml::TIMEOUT_HOME);
    timeoutTime = KDefinitionXml::KgetIntegerAttribute (element, KProjectXml::TIMEOUT_TIME, kDefaultTimeoutTime);
    backgroundColour = element.getStringAttribute (KProjectXml::BG_COLOR, panelDefaultBackgroundColour);
    backgroundImageName = KDefinitionXml::KgetTextAttribute (element, KProjectXml::BG_IMAGE);
    panelDecodeImageData (KDefinitionXml::KgetTextAttribute (element, KProjectXml::BG_IMAGE_DATA), backgroundImageData);
    systemImage = KDefinitionXml::KgetFlagAttribute (element, KProjectXml::SYS);

    if (password.isEmpty())
    {
        autoLogout = false;
        timeoutLogout = false;
    }

    return true;
}

bool KControlPanelContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, elementName, [&] { return KNamedComponent::KsaveXML (stream, a, b, c); });
}

bool KControlPanelContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KNamedComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    const bool withPassword = password.isNotEmpty();
    const juce::String trueText (KProjectXml::TRUE_TEXT);

    const struct
    {
        bool written;
        const char* name;
        juce::String value;
    } attributes[] = {
        { withPassword, KProjectXml::PASSWORD, KUtility::KescapeXMLText (password) },
        { withPassword && autoLogout, KProjectXml::AUTO_LOGOUT, trueText },
        { withPassword && timeoutLogout, KProjectXml::TIMEOUT_LOGOUT, trueText },
        { timeoutHome, KProjectXml::TIMEOUT_HOME, trueText },
        { timeoutTime != kDefaultTimeoutTime, KProjectXml::TIMEOUT_TIME, juce::String (timeoutTime) },
        // Escaped although colour names need it not: a stored text must never break the file.
        { backgroundColour.isNotEmpty(), KProjectXml::BG_COLOR, KUtility::KescapeXMLText (backgroundColour) },
        { backgroundImageName.isNotEmpty(), KProjectXml::BG_IMAGE, KUtility::KescapeXMLText (backgroundImageName) },
        { ! KUtility::KhasNamedResource (backgroundImageName) && ! backgroundImageData.isEmpty(),
          KProjectXml::BG_IMAGE_DATA, backgroundImageData.toBase64Encoding() },
        { systemImage, KProjectXml::SYS, trueText },
    };

    for (const auto& attribute : attributes)
        if (attribute.written && ! kwriteAttribute (stream, attribute.name, attribute.value))
            return false;

    return true;
}

bool KControlPanelContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KNamedComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    for (int property : panelHiddenProperties)
        list.KresetProperty (property);

    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    const bool withPassword = password.isNotEmpty();

    list.KsetProperty (kPropertyPassword, readOnly, password);
    if (withPassword)
    {
        list.KsetProperty (kPropertyAutoLogout, readOnly, autoLogout);
        list.KsetProperty (kPropertyTimeoutLogout, readOnly, timeoutLogout);
    }

    if ((withPassword && timeoutLogout) || timeoutHome)
        list.KsetProperty (kPropertyTimeoutTime, readOnly, timeoutTime);

    list.KsetProperty (kPropertyTimeoutHome, readOnly, timeoutHome);
    return true;
}

bool KControlPanelContainer::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KNamedComponent::KsetPropertyData (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case kPropertyPassword:
            password = value.toString();
            if (password.isEmpty())
            {
                autoLogout = false;
                timeoutLogout = false;
            }
            break;

        case kPropertyAutoLogout:   autoLogout = (bool) value; break;
        case kPropertyTimeoutLogout: timeoutLogout = (bool) value; break;
        case kPropertyTimeoutHome:  timeoutHome = (bool) value; break;

        case kPropertyTimeoutTime:
            timeoutTime = (int) value;
            if (timeoutTime <= 0)
                timeoutTime = kDefaultTimeoutTime;
            break;

        default:
            return false;
    }

    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KControlPanelContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = 0;
    return kcreateEditorFromFactory (kControlPanelEditorObjectID, parentView, editors);
}

KBaseObject* KControlPanelContainer::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    if (child == nullptr || ! KisChild (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelContainer->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    return KBaseObject::KcreateObject (kControlPanelEditorObjectID, parentView, kgetModelObject());
}

bool KControlPanelContainer::KacceptsContainerMask (int mask)
{
    return maskBit >= 0 && (mask & (1 << maskBit)) != 0;
}

std::unique_ptr<KBaseObject> KControlPanelContainer::KcreateControlDisplay (KBaseObject* parent)
{
    return std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (kControlDisplayObjectID, parent, kgetModelObject()));
}

bool KControlPanelContainer::KremapControlDevices (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& dspDeviceIDs,
                                                   const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes,
                                                   int&, juce::String&)
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* control = dynamic_cast<KControlBaseComponent*> (KgetChild (i)))
            control->KremapDeviceIDs (deviceIDs, dspDeviceIDs, protocolData, dspTypes);

    return true;
}

bool KControlPanelContainer::KloadImageFile (const juce::String& path, juce::String& errorText)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (path.isEmpty() || file.getFullPathName().isEmpty() || file.isDirectory())
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageImageNotFound) + path;
        return false;
    }

    const auto size = file.getSize();
    if (size > kMaximumImageFileSize)
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageImageTooLarge) + juce::String (size);
        return false;
    }

    // A file that changed size since it was measured counts as unreadable rather than being
    // taken in part.
    juce::FileInputStream in (file);
    juce::MemoryBlock data;
    if (! in.openedOk() || in.readIntoMemoryBlock (data, (juce::pointer_sized_int) size) != (size_t) size)
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageImageNotOpened) + path;
        return false;
    }

    backgroundImageData.swapWith (data);
    return true;
}

bool KControlPanelContainer::KloadTemplateText (const juce::String& documentText, const juce::String& resourceName)
{
    juce::XmlDocument document (documentText);
    const auto root = document.getDocumentElement();
    const juce::String prefix = juce::String (className) + "->KloadContainerXMLFromResource: ";

    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Cannot Parse XML from resource:" + resourceName
                                                  + " *** Error : " + document.getLastParseError());
        return false;
    }

    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (elementName))
            return KloadXML (*child);

    KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Node NOT found:");
    return false;
}

bool KControlPanelContainer::kloadTemplateResource (const juce::String& resourceName)
{
    int size = 0;
    const char* data = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size);
    return KloadTemplateText (juce::String::fromUTF8 (data, data != nullptr ? size : 0), resourceName);
}

void KControlPanelContainer::ksetTouchPanelSizes (int smallWidth, int smallHeight)
{
    KsetPredefinedSizes ({ "TapviewS Landscape", "TapviewL Landscape", "TapviewS Portrait", "TapviewL Portrait", "360 x 640",
                           "800 x 480", "1024 x 620", "1024 x 768", "1920 x 1080", "1366 x 768" },
                         { smallWidth, 963, smallHeight, 601, 360, 800, 1024, 1024, 1920, 1366 },
                         { smallHeight, 601, smallWidth, 963, 640, 480, 620, 768, 1080, 768 },
                         true);
    KsetContainerSize (smallWidth, smallHeight);
}

void KControlPanelContainer::kofferBackgroundProperties (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    list.KsetProperty (kPropertyBackgroundColour, readOnly, backgroundColour);
    list.KsetProperty (kPropertyBackgroundImage, readOnly, backgroundImageName);
}

bool KControlPanelContainer::ktakeBackgroundProperty (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (propertyNumber == kPropertyBackgroundColour)
    {
        backgroundColour = value.toString();
        if (backgroundColour == panelDefaultColourChoice)
            backgroundColour.clear();
    }
    else if (propertyNumber == kPropertyBackgroundImage)
    {
        backgroundImageName = value.toString();
        backgroundImageChanged = backgroundImageName.isNotEmpty();
        if (backgroundImageName.isEmpty())
            backgroundImageData.reset();
    }
    else
    {
        return false;
    }

    const auto colour = backgroundColour;
    const auto image = backgroundImageName;
    kcallListeners (kgetContainerListeners(), [&] (KContainerListener& l) { l.KbackgroundChanged (colour, image); });
    KsetModifiedAndNotifyParent (true);
    return true;
}
