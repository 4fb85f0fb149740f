/*
 * Joins a card-based device of the project to its definition and to the physical device it is
 * mapped to. The definition supplies limits, names and capabilities, and since it may be absent,
 * the queries that read it fall back to a fixed answer. Mapping changes pass through here so that
 * the project is marked modified, and loading a device maps it again by its stored ID. Compiling
 * reports whether the device can be reached, through a mapped device or a control address. The
 * Dante steps pair the network audio points with the device's channels, largely by counting points
 * in their order, so the order of the points decides which channel gets which label and
 * subscription.
 */
#include "devices/KPembraBaseDevice.h"

#include "foundation/KCheckedAttributes.h"

#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceDescription.h"
#include "devices/KDeviceTables.h"
#include "devices/KDeviceXmlNames.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "dsp/KBOMData.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/system/KSystemIO.h"
#include "proxies/KDeviceProxy.h"

#include <algorithm>
#include <limits>

#include <vector>

namespace
{
    // Size of the device's box until a subclass calls KsetDefaultSize with its own.
    constexpr int kPembraBaseDeviceWidth = 200;
    constexpr int kPembraBaseDeviceHeight = 300;


    constexpr juce::int32 kPembraBaseGenericTile = 410000;
    // Answered by KgetControlProtocolID when there is no definition.
    constexpr int kPembraBaseNoControlProtocol = 9999999;
    constexpr int kPembraBaseControlPageObjectID = 130020;

    // Rows of the dialog-message table that make up the control-IP conflict text.
    constexpr int kPembraBaseMessageIPInUse = 233;
    // KisControlIPInUse puts the address before this row's text and the device's name after it.
    constexpr int kPembraBaseMessageUsedByDevice = 234;
    constexpr int kPembraBaseMessageEnterAnotherIP = 235;

    // Where the picture and the MAC line sit inside the device's box.
    constexpr int kPembraBasePictureLeft = 3;
    // Measured down from the top edge of the box, whereas the rise of the MAC line below is
    // measured up from the bottom edge.
    constexpr int kPembraBasePictureTop = 19;
    constexpr int kPembraBasePictureMargin = 4;
    constexpr int kPembraBaseMacLineRise = 12;
    constexpr int kPembraBaseMacLineLeft = 3;
    constexpr int kPembraBaseMacLineMargin = 6;
    constexpr int kPembraBaseMacLineBoxHeight = 5;
    constexpr float kPembraBaseMacLineTextHeight = 5.0f;
    constexpr int kPembraBaseMacLineAttachment = 4;
    constexpr juce::uint32 kPembraBaseNotMappedColour = 0xB85252;
    constexpr juce::uint32 kPembraBaseMappedColour = 0x5A5A5A;

    // Two kinds qualify: a device of the Dante class, and a device of another class that carries a
    // Dante proxy. Null gives false, so callers can pass the mapped device without testing it
    // first and may use it once this returns true.
    bool pembraBaseIsDanteCapable (const KPhysicalDevice* device)
    {
        return device != nullptr && (dynamic_cast<const KDantePhysicalDevice*> (device) != nullptr || device->KgetDanteProxy() != nullptr);
    }

    bool pembraBaseIsNetworkAudio (const KIO* point)
    {
        return point != nullptr && point->KgetPointInfo().pointType == K_IO_NETWORK_AUDIO;
    }

    /** The bill-of-material name of a card: its board's SKU, else its DESC; empty without
        board. */
    juce::String pembraBaseCardBOMName (const KDeviceIOCard* card)
    {
        // A missing card and a card without a board end the same way, in an empty name, which the
        // bill of materials uses to skip a slot.
        auto* board = card != nullptr ? card->KgetBoard() : nullptr;
        if (board == nullptr)
            return {};

        return board->KgetOrderText();
    }

}

KPembraBaseDevice::KPembraBaseDevice (KPhysicalDevice* physicalDevice) : KBaseDevice (physicalDevice)
{
    KsetDefaultSize (kPembraBaseDeviceWidth, kPembraBaseDeviceHeight);
}

KPembraBaseDevice::~KPembraBaseDevice() = default;

// Writes the element in order and stops at the first write that fails. Only the opening bracket
// and the tag name are written here before the card part continues the element, so nothing may be
// put between those two steps. The children follow the card part and precede the closing tag; an
// empty function means there are none. The card part is called by its class name, so an override
// of KsaveXML in a subclass is not entered again.
bool KPembraBaseDevice::KsaveCardDeviceElement (juce::OutputStream& stream, const char* tag, int a, int b, int c,
                                                const std::function<bool()>& writeChildren)
{
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + tag)
        && KCardConnectivityComponent::KsaveXML (stream, a, b, c)
        && (! writeChildren || writeChildren())
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + tag + ">");
}

// Resolves a name to a file directly inside the control screen folder, or to an empty File. A name
// such as "a/b.xml" is refused for its separator.
juce::File KPembraBaseDevice::KgetControlScreenFile (const juce::String& childName)
{
    const auto appData = KUtility::KgetSystemSettings().appDataFolder.Kget();
    if (! juce::File::isAbsolutePath (appData) || childName.containsAnyOf ("/\\") || childName == "." || childName == "..")
        return {};

    const auto folder = juce::File (appData).getChildFile (KDeviceXml::kThirdPartyControlScreenFolder);
    const auto file = folder.getChildFile (childName);
    // Catches what the name test lets through: getChildFile takes a name that counts as an
    // absolute path by itself, such as one starting with a tilde on some platforms, in place of
    // the folder. An empty name gives the folder itself, which is not its own child, so it ends as
    // an empty File too.
    return file.isAChildOf (folder) ? file : juce::File();
}

KBaseObject* KPembraBaseDevice::KaddControlPage (const juce::XmlElement& element)
{
    // The page is owned here until it has loaded. If loading fails it is destroyed on return and
    // the device's children are unchanged; otherwise ownership passes to KaddChild.
    std::unique_ptr<KBaseObject> page (KcreateObject (kPembraBaseControlPageObjectID, this, nullptr));
    if (page == nullptr || ! page->KloadXML (element))
        return nullptr;

    return KaddChild (std::move (page));
}

void KPembraBaseDevice::KsetDefaultSize (int width, int height)
{
    // The size is stored as well as applied, because KobjectInitialize has to set it a second
    // time. The position is kept.
    defaultWidth = width;
    defaultHeight = height;
    KsetComponentSizeAndPosition (KgetX(), KgetY(), width, height);
}

KPembraDeviceDefinition* KPembraBaseDevice::KgetPembraDefinition() const
{
    // Null when there is no definition or it is of another class, so callers must test the result.
    return dynamic_cast<KPembraDeviceDefinition*> (KgetDefinition());
}

const KDeviceProcessorDefinition* KPembraBaseDevice::kgetProcessor() const
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetProcessor() : nullptr;
}

void KPembraBaseDevice::kmarkModified()
{
    KsetModifiedAndNotifyParent (true);
}

//==============================================================================
void KPembraBaseDevice::KobjectInitialize()
{
    // Allows KloadXML to map the device from its stored ID.
    mapOnLoad = true;
    KCardConnectivityComponent::KobjectInitialize();

    // The sizable part's initialisation puts its own default size back.
    KsetComponentSizeAndPosition (KgetX(), KgetY(), defaultWidth, defaultHeight);
}

void KPembraBaseDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    if (dynamic_cast<KPembraBaseDevice*> (clone) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraBaseDevice::KobjectClone: Invalid object type!");

    KCardConnectivityComponent::KobjectClone (clone, deep);
}

// Loads the card part first and then maps the physical device. The ID is tested as a signed
// number: 0 means not mapped, and an ID with its top bit set, such as 0xFFFFFFFFFFFFFFFF, reads as
// -1 and is left alone. A mapping that does not succeed does not fail the load. One that does
// marks the device modified through KmapPhysicalDevice.
bool KPembraBaseDevice::KloadXML (const juce::XmlElement& element)
{
    if (! KCardConnectivityComponent::KloadXML (element))
        return false;

    // A negative ID never maps; an ID whose device is not found stays and is written back.
    if (mapOnLoad && (juce::int64) KgetMappedDeviceID() > 0)
        KmapPhysicalDevice (KgetMappedDeviceID());

    return true;
}

bool KPembraBaseDevice::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KCardConnectivityComponent::KloadXMLAttribute (element))
        return false;

    KloadMappingAttributes (element);
    return true;
}

bool KPembraBaseDevice::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KCardConnectivityComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    return KsaveMappingAttributes (stream);
}

bool KPembraBaseDevice::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KCardConnectivityComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    auto* definition = KgetPembraDefinition();
    // Without a definition the two texts go in as null pointers, so the call is made either way
    // and the device itself is passed along.
    KDeviceDescription::KsetMakerProperties (list, definition != nullptr ? &definition->KgetManufacturer() : nullptr,
                                             definition != nullptr ? &definition->KgetDescription() : nullptr, *this);
    return true;
}

bool KPembraBaseDevice::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                            int& handleCounter, juce::uint32)
{
    // The caller's colour is ignored; the box is drawn with the no-colour value instead.
    if (! KNamedComponent::KexportDXFColoured (stream, origin, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    const auto& entry = KDeviceDescription::KgetDrawingImageEntry (KgetDeviceImageName(), handleCounter);
    // DXF's Y axis points up while the project's points down, hence the subtraction. With the
    // origin at 0, 0 and a device at X 10, Y 20 that is 200 wide, the picture lands at 13, -39
    // with a width of 196.
    if (! KUtility::KwriteDXFImage (stream, handleCounter, KgetWidth() - kPembraBasePictureMargin, KgetHeight(), entry,
                                   origin.x + kPembraBasePictureLeft + KgetX(), origin.y - KgetY() - kPembraBasePictureTop))
        return false;

    // Only devices that are mapped by configuration get the MAC line; for the others the drawing
    // is complete here.
    if (! KhasConfigurationMap())
        return true;

    juce::String text ("Mac : Not Mapped");
    auto colour = kPembraBaseNotMappedColour;
    if (KisMapped())
    {
        const auto address = KgetMappedPhysicalDevice()->KgetIPAddress();
        // A mapped device may have no address yet; the conversion then receives null.
        text = "Mac : " + KUtility::KconvertIPBytesToText (address.has_value() ? address->data() : nullptr);
        colour = kPembraBaseMappedColour;
    }

    // The line sits 12 above the bottom edge of the box. For a device 300 high at X 10, Y 20 and
    // an origin of 0, 0 that is 13, -308.
    return KUtility::KwriteDXFMText (stream, handleCounter, text, KgetWidth() - kPembraBaseMacLineMargin, kPembraBaseMacLineBoxHeight,
                                     kPembraBaseMacLineTextHeight, kPembraBaseMacLineAttachment, colour,
                                     origin.x + KgetX() + kPembraBaseMacLineLeft, origin.y - KgetHeight() - KgetY() + kPembraBaseMacLineRise);
}

// Adds the maker's texts, lets the card part do its share and then appends the fitted options.
// Cards in slots "A", "B", "A" and a Dante card "D" give "2 x (A), 1 x (B), 1 x (D)". Without a
// definition the record gets no options.
void KPembraBaseDevice::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                                      bool mainItem, int& firstCounter, int& secondCounter)
{
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraBaseDevice::KfillBOMList: null bomData");
        return;
    }

    auto* definition = KgetPembraDefinition();
    // Set before the card part runs, because that part receives the same record.
    KDeviceDescription::KsetBOMMakerTexts (*record, definition != nullptr ? &definition->KgetManufacturer() : nullptr,
                                           definition != nullptr ? &definition->KgetDescription() : nullptr, *this);

    KCardConnectivityComponent::KfillBOMList (record, add, added, records, mainItem, firstCounter, secondCounter);

    if (definition == nullptr)
        return;

    juce::String options;

    if (definition->KisIOCardConfigurable())
    {
        // Equal names are counted together, in the order they first appear.
        std::vector<std::pair<juce::String, int>> counts;
        // The definition's number is limited to the slots the device has, so the loop cannot ask
        // for a slot beyond them; a negative number gives no slots.
        const int slots = juce::jlimit (0, (int) kNumSlots, definition->KgetIOCardMax());

        for (int n = 0; n < slots; ++n)
        {
            const auto name = pembraBaseCardBOMName (KgetSlotCard (n));
            // An empty slot, or a board without an order text, is not an option and must not be
            // counted as one.
            if (name.isEmpty())
                continue;

            // A linear search over a vector keeps the first-met order, which a sorted map would
            // lose; the number of slots keeps it short.
            auto found = std::find_if (counts.begin(), counts.end(), [&name] (const auto& entry) { return entry.first == name; });
            if (found != counts.end())
                ++found->second;
            else
                counts.emplace_back (name, 1);
        }

        juce::StringArray entries;
        for (const auto& [name, count] : counts)
            entries.add (juce::String (count) + " x (" + name + ")");

        options = entries.joinIntoString (", ");
    }

    if (definition->KisDanteOptionAvailable())
    {
        if (options.isNotEmpty())
            options << ", ";

        options << "1 x (" << pembraBaseCardBOMName (KgetDanteCard()) << ")";
    }

    // Appended, not assigned, so text the record already holds stays in front.
    record->deviceOptions << options;
}

bool KPembraBaseDevice::KreConstructIOPointsFromDefinition()
{
    // The result is kept while the channel offsets are set to their present values, so the mark is
    // made whether or not the layout succeeded.
    const bool laidOut = KCardConnectivityComponent::KreConstructIOPointsFromDefinition();

    // Without the mark a new device would save its points without CH_OFFSET_DONE, and the
    // same device read back would write it: one project saved twice would differ.
    KsetChannelOffsets (KgetInputOffset(), KgetOutputOffset());
    return laidOut;
}

bool KPembraBaseDevice::KsetModifiedWithChildren (bool flag)
{
    // The card part's answer is the one returned; the flag is then passed to the children in a
    // step of its own, whose outcome does not count.
    const bool changed = KCardConnectivityComponent::KsetModifiedWithChildren (flag);
    KsetChildrenModified (flag);
    return changed;
}

// Checks a new label for a network audio output against the device's other ones. Points of other
// types, and inputs, pass unchecked. On refusal the message holds the reason; otherwise it is left
// as it was.
bool KPembraBaseDevice::KcheckDuplicateOutputPoint (const KIO& point, const juce::String& label, juce::String& message) const
{
    if (! pembraBaseIsNetworkAudio (&point) || point.KgetBehaviour() != K_IO_OUTPUT)
        return true;

    // A blank label clears the point's label, which a Dante channel may not have.
    if (label.trim().isEmpty())
    {
        message = "Dante Output label cannot be empty. Please retry.";
        return false;
    }

    for (auto* other : kgetNetworkAudioPoints (false))
    {
        // The point itself is left out, so giving it the label it already has is accepted. The
        // comparison is exact: "Out 1" and "out 1" count as different labels, as do labels that
        // differ by a trailing blank.
        if (other != &point && other->KgetDisplayLabel() == label)
        {
            message = "Detected duplicate label name for Dante output channels :" + label;
            return false;
        }
    }

    return true;
}

bool KPembraBaseDevice::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label,
                                     juce::String& message)
{
    // Only points directly below this device are checked; other senders go straight to the card
    // part. The check comes first so that a refused label never reaches the card part.
    if (auto* point = dynamic_cast<KIO*> (sender); point != nullptr && point->KgetParent() == this)
        if (! KcheckDuplicateOutputPoint (*point, label, message))
            return false;

    return KCardConnectivityComponent::KcheckLabel (propagate, sender, origin, label, message);
}

juce::uint16 KPembraBaseDevice::KgetOwnerDeviceID()
{
    return KgetComponentID();
}

// Gathers the network audio points of one direction in point order. The push uses a point's place
// in this array as its Dante channel number, so sorting or filtering it differently would move
// labels and subscriptions to other channels.
juce::Array<KIO*> KPembraBaseDevice::kgetNetworkAudioPoints (bool inputs) const
{
    juce::Array<KIO*> points;
    const int count = inputs ? KgetNumInputPoints() : KgetNumOutputPoints();

    for (int i = 0; i < count; ++i)
    {
        auto* point = inputs ? KgetInputPoint (i) : KgetOutputPoint (i);
        // The direction is tested as well as the type, so a point whose behaviour does not match
        // the list it stands in is left out.
        if (pembraBaseIsNetworkAudio (point) && point->KgetBehaviour() == (inputs ? K_IO_INPUT : K_IO_OUTPUT))
            points.add (point);
    }

    return points;
}

//==============================================================================
juce::uint16 KPembraBaseDevice::KgetDeviceComponentID()
{
    return KgetComponentID();
}

juce::String KPembraBaseDevice::KgetModelName()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetName() : KBaseDevice::KgetModelName();
}

juce::String KPembraBaseDevice::KgetPhysicalModel()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetPhysicalModel() : juce::String();
}

juce::String KPembraBaseDevice::KgetProcessorName()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetProcessorName() : juce::String();
}

bool KPembraBaseDevice::KisFixedArchitecture()
{
    auto* definition = KgetPembraDefinition();
    // Unlike the other capability queries, this one answers true when there is no definition.
    return definition == nullptr || definition->KisFixedArchitecture();
}

bool KPembraBaseDevice::KhasFixedModules()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr && definition->KisFixedModules();
}

bool KPembraBaseDevice::KisControlIPInUse (const juce::String& ip, juce::String& message)
{
    // Compares the addresses as text, so two spellings of one address do not match. The message is
    // written only when the address is in use.
    if (ip != KgetMappedControlIP())
        return false;

    message = KUtility::KgetLocalizedMessageText (kPembraBaseMessageIPInUse) + ip
            + KUtility::KgetLocalizedMessageText (kPembraBaseMessageUsedByDevice) + KgetName()
            + KUtility::KgetLocalizedMessageText (kPembraBaseMessageEnterAnotherIP);
    return true;
}

juce::int32 KPembraBaseDevice::KgetNetworkViewGUIObjectID()
{
    auto* definition = KgetPembraDefinition();
    auto* model = definition != nullptr ? definition->KgetDeviceModel() : nullptr;
    // A missing definition and a definition without a model both lead to the generic tile, so the
    // network view still gets an object ID to work with.
    if (model == nullptr)
    {
        KUtility::KwriteLog (K_LOG_WARNING,
                             "KPembraBaseDevice::KgetNetworkViewGUIObjectID: Cannot obtain Network View Object ID! Trying Generic Object");
        return kPembraBaseGenericTile;
    }

    return model->KgetNetworkViewObjectID();
}

bool KPembraBaseDevice::KmapPhysicalDevice (juce::uint64 deviceID)
{
    // A mapping that fails changes nothing worth saving, so the device is marked modified only on
    // success. Unmapping and the control address steps mark it in every case.
    if (! KBaseDevice::KmapPhysicalDevice (deviceID))
        return false;

    kmarkModified();
    return true;
}

bool KPembraBaseDevice::KunmapPhysicalDevice()
{
    KBaseDevice::KunmapPhysicalDevice();
    kmarkModified();
    return true;
}

bool KPembraBaseDevice::KsetMappedControlIP (const juce::String& ip)
{
    KBaseDevice::KsetMappedControlIP (ip);
    kmarkModified();
    return true;
}

bool KPembraBaseDevice::KclearMappedControlIP()
{
    KBaseDevice::KclearMappedControlIP();
    kmarkModified();
    return true;
}

bool KPembraBaseDevice::KcanExportDesign()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr && definition->KisExportDesign();
}

bool KPembraBaseDevice::KcanImportDesign()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr && definition->KisImportDesign();
}

bool KPembraBaseDevice::KhasConfigurationMap()
{
    auto* definition = KgetPembraDefinition();
    if (definition == nullptr)
        return false;

    // A device that needs no configuration mapping by its definition starts to need it once a
    // Dante option card is fitted. That changes the answer of KcompileDevice and adds the MAC line
    // to the drawing.
    return definition->KhasConfigurationMap() || (definition->KisDanteOptionAvailable() && KhasDanteOptionCard());
}

bool KPembraBaseDevice::KhasControlMap()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr && definition->KhasControlMap();
}

// Copies channel names from the mapped device into the labels of the network audio points. For a
// device without Dante both counts stay as the caller passed them.
void KPembraBaseDevice::KupdateDanteIONamesFromPhysicalDevice (juce::int32& receiveCount, juce::int32& transmitCount)
{
    auto* device = KgetMappedPhysicalDevice();
    if (! pembraBaseIsDanteCapable (device))
    {
        KUtility::KwriteLog (K_LOG_WARNING, "KPembraBaseDevice::KupdateDanteIONamesFromPhysicalDevice: NON Dante device called. Ignored");
        return;
    }

    // Ports are matched by their own Dante index here, not by their place among the points. With 4
    // receive channels, ports with index 0 to 3 are renamed and a port with index 4 keeps its
    // label.
    receiveCount = device->KgetDanteInputCount();
    for (auto* point : kgetNetworkAudioPoints (true))
        if (auto* port = dynamic_cast<KSystemNetworkAudioIO*> (point); port != nullptr && port->KgetDanteIndex() < receiveCount)
            port->KsetPointLabel (device->KgetDanteReceiveChannelName (port->KgetDanteIndex()));

    transmitCount = device->KgetDanteOutputCount();
    for (auto* point : kgetNetworkAudioPoints (false))
    {
        if (auto* port = dynamic_cast<KSystemNetworkAudioIO*> (point); port != nullptr && port->KgetDanteIndex() < transmitCount)
        {
            auto label = device->KgetDanteTransmitChannelLabel (port->KgetDanteIndex());
            // The label given to a transmit channel is preferred; the channel's own name stands in
            // when there is none.
            port->KsetPointLabel (label.isNotEmpty() ? label : device->KgetDanteTransmitChannelName (port->KgetDanteIndex()));
        }
    }
}

// A mapped device decides the picture alone. Without one the definition's image is used if it
// names one, and the default image otherwise.
juce::String KPembraBaseDevice::KgetDeviceImageName()
{
    if (auto* device = KgetMappedPhysicalDevice())
        return device->KgetImageName();

    auto* definition = KgetPembraDefinition();
    if (definition != nullptr && definition->KgetImage().isNotEmpty())
        return definition->KgetImage();

    return KDeviceTables::KgetDefaultImageName();
}

juce::int32 KPembraBaseDevice::KgetDSPDeviceType()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetDSPDeviceType() : 0;
}

juce::int32 KPembraBaseDevice::KgetNumberOfIOPoints (juce::int32 pointType, juce::int32 direction)
{
    return KgetPointTypeCount (pointType, direction);
}

// These limits come from the processor, which is null without a definition or when the definition
// has none; the answer is then 0.
juce::uint16 KPembraBaseDevice::KgetMaxAudioIO() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetMaxAudioIO() : 0; }
juce::uint16 KPembraBaseDevice::KgetMaxNetworkIO() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetMaxNetworkIO() : 0; }
juce::uint16 KPembraBaseDevice::KgetMaxLogicIO() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetMaxLogicIO() : 0; }
juce::uint16 KPembraBaseDevice::KgetMaxControlIO() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetMaxControlIO() : 0; }
juce::uint16 KPembraBaseDevice::KgetMaxTriggerIO() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetMaxTriggerIO() : 0; }
juce::uint16 KPembraBaseDevice::KgetMaxReservedIO() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetMaxReservedIO() : 0; }
juce::uint16 KPembraBaseDevice::KgetHWModuleID() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetHWModuleID() : 0; }
juce::uint16 KPembraBaseDevice::KgetCPUModuleID() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetCPUModuleID() : 0; }
juce::uint16 KPembraBaseDevice::KgetSysModuleID() { auto* p = kgetProcessor(); return p != nullptr ? p->KgetSysModuleID() : 0; }

// The channel maxima are the model's; like the processor's they answer 0 without a processor.
juce::uint16 KPembraBaseDevice::KgetMaxHWChannel() { return kgetProcessor() != nullptr ? KgetPembraDefinition()->KgetMaxHWChannels() : 0; }
// The processor is reached through the definition, so a processor that is not null proves the
// definition is there and may be dereferenced.
juce::uint16 KPembraBaseDevice::KgetMaxCPUChannel() { return kgetProcessor() != nullptr ? KgetPembraDefinition()->KgetMaxCPUChannels() : 0; }
juce::uint16 KPembraBaseDevice::KgetMaxSysChannel() { return kgetProcessor() != nullptr ? KgetPembraDefinition()->KgetMaxSysChannels() : 0; }

// Works out how the device is to be reached. The return value is true on every path, so a caller
// has to read mapped and resultCode to learn of a device that cannot be reached. On success
// resultCode is not written and keeps the value passed in.
bool KPembraBaseDevice::KcompileDevice (const KDeviceIDTable&, const KDeviceIDTable&, const KDSPTypeTable&, const KProtocolDescriptionTable&,
                                        bool& mapped, juce::String& mappedDeviceName, bool& online, juce::uint32& loadMode,
                                        juce::String&, juce::uint32& resultCode)
{
    constexpr juce::uint32 notMapped = 1;
    constexpr juce::uint32 reachedByControlIPOnly = 3;

    auto* device = KgetMappedPhysicalDevice();
    // An ID without its device is as good as no mapping here. This test comes before the one for
    // the control address, so a device that lacks both is reported for its configuration mapping
    // and loadMode stays as it was.
    if (KhasConfigurationMap() && (KgetMappedDeviceID() == 0 || device == nullptr))
    {
        mapped = false;
        resultCode = notMapped;
        return true;
    }

    // The address part of the control key: 0 when no address was given.
    const bool hasControlIP = (juce::uint32) KgetMappedControlKey() != 0;
    // The control address is required even when a physical device is mapped. The cast keeps the
    // low 32 bits of the key: 0x500000000 has nothing there and counts as no address.
    if (KhasControlMap() && ! hasControlIP)
    {
        mapped = false;
        loadMode = reachedByControlIPOnly;
        resultCode = notMapped;
        return true;
    }

    mapped = true;
    // Possible only for a device that needs no configuration mapping. With a control address it is
    // reported as offline under that address; without one it still counts as mapped, and the name,
    // load mode and online state stay as passed in.
    if (device == nullptr)
    {
        if (hasControlIP)
        {
            loadMode = reachedByControlIPOnly;
            online = false;
            mappedDeviceName = KgetMappedControlIP();
        }
        return true;
    }

    // With a physical device present, load mode 0 replaces the address-only mode, even if a
    // control address is set too.
    loadMode = 0;
    online = device->KisDeviceOnline();
    mappedDeviceName = KgetMappedDeviceName();
    return true;
}

bool KPembraBaseDevice::kswitchDanteChannels (juce::int32 on)
{
    auto* device = KgetMappedPhysicalDevice();
    if (! pembraBaseIsDanteCapable (device))
        return true;

    // Counts network audio outputs only, not all outputs. With an analogue output followed by two
    // Dante outputs, the Dante ones switch channels 0 and 1.
    juce::int32 n = 0;
    for (int i = 0; i < KgetNumOutputPoints(); ++i)
        if (auto* point = KgetOutputPoint (i); pembraBaseIsNetworkAudio (point) && point->KgetBehaviour() == K_IO_OUTPUT)
            device->KsetDanteChannelSwitch (n++, on);

    return true;
}

bool KPembraBaseDevice::KsetDanteChannelsOn (juce::int32&, juce::String&) { return kswitchDanteChannels (1); }
bool KPembraBaseDevice::KsetDanteChannelsOff (juce::int32&, juce::String&) { return kswitchDanteChannels (0); }

// Writes labels, names and subscriptions of the network audio points to the mapped device. Nothing
// to do counts as success, because a subclass's push may end with this answer.
bool KPembraBaseDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>&, bool, bool skipDanteNames, juce::String&)
{
    auto* device = KgetMappedPhysicalDevice();
    if (skipDanteNames || ! pembraBaseIsDanteCapable (device))
        return true;

    // The discovered device checks each channel number itself.
    const auto transmitCount = device->KgetDanteOutputCount();
    // The channel number, raised once per point. With 2 output points and 4 transmit channels,
    // channels 0 and 1 get the points' labels and the loop after it empties the labels of 2 and 3.
    juce::int32 n = 0;
    for (auto* point : kgetNetworkAudioPoints (false))
    {
        if (n >= transmitCount)
            break;

        const auto& label = point->KgetDisplayLabel();
        // Only a label that differs is sent, so repeating a push does not rewrite unchanged
        // channels.
        if (label != device->KgetDanteTransmitChannelLabel (n))
            device->KsetDanteChannelLabel (n, label);
        ++n;
    }

    for (; n < transmitCount; ++n)
        device->KsetDanteChannelLabel (n, {});

    const auto receiveCount = device->KgetDanteInputCount();
    // Receive channels are numbered from 0 again, independently of the transmit side.
    n = 0;
    for (auto* point : kgetNetworkAudioPoints (true))
    {
        if (n >= receiveCount)
            break;

        const auto& label = point->KgetDisplayLabel();
        if (label != device->KgetDanteReceiveChannelName (n))
            device->KsetDanteChannelName (n, label);

        // Declared inside the loop so that a point without peer names cannot inherit those of the
        // point before it.
        juce::String peerDevice, peerChannel;
        if (auto* port = dynamic_cast<KSystemNetworkAudioIO*> (point))
            port->KgetPeerDanteNames (peerDevice, peerChannel);

        // One of the two names is enough to subscribe. When both are empty the subscription is
        // removed, so that a connection deleted in the project also ends on the device.
        if (peerDevice.isNotEmpty() || peerChannel.isNotEmpty())
            device->KaddDanteSubscription (n, peerDevice, peerChannel);
        else
            device->KremoveDanteSubscription (n);
        ++n;
    }

    // Receive channels beyond the last point lose their subscriptions but keep their names,
    // whereas surplus transmit channels have their labels emptied.
    for (; n < receiveCount; ++n)
        device->KremoveDanteSubscription (n);

    return true;
}

//==============================================================================
int KPembraBaseDevice::KgetControlProtocolID() const
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetControlProtocol() : kPembraBaseNoControlProtocol;
}

int KPembraBaseDevice::KgetControlDriverType() const
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetControlDriverType() : 0;
}

juce::uint16 KPembraBaseDevice::KgetMaxPhantomChannels() const
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetMaxPhantom() : 0;
}

int KPembraBaseDevice::KgetDeviceFlagState() const
{
    auto* device = KgetMappedPhysicalDevice();
    // The family class is asked first and gives its own state. A Dante device outside it answers
    // 2; another device, or none, answers 0.
    if (auto* family = dynamic_cast<const KCalvoriaPhysicalDevice*> (device))
        return family->KgetDeviceFlagState();

    return dynamic_cast<const KDantePhysicalDevice*> (device) != nullptr ? 2 : 0;
}

//==============================================================================
const juce::StringArray& KPembraBaseDevice::KgetSeriesModelList() const
{
    // The method returns a reference, so the empty list must outlive the call; a local one would
    // leave the caller with a dangling reference.
    static const juce::StringArray none;
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetSeriesModels() : none;
}

void KPembraBaseDevice::KsetDanteLatency (juce::int32 latency, juce::int32 second, juce::uint64 value)
{
    // Without a mapped device that can do Dante the setting is dropped silently, and the caller
    // gets no sign of it.
    if (auto* target = KgetMappedPhysicalDevice(); pembraBaseIsDanteCapable (target))
        target->KsetDanteLatency (latency, second, value);
}

void KPembraBaseDevice::KsetDanteProxyFlag (juce::uint8 flag)
{
    // As with the latency, the flag goes straight to the mapped device and is not stored here, so
    // a device mapped later does not receive it from this object.
    if (auto* target = KgetMappedPhysicalDevice(); pembraBaseIsDanteCapable (target))
        target->KsetDanteProxyFlag (flag);
}
