/*
 * Drives the bands of a control's graph elements, among them a peaking equaliser, two shelves and
 * FIR elements. Expansion turns each element's record, together with the control's parameter 0,
 * into one identifier per kind and band. Proxies are then obtained in the same order, so a band
 * number indexes identifiers, proxies and stored values alike. Online, values arrive through the
 * proxies' change callback and leave through KupdateNetworkDSPValue; offline, the attached
 * module's value list takes the proxies' place. Expansion discards identifiers, values and
 * proxies, so it has to run before kremapAllDSPProxy.
 */
#include "pages/KControlGraphComponent.h"

#include "definitions/KDefinitionXmlReading.h"
#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPParameterID.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"
#include "model/modules/KModulePreset.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
    // The older loudspeaker form of the control's own element fills these three elements.
    constexpr int graphLoudspeakerForm = 100;
    constexpr int graphLoudspeakerElements[] = { 0, 5, 6 };
    // Fallback handed to kreadLeadingInteger; getting it back ends kloadOlderGraphForm with
    // success, because there is no older form to read.
    constexpr int graphNoOlderForm = -1;

    // Band-count range of each graph element.
    constexpr juce::uint8 graphMinimumBands[] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };
    // KsetBandCount clamps to both tables, while kexpandElement applies this upper one again,
    // since a record read from XML can carry a larger count.
    constexpr juce::uint8 graphMaximumBands[] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };

    // The elements whose band writes the linked channels find by element: the peaking
    // equaliser and the two shelves.
    constexpr int graphLastLinkedElement = 2;

    // The FIR elements address every band alike; the others take the band as aux.
    constexpr int graphFirstFirElement = 8;
    // Goes into each expanded identifier in place of the model's own channel.
    constexpr juce::uint8 graphBandChannel = 255;

    constexpr int graphCustomFirElement = 9;
    constexpr juce::uint16 graphCustomFirDataNumber = 6;
    constexpr const char* graphCustomFirModule = "CUSTFIR0";

    // KrequestDSPRead does nothing for a control whose parameter kind differs from this.
    constexpr int graphVendorKind = 1;

    bool graphElementHasKind (int element, int kind)
    {
        return KDSPGraphControlInfo::KtypeHasSlot (element, kind);
    }

    /** A value that does not fit 32 bits is held at its end, never cast out of range. */
    juce::int32 graphToInt32 (double value)
    {
        // NaN has to be caught first: it fails both comparisons inside jlimit, would come out
        // unchanged, and casting it to an integer is undefined.
        if (std::isnan (value))
            return 0;
        // Both 32-bit limits are exact as doubles, so the clamped value always fits the cast.
        return (juce::int32) juce::jlimit ((double) std::numeric_limits<juce::int32>::min(),
                                           (double) std::numeric_limits<juce::int32>::max(), value);
    }

    /** The framework's block assignment copies even an empty block, from a null pointer:
        empty blocks are emptied instead. */
    void graphCopyBlock (juce::MemoryBlock& target, const juce::MemoryBlock& source)
    {
        if (source.isEmpty())
            target.reset();
        else
            target = source;
    }

    // Empties the numeric and the binary form together, because a slot does not record which of
    // them its kind uses.
    void graphResetBandValue (KControlGraphComponent::KGraphBandValue& value)
    {
        value.value = 0;
        value.block.reset();
        value.scaledValue = 0.0;
        value.displayValue = 0.0;
        value.valueText = {};
    }

    // Derives the scaled number, the rounded number and the text with unit from slot.value, so the
    // raw value must be stored before the call.
    void graphStoreDisplayForms (KControlGraphComponent::KGraphBandValue& slot, const KParameterDefinition& definition)
    {
        slot.scaledValue = definition.KgetScaledValue (slot.value);
        slot.displayValue = definition.KroundToDisplayPrecision (slot.value);
        slot.valueText = definition.KgetMapString (slot.value) + definition.KgetUnit();
    }
}

KControlGraphComponent::KControlGraphComponent() = default;

// Deregisters from the proxies while the control is still whole; a proxy that outlives it would
// otherwise call a destroyed listener.
KControlGraphComponent::~KControlGraphComponent()
{
    KclearAllBandProxyLists();
    KclearAllBandParameters();
    graphListeners.Kclear();
}

void KControlGraphComponent::KobjectInitialize()
{
    bandCounts.fill (0);
    KclearAllBandProxyLists();
    KclearAllBandParameters();
    KControlBaseComponent::KobjectInitialize();
    kclearOnlineState();
}

// The base load comes first because the expansion below needs both the records in elements and the
// control's parameter 0.
bool KControlGraphComponent::KloadXML (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXML (element))
        return false;

    for (int slot = 0; slot < kNumGraphElements; ++slot)
    {
        const auto* record = elements[(size_t) slot].get();
        // An element without a record or with a band count of zero has nothing to expand and is
        // passed over.
        if (record == nullptr || record->KgetBandCount() == 0)
            continue;

        bandCounts[(size_t) slot] = record->KgetBandCount();
        kexpandDSPParameterBasedOnBand (slot);
    }

    // A device that cannot be reached must not stop the page from loading.
    kremapAllDSPProxy();
    return true;
}

// Copies the records and band counts, but not identifiers, values or proxies. With the flag set
// the clone builds its own identifiers by expansion; it holds no band proxies until its
// kremapAllDSPProxy runs.
void KControlGraphComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlGraphComponent*> (clone);
    if (target == nullptr)
    {
        // The base part has already been cloned at this point; only the graph part is left out.
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent::KobjectClone: Invalid object type!");
        return;
    }

    for (int element = 0; element < kNumGraphElements; ++element)
    {
        // Cleared even when the source has no record here, so that the clone does not keep an
        // element the source lacks.
        target->elements[(size_t) element].reset();
        if (const auto* record = elements[(size_t) element].get())
        {
            // A copy of its own, since each control owns its records and later changes them in
            // place, for example in KsetBandCount and KsetDSPParameterModuleID.
            auto copy = std::make_unique<KDSPGraphControlInfo>();
            copy->KcopyFrom (record);
            target->elements[(size_t) element] = std::move (copy);
        }
    }

    target->bandCounts = bandCounts;

    if (flag)
        for (int slot = 0; slot < kNumGraphElements; ++slot)
            if (const auto* record = target->elements[(size_t) slot].get(); record != nullptr && record->KgetBandCount() > 0)
                target->kexpandDSPParameterBasedOnBand (slot);
}

// Applies one count to each element that has a record, then rebuilds all identifiers. The rebuild
// drops stored values and held proxies, so both have to be fetched again afterwards.
void KControlGraphComponent::KsetBandCount (juce::uint8 count)
{
    for (size_t element = 0; element < elements.size(); ++element)
    {
        if (elements[element] == nullptr)
            continue;

        // A count of 20 gives 8 bands for element 0, 1 for element 1, 20 for element 7 and 10 for
        // element 8. A count of 0 is raised to 10 for element 7 and to 1 for the others.
        const auto bands = juce::jlimit (graphMinimumBands[element], graphMaximumBands[element], count);
        bandCounts[element] = bands;
        elements[element]->KsetBandCount (bands);
    }

    kexpandDSPParameterBasedOnBand();
    KsendChangeNotification();
}

// Creates a one-band record for the custom FIR element, unless one exists, in which case the new
// record is dropped and the old one stays. Only the record is made here; identifiers for it appear
// with the next expansion.
bool KControlGraphComponent::KsetFirInfo (juce::uint16 moduleID)
{
    auto record = std::make_unique<KDSPGraphControlInfo>();
    if (elements[(size_t) graphCustomFirElement] != nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlGraphComponent::KsetFirInfo: Duplicate graph type definition ID:" + juce::String (moduleID));
        return false;
    }

    record->KsetGraphType (graphCustomFirElement);
    record->KsetModuleID (moduleID);
    record->KsetModuleDefinitionName (graphCustomFirModule);
    record->KsetBandCount (1);
    record->KsetParameterNumber (KDSPGraphControlInfo::kSlotFixed6, graphCustomFirDataNumber);
    elements[(size_t) graphCustomFirElement] = std::move (record);
    return true;
}

// A flag says that a record exists, whatever its band count. Taking the array by reference makes
// the compiler reject one of another length.
void KControlGraphComponent::KgetBandEnabledFlags (juce::uint8 (&flags)[kNumGraphElements]) const noexcept
{
    for (size_t element = 0; element < elements.size(); ++element)
        flags[element] = elements[element] != nullptr ? 1 : 0;
}

// Turns a displayed value into the raw integer of the band's parameter. Indices out of range, or a
// kind that has not been expanded, have no definition, and the value is then simply rounded to a
// whole number.
juce::int32 KControlGraphComponent::KconvertToParameterValue (int element, int kind, double value)
{
    const auto* parameters = KgetBandParameters (element, kind);
    if (const auto* definition = parameters != nullptr ? parameters->definition : nullptr)
    {
        // Scales by the precision and rounds halves upward: with precision 1, 3.26 becomes 32.6
        // and then 33, while -3.25 becomes -32.5 and then -32. The 32-bit clamp comes before the
        // definition's own limits, so that huge input ends at a limit too.
        auto raw = graphToInt32 (std::floor (value * std::pow (10.0, (double) definition->KgetPrecision()) + 0.5));
        if (raw > definition->KgetRawMaximum())
            raw = definition->KgetRawMaximum();
        else if (raw < definition->KgetRawMinimum())
            raw = definition->KgetRawMinimum();
        return raw;
    }

    // Without a definition halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3.
    return graphToInt32 (value > 0 ? std::floor (value + 0.5) : std::ceil (value - 0.5));
}

bool KControlGraphComponent::KsetGraphDisplaySettings (double maximumGain, double minimumGain, int showMagnitude, int showPhase)
{
    auto* module = KgetAttachedModule();
    if (module == nullptr)
        return false;

    // Attributes of another class are passed over. The module is marked modified, and its parent
    // told, only when KsetGraphAttributes returns true.
    auto* attributes = dynamic_cast<KDSPComponentEditingAttributes*> (module->KgetEditingAttributes());
    if (attributes != nullptr && attributes->KsetGraphAttributes (showMagnitude, showPhase, maximumGain, minimumGain))
        module->KsetModifiedAndNotifyParent (true);

    return false;
}

//==============================================================================
// Band expansion

const std::set<juce::uint32>& KControlGraphComponent::KgetBandKeySet (int element) const
{
    // The function returns a reference, so an index out of range needs an empty set that outlives
    // the call.
    static const std::set<juce::uint32> none;
    return juce::isPositiveAndBelow (element, kNumGraphElements) ? bandKeys[(size_t) element] : none;
}

// Empties the parameter blocks of an element without deleting them, so a pointer from
// KgetBandParameters stays usable while the identifiers in it are gone. The index is not checked
// here; callers pass one in range.
void KControlGraphComponent::kclearElement (int element)
{
    for (auto& parameters : bandParameters[(size_t) element])
    {
        if (parameters == nullptr)
            continue;

        // Proxies match the identifiers by band number, so the two lists are emptied together.
        kreleaseBandProxies (*parameters);
        parameters->parameterIDs.clear();
        for (auto& value : parameters->values)
            graphResetBandValue (value);
        // Until the next expansion sets a definition, new values are stored as raw numbers without
        // display forms.
        parameters->definition = nullptr;
    }

    bandKeys[(size_t) element].clear();
}

// Drops registrations and held proxies only. Identifiers, definitions and values stay, so
// kremapAllDSPProxy can rebuild the proxy lists from them.
void KControlGraphComponent::KclearAllBandProxyLists()
{
    for (auto& element : bandParameters)
        for (auto& parameters : element)
            if (parameters != nullptr)
                kreleaseBandProxies (*parameters);
}

void KControlGraphComponent::kreleaseBandProxies (KGraphBandParameters& parameters)
{
    // A proxy deleted before the control took its listener lists with it.
    for (const auto& held : parameters.proxies)
    {
        if (auto* proxy = held.Kget())
        {
            // Must happen while the reference is still held; clearing the list afterwards gives up
            // the only pointer through which the control can deregister.
            proxy->removeChangeListener (this);
            proxy->removeActionListener (this);
        }
    }
    parameters.proxies.clear();
}

void KControlGraphComponent::KclearAllBandParameters()
{
    for (int element = 0; element < kNumGraphElements; ++element)
        kclearElement (element);
}

// Rebuilds a single element. The model is looked up before anything is cleared, so without a
// parameter 0 the earlier expansion remains as it was.
void KControlGraphComponent::kexpandDSPParameterBasedOnBand (int element)
{
    const auto* model = KgetNumParameterIDs() > 0 ? KgetDSPParameterID (0) : nullptr;
    if (model == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent::kexpandDSPParameterBasedOnBand: NO Control Parameter detected! ignore controlling of graph");
        return;
    }

    if (! juce::isPositiveAndBelow (element, kNumGraphElements))
        return;

    // kexpandElement only appends, so without this clearing a second expansion would list the
    // bands twice and shift later ones off their index.
    kclearElement (element);
    kexpandElement (element, *model);
}

// Rebuilds all elements, including clearing those that no longer have a record. As in the overload
// for one element, a missing parameter 0 leaves everything untouched.
void KControlGraphComponent::kexpandDSPParameterBasedOnBand()
{
    const auto* model = KgetNumParameterIDs() > 0 ? KgetDSPParameterID (0) : nullptr;
    if (model == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent::kexpandDSPParameterBasedOnBand: NO Control Parameter detected! ignore controlling of graph");
        return;
    }

    KclearAllBandParameters();
    for (int element = 0; element < kNumGraphElements; ++element)
        kexpandElement (element, *model);
}

// Builds the identifiers of one element: device, module type, DSP type and processor target come
// from the model, module ID, name and parameter numbers from the record. Expects a checked index
// and cleared lists.
void KControlGraphComponent::kexpandElement (int element, const KDSPParameterID& model)
{
    // A model of another class has neither a DSP type nor a processor target to hand on, so the
    // new identifiers get 0 for both.
    const auto* vendorModel = dynamic_cast<const KDSPKelvanParameterID*> (&model);
    const int dspType = vendorModel != nullptr ? vendorModel->KgetDSPType() : 0;
    const int processorTarget = vendorModel != nullptr ? vendorModel->KgetProcessorTarget() : 0;

    const auto* record = elements[(size_t) element].get();
    if (record == nullptr)
        return;

    // Band limits, kinds and aux are chosen by the element index, so a record of another type
    // would be expanded under the wrong rules.
    if (record->KgetGraphType() != element)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlGraphComponent->kexpandDSPParameterBasedOnBand: Invalid mismatch graphType:"
                                                  + juce::String (record->KgetGraphType()));
        return;
    }

    const int bands = juce::jmin ((int) record->KgetBandCount(), (int) graphMaximumBands[element]);
    for (int kind = 0; kind < kNumGraphParameterKinds; ++kind)
    {
        // A number that reads negative as a signed 16-bit value means the kind is absent.
        const auto number = (juce::int16) record->KgetParameterNumber (kind);
        // A stored number of 65535 reads as -1 and skips the kind, as does a kind the element type
        // does not have. No parameter block is created for a skipped kind.
        if (! graphElementHasKind (element, kind) || number < 0 || bands == 0)
            continue;

        // Cannot be null, since both indices are in range; the block is created on first use.
        auto* parameters = KgetBandParameters (element, kind);
        for (int band = 0; band < bands; ++band)
        {
            auto identifier = std::make_unique<KDSPKelvanParameterID>();
            identifier->KsetDevicePhysicalID (model.KgetDevicePhysicalID());
            identifier->KsetDevicePermID (model.KgetDevicePermID());
            identifier->KsetModuleID (record->KgetModuleID());
            identifier->KsetModuleDefinitionName (record->KgetModuleDefinitionName());
            identifier->KsetModuleType (model.KgetModuleType());
            identifier->KsetChannel (graphBandChannel);
            // Bands of elements 0 to 7 differ by aux. From element 8 on, the bands of a kind get
            // identical fields, so a search by address that stops at its first match ends at band
            // 0.
            identifier->KsetAux ((juce::uint8) (element < graphFirstFirElement ? band : 0));
            identifier->KsetParameterNumber ((juce::uint8) (number & 0xff));
            identifier->KsetDSPType (dspType);
            identifier->KsetProcessorTarget (processorTarget);
            // Runs after the last field is set, because the address is read from the identifier
            // right below.
            identifier->KupdateParameterKey();

            // Lets kforEachMatchingBand skip a whole element without comparing its bands one by
            // one.
            bandKeys[(size_t) element].insert (identifier->KgetParameterAddress());
            // The list takes ownership and returns the plain pointer, which is still needed to
            // obtain the definition.
            auto* added = parameters->parameterIDs.add (std::move (identifier));

            // The control's own definition follows: the last one obtained is the control's.
            if (band == 0)
                parameters->definition = dynamic_cast<const KDSPParameterDefinition*> (kobtainDSPParameterCache (added));
        }
    }
}

juce::uint8 KControlGraphComponent::KgetBandCount (int element) const noexcept
{
    return juce::isPositiveAndBelow (element, kNumGraphElements) ? bandCounts[(size_t) element] : 0;
}

// Takes ownership and replaces any earlier record; with an index out of range the passed record is
// destroyed. Neither the band count nor the identifiers follow by themselves.
void KControlGraphComponent::KsetGraphElement (int element, std::unique_ptr<KDSPGraphControlInfo> record)
{
    if (juce::isPositiveAndBelow (element, kNumGraphElements))
        elements[(size_t) element] = std::move (record);
}

// The record stays owned by the control, so the pointer is good only until that element's record
// is replaced or reset.
KDSPGraphControlInfo* KControlGraphComponent::KgetGraphElement (int element) const noexcept
{
    return juce::isPositiveAndBelow (element, kNumGraphElements) ? elements[(size_t) element].get() : nullptr;
}

// Writes the existing records in element order and stops at the first failed write, leaving what
// was written before it in the stream.
bool KControlGraphComponent::ksaveControlChildElements (juce::OutputStream& stream)
{
    for (const auto& record : elements)
        if (record != nullptr && ! record->KwriteXML (stream))
            return false;

    return true;
}

// Reads the graph records among the child elements, then the older form. An unreadable record
// aborts the load, whereas a repeated or unknown type is only logged and skipped.
bool KControlGraphComponent::kloadControlChildElements (const juce::XmlElement& element)
{
    for (auto* child : element.getChildWithTagNameIterator (KDSPXml::kGraphControl))
    {
        auto record = std::make_unique<KDSPGraphControlInfo>();
        if (! record->KloadXML (*child))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading graph ID from XML. XML read aborted!");
            return false;
        }

        // The record's type names its element; a second record of a type is dropped, so the
        // first one read stays bound.
        const auto type = record->KgetGraphType();
        if (! juce::isPositiveAndBelow (type, kNumGraphElements) || elements[(size_t) type] != nullptr)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Duplicate graph type definition ID:" + juce::String (type));
            continue;
        }

        kbindGraphElement (type, std::move (record));
    }

    // Comes last so that the older form is checked against the records just read and cannot
    // replace one of them.
    return kloadOlderGraphForm (element);
}

// Expects a type in range whose element is free. The band count has to be read first, because
// moving the record leaves the pointer empty.
void KControlGraphComponent::kbindGraphElement (int type, std::unique_ptr<KDSPGraphControlInfo> record)
{
    // The element's band count travels in its record.
    bandCounts[(size_t) type] = record->KgetBandCount();
    elements[(size_t) type] = std::move (record);
}

// Reads graph data that sits on the control's own element. The form number decides between three
// records filled from the same attributes and a single record that names its own type.
bool KControlGraphComponent::kloadOlderGraphForm (const juce::XmlElement& element)
{
    const auto olderType = kreadLeadingInteger (element, KDSPXml::kGraphType, graphNoOlderForm);
    if (olderType == graphNoOlderForm)
        return true;

    // Older files named the module on the control's element and kept its ID in DEVICE_PERM_ID.
    const auto name = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kLongModuleName);
    const auto moduleID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kDevicePermID);
    const auto readRecord = [&] (std::unique_ptr<KDSPGraphControlInfo>& record)
    {
        if (! record->KloadXML (element))
            return false;
        // Name and module ID are set after the record has been read, so they stand whatever the
        // reading left there.
        record->KsetModuleDefinitionName (name);
        record->KsetModuleID (moduleID);
        return true;
    };

    if (olderType == graphLoudspeakerForm)
    {
        // The elements it fills are the ones that must be free, so that no record is replaced.
        for (const int type : graphLoudspeakerElements)
        {
            if (elements[(size_t) type] != nullptr)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading CalConsole LoudSpeaker Graph ID: Duplicate ID");
                return false;
            }
        }

        // The records are collected here and bound only once all three have been read, so a
        // failure at the second or third leaves the control's elements unchanged.
        std::array<std::unique_ptr<KDSPGraphControlInfo>, std::size (graphLoudspeakerElements)> records;
        for (size_t i = 0; i < records.size(); ++i)
        {
            records[i] = std::make_unique<KDSPGraphControlInfo>();
            records[i]->KsetGraphType (graphLoudspeakerElements[i]);
            if (! readRecord (records[i]))
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading CalConsole LoudSpeaker Graph ID:");
                return false;
            }
        }

        for (size_t i = 0; i < records.size(); ++i)
            kbindGraphElement (graphLoudspeakerElements[i], std::move (records[i]));
        return true;
    }

    // The type is known only after reading, so the check for a free element follows the read
    // instead of preceding it.
    auto record = std::make_unique<KDSPGraphControlInfo>();
    if (! readRecord (record))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Error loading CalConsole graph ID from XML. XML read aborted!");
        return false;
    }

    const auto type = record->KgetGraphType();
    if (! juce::isPositiveAndBelow (type, kNumGraphElements) || elements[(size_t) type] != nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlBaseComponent->KloadXML: Duplicate CalConsole graph type definition ID:" + juce::String (type));
        // A type that is taken or out of range costs only this record; the load still counts as
        // successful, unlike after a read error.
        return true;
    }

    kbindGraphElement (type, std::move (record));
    return true;
}

// Creates the block on first access, so null means nothing but an index out of range. Blocks are
// kept for the control's lifetime and merely emptied by kclearElement.
KControlGraphComponent::KGraphBandParameters* KControlGraphComponent::KgetBandParameters (int element, int kind)
{
    if (! juce::isPositiveAndBelow (element, kNumGraphElements) || ! juce::isPositiveAndBelow (kind, kNumGraphParameterKinds))
        return nullptr;

    auto& slot = bandParameters[(size_t) element][(size_t) kind];
    if (slot == nullptr)
        slot = std::make_unique<KGraphBandParameters>();
    return slot.get();
}

// Carries an edit of one band outward: into the local slot, then offline to the module's value
// list, or online to the band's proxy and the linked channels. True comes back on each path,
// including those that only log.
bool KControlGraphComponent::KupdateNetworkDSPValue (int element, int kind, int band, int value)
{
    auto* parameters = KgetBandParameters (element, kind);
    if (parameters == nullptr || ! juce::isPositiveAndBelow (band, kMaxGraphBands))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent->KupdateNetworkDSPValue: Invalid band");
        return true;
    }

    auto& slot = parameters->values[(size_t) band];
    // An unchanged value goes no further, unless the control is set to send always.
    if (value == slot.value && ! KisAlwaysSend())
        return true;

    // Stored before sending, so when the proxy later reports the same number KsetBandValue sees no
    // change and the graph listeners are not called again.
    slot.value = value;
    if (const auto* definition = parameters->definition)
        graphStoreDisplayForms (slot, *definition);

    // Null when the band is below kMaxGraphBands but beyond the expanded ones, since JUCE's
    // OwnedArray returns null for an index outside its range.
    auto* identifier = parameters->parameterIDs[band];
    if (KgetOnlineMode() == 0)
    {
        auto* module = KgetAttachedModule();
        // Offline the module keeps values by parameter address, the same key by which
        // KcurrentValueUpdatedHandler reads them back.
        if (module != nullptr && identifier != nullptr)
            module->KsetCurrentValue (identifier->KgetParameterAddress(), value);
        else
            KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent->KupdateNetworkDSPValue: Error DSP module object null under offline edit mode");
        return true;
    }

    if (KgetOnlineMode() != 1)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent->KupdateNetworkDSPValue: Invalid Data Value Mode");
        return true;
    }

    auto* proxy = band >= 0 && band < (int) parameters->proxies.size() ? parameters->proxies[(size_t) band].Kget() : nullptr;
    // Without a proxy the value stays in the local slot, and the linked channels are not told
    // either.
    if (proxy == nullptr)
        return true;

    proxy->KupdateNetwork (value, KisAlwaysSend());

    // The linked channels find the band by the proxy's own identifier.
    auto context = KgetChannelLinkContext();
    // For elements above 2 the context keeps the graph element it already had.
    if (element <= graphLastLinkedElement)
        context.graphElement = (juce::uint8) element;
    if (const auto* bandID = proxy->KgetDSPParameterID())
        context.aux = bandID->KgetAux();
    // The context above is a local copy, so its changes count only once written back. This call
    // does not carry the graph element, which is why a second setter follows, and both must
    // precede KupdateLinkedChannels.
    KsetChannelLinkContext (context.deviceID, context.reserved, context.side, context.blockType, context.blockIndex,
                            context.parameterNumber, context.channel, context.aux);
    KsetChannelLinkGraphElement (context.graphElement);
    KupdateLinkedChannels (value, KisAlwaysSend(), 0);
    return true;
}

bool KControlGraphComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    // Writes nothing to either stream here and leaves the page map and both counters alone;
    // kskipWebEntry supplies the result.
    return kskipWebEntry ("KControlGraphComponent");
}

//==============================================================================
// Band values

bool KControlGraphComponent::KsetBandValue (int element, int kind, int band, juce::int32 raw)
{
    // Changes only the local slot, with no sending and no notification. The result tells the
    // caller whether there is a change worth telling the listeners about.
    auto* parameters = KgetBandParameters (element, kind);
    if (parameters == nullptr || ! juce::isPositiveAndBelow (band, kMaxGraphBands))
        return false;

    auto& slot = parameters->values[(size_t) band];
    if (raw == slot.value)
        return false;

    slot.value = raw;
    if (const auto* definition = parameters->definition)
        graphStoreDisplayForms (slot, *definition);
    return true;
}

// The counterpart of KsetBandValue for block data. A value that is not binary yields a null block
// and is refused, leaving the slot as it was.
bool KControlGraphComponent::KsetBandBinaryValue (int element, int kind, int band, const juce::var& value)
{
    auto* parameters = KgetBandParameters (element, kind);
    const auto* block = value.getBinaryData();
    if (parameters == nullptr || ! juce::isPositiveAndBelow (band, kMaxGraphBands) || block == nullptr)
        return false;

    auto& slot = parameters->values[(size_t) band];
    // MemoryBlock compares size and content, so an equal block at another address counts as
    // unchanged.
    if (*block == slot.block)
        return false;

    graphCopyBlock (slot.block, *block);
    // A block has no number or text to show, so the display forms are emptied instead of derived.
    if (parameters->definition != nullptr)
    {
        slot.scaledValue = 0.0;
        slot.displayValue = 0.0;
        slot.valueText = {};
    }
    return true;
}

bool KControlGraphComponent::kstoreProxyValue (int element, int kind, int band, KDSPProxy& proxy)
{
    return kstoreValue (element, kind, band, proxy.KgetCachedValueData());
}

// The kind decides the storage: kSlotFixed6 takes blocks, the others numbers. A block arriving for
// a numeric kind is stored as 0.
bool KControlGraphComponent::kstoreValue (int element, int kind, int band, const juce::var& value)
{
    if (kind == KDSPGraphControlInfo::kSlotFixed6)
        return KsetBandBinaryValue (element, kind, band, value);
    return KsetBandValue (element, kind, band, value.isBinaryData() ? 0 : (int) value);
}

// Listeners receive only the element number, or kAllGraphElements, and so values must be stored
// before this call.
void KControlGraphComponent::ktellGraphListeners (int element)
{
    graphListeners.Kcall ([this, element] (KControlGraphComponentListener& listener) { listener.KgraphValuesChanged (this, element); });
}

// Walks elements, kinds and bands in ascending order and ends as soon as the visitor returns true.
// With every set the key is ignored and each identifier is visited, but elements without a record
// are still skipped.
template <typename Visitor>
void KControlGraphComponent::kforEachMatchingBand (juce::uint32 key, bool every, Visitor&& visit)
{
    for (int element = 0; element < kNumGraphElements; ++element)
    {
        // The key set spares the search of elements that do not hold the address.
        if (elements[(size_t) element] == nullptr || (! every && bandKeys[(size_t) element].count (key) == 0))
            continue;

        for (int kind = 0; kind < kNumGraphParameterKinds; ++kind)
        {
            // Read directly instead of through KgetBandParameters, which would create empty blocks
            // during a mere search.
            auto* parameters = bandParameters[(size_t) element][(size_t) kind].get();
            if (parameters == nullptr)
                continue;

            for (int band = 0; band < parameters->parameterIDs.size(); ++band)
            {
                auto* bandID = parameters->parameterIDs[band];
                if (bandID == nullptr || (! every && bandID->KgetParameterAddress() != key))
                    continue;

                if (visit (element, kind, band, *bandID))
                    return;
            }
        }
    }
}

// Visits the identifiers of all elements, with or without a record, and passes null entries on, so
// visitors check for null themselves.
template <typename Visitor>
void KControlGraphComponent::kforEachBandIdentifier (Visitor&& visit)
{
    for (auto& element : bandParameters)
        for (auto& parameters : element)
            if (parameters != nullptr)
                for (auto* identifier : parameters->parameterIDs)
                    visit (identifier);
}

//==============================================================================
// Band proxies

void KControlGraphComponent::KreleaseAllDSPProxy()
{
    KclearAllBandProxyLists();
}

// Obtains a proxy for each identifier and registers the control with it. The first missing proxy
// ends the work with false: proxies obtained so far stay held and registered, and neither values
// nor online state are refreshed.
bool KControlGraphComponent::kremapAllDSPProxy()
{
    KreleaseAllDSPProxy();
    bool state = true;

    for (auto& element : bandParameters)
    {
        for (auto& parameters : element)
        {
            if (parameters == nullptr)
                continue;

            for (auto* identifier : parameters->parameterIDs)
            {
                // A null identifier yields an empty reference and so takes the same failure path
                // as a proxy that cannot be obtained.
                auto held = identifier != nullptr
                                ? KDSPProxyManager::KgetInstance()->KholdDSPProxy (identifier->KgetDevicePhysicalID(), identifier)
                                : KDSPProxyReference();
                auto* proxy = held.Kget();
                if (proxy == nullptr)
                {
                    KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent::kremapAllDSPProxy: Cannot obtain DSP Proxy");
                    return false;
                }

                proxy->addChangeListener (this);
                proxy->addActionListener (this);
                // Appending in identifier order makes the position in this list the band number,
                // which sending and refreshing rely on.
                parameters->proxies.push_back (std::move (held));
                // One proxy that is offline or still without a value keeps the whole control from
                // counting as online.
                state = state && proxy->KisOnline() && proxy->KhasValueReceived();
            }
        }
    }

    // Values are brought in first, so they are in place when the change of online state is told.
    KrefreshFromDSPProxy();
    ksetOnlineStateAndTell (state);
    return true;
}

// Moves the band identifiers to another device and then takes new proxies. The key is renewed
// right after the device ID, before the identifier is used to ask for a proxy.
bool KControlGraphComponent::kremapAllDSPProxyToNewDevice (juce::uint64 deviceID, const KDeviceGenericParameterID*)
{
    kforEachBandIdentifier ([deviceID] (KDSPParameterID* identifier)
    {
        if (identifier != nullptr)
        {
            identifier->KsetDevicePhysicalID (deviceID);
            identifier->KupdateParameterKey();
        }
    });
    return kremapAllDSPProxy();
}

void KControlGraphComponent::KrefreshFromDSPProxy()
{
    // A null source is no proxy, which sends the callback down the path that refreshes all bands.
    changeListenerCallback (nullptr);
}

// With a proxy as source, updates the online state and the first band at its address. With no
// proxy, or one without an identifier, each band is reloaded from its own proxy.
void KControlGraphComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (KgetOnlineMode() != 1)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!");
        return;
    }

    auto* proxy = dynamic_cast<KDSPProxy*> (source);
    if (proxy != nullptr)
    {
        bool state = proxy->KisOnline() && proxy->KhasValueReceived();
        // One failing proxy is enough to switch the control off, but switching it on needs all of
        // them, so the scan runs only while the control is disabled and this proxy is ready.
        if (state && ! KisEnabled())
            for (auto& element : bandParameters)
                for (auto& parameters : element)
                    if (parameters != nullptr)
                        for (const auto& held : parameters->proxies)
                        {
                            const auto* candidate = held.Kget();
                            state = state && candidate != nullptr && candidate->KisOnline() && candidate->KhasValueReceived();
                        }

        if (state != KisEnabled())
            ksetOnlineStateAndTell (state);
    }

    if (auto* identifier = proxy != nullptr ? proxy->KgetDSPParameterID() : nullptr)
    {
        // The first band with the proxy's address takes its value.
        kforEachMatchingBand (identifier->KgetParameterAddress(), false, [this, proxy] (int element, int kind, int band, KDSPParameterID&)
        {
            if (kstoreProxyValue (element, kind, band, *proxy))
                ktellGraphListeners (element);
            return true;
        });
        return;
    }

    // The key of 0 is not compared, because every is set; returning false keeps the walk going to
    // the last band.
    kforEachMatchingBand (0, true, [this] (int element, int kind, int band, KDSPParameterID&)
    {
        const auto& proxies = bandParameters[(size_t) element][(size_t) kind]->proxies;
        if (auto* proxy = band >= 0 && band < (int) proxies.size() ? proxies[(size_t) band].Kget() : nullptr)
            kstoreProxyValue (element, kind, band, *proxy);
        return false;
    });

    // A single notification covers the full refresh, instead of one for each band.
    ktellGraphListeners (kAllGraphElements);
}

// The offline counterpart of changeListenerCallback. Unforced, it updates the first band with the
// address and tells listeners only of a change; forced, it rereads all bands and always notifies
// once at the end.
void KControlGraphComponent::KcurrentValueUpdatedHandler (juce::uint32 key, bool force)
{
    auto* module = KgetAttachedModule();
    if (KgetOnlineMode() == 1 || module == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlGraphComponent::KcurrentValueUpdatedHandler: Received data update while NOT in offline mode!");
        return;
    }

    const auto* values = module->KgetCurrentValueList();
    kforEachMatchingBand (key, force, [this, values, force] (int element, int kind, int band, KDSPParameterID& bandID)
    {
        juce::var value;
        bool changed = false;
        // A band whose address is not in the module's list keeps the value it has.
        if (values != nullptr && values->KgetValue (bandID.KgetParameterAddress(), value))
            changed = kstoreValue (element, kind, band, value);

        // Unforced, the first band with the address is the only one.
        if (! force && changed)
            ktellGraphListeners (element);
        return ! force;
    });

    if (force)
        ktellGraphListeners (kAllGraphElements);
}

void KControlGraphComponent::KmoduleSettingChangedHandler (int value)
{
    // A count beyond the byte is beyond every element's maximum.
    KsetBandCount ((juce::uint8) juce::jlimit (0, 255, value));
    // The new band count has just cleared all band values through the expansion, so they are read
    // again from the module. This order matters: a reload before the expansion would be lost.
    KcurrentValueUpdatedHandler (0, true);
}

// Asks only proxies that are online and still without a value; those that already have one are not
// read again.
void KControlGraphComponent::KrequestDSPRead()
{
    if (KgetParameterKind() != graphVendorKind)
        return;

    for (auto& element : bandParameters)
        for (auto& parameters : element)
            if (parameters != nullptr)
                for (const auto& held : parameters->proxies)
                    if (auto* proxy = held.Kget(); proxy != nullptr && proxy->KisOnline() && ! proxy->KhasValueReceived())
                        proxy->KreadProxyDSPValueFromNetwork();
}

//==============================================================================
// Identifier setters

void KControlGraphComponent::KremapDeviceIDs (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& allDeviceIDs,
                                              const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes)
{
    KControlBaseComponent::KremapDeviceIDs (deviceIDs, allDeviceIDs, protocolData, dspTypes);

    kforEachBandIdentifier ([&deviceIDs] (KDSPParameterID* identifier)
    {
        // A permanent ID of 0 cannot be looked up, so such an identifier keeps its device.
        if (identifier == nullptr || identifier->KgetDevicePermID() == 0)
            return;

        const auto found = deviceIDs.find (identifier->KgetDevicePermID());
        // A device missing from the map gives physical ID 0 instead of leaving the identifier
        // pointing at the earlier device.
        identifier->KsetDevicePhysicalID (found != deviceIDs.end() ? found->second : 0);
        identifier->KupdateParameterKey();
    });
}

void KControlGraphComponent::KsetDSPType (int type)
{
    KControlBaseComponent::KsetDSPType (type);

    kforEachBandIdentifier ([type] (KDSPParameterID* identifier)
    {
        // The cast also passes over null entries and identifiers of other classes, which have no
        // DSP type to set.
        if (auto* vendor = dynamic_cast<KDSPKelvanParameterID*> (identifier))
            vendor->KsetDSPType (type);
    });
}

void KControlGraphComponent::KsetDSPParameterDevicePermID (juce::uint16 permID)
{
    KControlBaseComponent::KsetDSPParameterDevicePermID (permID);

    // Keeps the expanded identifiers in step with the control, since KremapDeviceIDs later looks
    // up their device by this ID.
    kforEachBandIdentifier ([permID] (KDSPParameterID* identifier)
    {
        if (identifier != nullptr)
            identifier->KsetDevicePermID (permID);
    });
}

void KControlGraphComponent::KsetDSPParameterModuleID (juce::uint16 moduleID)
{
    KControlBaseComponent::KsetDSPParameterModuleID (moduleID);

    kforEachBandIdentifier ([moduleID] (KDSPParameterID* identifier)
    {
        if (identifier != nullptr)
        {
            identifier->KsetModuleID (moduleID);
            // The offline value list and the search for a band both use the address, so it is
            // renewed together with the module ID.
            identifier->KupdateParameterKey();
        }
    });

    // The records need the new ID as well: the next expansion takes the module ID from them and
    // would otherwise bring back the old one.
    for (auto& record : elements)
        if (record != nullptr)
            record->KsetModuleID (moduleID);
}
