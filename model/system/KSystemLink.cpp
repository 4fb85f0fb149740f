/*
 * Implements the cable of the system view: five free texts on top of KLink, carried through
 * cloning, XML, the property inspector, DXF drawings and the bill of material. Loading, saving,
 * listing properties and drawing run KLink's step first and go on only when it succeeded. The
 * colour text doubles as a setting: empty stands for the default, and KgetDrawingColour turns it
 * into the value the DXF export draws the wire in. The kinds add a point type, from which the name
 * of their XML element is looked up; the network kinds also ask the linked source port for its
 * names or device channel.
 */
#include "model/system/KSystemLink.h"

#include "dsp/KBOMData.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/system/KSystemIO.h"
#include "model/KObjectPropertyList.h"

namespace
{
    // KgetPropertyData lists the texts under these numbers and KsetPropertyData stores them by the
    // same ones. A number that KLink accepts for itself would never reach the switch below.
    constexpr int systemLinkPropertyCableID = 34;
    constexpr int systemLinkPropertyCableType = 38;
    constexpr int systemLinkPropertyCableLength = 39;
    constexpr int systemLinkPropertyCableDescription = 40;
    constexpr int systemLinkPropertyCableColour = 41;

    constexpr int systemLinkLabelHeight = 6;
    constexpr float systemLinkLabelTextHeight = 5.0f;
    // An average, used to estimate the width of the label box from the number of characters; the
    // text is not measured.
    constexpr double systemLinkLabelCharacterWidth = 4.7;
    constexpr int systemLinkLabelGap = 2;
    constexpr int systemLinkAttachMiddleLeft = 4;
    constexpr juce::uint32 systemLinkLabelTextColour = 0;

    /** The colour names the inspector offers for "no colour of its own". */
    bool systemLinkIsDefaultColourName (const juce::String& text)
    {
        // The match is exact and case-sensitive: "default" in lower case would be kept as a colour
        // name.
        return text == "DEFAULT" || text == "TransparentBlack";
    }
}

KSystemLink::KSystemLink() = default;
KSystemLink::~KSystemLink() = default;

//==============================================================================
void KSystemLink::KobjectInitialize()
{
    KLink::KobjectInitialize();
    // An empty colour text is how the default colour is stored, so clearing the texts also resets
    // the colour.
    cableID.clear();
    cableType.clear();
    cableLength.clear();
    cableDescription.clear();
    cableColour.clear();
}

void KSystemLink::KobjectClone (KBaseObject* clone, bool flag)
{
    KLink::KobjectClone (clone, flag);
    if (clone == nullptr || clone == this)
        return;

    // Each cable kind passes this cast too, so texts can go from one kind to another. The target
    // keeps its own kind, because kindType is const and not copied.
    auto* target = dynamic_cast<KSystemLink*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSystemLink::KobjectClone: Invalid object type!");
        return;
    }

    target->cableID = cableID;
    target->cableType = cableType;
    target->cableLength = cableLength;
    target->cableDescription = cableDescription;
    target->cableColour = cableColour;
}

bool KSystemLink::KloadXMLAttribute (const juce::XmlElement& element)
{
    // When KLink refuses the element, the five texts keep their earlier values.
    if (! KLink::KloadXMLAttribute (element))
        return false;

    cableID = element.getStringAttribute (KObjectXml::CABLE);
    cableType = element.getStringAttribute (KObjectXml::CABLE_TYPE);
    cableLength = element.getStringAttribute (KObjectXml::CABLE_LENGTH);
    // Only the description is read through the line-text helper, while saving escapes all five
    // alike. Check a change to the escaping against both ways of reading.
    cableDescription = KUtility::KreadLineTextAttribute (element, KObjectXml::CABLE_DESC);
    cableColour = element.getStringAttribute (KObjectXml::CABLE_COLOR);
    return true;
}

bool KSystemLink::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // An empty text counts as success without writing anything, so the chain below goes on to the
    // next attribute and stops only at a failed write.
    auto writeText = [&stream] (const char* name, const juce::String& text)
    {
        return text.isEmpty() || kwriteAttribute (stream, name, KUtility::KescapeXMLText (text));
    };

    return KLink::KsaveXMLAttribute (stream, b, c)
        && writeText (KObjectXml::CABLE, cableID)
        && writeText (KObjectXml::CABLE_TYPE, cableType)
        && writeText (KObjectXml::CABLE_LENGTH, cableLength)
        && writeText (KObjectXml::CABLE_DESC, cableDescription)
        && writeText (KObjectXml::CABLE_COLOR, cableColour);
}

bool KSystemLink::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KLink::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // The five texts depend on editFlag alone; editableFlag matters only to KLink.
    const bool readOnly = ! editFlag;
    list.KsetProperty (systemLinkPropertyCableID, readOnly, cableID);
    list.KsetProperty (systemLinkPropertyCableType, readOnly, cableType);
    list.KsetProperty (systemLinkPropertyCableLength, readOnly, cableLength);
    list.KsetProperty (systemLinkPropertyCableDescription, readOnly, cableDescription);
    list.KsetProperty (systemLinkPropertyCableColour, readOnly, cableColour);
    return true;
}

bool KSystemLink::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // Debug builds assert that the caller is on the message thread or holds its lock. KLink then
    // sees the number first, and only what it refuses goes on to the switch.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KLink::KsetPropertyData (propertyNumber, value))
        return true;

    // Any value converts to text, so none is refused for its type: the number 25 is stored as
    // "25", a void value as an empty text.
    const auto text = value.toString();
    switch (propertyNumber)
    {
        case systemLinkPropertyCableID:          cableID = text; break;
        case systemLinkPropertyCableType:        cableType = text; break;
        case systemLinkPropertyCableLength:      cableLength = text; break;
        case systemLinkPropertyCableDescription: cableDescription = text; break;
        // "DEFAULT" is stored as an empty text, so the attribute is left out of the XML and the
        // wire is drawn in 0x2020a0. "red" is stored as it is and drawn in 0xff0000.
        case systemLinkPropertyCableColour:      cableColour = systemLinkIsDefaultColourName (text) ? juce::String() : text; break;
        // Returns before the notification below, so an unknown number leaves the cable unmarked.
        default:                                 return false;
    }

    KsetModifiedAndNotifyParent (true);
    return true;
}

juce::uint32 KSystemLink::KgetDrawingColour() const
{
    if (cableColour.isEmpty())
        return kDefaultCableColour;

    // The drawing takes 0xRRGGBB: the alpha of the framework's colour is dropped. A name the
    // framework does not know gives transparent black, that is 0.
    return juce::Colours::findColourForName (cableColour, juce::Colour()).getARGB() & 0x00ffffffu;
}

bool KSystemLink::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                                      int& handleCounter, juce::uint32)
{
    // The wire is written before the label is considered, and the same handle counter then goes on
    // to the box and the text.
    if (! KLink::KexportDXFColoured (stream, position, size, handleCounter, KgetDrawingColour()))
        return false;

    // Type "CAT6" with ID "7" gives "CAT6 ID:7"; without a type it is "ID:7", with no leading
    // space.
    juce::String label = cableType;
    if (cableID.isNotEmpty())
        label << (label.isNotEmpty() ? " " : "") << "ID:" << cableID;

    // The wire is already written, so having no label is still a success.
    if (label.isEmpty())
        return true;

    const auto& context = KDXFExportContext::KgetInstance();
    // "CAT6 ID:7" has 9 characters: 9 * 4.7 + 1 = 43.3, cut to 43.
    const int width = (int) (label.length() * systemLinkLabelCharacterWidth + 1.0);
    // Y is subtracted because the DXF axis points up: origin 500 and start 120 give 379. For x
    // below, origin 100, start 50 and width 43 give 152 when the first bend lies to the right,
    // else 105. A bend at the same x as the start counts as left.
    const int y = context.originY - KgetStartY() - 1;

    // The label stands on the side of the start that the wire does not leave towards.
    const int x = KgetStartX() < KgetBendPointsX()[0] ? context.originX + KgetStartX() + systemLinkLabelGap
                                                      : context.originX + KgetStartX() - width - systemLinkLabelGap;

    // The filled box goes first so that the text written after it lies on top. The text starts one
    // unit inside the left edge of the box.
    return KUtility::KwriteDXFHatchRectangleForLink (stream, handleCounter, width, systemLinkLabelHeight, kLabelBoxColour, x, y)
        && KUtility::KwriteDXFMText (stream, handleCounter, label, width, systemLinkLabelHeight, systemLinkLabelTextHeight,
                                     systemLinkAttachMiddleLeft, systemLinkLabelTextColour, x + 1, y);
}

void KSystemLink::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                                bool countAsItem, int& itemCounter, int& cableCounter)
{
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSystemLink::KfillBOMList: null bomData");
        return;
    }

    // KLink runs last here, because the record must already point at the texts when it is numbered
    // and listed. Later edits of the cable show through these pointers.
    record->wireType = &cableType;
    record->cableID = &cableID;
    record->cableLength = &cableLength;
    record->cableDescription = &cableDescription;
    KLink::KfillBOMList (record, add, added, records, countAsItem, itemCounter, cableCounter);
}

//==============================================================================
KSystemLinkKind::KSystemLinkKind (int pointType) : kindType (pointType) {}
KSystemLinkKind::~KSystemLinkKind() = default;

bool KSystemLinkKind::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The start tag is left open here: the inner KsaveXML adds the attributes and closes it. One
    // name serves both tags, so they match.
    const auto name = KgetElementName();
    return KUtility::KwriteStringToStream (stream, "\n<" + name)
        && KSystemLink::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, "\n</" + name + ">");
}

juce::String KSystemLinkKind::KgetElementName() const
{
    return KIOPointTypes::KgetLinkElementName (kindType);
}

//==============================================================================
KSystemNetworkAudioLink::KSystemNetworkAudioLink() : KSystemLinkKind (K_IO_NETWORK_AUDIO) {}

void KSystemNetworkAudioLink::KgetSourceDanteNames (juce::String& deviceName, juce::String& channelName) const
{
    // The cast gives null both for a cable without a linked port and for a port of another type,
    // and both cases end in the clearing below.
    if (auto* source = dynamic_cast<const KSystemNetworkAudioIO*> (KgetLinkedIOPoint()))
    {
        source->KgetDanteNames (deviceName, channelName);
        return;
    }

    deviceName.clear();
    channelName.clear();
}

namespace
{
    // Port is the class the linked point must have. Both outputs are zeroed first, so a failed
    // cast never leaves the caller's old values in place.
    template <typename Port>
    void systemLinkSourceDeviceChannel (const KLink& cable, juce::uint64& deviceID, juce::int32& channel)
    {
        deviceID = 0;
        channel = 0;

        // The port answers 0 itself when it is on no project device.
        if (auto* source = dynamic_cast<const Port*> (cable.KgetLinkedIOPoint()))
            source->KgetDeviceChannel (deviceID, channel);
    }
}

KSystemNetworkLogicLink::KSystemNetworkLogicLink() : KSystemLinkKind (K_IO_NETWORK_LOGIC) {}

void KSystemNetworkLogicLink::KgetSourceDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const
{
    systemLinkSourceDeviceChannel<KSystemNetworkLogicIO> (*this, deviceID, channel);
}

KSystemNetworkControlLink::KSystemNetworkControlLink() : KSystemLinkKind (K_IO_NETWORK_CONTROL) {}

void KSystemNetworkControlLink::KgetSourceDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const
{
    systemLinkSourceDeviceChannel<KSystemNetworkControlIO> (*this, deviceID, channel);
}

// These eight kinds differ from each other only in the point type they pass on, which decides
// their XML element.
KSystemAudioLink::KSystemAudioLink() : KSystemLinkKind (K_IO_SYSTEM_AUDIO) {}
KSystemLogicLink::KSystemLogicLink() : KSystemLinkKind (K_IO_SYSTEM_LOGIC) {}
KSystemControlLink::KSystemControlLink() : KSystemLinkKind (K_IO_SYSTEM_CONTROL) {}
KSystemEthernetLink::KSystemEthernetLink() : KSystemLinkKind (K_IO_SYSTEM_ETHERNET) {}
KSystemRS232Link::KSystemRS232Link() : KSystemLinkKind (K_IO_SYSTEM_RS232) {}
KSystemRS485Link::KSystemRS485Link() : KSystemLinkKind (K_IO_SYSTEM_RS485) {}
KSystemPotLink::KSystemPotLink() : KSystemLinkKind (K_IO_SYSTEM_POT) {}
KSystemUSBLink::KSystemUSBLink() : KSystemLinkKind (K_IO_SYSTEM_USB) {}

//==============================================================================
KSystemDanteConnectionDetailLink::KSystemDanteConnectionDetailLink() : KSystemLinkKind (K_IO_DANTE_CONNECTION_DETAIL) {}

void KSystemDanteConnectionDetailLink::KobjectInitialize()
{
    removalRequested = 0;
    KSystemLinkKind::KobjectInitialize();
    // Comes after the base initialisation, so that nothing reset there can undo it.
    KsetNonEditable (true);
}

void KSystemDanteConnectionDetailLink::KobjectClone (KBaseObject*, bool)
{
    // No base version is called either, so the target keeps everything it had. The log line is the
    // only sign, as the method returns nothing.
    KUtility::KwriteLog (K_LOG_ERROR,
                         "KSystemDanteConnectionDetailLink::KobjectClone: Does NOT support object clone for Dante Connection Detail Link!");
}

void KSystemDanteConnectionDetailLink::KsetRemovalRequested()
{
    // Raised before the notification, so that a listener asking KisRemovalRequested in response
    // already gets true.
    removalRequested = 1;
    KsendChangeNotification();
}
