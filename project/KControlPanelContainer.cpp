/*
 * Gives the page kinds their shared behaviour: the page's settings pass between XML, the inspector
 * and clones, and its children are walked to re-target devices, collect IDs, gather pictures and
 * request reads. Loading a page without a password and clearing the password both switch the
 * logout flags off. The background image is a name plus bytes; a new name from the inspector sets
 * a changed mark, and KloadBackgroundImage must succeed before the bytes count as belonging to
 * that name. The control walks start from kgetControls, which leaves drawing items out, whereas
 * KsaveImageFiles visits the children itself because drawing items carry pictures too.
 */
#include "project/KControlPanelContainer.h"

#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KByteBlocks.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KMemoryBlockText.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KDrawingComponent.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"
#include "model/KObjectIDTable.h"
#include "model/KObjectPropertyList.h"

namespace
{
    // Stands in for an empty colour on loading and in the inspector, so both paths must keep using
    // this one constant.
    constexpr const char* panelDefaultBackgroundColour = "transparentBlack";

    // The inspector's choice that puts the colour back to the page's default.
    constexpr const char* panelDefaultColourChoice = "DEFAULT";

    // Properties of the bases that a page does not show: no component ID, name, position,
    // size, colour or font entry.
    constexpr int panelHiddenProperties[] = { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 };

    // Numbers for KgetLocalizedMessageText. The texts of 80, 81 and 82 are prefixes: the code
    // appends a path, a size or an earlier message to them, while 83 stands alone.
    constexpr int panelMessageImageNotFound = 80;
    constexpr int panelMessageImageTooLarge = 81;
    constexpr int panelMessageImageNotOpened = 82;
    constexpr int panelMessageNoImageName = 83;

    // The Lua driver container is known by its object ID: its pages may hold every control.
    constexpr int panelLuaDriverContainerObjectID = 130026;

    /** The generic primary identifier of a control of the kind, or null. */
    KDSPGenericParameterID* panelGenericIdentifier (const KControlBaseComponent& control, int kind)
    {
        // The kind is compared as well as the class because generic-protocol and Lua-driver
        // controls can both carry a generic identifier; the cast alone would mix the two in the
        // collected IDs.
        if (control.KgetParameterKind() != kind)
            return nullptr;
        return dynamic_cast<KDSPGenericParameterID*> (control.KgetFirstDSPParameterID());
    }

    /** Whether the primary identifier of a 3rd-party or generic-protocol control asks to be
        read periodically. */
    bool panelIsPeriodicRead (const KControlBaseComponent& control)
    {
        // May be null or of a class that does not fit the kind; the casts below then give null and
        // the answer is false.
        const auto* identifier = control.KgetFirstDSPParameterID();
        switch (control.KgetParameterKind())
        {
            case KControlBaseComponent::k3rdPartyParameter:
                if (const auto* thirdParty = dynamic_cast<const KDSP3rdPartyParameterID*> (identifier))
                    return thirdParty->KgetPeriodicRead();
                return false;

            case KControlBaseComponent::kGenericParameter:
                if (const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (identifier))
                    return generic->KisPeriodicRead();
                return false;

            // Lua-driver controls end here too, although their identifier can be generic, so
            // KreadPeriodicControls does not ask them for a read.
            default:
                return false;
        }
    }
}

// The two names are kept as pointers without copying the text, so a kind must pass text that lives
// at least as long as the page, such as string literals.
KControlPanelContainer::KControlPanelContainer (const char* pageElementName, const char* pageClassName, int containerKind, int pageMaskBit)
    : elementName (pageElementName), className (pageClassName), maskBit (pageMaskBit)
{
    KsetContainerKind (containerKind);
    KsetAcceptedChildTags ({ KProjectXml::COMPONENT });
    // The three lists run in step: entry 1 is shown as "1000 x 750" and stands for width 1000 and
    // height 750. A size added to one list must be added to the others at the same place.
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

    // A null clone also gives null here and takes the logged way out.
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
    KUtility::KcopyBytes (page->backgroundImageData, backgroundImageData);
    page->backgroundImageName = backgroundImageName;
    page->systemImage = systemImage;
    // The mark must travel with the name and the bytes. Without it, the clone of a page that waits
    // for a new image would present the old bytes as those of the new name.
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
    // An empty colour is written as no attribute, which reads as the default: it is the
    // default wherever it is taken in, so that the first save writes what every later one does.
    backgroundColour = element.getStringAttribute (KProjectXml::BG_COLOR);
    if (backgroundColour.isEmpty())
        backgroundColour = panelDefaultBackgroundColour;
    backgroundImageName = KDefinitionXml::KgetTextAttribute (element, KProjectXml::BG_IMAGE);
    KUtility::KdecodeMemoryBlockText (KDefinitionXml::KgetTextAttribute (element, KProjectXml::BG_IMAGE_DATA), backgroundImageData,
                                      "KControlPanelContainer::KloadXMLAttribute: Invalid background image data, image data not loaded");
    systemImage = KDefinitionXml::KgetFlagAttribute (element, KProjectXml::SYS);

    // An element may carry logout flags without a password. They are dropped here, as
    // KsetPropertyData does when the password is cleared, because a logout means nothing on a page
    // that asks for none.
    if (password.isEmpty())
    {
        autoLogout = false;
        timeoutLogout = false;
    }

    return true;
}

bool KControlPanelContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The kind's tag is wrapped around what the base writes, so a kind only passes its element
    // name to the constructor and needs no override of its own for the tag.
    return KProjectXml::KwriteElement (stream, elementName, [&] { return KNamedComponent::KsaveXML (stream, a, b, c); });
}

bool KControlPanelContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KNamedComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    const bool withPassword = password.isNotEmpty();
    const juce::String trueText (KProjectXml::TRUE_TEXT);

    // One row per attribute, in the order they appear in the file. All values are built before the
    // loop runs, also those of rows that are then skipped. For example, a page without password,
    // with time-out home on and a time of 300 writes TIMEOUT_HOME and TIMEOUT_TIME="300"; with a
    // time of 120 the second is left out and the load puts 120 back.
    const struct
    {
        // Whether the row carries information; a false row must read back as the same value when
        // the attribute is absent.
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

    // The write is tried only for rows that are wanted, and the first failure ends the loop.
    // Attributes written before it stay in the stream, so a caller must not use the output after
    // false.
    for (const auto& attribute : attributes)
        if (attribute.written && ! kwriteAttribute (stream, attribute.name, attribute.value))
            return false;

    return true;
}

bool KControlPanelContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KNamedComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // Has to follow the base call, which puts these entries into the list; done earlier, it would
    // remove nothing.
    for (int property : panelHiddenProperties)
        list.KresetProperty (property);

    // All three conditions must hold for editing: with both flags true but KisEditable() false,
    // the entries are still shown, only read-only.
    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    const bool withPassword = password.isNotEmpty();

    list.KsetProperty (kPropertyPassword, readOnly, password);
    if (withPassword)
    {
        list.KsetProperty (kPropertyAutoLogout, readOnly, autoLogout);
        list.KsetProperty (kPropertyTimeoutLogout, readOnly, timeoutLogout);
    }

    // The time matters only while some time-out uses it. Clearing the password also clears the
    // time-out logout, so this entry then disappears unless time-out home is on.
    if ((withPassword && timeoutLogout) || timeoutHome)
        list.KsetProperty (kPropertyTimeoutTime, readOnly, timeoutTime);

    list.KsetProperty (kPropertyTimeoutHome, readOnly, timeoutHome);
    return true;
}

// The base is asked first and, when it takes the property, its answer ends the call, so the
// modified mark at the end covers only the page's own properties.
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
                // Without this the flags would stay on unseen, since the inspector offers them
                // only with a password, and would be in force again once a new password is set.
                autoLogout = false;
                timeoutLogout = false;
            }
            break;

        case kPropertyAutoLogout:   autoLogout = (bool) value; break;
        case kPropertyTimeoutLogout: timeoutLogout = (bool) value; break;
        case kPropertyTimeoutHome:  timeoutHome = (bool) value; break;

        case kPropertyTimeoutTime:
            timeoutTime = (int) value;
            // Zero and negative times fall back to the default: -5 becomes 120. Text that is no
            // number converts to 0 and so becomes 120 as well.
            if (timeoutTime <= 0)
                timeoutTime = kDefaultTimeoutTime;
            break;

        // Leaves before the page is marked modified. The background properties 154 and 155 also
        // come here; they are taken by ktakeBackgroundProperty, which a kind that offers them has
        // to call itself.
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
    // The null test must stay first, as it keeps a null child from reaching KisChild.
    if (child == nullptr || ! KisChild (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlPanelContainer->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    return KBaseObject::KcreateObject (kControlPanelEditorObjectID, parentView, kgetModelObject());
}

bool KControlPanelContainer::KacceptsContainerMask (int mask)
{
    // The sign is tested first because shifting by a negative count is undefined. With mask bit 5
    // the tested value is 32, so a mask of 48 (32 + 16) is accepted and a mask of 16 is not.
    return maskBit >= 0 && (mask & (1 << maskBit)) != 0;
}

bool KControlPanelContainer::KholdsChild (KBaseObject& child)
{
    // Both tests are needed: the object ID must be one of the control-page IDs, and the object
    // must really be of a class that the walks and the display can handle.
    return KObjectIDTable::KisControlPageObjectID (child.KgetObjectID())
        && (dynamic_cast<KControlBaseComponent*> (&child) != nullptr || dynamic_cast<KDrawingComponent*> (&child) != nullptr);
}

std::unique_ptr<KBaseObject> KControlPanelContainer::KcreateControlDisplay (KBaseObject* parent)
{
    return std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (kControlDisplayObjectID, parent, kgetModelObject()));
}

bool KControlPanelContainer::KremapControlDevices (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& dspDeviceIDs,
                                                   const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes,
                                                   int&, juce::String&)
{
    for (auto* control : kgetControls())
        control->KremapDeviceIDs (deviceIDs, dspDeviceIDs, protocolData, dspTypes);

    return true;
}

void KControlPanelContainer::KsetControlLogicParameterDevice (juce::uint16 permID, juce::uint64 physicalID)
{
    for (auto* control : kgetControls())
    {
        // Controls of other kinds are passed over before their identifiers are looked at.
        if (control->KgetParameterKind() != KControlBaseComponent::kVendorParameter)
            continue;

        // Goes through all identifiers, not only the primary one, since a control may carry
        // several. Those of another DSP type keep the device they address.
        for (int i = 0; i < control->KgetNumParameterIDs(); ++i)
        {
            auto* vendor = dynamic_cast<KDSPKelvanParameterID*> (control->KgetDSPParameterID (i));
            if (vendor != nullptr && vendor->KgetDSPType() == KDSPKelvanParameterID::kDSPTypeTargetPath)
            {
                // The permanent ID and the physical ID name the same device, so they are changed
                // together.
                vendor->KsetDevicePermID (permID);
                vendor->KsetDevicePhysicalID (physicalID);
            }
        }
    }
}

void KControlPanelContainer::KcollectLuaDriverDeviceIDs (juce::Array<int>& objectIDs) const
{
    kcollectGenericObjectIDs (KControlBaseComponent::kLuaDriverParameter, objectIDs);
}

void KControlPanelContainer::KcollectGenericDeviceIDs (juce::Array<int>& objectIDs) const
{
    kcollectGenericObjectIDs (KControlBaseComponent::kGenericParameter, objectIDs);
}

void KControlPanelContainer::kcollectGenericObjectIDs (int kind, juce::Array<int>& objectIDs) const
{
    // The caller's array is added to, not cleared, so calls on several pages build one list
    // without repeats: protocols 7, 7 and 9 add 7 and 9.
    for (const auto* control : kgetControls())
        if (const auto* generic = panelGenericIdentifier (*control, kind))
            objectIDs.addIfNotAlreadyThere ((int) generic->KgetProtocol());
}

void KControlPanelContainer::KcollectDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const
{
    for (const auto* control : kgetControls())
        control->KcollectDeviceIDs (deviceIDs);
}

void KControlPanelContainer::KremapGenericParameterDevices (const KGenericDeviceObjectIDMap& objectIDs)
{
    for (auto* control : kgetControls())
        control->KremapGenericParameterDevice (objectIDs);
}

void KControlPanelContainer::KsetLuaDriverID (juce::uint32 driverID)
{
    for (auto* control : kgetControls())
    {
        // Only the identifier's class is tested here, not the control's kind, so a
        // generic-protocol control is turned into a Lua-driver control as well.
        auto* generic = dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID());
        if (generic == nullptr)
            continue;

        // Set before the ID is compared: a control whose identifier already holds driverID still
        // has to get the kind, or KcollectLuaDriverDeviceIDs would miss it.
        control->KsetParameterKind (KControlBaseComponent::kLuaDriverParameter);
        if (generic->KgetProtocol() != driverID)
            generic->KsetProtocol (driverID);
    }
}

bool KControlPanelContainer::KsaveImageFiles (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    // KhasBackgroundImageData is false while a new image waits to be loaded, so old bytes are not
    // stored for a name they do not belong to.
    if (backgroundImageName.isNotEmpty() && KhasBackgroundImageData())
    {
        // This changes the page itself: its former image name is replaced by the one the
        // configuration gives, so a caller that still needs the old name must keep it beforehand.
        backgroundImageName = config.KaddPanelImage (KItemImage::KgetPanelImageEntry (backgroundImageData));
        systemImage = true;
    }

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* child = KgetChild (i);
        // Starts as true so that a child of a class without pictures does not stop the walk.
        bool added = true;

        if (auto* image = dynamic_cast<KDrawingImageComponent*> (child))
            added = image->KaddToPanelImageConfig (config, warningFlag, warningText);
        else if (auto* button = dynamic_cast<KControlButtonComponent*> (child))
            added = button->KsavePanelImages (config, warningFlag, warningText);
        else if (auto* pageButton = dynamic_cast<KDrawingPageButtonComponent*> (child))
            added = pageButton->KaddToPanelImageConfig (config, warningFlag, warningText);

        // Nothing is undone here: pictures added so far stay in the configuration, and the
        // background name may already be replaced.
        if (! added)
            return false;
    }

    return true;
}

void KControlPanelContainer::KreadPeriodicControls()
{
    for (auto* control : kgetControls())
        if (panelIsPeriodicRead (*control))
            control->KrequestDSPRead();
}

bool KControlPanelContainer::KallowsAllControlTypes() const
{
    const auto* owner = KgetParent();
    if (owner == nullptr)
        return false;

    if (owner->KgetObjectID() == panelLuaDriverContainerObjectID)
        return true;

    // Each step tolerates null: an owner that is no KComponent, or has no definition, leaves both
    // casts below with null, and the answer is false.
    const auto* component = dynamic_cast<const KComponent*> (owner);
    const auto* definition = component != nullptr ? component->KgetDefinition() : nullptr;

    if (const auto* calvoria = dynamic_cast<const KCalvoriaDeviceDefinition*> (definition))
        return calvoria->KisPembraControl();
    if (const auto* pembra = dynamic_cast<const KPembraDeviceDefinition*> (definition))
        return pembra->KisPembraControl();
    return false;
}

bool KControlPanelContainer::KloadBackgroundImage (juce::String& errorText)
{
    if (backgroundImageName.isEmpty())
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageNoImageName);
        return false;
    }

    // The name is tried as it stands first. This try may leave a message in errorText even when a
    // later one succeeds, so callers must go by the returned value and not by the text.
    bool loaded = KloadImageFile (backgroundImageName, errorText);

    // Without an application data folder the name would be looked for at the file system's
    // root.
    const auto folder = KUtility::KgetSystemSettings().appDataFolder.Kget();
    // With the folder "/data" and the name "logo.png" this tries "/data/logo.png". If it fails
    // too, its message replaces that of the first try.
    if (! loaded && juce::File::isAbsolutePath (folder))
        loaded = KloadImageFile (folder + "/" + backgroundImageName, errorText);

    if (! loaded)
    {
        int size = 0;
        const auto resourceName = KUtility::KgetResourceNameFromFileName (backgroundImageName);
        const char* resource = KUtility::KgetNamedResource (resourceName.toRawUTF8(), size);
        if (resource == nullptr)
        {
            // errorText on the right still holds the message of the last file try, which is kept
            // as the detail behind the general text.
            errorText = KUtility::KgetLocalizedMessageText (panelMessageImageNotFound) + errorText;
            return false;
        }

        // Copies the compiled-in bytes, so the page owns its data whichever place it came from.
        backgroundImageData.replaceAll (resource, (size_t) size);
    }

    // Reached only after one of the three places gave the bytes; from here KhasBackgroundImageData
    // can answer true again.
    backgroundImageChanged = false;
    return true;
}

juce::Array<KControlBaseComponent*> KControlPanelContainer::kgetControls() const
{
    // A fresh list of pointers that the page goes on owning: they are valid only while the
    // children exist, and later changes to the children do not show in it.
    juce::Array<KControlBaseComponent*> controls;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* control = dynamic_cast<KControlBaseComponent*> (KgetChild (i)))
            controls.add (control);
    return controls;
}

bool KControlPanelContainer::KloadImageFile (const juce::String& path, juce::String& errorText)
{
    // Caught before resolving, because an empty text would resolve to the working directory
    // itself.
    if (path.isEmpty())
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageImageNotFound) + path;
        return false;
    }

    // getChildFile takes an absolute path as it is; only a relative one is placed under the
    // working directory.
    return KreadImageFile (juce::File::getCurrentWorkingDirectory().getChildFile (path), path, backgroundImageData, errorText);
}

bool KControlPanelContainer::KreadImageFile (const juce::File& file, const juce::String& path, juce::MemoryBlock& imageData,
                                             juce::String& errorText)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageImageNotFound) + path;
        return false;
    }

    const auto size = file.getSize();
    // The limit itself passes: 2097152 bytes are accepted, 2097153 refused. A missing file
    // measures 0, passes here and is refused by the existence test below.
    if (size > kMaximumImageFileSize)
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageImageTooLarge) + juce::String (size);
        return false;
    }

    // Only the bytes of a picture are kept: the name of any other file (a key, a password
    // file) must not carry its content into the next save. A pipe or a device is refused
    // without waiting on it; a file that grew past the limit since it was measured counts as
    // unreadable rather than being taken in part. Where nothing is, nothing is read: the
    // places a name is looked for in are tried in turn, and a miss is not worth a log line.
    juce::MemoryBlock data;
    if (! file.exists() || ! KUtility::KreadOutsideImageFileBytes (file, data, kMaximumImageFileSize))
    {
        errorText = KUtility::KgetLocalizedMessageText (panelMessageImageNotOpened) + path;
        return false;
    }

    // The caller's block is touched only here, after every test has passed; that is how each
    // failure above keeps the previous bytes.
    imageData.swapWith (data);
    return true;
}

bool KControlPanelContainer::KloadTemplateText (const juce::String& documentText, const juce::String& resourceName)
{
    // Must outlive the parse, since the text of a parse error is fetched from it afterwards.
    juce::XmlDocument document (documentText);
    const auto root = document.getDocumentElement();
    const juce::String prefix = juce::String (className) + "->KloadContainerXMLFromResource: ";

    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Cannot Parse XML from resource:" + resourceName
                                                  + " *** Error : " + document.getLastParseError());
        return false;
    }

    // Only direct children of the root are looked at, and the first match decides: if its KloadXML
    // fails, the answer is false and no later element is tried.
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
    // An unknown resource gives null data and thus an empty text, which does not parse;
    // KloadTemplateText then logs it with the resource name and answers false, so no separate test
    // is needed.
    return KloadTemplateText (juce::String::fromUTF8 (data, data != nullptr ? size : 0), resourceName);
}

void KControlPanelContainer::ksetTouchPanelSizes (int smallWidth, int smallHeight)
{
    // The lists run in step, and the small panel's sides are swapped for portrait. With 480 and
    // 320 as arguments, the first entry is 480 by 320 and the third 320 by 480.
    KsetPredefinedSizes ({ "TapviewS Landscape", "TapviewL Landscape", "TapviewS Portrait", "TapviewL Portrait", "360 x 640",
                           "800 x 480", "1024 x 620", "1024 x 768", "1920 x 1080", "1366 x 768" },
                         { smallWidth, 963, smallHeight, 601, 360, 800, 1024, 1024, 1920, 1366 },
                         { smallHeight, 601, smallWidth, 963, 640, 480, 620, 768, 1080, 768 },
                         true);
    KsetContainerSize (smallWidth, smallHeight);
}

void KControlPanelContainer::kofferBackgroundProperties (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    // The same rule as in KgetPropertyData, so the background entries can be edited exactly when
    // the page's other entries can.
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
        // The comparison respects case: only "DEFAULT" in capitals or an empty text puts the
        // default back, while "default" would be stored as a colour name.
        if (backgroundColour == panelDefaultColourChoice || backgroundColour.isEmpty())
            backgroundColour = panelDefaultBackgroundColour;
    }
    else if (propertyNumber == kPropertyBackgroundImage)
    {
        backgroundImageName = value.toString();
        // Set for any name that is not empty, even the one already in use, so choosing the same
        // file again asks for a new load. The old bytes stay until that load succeeds.
        backgroundImageChanged = backgroundImageName.isNotEmpty();
        if (backgroundImageName.isEmpty())
            backgroundImageData.reset();
    }
    else
    {
        // An unknown property leaves before the listeners are told and before the page is marked
        // modified.
        return false;
    }

    // Copies, so that every listener is told the same values even if one of them changes the
    // page's background during the call.
    const auto colour = backgroundColour;
    const auto image = backgroundImageName;
    KgetContainerListeners().Kcall ([&] (KContainerListener& l) { l.KbackgroundChanged (colour, image); });
    KsetModifiedAndNotifyParent (true);
    return true;
}
