/*
 * Implements the system view's ports on one shared class driven by a table, which gives the class
 * name for messages, the DXF symbol and the closing style for a point type. A kind passes its
 * point type to the shared constructor, and loading, saving, drawing and cable making then work
 * from that stored value. The network kinds add an index on their device and can follow the cable
 * on an input back to its source port, to report which device and channel feed it. That lookup
 * needs the port's parent to implement the device access interface.
 */
#include "model/system/KSystemIO.h"

#include "foundation/KCheckedAttributes.h"

#include "export/KDXFEntityWriters.h"
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/io/KIOListener.h"
#include "model/io/KPointSymbols.h"
#include "model/system/KSystemDeviceAccess.h"
#include "model/system/KSystemLink.h"

namespace
{
    constexpr int systemIOPlainCableObjectID = 90002;

    // What is drawn after the label. The value also steers the constructor: any symbol but none
    // makes the label black.
    enum class SystemIOSymbol
    {
        none,
        picture,
        box,
        arrow,
        boxAndArrow
    };

    // One port kind's fixed data, found by its point type.
    struct SystemIOKindRow
    {
        int pointType;
        const char* className;
        SystemIOSymbol symbol;
        bool network;        // closes its element with a line feed; grey symbols
        const char* picture; // the picture kinds' image
    };

    // The lookup takes the first match, so a point type needs a single row. A picture row must
    // name its image, because the export passes that pointer on without a test. The first row
    // doubles as the fallback for an unknown type.
    const SystemIOKindRow systemIOKindRows[] = {
        { K_IO_NETWORK_AUDIO,           "KSystemNetworkAudioIO",          SystemIOSymbol::box,         true,  nullptr },
        { K_IO_NETWORK_LOGIC,           "KSystemNetworkLogicIO",          SystemIOSymbol::arrow,       true,  nullptr },
        { K_IO_SYSTEM_AUDIO,            "KSystemAudioIO",                 SystemIOSymbol::box,         false, nullptr },
        { K_IO_SYSTEM_LOGIC,            "KSystemLogicIO",                 SystemIOSymbol::arrow,       false, nullptr },
        { K_IO_NETWORK_CONTROL,         "KSystemNetworkControlIO",        SystemIOSymbol::arrow,       true,  nullptr },
        { K_IO_SYSTEM_CONTROL,          "KSystemControlIO",               SystemIOSymbol::boxAndArrow, false, nullptr },
        { K_IO_SYSTEM_ETHERNET,         "KSystemEthernetIO",              SystemIOSymbol::picture,     false, "NetworkInterface_png" },
        { K_IO_SYSTEM_RS232,            "KSystemRS232IO",                 SystemIOSymbol::picture,     false, "RS232_png" },
        { K_IO_SYSTEM_RS485,            "KSystemRS485IO",                 SystemIOSymbol::picture,     false, "RS485_png" },
        { K_IO_SYSTEM_POT,              "KSystemPotIO",                   SystemIOSymbol::picture,     false, "Pot_png" },
        { K_IO_DANTE_CONNECTION_DETAIL, "KSystemDanteConnectionDetailIO", SystemIOSymbol::none,        false, nullptr },
        { K_IO_SYSTEM_USB,              "KSystemUSBIO",                   SystemIOSymbol::picture,     false, "Usb_png" },
    };

    // Searches the table from the top and returns a reference into it, which stays valid for the
    // life of the program.
    const SystemIOKindRow& systemIOKindRow (int pointType)
    {
        for (const auto& row : systemIOKindRows)
            if (row.pointType == pointType)
                return row;

        // Halts in a debug build only; a release build goes on with the network audio row.
        jassertfalse; // only the twelve kinds are made
        return systemIOKindRows[0];
    }

    // Builds the log text from the class name in the table: an audio port gives
    // "KSystemAudioIO::KloadXML: Error Adding OLD Link."
    juce::String systemIOLinkRefusedText (int pointType)
    {
        // The connection-detail port has its own wording.
        if (pointType == K_IO_DANTE_CONNECTION_DETAIL)
            return "KSystemDanteConnectionDetailIO::KloadXML: Error Adding Link.";

        return juce::String (systemIOKindRow (pointType).className) + "::KloadXML: Error Adding OLD Link.";
    }

    /** The port at the source end of the cable that feeds an input port, when the cable and
        that port are both of the expected kinds; null otherwise. */
    template <typename Port, typename Cable>
    const Port* systemIOPeerPort (const KIO& port)
    {
        // Outputs and in-out ports stop here, so they report no peer even when they are cabled.
        if (port.KgetBehaviour() != K_IO_INPUT)
            return nullptr;

        // An input without a cable gives a null link, which the cast passes through as null, so it
        // needs no test of its own.
        auto* cable = dynamic_cast<const Cable*> (port.KgetInputLink());
        return cable != nullptr ? dynamic_cast<const Port*> (cable->KgetLinkedIOPoint()) : nullptr;
    }

    template <typename Port, typename Cable>
    void systemIOPeerDeviceChannel (const KIO& port, juce::uint64& deviceID, juce::int32& channel)
    {
        // Both results are cleared first, so a port without a matching source reports 0 and 0, not
        // the caller's old values.
        deviceID = 0;
        channel = 0;

        if (auto* source = systemIOPeerPort<Port, Cable> (port))
            source->KgetDeviceChannel (deviceID, channel);
    }
}

//==============================================================================
KSystemIO::KSystemIO() = default;
KSystemIO::~KSystemIO() = default;

int KSystemIO::KgetLinkObjectID()
{
    return systemIOPlainCableObjectID;
}

void KSystemIO::KnotifyClearText()
{
    kcallIOListeners ([] (KIOListener& listener) { listener.KIOTextCleared(); });
}

void KSystemIO::KnotifyAppendValue (int value)
{
    kcallIOListeners ([value] (KIOListener& listener) { listener.KIOTextNumberAppended (value); });
}

//==============================================================================
KSystemIOKind::KSystemIOKind (int pointType) : kindType (pointType)
{
    // A point draws its label in its own label colour: ports that draw a symbol draw it in
    // opaque black, whatever colour their caller asks for.
    if (systemIOKindRow (pointType).symbol != SystemIOSymbol::none)
        KsetLabelColour (KUtility::kDXFNoColour);
}

KSystemIOKind::~KSystemIOKind() = default;

void KSystemIOKind::KobjectInitialize()
{
    KSystemIO::KobjectInitialize();
    // The base initialisation runs first, so the kind's type is what remains. The other methods of
    // this class read the constant kindType, not the point type set here.
    KsetPointType (kindType);
}

bool KSystemIOKind::KloadXML (const juce::XmlElement& element)
{
    // The kind's own cables are read only when the base load succeeded.
    return KSystemIO::KloadXML (element)
        && kloadLinkElements (element, KIOPointTypes::KgetLinkElementName (kindType), systemIOLinkRefusedText (kindType));
}

bool KSystemIOKind::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    const auto name = KgetElementName();
    // The three network kinds put the end tag on a new line; the others write it straight after
    // the start tag or the last cable.
    const juce::String close (systemIOKindRow (kindType).network ? "\n</" : "</");

    // A port without cables still gets separate start and end tags, not a self-closing element.
    if (! (KUtility::KwriteStringToStream (stream, "\n<" + name) && KsaveXMLAttribute (stream, b, c)
           && KUtility::KwriteStringToStream (stream, ">")))
        return false;

    // Unlike a schematic point, a port stops at a cable that cannot be written: nothing after
    // a failed write may follow in the file.
    for (auto* cable : KgetOutputLinks())
        if (! cable->KsaveXML (stream, a, b, c))
            return false;

    // In-out cables are written by the port that holds them as source, after its output cables. An
    // input port's feeding cable is not written here; it is saved with the port at its other end.
    for (auto* cable : KgetInOutSourceLinks())
        if (! cable->KsaveXML (stream, a, b, c))
            return false;

    return KUtility::KwriteStringToStream (stream, close + name + ">");
}

bool KSystemIOKind::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                                        int& handleCounter, juce::uint32)
{
    // The label comes first. It receives the position by reference, and x and y are copied only
    // afterwards, so the symbol follows any change the label's export makes to it.
    if (! KSystemIO::KexportDXFColoured (stream, position, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    const auto& row = systemIOKindRow (kindType);
    const int x = position.x;
    const int y = position.y;

    switch (row.symbol)
    {
        case SystemIOSymbol::none: // the connection-detail port: its label only
            return true;

        case SystemIOSymbol::picture:
        {
            // The image reference is registered before the image is written, because the image
            // needs its entry.
            const auto& entry = KUtility::KaddDXFImageReference (KDXFExportContext::KgetInstance(), row.picture, handleCounter);
            return KUtility::KwriteDXFImage (stream, handleCounter, kPictureSize, kPictureSize, entry, x, y);
        }

        case SystemIOSymbol::box:
        case SystemIOSymbol::arrow:
        case SystemIOSymbol::boxAndArrow:
            // Only the filled symbols go on to the code below. With no default case, a compiler
            // can warn when a new symbol is not handled.
            break;
    }

    // The table picks the grey or the blue pair and the connection picks the shade: an unconnected
    // audio port gets 0x8f8fd1, a connected network logic port 0x202020.
    const auto colour = row.network ? (KisConnected() ? kNetworkConnectedColour : kNetworkUnconnectedColour)
                                    : (KisConnected() ? kSignalConnectedColour : kSignalUnconnectedColour);
    // The none and picture kinds have returned by now, so the last choice can only be the box with
    // arrow.
    const auto symbol = row.symbol == SystemIOSymbol::box ? KPointSymbol::box
                      : (row.symbol == SystemIOSymbol::arrow ? KPointSymbol::arrow : KPointSymbol::boxAndArrow);

    return KPointSymbols::KwritePointSymbol (stream, handleCounter, symbol, KgetBehaviour(), x, y, colour);
}

int KSystemIOKind::KgetLinkObjectID()
{
    return KIOPointTypes::KgetLinkObjectID (kindType);
}

juce::String KSystemIOKind::KgetElementName() const
{
    // The name depends on the behaviour, so that must be set before the port is saved: an RS-485
    // output becomes "S485_OUT".
    return KIOPointTypes::KgetPointElementName (kindType, KgetBehaviour());
}

int KSystemIOKind::KgetKindPointType() const
{
    return kindType;
}

//==============================================================================
KSystemNetworkAudioIO::KSystemNetworkAudioIO() : KSystemIOKind (K_IO_NETWORK_AUDIO) {}

void KSystemNetworkAudioIO::KobjectInitialize()
{
    danteIndex = 0;
    KSystemIOKind::KobjectInitialize();
}

bool KSystemNetworkAudioIO::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KSystemIOKind::KloadXMLAttribute (element))
        return false;

    // The default of 0 matches the save, which leaves the attribute out for 0.
    danteIndex = KUtility::KreadIntAttribute<int> (element, KObjectXml::DANTE_IDX, 0);
    return true;
}

bool KSystemNetworkAudioIO::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // Index 0 counts as success without writing; index 3 is written, and its result decides the
    // return value.
    return KSystemIOKind::KsaveXMLAttribute (stream, b, c)
        && (danteIndex == 0 || kwriteAttribute (stream, KObjectXml::DANTE_IDX, juce::String (danteIndex)));
}

void KSystemNetworkAudioIO::KgetDanteNames (juce::String& deviceName, juce::String& channelName) const
{
    // The cast is to a non-const device because asking for the Dante name is not a const call.
    auto* device = dynamic_cast<KSystemDeviceAccess*> (KgetParent());
    if (device == nullptr)
    {
        deviceName.clear();
        channelName.clear();
        return;
    }

    deviceName = device->KgetDanteDeviceName();
    // The label is given even when the device name is empty, so test the device name to learn
    // whether the pair is usable.
    channelName = KgetDisplayLabel();
}

void KSystemNetworkAudioIO::KgetPeerDanteNames (juce::String& deviceName, juce::String& channelName) const
{
    deviceName.clear();
    channelName.clear();

    // The source clears both names again when its parent is not a device, so a cable from a plain
    // system component also gives an empty pair.
    if (auto* source = systemIOPeerPort<KSystemNetworkAudioIO, KSystemNetworkAudioLink> (*this))
        source->KgetDanteNames (deviceName, channelName);
}

//==============================================================================
KSystemNetworkChannelIO::~KSystemNetworkChannelIO() = default;

void KSystemNetworkChannelIO::KgetDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const
{
    auto* device = dynamic_cast<const KSystemDeviceAccess*> (KgetParent());
    deviceID = device != nullptr ? device->KgetMappedDeviceID() : 0;
    // The channel does not depend on the mapping: the third port of a run on an unmapped device
    // gives ID 0 with channel 2. The ID is what tells whether the channel means anything.
    channel = device != nullptr ? typeIndex : 0;
}

KSystemNetworkLogicIO::KSystemNetworkLogicIO() : KSystemNetworkChannelIO (K_IO_NETWORK_LOGIC) {}

void KSystemNetworkLogicIO::KgetPeerDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const
{
    // Both the cable and the source port must be of the logic kind; any other cable gives 0 and 0.
    systemIOPeerDeviceChannel<KSystemNetworkLogicIO, KSystemNetworkLogicLink> (*this, deviceID, channel);
}

KSystemNetworkControlIO::KSystemNetworkControlIO() : KSystemNetworkChannelIO (K_IO_NETWORK_CONTROL) {}

void KSystemNetworkControlIO::KgetPeerDeviceChannel (juce::uint64& deviceID, juce::int32& channel) const
{
    systemIOPeerDeviceChannel<KSystemNetworkControlIO, KSystemNetworkControlLink> (*this, deviceID, channel);
}

//==============================================================================
KSystemAudioIO::KSystemAudioIO() : KSystemIOKind (K_IO_SYSTEM_AUDIO) {}
// These kinds differ only in the point type they pass on. A new one needs its table row too, since
// the shared constructor already looks it up.
KSystemLogicIO::KSystemLogicIO() : KSystemIOKind (K_IO_SYSTEM_LOGIC) {}
KSystemControlIO::KSystemControlIO() : KSystemIOKind (K_IO_SYSTEM_CONTROL) {}
KSystemEthernetIO::KSystemEthernetIO() : KSystemIOKind (K_IO_SYSTEM_ETHERNET) {}
KSystemRS232IO::KSystemRS232IO() : KSystemIOKind (K_IO_SYSTEM_RS232) {}
KSystemRS485IO::KSystemRS485IO() : KSystemIOKind (K_IO_SYSTEM_RS485) {}
KSystemPotIO::KSystemPotIO() : KSystemIOKind (K_IO_SYSTEM_POT) {}
KSystemUSBIO::KSystemUSBIO() : KSystemIOKind (K_IO_SYSTEM_USB) {}

//==============================================================================
KSystemDanteConnectionDetailIO::KSystemDanteConnectionDetailIO() : KSystemIOKind (K_IO_DANTE_CONNECTION_DETAIL) {}

void KSystemDanteConnectionDetailIO::KobjectInitialize()
{
    // The transient state is reset here as well as in the member defaults, so initialising a port
    // again clears an earlier highlight and marker.
    highlighted = 0;
    markerPosition = -1;
    KSystemIOKind::KobjectInitialize();
    // Set last, so that nothing in the base initialisation can undo it.
    KsetNonEditable (true);
}

void KSystemDanteConnectionDetailIO::KobjectClone (KBaseObject*, bool)
{
    // Neither argument is touched, and the base class clone is not called.
    KUtility::KwriteLog (K_LOG_ERROR,
                         "KSystemDanteConnectionDetailIO::KobjectClone: Does NOT support object clone for Dante Connection Detail IO!");
}

void KSystemDanteConnectionDetailIO::KsetHighlighted (bool flag)
{
    const juce::uint8 value = flag ? 1 : 0;
    // Setting the same state again ends here, so views are not made to redraw for nothing.
    if (value == highlighted)
        return;

    // Stored before the notification, so a listener that reads the flag gets the new value.
    highlighted = value;
    KsendChangeNotification();
}

void KSystemDanteConnectionDetailIO::KsetMarkerPosition (juce::int32 position)
{
    // The position is stored without a range check; a caller that passes -1 removes the marker.
    markerPosition = position;
    KsendChangeNotification();
}

void KSystemDanteConnectionDetailIO::KclearMarkerPosition()
{
    // Goes through the setter, so views are notified here too.
    KsetMarkerPosition (-1);
}
