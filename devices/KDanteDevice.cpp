/*
 * Models a Dante device in a project: its master card follows the reported channel counts, its
 * control pages come from a design or a driver file, and its parameter values start from the
 * defaults of its control definition. That definition is either a generic protocol or a Lua
 * driver, and the driver type decides which library is asked. The parameter values are made on
 * first request, then loaded, saved and finally handed to the matching service when the device
 * files are pushed.
 */
#include "devices/KDanteDevice.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KGenericProtocolDefinitionLibrary.h"
#include "definitions/KLuaDeviceDriverDefinition.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KResources.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"
#include "model/system/KSystemIO.h"
#include "project/KPembraControlPanelContainer.h"
#include "project/KProjectXmlNames.h"
#include "services/KGenericDSPService.h"
#include "thirdparty/KLuaDeviceDriverManager.h"

#include <array>

namespace
{
    constexpr const char* kDanteDeviceTag = "DANTE_DEVICE";
    constexpr juce::int32 kDanteDeviceTile = 410007;
    constexpr int kDanteControlDisplayObjectID = 215000;
    constexpr int kDanteControlPageFileType = 4;
    constexpr int kDanteLuaDriverFileType = 15;

    // Point-type indices of the master card's counts.
    constexpr size_t kDanteNetworkAudioIndex = 1;
    constexpr size_t kDanteInterfaceIndex = 6;

    /** The children of the element with that name (in any case), in document order. */
    juce::Array<const juce::XmlElement*> danteChildrenNamed (const juce::XmlElement& element, const char* name)
    {
        // Looks at direct children only. The pointers still belong to the element's document,
        // which must outlive the returned array.
        juce::Array<const juce::XmlElement*> found;
        for (auto* child : element.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (name))
                found.add (child);
        return found;
    }
}

KDanteDevice::KDanteDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice)
{
    KsetDefaultSize (kDeviceLevelWidth, kDeviceLevelHeight);
}

KDanteDevice::~KDanteDevice() = default;

//==============================================================================
void KDanteDevice::KobjectInitialize()
{
    KPembraBaseDevice::KobjectInitialize();
    KsetNetworkAudioConfigurable (true);
}

bool KDanteDevice::KloadXML (const juce::XmlElement& element)
{
    // The base goes first, and its failure ends the load. The attribute data is then made from the
    // definition if none is stored yet; a device whose definition offers no parameters has nothing
    // to fill and still loads successfully.
    if (! KPembraBaseDevice::KloadXML (element))
        return false;

    // The file's values replace the defaults whole: a driver's list that has grown or shrunk
    // since the save is not merged into what was saved.
    if (auto* data = KgetDeviceAttributeData())
        data->KloadDevAttrXML (element);

    return true;
}

bool KDanteDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // Calls the card component's save directly rather than the immediate base's, between this
    // class's own tags. The first failed write ends the method, leaving in the stream whatever was
    // written before it.
    if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + kDanteDeviceTag)
        || ! KCardConnectivityComponent::KsaveXML (stream, a, b, c))
        return false;

    // The stored data only: saving does not make it.
    if (auto* data = KBaseDevice::KgetDeviceAttributeData(); data != nullptr && ! data->KwriteDevAttrXML (stream))
        return false;

    return KUtility::KwriteStringToStream (stream, juce::String ("\n</") + kDanteDeviceTag + ">");
}

void KDanteDevice::KsetDanteChannelConfig (juce::int32 interfaceCount, juce::uint32 networkInputs, juce::uint32 networkOutputs)
{
    // A negative count means "keep the present number of interfaces". With two interfaces, a call
    // with -1, 64 and 32 gives inputs[1] = 64, inputs[6] = 2 and outputs[1] = 32; the other counts
    // stay zero.
    if (interfaceCount < 0)
        interfaceCount = KgetDanteInterfaceCount();

    std::array<int, KDeviceIOCard::kNumPointTypeIndices> inputs {}, inOuts {}, outputs {};
    inputs[kDanteNetworkAudioIndex] = (int) networkInputs;
    inputs[kDanteInterfaceIndex] = interfaceCount;
    outputs[kDanteNetworkAudioIndex] = (int) networkOutputs;

    // Logs its own failures; the device keeps its card and points then.
    KsetCustomMasterCardConfig (inputs, inOuts, outputs);
}

void KDanteDevice::KdanteChannelCountChanged (juce::int32 inputCount, juce::int32 outputCount)
{
    // This call is virtual, so a derived device that keeps its network counts at another index
    // receives the change in its own override.
    KsetDanteChannelConfig (-1, (juce::uint32) inputCount, (juce::uint32) outputCount);
    KsendChangeNotification();
}

//==============================================================================
bool KDanteDevice::KcreateObjectControlPanel (KBaseObject* parentView, int&, juce::OwnedArray<KBaseObject>& panels)
{
    // Looks for display orders 0, 1, 2 and so on, and stops at the first number no child has. With
    // orders 0, 1 and 3 the child at 3 is not reached, so the numbering must stay without gaps.
    // Where two children share an order, the first one in the child list is taken.
    for (int order = 0;; ++order)
    {
        KBaseObject* page = nullptr;
        for (int i = 0; i < KgetNumChildren() && page == nullptr; ++i)
            if (auto* child = KgetChild (i); child != nullptr && child->KgetDisplayOrder() == order)
                page = child;

        if (page == nullptr)
            return true;

        // A child of another kind still uses up its order number; it is passed over without ending
        // the search.
        if (dynamic_cast<KPembraControlPanelContainer*> (page) == nullptr)
            continue;

        if (auto* display = KcreateObject (kDanteControlDisplayObjectID, parentView, page))
            panels.add (display);
    }
}

// Makes the device's pages from one of two sources and returns the last page added. Null means
// that there was no source, that reading or adding failed, or that the source held no pages.
KBaseObject* KDanteDevice::KcreateDefaultChild()
{
    auto* definition = KgetPembraDefinition();
    if (definition == nullptr)
        return nullptr;

    // Tested before the child name, so a device run by a Lua driver takes its pages from the
    // driver file even when its definition names a child.
    if (definition->KgetControlDriverType() == kLuaDriver)
        return kcreateLuaDriverPages (definition->KgetControlProtocol());

    const auto& childName = definition->KgetChild();
    if (childName.isEmpty())
        return nullptr;

    // A design compiled into the program wins over a page file of the same name.
    juce::String text;
    int size = 0;
    if (auto* resource = KUtility::KgetNamedResource (KUtility::KgetResourceNameFromFileName (childName).toRawUTF8(), size))
    {
        // The size is passed along, so the resource needs no terminating zero.
        text = juce::String::fromUTF8 (resource, size);
    }
    else
    {
        const auto file = KgetControlScreenFile (childName);
        juce::String application, version;
        int edition = 0;
        // Existence is tested before the header is read, and only header type 4 is accepted as a
        // page design. The application, version and edition are required by the call but not used
        // afterwards.
        if (! file.existsAsFile() || KUtility::KreadXMLFileHeader (file, application, version, edition) != kDanteControlPageFileType)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KDanteDevice::KcreateDefaultChild: Cannot locate panel config. Aborted!");
            return nullptr;
        }

        if (! KUtility::KreadOutsideFileText (file, text))
            return nullptr;
    }

    const auto root = KUtility::KparseOutsideXMLText (text);
    if (root == nullptr)
        return nullptr;

    // The elements point into the parsed document, so root has to stay alive until the pages are
    // made.
    return kaddPages (danteChildrenNamed (*root, KProjectXml::PEMBRA_PANEL), "KDanteDevice::KcreateDefaultChild: Error loading panel. Aborted!");
}

KBaseObject* KDanteDevice::kaddPages (const juce::Array<const juce::XmlElement*>& elements, const char* failureLine)
{
    // Stays null for an empty list, which therefore returns null without a log line. A page that
    // fails stops the loop, and the pages added before it are not taken back here.
    KBaseObject* lastPage = nullptr;
    for (auto* element : elements)
    {
        lastPage = KaddControlPage (*element);
        if (lastPage == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, failureLine);
            return nullptr;
        }
    }

    return lastPage;
}

KBaseObject* KDanteDevice::kcreateLuaDriverPages (int driverID)
{
    // The ID, the path and the file's existence are checked before anything is read. A failed
    // check here returns null without logging; only a page that cannot be added is logged, by
    // kaddPages.
    if (! KLuaDeviceDriverDefinitionLibrary::KisLuaDriverID (driverID))
        return nullptr;

    const auto path = KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (driverID);
    if (path.isEmpty() || ! juce::File (path).existsAsFile())
        return nullptr;

    const juce::File file (path);
    juce::String application, version;
    int edition = 0;
    // The header has to show type 15 before the whole file is parsed, so another kind of XML file
    // is turned away early.
    if (KUtility::KreadXMLFileHeader (file, application, version, edition) != kDanteLuaDriverFileType)
        return nullptr;

    const auto root = KUtility::KparseOutsideXMLFile (file);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (KXmlNames::kRoot))
        return nullptr;

    // Panels are gathered from every interface definition of every library element under the root,
    // in document order, before the first page is made.
    juce::Array<const juce::XmlElement*> elements;
    for (auto* library : danteChildrenNamed (*root, KDefinitionXmlNames::kTagLibrary))
        for (auto* pages : danteChildrenNamed (*library, KProjectXml::LUA_INTERFACE_DEF))
            elements.addArray (danteChildrenNamed (*pages, KProjectXml::LUA_PANEL));

    return kaddPages (elements, "KDanteDevice::KcreateDefaultChild: Error loading Lua driver panel. Aborted!");
}

//==============================================================================
bool KDanteDevice::KisMappedDeviceOnline()
{
    // A device without a configuration map counts as online; the base is asked only when a map
    // exists.
    return ! KhasConfigurationMap() || KBaseDevice::KisMappedDeviceOnline();
}

juce::int32 KDanteDevice::KgetNetworkViewGUIObjectID()
{
    return kDanteDeviceTile;
}

KObjectDefinition* KDanteDevice::kgetControlDefinition (int driverType, const KObjectDefinitionLibrary& library) const
{
    auto* definition = KgetPembraDefinition();
    // A protocol number is looked up only in the library of its own driver type. Without the type
    // test, a Lua driver's number would also be searched for among the generic protocols. It also
    // means that at most one of the two lookups below finds a definition.
    if (definition == nullptr || definition->KgetControlProtocol() == kNoControlProtocol || definition->KgetControlDriverType() != driverType)
        return nullptr;

    return library.KgetDefinition (definition->KgetControlProtocol());
}

KGenericProtocolDefinition* KDanteDevice::KgetControlProtocolDefinition() const
{
    // The cast turns both a missing definition and one of another type into null, so callers need
    // a single check.
    return dynamic_cast<KGenericProtocolDefinition*> (
        kgetControlDefinition (kGenericProtocolDriver, KDefinitionLibraryManager::KgetInstance().KgetGenericProtocolLibrary()));
}

KLuaDeviceDriverDefinition* KDanteDevice::KgetControlDriverDefinition() const
{
    return dynamic_cast<KLuaDeviceDriverDefinition*> (
        kgetControlDefinition (kLuaDriver, KDefinitionLibraryManager::KgetInstance().KgetLuaDriverLibrary()));
}

KDeviceGenericParameterID* KDanteDevice::KgetDeviceAttributeData()
{
    // Stored values win: the definition's defaults are used only while the device has none, so
    // edited or loaded values are not overwritten by later calls.
    if (auto* data = KBaseDevice::KgetDeviceAttributeData())
        return data;

    // Nothing is stored while the definition has no parameters, so a later call tries again.
    if (auto* protocol = KgetControlProtocolDefinition())
    {
        const auto& description = protocol->KgetProtocolDescription();
        if (description.KgetDeviceParameterList().empty())
            return nullptr;

        // Filled completely before it is stored, since the move hands ownership to the device and
        // leaves the local pointer empty.
        auto data = std::make_unique<KDeviceGenericParameterID>();
        description.KfillDeviceParameterID (data.get());
        KsetDeviceAttributeData (std::move (data));
    }
    else if (auto* driver = KgetControlDriverDefinition())
    {
        if (driver->KgetParameters().empty())
            return nullptr;

        auto data = std::make_unique<KDeviceGenericParameterID>();
        driver->KfillDefaultParameterID (data.get());
        KsetDeviceAttributeData (std::move (data));
    }

    // Read back from the base because the local pointer has been moved from. The result is null
    // when the device has neither a protocol nor a driver definition.
    return KBaseDevice::KgetDeviceAttributeData();
}

const KDeviceGenericParameterID* KDanteDevice::KgetGenericProtocolData()
{
    return KgetDeviceAttributeData();
}

// Returns a pointer into the definition, not a copy, so the caller must not free it. Null means
// there is no definition; a definition without parameters gives an empty list.
const std::vector<std::unique_ptr<KGenericProtocolParameter>>* KDanteDevice::KgetDeviceAttributeList()
{
    if (auto* protocol = KgetControlProtocolDefinition())
        return &protocol->KgetProtocolDescription().KgetDeviceParameterList();

    if (auto* driver = KgetControlDriverDefinition())
        return &driver->KgetParameters();

    return nullptr;
}

//==============================================================================
bool KDanteDevice::kswitchChannels (juce::int32 on)
{
    auto* device = KgetMappedPhysicalDevice();
    // The device pointer is used only past this check. Having no Dante-capable device mapped
    // counts as success with nothing to switch.
    if (! KisMappedDanteCapable())
        return true;

    // Numbered over both point lists in their order, network-audio points only.
    juce::int32 channel = 0;
    const auto switchPoint = [&] (KIO* point)
    {
        // The number advances only for network-audio points. With inputs of one other point and
        // two network points, and one network output, the inputs get channels 0 and 1 and the
        // output gets 2.
        if (dynamic_cast<KSystemNetworkAudioIO*> (point) != nullptr)
            device->KsetDanteChannelSwitch (channel++, on);
    };

    // Inputs have to come first, because the output channels are numbered on from the last input.
    for (int i = 0; i < KgetNumInputPoints(); ++i)
        switchPoint (KgetInputPoint (i));
    for (int i = 0; i < KgetNumOutputPoints(); ++i)
        switchPoint (KgetOutputPoint (i));

    return true;
}

bool KDanteDevice::KsetDanteChannelsOn (juce::int32&, juce::String&) { return kswitchChannels (1); }
bool KDanteDevice::KsetDanteChannelsOff (juce::int32&, juce::String&) { return kswitchChannels (0); }

bool KDanteDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>& monitoredDevices, bool load, bool skipDanteNames,
                                     juce::String& message)
{
    // Registration follows only when the base push has succeeded. The load flag goes to the base
    // alone and does not affect the registration below.
    if (! KPembraBaseDevice::KpushDeviceFiles (monitoredDevices, load, skipDanteNames, message))
        return false;

    const auto& ip = KgetMappedControlIP();
    // Without a control map or an address there is nothing to register, and the push counts as
    // complete.
    if (! KhasControlMap() || ip.isEmpty())
        return true;

    // The service's answer becomes the result of the whole push. The attribute call creates the
    // default values if none are stored, and passes null when the definition has no parameters.
    if (auto* protocol = KgetControlProtocolDefinition())
        return KGenericDSPService::KgetInstance().KregisterGenericProtocolProcessing (ip, &protocol->KgetProtocolDescription(),
                                                                                      KgetDeviceAttributeData(), message);

    if (auto* driver = KgetControlDriverDefinition())
        return KLuaDeviceDriverManager::KgetInstance().KregisterDeviceDriver (ip, driver, KgetDeviceAttributeData(), message);

    return true;
}
