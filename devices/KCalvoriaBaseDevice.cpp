/*
 * Gives the devices of the Calvoria family their shared behaviour. Facts about a device come from
 * its definition, which is looked up afresh for each answer, with a fallback when there is none.
 * Labels of network audio outputs are checked before they are accepted, because the push later
 * writes them to the mapped device as Dante transmit names. Label check, channel switching and
 * push all work on one list of network audio ports in point order; for the latter two a port's
 * position in it is the channel number. Names also travel back from the device's tables into the
 * port labels, there by each port's own Dante index.
 */
#include "devices/KCalvoriaBaseDevice.h"

#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDeviceModelDefinition.h"
#include "devices/KDeviceDescription.h"
#include "discovery/KPhysicalDevice.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/io/KIOPointTypes.h"
#include "model/system/KSystemIO.h"
#include "project/KControlPanelMiniContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlPanelTouchContainer.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "project/KSchematicContainer.h"

#include <algorithm>

namespace
{
    // The tile for a device without a definition and for a definition without a device model.
    constexpr juce::int32 calvoriaBaseGenericTile = 410000;

    // The drawing: the frame always in opaque black, the picture inside it below the title.
    constexpr juce::uint32 calvoriaBaseOpaqueBlack = 0xff000000;
    // Offsets from the device's top left corner, in the units of its own position and size.
    constexpr int calvoriaBasePictureLeft = 3;
    constexpr int calvoriaBasePictureTop = 19;
    // Taken off the width only; the picture is given the full device height.
    constexpr int calvoriaBasePictureMargin = 4;

    // Dialog message rows.
    constexpr int calvoriaBaseEmptyDanteLabelRow = 224;
    // The label itself is appended to this text, so the row has to read well with a name at its
    // end.
    constexpr int calvoriaBaseDuplicateDanteLabelRow = 225;
    // This row and the next two form one message, with the address after the first and the device
    // name after the second.
    constexpr int calvoriaBaseIPInUseRow = 233;
    constexpr int calvoriaBaseUsedByDeviceRow = 234;
    constexpr int calvoriaBaseEnterAnotherIPRow = 235;

    // Editor object IDs and layouts.
    constexpr int calvoriaBaseSchematicEditor = 220001;
    constexpr int calvoriaBasePCPageEditor = 220004;
    constexpr int calvoriaBaseMiniPageEditor = 220005;
    // Serves two page kinds, the touch pages and the Pembra control pages, so the ID alone does
    // not tell which of them a device holds.
    constexpr int calvoriaBaseTouchPageEditor = 220011;
    constexpr int calvoriaBaseWebPageEditor = 220013;
    // The layout codes tell the caller of KcreateObjectEditor whether it gets a single editor or
    // one editor for each page.
    constexpr int calvoriaBaseOneEditorLayout = 0;
    constexpr int calvoriaBasePageEditorsLayout = 1;

    /** The Dante channel name tables hold this many entries. */
    constexpr juce::int32 calvoriaBaseDanteTableLength = 128;

    // Accepts null, so the result of a point lookup can be passed in without a test of its own.
    bool calvoriaBaseIsNetworkAudio (const KIO* point)
    {
        return point != nullptr && point->KgetPointInfo().pointType == K_IO_NETWORK_AUDIO;
    }

    /** The editor of one page kind, or 0 for a child the device has no editor for. */
    int calvoriaBaseEditorFor (const KBaseObject* child)
    {
        if (dynamic_cast<const KSchematicContainer*> (child) != nullptr)
            return calvoriaBaseSchematicEditor;
        if (dynamic_cast<const KControlPanelMiniContainer*> (child) != nullptr)
            return calvoriaBaseMiniPageEditor;
        if (dynamic_cast<const KControlPanelPCContainer*> (child) != nullptr)
            return calvoriaBasePCPageEditor;
        if (dynamic_cast<const KControlPanelTouchContainer*> (child) != nullptr)
            return calvoriaBaseTouchPageEditor;
        if (dynamic_cast<const KControlPanelWebContainer*> (child) != nullptr)
            return calvoriaBaseWebPageEditor;
        if (dynamic_cast<const KPembraControlPanelContainer*> (child) != nullptr)
            return calvoriaBaseTouchPageEditor;
        // No editor has the ID 0, so callers can use it as the sign for a child without an editor.
        return 0;
    }

    /** An editor made through the factory for the child (editors take a KBaseObject*). */
    KBaseObject* calvoriaBaseMakeEditor (int editorObjectID, KBaseObject* parentView, KBaseObject* child)
    {
        // The caller owns the result and has to expect null; nothing is logged here.
        return KBaseObject::KcreateObject (editorObjectID, parentView, child);
    }
}

KCalvoriaBaseDevice::~KCalvoriaBaseDevice() = default;

// Null both without a definition and with one of another family, so each caller tests the result
// before use. Nothing is cached, so a changed definition takes effect at the next call.
KCalvoriaDeviceDefinition* KCalvoriaBaseDevice::KgetCalvoriaDefinition() const
{
    return dynamic_cast<KCalvoriaDeviceDefinition*> (KgetDefinition());
}

//==============================================================================
void KCalvoriaBaseDevice::KobjectInitialize()
{
    // Runs before the element names are set, so nothing in the base initialisation can replace
    // them.
    KModuleBasedDevice::KobjectInitialize();

    // The device's points are system-view ports.
    KsetElementNames (&KIOPointTypes::KgetSystemElementNames());
}

void KCalvoriaBaseDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    // The base does the copying. The cast that follows only reports a clone of another type and
    // does not undo what was copied.
    KModuleConnectivityComponent::KobjectClone (clone, deep);
    if (dynamic_cast<KCalvoriaBaseDevice*> (clone) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaBaseDevice::KobjectClone: Invalid object type!");
}

bool KCalvoriaBaseDevice::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KModuleConnectivityComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // The maker texts are added only to a list the base has filled. A null pointer stands for a
    // missing definition, and the device itself is passed along as well.
    auto* definition = KgetCalvoriaDefinition();
    KDeviceDescription::KsetMakerProperties (list, definition != nullptr ? &definition->KgetManufacturer() : nullptr,
                                             definition != nullptr ? &definition->KgetDescription() : nullptr, *this);
    return true;
}

// The colour parameter is left unnamed because the frame is black whatever the caller asks for.
// The frame comes first, and if it cannot be written the picture is not attempted.
bool KCalvoriaBaseDevice::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                              int& handleCounter, juce::uint32)
{
    if (! KNamedComponent::KexportDXFColoured (stream, origin, size, handleCounter, calvoriaBaseOpaqueBlack))
        return false;

    // The same handle counter goes through the frame, the image entry and the picture in this
    // order, so the steps must not be swapped.
    const auto& entry = KDeviceDescription::KgetDrawingImageEntry (KgetDeviceImageName(), handleCounter);
    // The drawing's Y axis points up, so the device's Y and the title offset are subtracted. With
    // the origin at 0, 0, a device at 100, 50 and 250 wide gets a picture 246 wide at 103, -69.
    return KUtility::KwriteDXFImage (stream, handleCounter, KgetWidth() - calvoriaBasePictureMargin, KgetHeight(), entry,
                                     origin.x + KgetX() + calvoriaBasePictureLeft, origin.y - KgetY() - calvoriaBasePictureTop);
}

void KCalvoriaBaseDevice::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                                        bool mainItem, int& firstCounter, int& secondCounter)
{
    // Leaves before the list, the counters or the added flag are touched.
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaBaseDevice::KfillBOMList: null bomData");
        return;
    }

    auto* definition = KgetCalvoriaDefinition();
    // The maker texts go in before the base call, so the record is complete when the base receives
    // it for the list.
    KDeviceDescription::KsetBOMMakerTexts (*record, definition != nullptr ? &definition->KgetManufacturer() : nullptr,
                                           definition != nullptr ? &definition->KgetDescription() : nullptr, *this);
    KModuleConnectivityComponent::KfillBOMList (record, add, added, records, mainItem, firstCounter, secondCounter);
}

bool KCalvoriaBaseDevice::KsetModifiedWithChildren (bool flag)
{
    // Only the base's answer is returned. The children receive the flag even when the device
    // itself reports no change.
    const bool changed = KModuleConnectivityComponent::KsetModifiedWithChildren (flag);
    KsetChildrenModified (flag);
    return changed;
}

// Returns true when the label may be used. Points other than network audio outputs pass at once
// with the message untouched, as only output labels become transmit names.
bool KCalvoriaBaseDevice::KcheckDuplicateOutputPoint (const KIO& point, const juce::String& label, juce::String& message) const
{
    if (! calvoriaBaseIsNetworkAudio (&point) || point.KgetBehaviour() != K_IO_OUTPUT)
        return true;

    // An empty label is refused here, since the push skips empty labels and the channel would keep
    // its former name.
    if (label.isEmpty())
    {
        message = KUtility::KgetLocalizedMessageText (calvoriaBaseEmptyDanteLabelRow);
        return false;
    }

    // Compares with the other outputs and skips the point itself, so confirming a label unchanged
    // is accepted. With outputs "Mix" and "Aux", renaming the second to "Mix" fails, while "mix"
    // passes because the comparison respects case.
    for (auto* other : kgetNetworkAudioPorts (false))
    {
        if (other != &point && other->KgetDisplayLabel() == label)
        {
            message = KUtility::KgetLocalizedMessageText (calvoriaBaseDuplicateDanteLabelRow) + label;
            return false;
        }
    }
    return true;
}

bool KCalvoriaBaseDevice::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label,
                                       juce::String& message)
{
    // Only a point directly on this device gets the Dante check; other senders go straight to the
    // base. It comes first so that a refused label never reaches the base, which is also handed
    // the propagate flag.
    if (auto* point = dynamic_cast<KIO*> (sender); point != nullptr && point->KgetParent() == this)
        if (! KcheckDuplicateOutputPoint (*point, label, message))
            return false;

    return KModuleConnectivityComponent::KcheckLabel (propagate, sender, origin, label, message);
}

// The family default accepts the change and does nothing; device classes with a schematic behind
// their points override it.
bool KCalvoriaBaseDevice::KupdateDeviceIOPointLabel (KComponent*, KIO*, KComponent*, bool, const juce::String&)
{
    return true;
}

// Returns the ports in point order, without owning them. The order matters, because the push and
// the channel switch use the list position as the channel number: with outputs audio, network,
// network the two network ports become channels 0 and 1.
juce::Array<KIO*> KCalvoriaBaseDevice::kgetNetworkAudioPorts (bool inputs) const
{
    juce::Array<KIO*> ports;
    const int count = inputs ? KgetNumInputPoints() : KgetNumOutputPoints();
    for (int i = 0; i < count; ++i)
    {
        auto* point = inputs ? KgetInputPoint (i) : KgetOutputPoint (i);
        // The behaviour is tested as well as the type, so a point that does not have the wanted
        // direction takes up no channel number.
        if (calvoriaBaseIsNetworkAudio (point) && point->KgetBehaviour() == (inputs ? K_IO_INPUT : K_IO_OUTPUT))
            ports.add (point);
    }
    return ports;
}

//==============================================================================
bool KCalvoriaBaseDevice::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors)
{
    // The first child decides the kind for the whole device. Without children the editor stays 0,
    // and the call ends in the log entry and false at the bottom.
    auto* first = KgetNumChildren() > 0 ? KgetChild (0) : nullptr;
    const int editor = calvoriaBaseEditorFor (first);
    // Set before any outcome is known, so the caller finds a defined layout code even when the
    // call fails.
    layoutCode = calvoriaBaseOneEditorLayout;

    // These kinds open one editor, for the first child only; further children are not looked at.
    if (editor == calvoriaBaseSchematicEditor || editor == calvoriaBaseMiniPageEditor)
    {
        // Held by a unique pointer until the array takes it over, so the editor has an owner
        // throughout.
        std::unique_ptr<KBaseObject> made (calvoriaBaseMakeEditor (editor, parentView, first));
        if (made == nullptr)
            return false;
        editors.add (std::move (made));
        return true;
    }

    if (editor == calvoriaBasePCPageEditor || editor == calvoriaBaseTouchPageEditor)
    {
        // Every page of the first child's kind, in display order; a page without an editor
        // is skipped.
        const bool pcPages = editor == calvoriaBasePCPageEditor;
        // Touch and Pembra pages share an editor ID, so the first child's type is tested again
        // here. Without this flag, a Pembra device would look for touch pages in the loop below.
        const bool controlPages = dynamic_cast<KPembraControlPanelContainer*> (first) != nullptr;
        juce::Array<KBaseObject*> pages;
        for (int i = 0; i < KgetNumChildren(); ++i)
        {
            auto* child = KgetChild (i);
            const bool samePages = pcPages ? dynamic_cast<KControlPanelPCContainer*> (child) != nullptr
                                 : controlPages ? dynamic_cast<KPembraControlPanelContainer*> (child) != nullptr
                                                : dynamic_cast<KControlPanelTouchContainer*> (child) != nullptr;
            if (samePages)
                pages.add (child);
        }
        // Sorts the local list and leaves the device's child order alone. Being stable, it keeps
        // pages with equal display order in child order: orders 2, 1, 1 give the second, the
        // third, then the first page.
        std::stable_sort (pages.begin(), pages.end(),
                          [] (const KBaseObject* a, const KBaseObject* b) { return a->KgetDisplayOrder() < b->KgetDisplayOrder(); });

        // From here the call succeeds even if no page yields an editor, so the caller must cope
        // with an empty array.
        layoutCode = calvoriaBasePageEditorsLayout;
        for (auto* page : pages)
            if (auto* made = calvoriaBaseMakeEditor (editor, parentView, page))
                editors.add (made);
        return true;
    }

    // Reached with no children, with a child that has no editor, and with a web page as first
    // child. Editors for web pages are made through KcreateObjectEditorForChild instead.
    KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaBaseDevice::KcreateObjectEditor: Not able to obtain child for device");
    return false;
}

KBaseObject* KCalvoriaBaseDevice::KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child)
{
    // Null is tested first, so KisChild is asked only about a real object. A page of another
    // device is refused.
    if (child == nullptr || ! KisChild (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaBaseDevice->KcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    const int editor = calvoriaBaseEditorFor (child);
    if (editor == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaBaseDevice::KcreateObjectEditorForChild: Not able to obtain child for device");
        return nullptr;
    }
    // The raw pointer passes to the caller, who takes ownership and has to check for null.
    return calvoriaBaseMakeEditor (editor, parentView, child);
}

//==============================================================================
juce::uint16 KCalvoriaBaseDevice::KgetDeviceComponentID()
{
    return KgetComponentID();
}

juce::String KCalvoriaBaseDevice::KgetModelName()
{
    auto* definition = KgetCalvoriaDefinition();
    // Without a definition the base supplies the name, unlike the physical model and processor
    // name, which are then empty.
    return definition != nullptr ? definition->KgetName() : KBaseDevice::KgetModelName();
}

juce::String KCalvoriaBaseDevice::KgetPhysicalModel()
{
    auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr ? definition->KgetPhysicalModel() : juce::String();
}

juce::String KCalvoriaBaseDevice::KgetProcessorName()
{
    auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr ? definition->KgetProcessorName() : juce::String();
}

bool KCalvoriaBaseDevice::KisFixedArchitecture()
{
    auto* definition = KgetCalvoriaDefinition();
    // A missing definition counts as fixed, the opposite of the capability queries further down,
    // which answer false in that case.
    return definition == nullptr || definition->KisFixedArchitecture();
}

bool KCalvoriaBaseDevice::KisControlIPInUse (const juce::String& ip, juce::String& message)
{
    // The addresses are compared as text, so two spellings of the same address count as different.
    // The message is written only when true is returned.
    if (ip != KgetMappedControlIP())
        return false;

    message = KUtility::KgetLocalizedMessageText (calvoriaBaseIPInUseRow) + ip
            + KUtility::KgetLocalizedMessageText (calvoriaBaseUsedByDeviceRow) + KgetName()
            + KUtility::KgetLocalizedMessageText (calvoriaBaseEnterAnotherIPRow);
    return true;
}

juce::int32 KCalvoriaBaseDevice::KgetNetworkViewGUIObjectID()
{
    auto* definition = KgetCalvoriaDefinition();
    // Both fallbacks give the generic tile, but only the missing definition is logged; a
    // definition without a model is passed over quietly.
    if (definition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_WARNING,
                             "KCalvoriaBaseDevice::KgetNetworkViewGUIObjectID: Cannot obtain Network View Object ID! Trying Generic Object");
        return calvoriaBaseGenericTile;
    }

    auto* model = definition->KgetDeviceModel();
    return model != nullptr ? model->KgetNetworkViewObjectID() : calvoriaBaseGenericTile;
}

bool KCalvoriaBaseDevice::KsetMappedControlIP (const juce::String& ip)
{
    // The device is marked as modified only after the base has taken the address, so a refused
    // call leaves the project's state alone.
    if (! KBaseDevice::KsetMappedControlIP (ip))
        return false;
    KmarkDeviceModified();
    return true;
}

bool KCalvoriaBaseDevice::KclearMappedControlIP()
{
    if (! KBaseDevice::KclearMappedControlIP())
        return false;
    KmarkDeviceModified();
    return true;
}

// This and the three queries after it need both a definition and its consent; without a definition
// the feature counts as absent.
bool KCalvoriaBaseDevice::KcanExportDesign()
{
    auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr && definition->KisExportDesign();
}

bool KCalvoriaBaseDevice::KcanImportDesign()
{
    auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr && definition->KisImportDesign();
}

bool KCalvoriaBaseDevice::KhasConfigurationMap()
{
    auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr && definition->KhasConfigurationMap();
}

bool KCalvoriaBaseDevice::KhasControlMap()
{
    auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr && definition->KhasControlMap();
}

juce::int32 KCalvoriaBaseDevice::KgetDSPDeviceType()
{
    auto* definition = KgetCalvoriaDefinition();
    return definition != nullptr ? definition->KgetDSPDeviceType() : 0;
}

juce::int32 KCalvoriaBaseDevice::KgetNumberOfIOPoints (juce::int32 pointType, juce::int32 direction)
{
    auto* definition = KgetCalvoriaDefinition();
    // Direction 0 means inputs and 1 outputs. Another direction, a point type not listed in the
    // switch or a missing definition falls through to the base's count.
    if (definition != nullptr && (direction == 0 || direction == 1))
    {
        // As an example, K_IO_NETWORK_AUDIO with direction 1 makes this false and returns the
        // definition's KgetNumNetOut.
        const bool in = direction == 0;
        switch (pointType)
        {
            case K_IO_SYSTEM_AUDIO: return in ? definition->KgetNumIn() : definition->KgetNumOut();
            case K_IO_NETWORK_AUDIO: return in ? definition->KgetNumNetIn() : definition->KgetNumNetOut();
            case K_IO_SYSTEM_LOGIC: return in ? definition->KgetNumLogicIn() : definition->KgetNumLogicOut();
            default: break;
        }
    }
    return KBaseDevice::KgetNumberOfIOPoints (pointType, direction);
}

// Limits of the definition; 0 without one.
juce::uint16 KCalvoriaBaseDevice::KgetMaxAudioIO() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetMaxIO() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetMaxNetworkIO() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetMaxNetworkIO() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetMaxLogicIO() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetMaxLogicIO() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetMaxReservedIO() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetMaxReservedIO() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetMaxHWChannel() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetMaxHWChannels() : 0; }
// An ID rather than a limit, as are the CPU and system ones below; 0 is again the answer without a
// definition.
juce::uint16 KCalvoriaBaseDevice::KgetHWModuleID() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetHWModuleID() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetMaxCPUChannel() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetMaxCPUChannels() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetCPUModuleID() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetCPUModuleID() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetMaxSysChannel() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetMaxSysChannels() : 0; }
juce::uint16 KCalvoriaBaseDevice::KgetSysModuleID() { auto* d = KgetCalvoriaDefinition(); return d != nullptr ? d->KgetSysModuleID() : 0; }

//==============================================================================
void KCalvoriaBaseDevice::KupdateDanteIONamesFromPhysicalDevice (juce::int32& receiveCount, juce::int32& transmitCount)
{
    // Both counts keep the caller's values in this case, so they should be initialised before the
    // call.
    if (! KisMappedDanteCapable())
    {
        KUtility::KwriteLog (K_LOG_WARNING, "KCalvoriaBaseDevice::KupdateDanteIONamesFromPhysicalDevice: NON Dante device called. Ignored");
        return;
    }

    // Used without a null test: KisMappedDanteCapable must be true only while a physical device is
    // mapped. The switch and the push rely on the same rule.
    auto* device = KgetMappedPhysicalDevice();
    receiveCount = KgetDanteReceiveChannelCount();
    transmitCount = KgetDanteTransmitChannelCount();

    // Each side from its own table, bounded by its own count and the table's length (a port
    // whose index equals the count has no entry).
    const auto relabel = [] (const juce::Array<KIO*>& ports, const juce::String* names, juce::int32 count)
    {
        if (names == nullptr)
            return;
        // Only the reading is limited; the counts handed back are the device's own. A count of 200
        // gives a bound of 128 and a last index of 127, while a count of 64 ends at 63.
        const auto bound = juce::jmin (count, calvoriaBaseDanteTableLength);
        // Matches by the port's own Dante index, not by its place in the list as the push does. A
        // port with a negative or too large index keeps its label.
        for (auto* point : ports)
            if (auto* port = dynamic_cast<KSystemNetworkAudioIO*> (point); port != nullptr && port->KgetDanteIndex() >= 0
                                                                            && port->KgetDanteIndex() < bound)
                port->KsetPointLabel (names[port->KgetDanteIndex()]);
    };

    relabel (kgetNetworkAudioPorts (true), device->KgetDanteReceiveChannelNames(), receiveCount);
    relabel (kgetNetworkAudioPorts (false), device->KgetDanteTransmitChannelNames(), transmitCount);
}

// A device that cannot do Dante has nothing to switch, which counts as success.
bool KCalvoriaBaseDevice::kswitchDanteChannels (juce::int32 on)
{
    if (! KisMappedDanteCapable())
        return true;

    auto* device = KgetMappedPhysicalDevice();
    // The number of channels comes from the design's network outputs, not from the device's
    // transmit count: three such ports switch channels 0, 1 and 2.
    const juce::int32 ports = kgetNetworkAudioPorts (false).size();
    for (juce::int32 k = 0; k < ports; ++k)
        device->KsetDanteChannelSwitch (k, on);
    return true;
}

// Neither the result code nor the message is written, so the caller finds its own values there
// afterwards.
bool KCalvoriaBaseDevice::KsetDanteChannelsOn (juce::int32&, juce::String&) { return kswitchDanteChannels (1); }
bool KCalvoriaBaseDevice::KsetDanteChannelsOff (juce::int32&, juce::String&) { return kswitchDanteChannels (0); }

// Brings the mapped device's Dante names and subscriptions in line with the design. Returns true
// on every path and leaves the message as it is, so a caller learns nothing here about a single
// channel.
bool KCalvoriaBaseDevice::KpushDeviceFiles (juce::Array<KPhysicalDevice*>&, bool, bool, juce::String&)
{
    if (! KisMappedDanteCapable())
        return true;

    auto* device = KgetMappedPhysicalDevice();

    // Outputs: the transmit names, as many channels as the device transmits. A pass is
    // skipped when the device hands out no table, and stays within its own count and the
    // table's length.
    if (const auto* transmitNames = device->KgetDanteTransmitChannelNames())
    {
        const auto count = juce::jmin (KgetDanteTransmitChannelCount(), calvoriaBaseDanteTableLength);
        juce::int32 k = 0;
        for (auto* port : kgetNetworkAudioPorts (false))
        {
            if (k >= count)
                break;
            const auto& label = port->KgetDisplayLabel();
            // Writes only names that differ, which spares the device needless changes. An empty
            // label is skipped and does not erase the channel's name.
            if (label.isNotEmpty() && label != transmitNames[k])
                device->KsetDanteChannelLabel (k, label);
            // Advances for a skipped port too, so that port position and channel number stay in
            // step.
            ++k;
        }
        // Transmit channels beyond the design's ports get an empty label. With four channels and
        // two ports, channels 2 and 3 are cleared.
        for (; k < count; ++k)
            device->KsetDanteChannelLabel (k, {});
    }

    // Inputs: the receive names and the subscriptions of the linked ports.
    if (const auto* receiveNames = device->KgetDanteReceiveChannelNames())
    {
        const auto count = juce::jmin (KgetDanteReceiveChannelCount(), calvoriaBaseDanteTableLength);
        juce::int32 k = 0;
        for (auto* point : kgetNetworkAudioPorts (true))
        {
            if (k >= count)
                break;
            const auto& label = point->KgetDisplayLabel();
            // Follows the same rule as the transmit side, but compares with the receive table and
            // sets the name through the receive call.
            if (label.isNotEmpty() && label != receiveNames[k])
                device->KsetDanteChannelName (k, label);

            // Declared inside the loop so that each port starts with empty names; otherwise an
            // unlinked port would inherit the source of the port before it.
            juce::String sourceDevice, sourceChannel;
            if (auto* port = dynamic_cast<KSystemNetworkAudioIO*> (point))
                port->KgetPeerDanteNames (sourceDevice, sourceChannel);

            // An empty source device means the port has no usable link, so an earlier subscription
            // on that channel is removed. The subscription is set regardless of whether the label
            // changed.
            if (sourceDevice.isNotEmpty())
                device->KaddDanteSubscription (k, sourceDevice, sourceChannel);
            else
                device->KremoveDanteSubscription (k);
            ++k;
        }
        // Receive channels without a port lose their subscription but, unlike spare transmit
        // channels, keep their name.
        for (; k < count; ++k)
            device->KremoveDanteSubscription (k);
    }
    return true;
}
