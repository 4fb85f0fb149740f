/*
 * Keeps a schematic module's band count, validity mark and 3rd-party list in step with its
 * definition through creation, cloning, loading, saving and editing, and routes its buffer
 * requests to the right allocator. Each override of a root object operation runs the base version
 * first or early and adds its own part, so a failing base load or property query ends the call. A
 * band count taken from the definition, a file or a property edit is also handed to the base as
 * the aux count, and an edit then rebuilds the current values before listeners hear of it. Buffer
 * numbers come from allocators shared outside the module, and the reserved empty ones need the
 * active allocator pointers to be set beforehand. Third-party changes go up to the device as
 * requests and come back through the insert and erase methods, the ones here that alter entries
 * and mark the module modified.
 */
#include "compiler/modules/KDSPModuleComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "model/KObjectFactory.h"

#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "compiler/modules/KDSPModuleXmlNames.h"
#include "definitions/KDSPModuleDefinition.h"
#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/io/KIOPointTypes.h"
#include "model/modules/KModuleParamCopyBuffer.h"
#include "model/KObjectPropertyList.h"

namespace
{
    constexpr int dspModuleThirdPartyListObjectID = 230003;
    constexpr int dspModuleEditingAttributesObjectID = 231002;
    // Limits given to a new 3rd-party list; the module's DSP type picks between them when the list
    // is created.
    constexpr int dspModuleCalvoriaListCapacity = 100;
    constexpr int dspModuleOtherListCapacity = 1000;

    // Band-count properties: bands in general, rooms of the room combiner, taps of the FIR
    // filters; the FIR filter with loadable coefficients adds the load action and the count
    // of the loaded coefficients.
    constexpr int dspModulePropertyBands = 12;
    constexpr int dspModulePropertyRooms = 168;
    constexpr int dspModulePropertyTaps = 180;
    // These two are only shown here: KsetPropertyData has no case for 181 or 182 and passes them
    // to the base.
    constexpr int dspModulePropertyLoadCoefficients = 181;
    constexpr int dspModulePropertyCoefficientCount = 182;
    constexpr int dspModuleLoadCoefficientsText = 846;

    // Object IDs, compared with KgetObjectID, not property numbers; 65 and 66 share the taps
    // property, but only 66 gets the coefficient rows.
    constexpr int dspModuleFIRFilterID = 65;
    constexpr int dspModuleLoadableFIRFilterID = 66;
    constexpr int dspModuleRoomCombinerID = 125;

    // The loaded coefficients are one binary value of 32-bit words at this address.
    constexpr juce::uint32 dspModuleCoefficientKey = (255u << 16) | 6u;

    constexpr int dspModuleBinaryValueType = K_VALUE_TYPE_BINARY;
    constexpr int dspModuleBinaryBlockTarget = 2;
    constexpr int dspModuleDSPTarget = 0;

    // Logic and control points share one allocator. Drawing, releasing and the empty numbers all
    // use this one test, so a number goes back to the allocator it came from.
    bool dspModuleIsLogicBuffer (int pointType)
    {
        return pointType == K_IO_LOCAL_LOGIC || pointType == K_IO_LOCAL_CONTROL;
    }

    // The operation is the bare method name, so the log reads for example
    // "KDSPModuleComponent::KreleaseIOBuffer: Invalid point type!".
    void dspModuleLogInvalidPointType (const char* operation)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPModuleComponent::" + juce::String (operation) + ": Invalid point type!");
    }

    // Keeps a running maximum that is not lowered: with 12 stored, number 9 leaves 12 and number
    // 15 makes it 15.
    void dspModuleRaise (juce::uint16& largest, juce::uint16 number)
    {
        largest = juce::jmax (largest, number);
    }

    /** The property that shows the module's band count, by its object ID. */
    int dspModuleBandProperty (int objectID)
    {
        if (objectID == dspModuleRoomCombinerID)
            return dspModulePropertyRooms;

        if (objectID == dspModuleFIRFilterID || objectID == dspModuleLoadableFIRFilterID)
            return dspModulePropertyTaps;

        return dspModulePropertyBands;
    }

    /** The empty-input (or empty-output) number of the active allocator of the point type;
        65535 when no compile has set one. */
    juce::uint16 dspModuleEmptyBuffer (int pointType, bool input)
    {
        if (pointType == K_IO_LOCAL_AUDIO && gActiveAudioIOBufferID != nullptr)
            return input ? gActiveAudioIOBufferID->KgetFirstReservedIOBufferID() : gActiveAudioIOBufferID->KgetSecondReservedIOBufferID();

        // Every type other than audio is taken as logic here, so callers must reject unknown types
        // before they ask.
        if (pointType != K_IO_LOCAL_AUDIO && gActiveLogicIOBufferID != nullptr)
            return input ? gActiveLogicIOBufferID->KgetFirstReservedIOBufferID() : gActiveLogicIOBufferID->KgetSecondReservedIOBufferID();

        // The assertion halts only a debug build under a debugger; otherwise the call goes on to
        // the log line and the "no buffer" number.
        jassertfalse; // buffer numbers are drawn only while a compile has set its allocators
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPModuleComponent::KgetEmptyIOBuffer: No active allocator");
        return kNoIOBufferID;
    }
}

// Both are defined here and not in the header because the header only forward-declares the
// 3rd-party list, and the unique_ptr needs the complete type to delete it.
KDSPModuleComponent::KDSPModuleComponent() = default;
KDSPModuleComponent::~KDSPModuleComponent() = default;

//==============================================================================
void KDSPModuleComponent::KobjectInitialize()
{
    // The own fields are reset before the base runs, so a module that is initialised again keeps
    // neither an old invalid mark nor an old list.
    valid = true;
    bandCount = 0;
    thirdPartyList.reset();
    KCompilableComponent::KobjectInitialize();
    KsetElementNames (&KIOPointTypes::KgetDSPElementNames());

    // Without a definition, for a module that is not multi-frequency or with an empty list of
    // counts, the band count stays at the 0 set above. A list of 3, 5 and 10 would give 3.
    if (const auto* definition = KgetDSPModuleDefinition();
        definition != nullptr && definition->KisMultiFrequency() && ! definition->KgetFrequencyBandList().isEmpty())
    {
        bandCount = definition->KgetFrequencyBandList().getFirst();
        KsetNumAux (bandCount);
    }
}

void KDSPModuleComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    // The base part is copied before the target is checked, so a clone of another class still
    // receives it and only the DSP part is left out.
    KCompilableComponent::KobjectClone (clone, deep);
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KDSPModuleComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPModuleComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Written straight into the fields and not through ksetBandCount, so cloning sends the
    // target's listeners no band count message.
    target->valid = valid;
    target->bandCount = bandCount;

    if (thirdPartyList == nullptr)
    {
        target->KdeleteThirdPartyControlList();
        return;
    }

    // The target gets a fresh list first, with the capacity its own DSP type allows, and the
    // entries are then copied into it. If the factory makes no list, the target is left without
    // one.
    target->KcreateThirdPartyControlList();
    if (target->thirdPartyList != nullptr)
        thirdPartyList->KobjectClone (target->thirdPartyList.get(), deep);
}

bool KDSPModuleComponent::KloadXML (const juce::XmlElement& element)
{
    if (! KCompilableComponent::KloadXML (element))
        return false;

    const auto* listElement = element.getChildByName (KDSPModuleXml::DSP_3RDPARTY_LIST);
    // The list is optional: a module without controls loads successfully, and a list it already
    // holds is left as it is.
    if (listElement == nullptr)
        return true;

    KcreateThirdPartyControlList();
    // A list that could not be made and one that could not be read end the same way. Deleting it
    // keeps a half-read list from staying in the module.
    if (thirdPartyList == nullptr || ! thirdPartyList->KloadXML (*listElement))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPModuleComponent->KloadXML: Error loading 3rd Party Config data!");
        KdeleteThirdPartyControlList();
        return false;
    }

    return true;
}

bool KDSPModuleComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KCompilableComponent::KloadXMLAttribute (element))
        return false;

    // A definition offers at most that many; a count from a file beyond it would make every
    // walk over the bands loop that long.
    bandCount = KUtility::KreadIntAttribute (element, KDSPModuleXml::NUM_FRQ, 0, 0, KDSPModuleDefinition::kMaxFrequencyBands);
    KsetNumAux (bandCount);
    // A missing attribute means valid, which matches KsaveXMLAttribute: it writes INVALID only for
    // an invalid module.
    valid = ! kreadBoolAttribute (element, KDSPModuleXml::INVALID);
    return true;
}

bool KDSPModuleComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    const juce::String tag (KDSPModuleXml::COMPONENT);
    // The opening tag is left without its closing bracket, so what the base writes next continues
    // inside the tag. The order of the chain is the order in the file, and the first failed write
    // stops the rest.
    return KUtility::KwriteStringToStream (stream, "\n<" + tag)
        && KCompilableComponent::KsaveXML (stream, a, b, c)
        && (thirdPartyList == nullptr || thirdPartyList->KsaveXML (stream, a, b, c))
        && KUtility::KwriteStringToStream (stream, "\n</" + tag + ">");
}

bool KDSPModuleComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // The band count is written even when it is 0. For a valid module the last term is true at
    // once and writes nothing.
    return KCompilableComponent::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KDSPModuleXml::NUM_FRQ, juce::String (bandCount))
        && (valid || kwriteAttribute (stream, KDSPModuleXml::INVALID, KObjectXml::TRUE_TEXT));
}

bool KDSPModuleComponent::KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2)
{
    if (! KCompilableComponent::KgetPropertyData (list, allowed1, allowed2))
        return false;

    const auto* definition = KgetDSPModuleDefinition();
    // A module without a definition still succeeds, showing just the base properties.
    if (definition == nullptr)
        return true;

    // Editable exactly when the name is.
    const bool readOnly = ! (allowed1 && allowed2 && KisEditable());
    const int objectID = KgetObjectID();
    const int bandProperty = dspModuleBandProperty (objectID);

    // The room combiner and the FIR filters show their count even when the definition is not
    // multi-frequency; any other module needs that flag. Object 125 therefore always gets property
    // 168 here, while an ordinary single-band module gets no property 12.
    if (definition->KisMultiFrequency() || bandProperty != dspModulePropertyBands)
    {
        list.KmergeChoices (bandProperty, definition->KgetFrequencyBandTexts(), definition->KgetFrequencyBandList());
        list.KsetProperty (bandProperty, readOnly, bandCount);
    }

    if (objectID == dspModuleLoadableFIRFilterID)
    {
        juce::var coefficients;
        // The block points into the var, so the var is declared outside the expression and must
        // live until the size has been read. A missing value or one that is not binary gives null
        // and is shown as a count of 0.
        const auto* block = KgetCurrentValue (dspModuleCoefficientKey, coefficients) ? coefficients.getBinaryData() : nullptr;
        list.KsetProperty (dspModulePropertyLoadCoefficients, readOnly, KUtility::KgetLocalizedText (dspModuleLoadCoefficientsText));
        // Bytes are turned into 32-bit words: 512 bytes show as 128. This row is read-only even
        // when the others can be edited.
        list.KsetProperty (dspModulePropertyCoefficientCount, true, block != nullptr ? (int) (block->getSize() / 4) : 0);
    }

    return true;
}

bool KDSPModuleComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The three numbers lead to the same field; the number is passed along because taps also need
    // the setting message.
    if (propertyNumber == dspModulePropertyBands || propertyNumber == dspModulePropertyRooms || propertyNumber == dspModulePropertyTaps)
        return ksetBandCount (propertyNumber, (int) value);

    return KCompilableComponent::KsetPropertyData (propertyNumber, value);
}

// Applies an edited count in a fixed order: the field and the aux count first, then the rebuilt
// values, then the messages. A listener that reads the module during its call thus finds the new
// count with matching values. Setting property 168 to 4 stores 4 and tells the module listeners;
// setting 180 to 128 also sends the setting change with 128.
bool KDSPModuleComponent::ksetBandCount (int propertyNumber, int count)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    bandCount = count;
    KsetNumAux (count);
    kreGenerateCurrentValueList (false, false, 0);
    knotifyModuleChanged();

    if (propertyNumber == dspModulePropertyTaps)
        knotifySettingChanged (count);

    // Marked last, when the values and listeners are already up to date; the call also passes the
    // change on to the parent.
    KsetModifiedAndNotifyParent (true);
    return true;
}

//==============================================================================
juce::String KDSPModuleComponent::KgetModuleDefinitionName()
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr ? definition->KgetName() : juce::String();
}

// Draws a new number and records it in the maximum of its own kind, leaving the other maximum
// alone. An unknown type draws nothing and changes neither, so its result of 0 comes with a log
// line.
juce::uint16 KDSPModuleComponent::KgetNextIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
{
    if (pointType == K_IO_LOCAL_AUDIO)
    {
        const auto number = KUniqueAudioIOBufferID::KgetNextIOBufferID();
        dspModuleRaise (largestAudioBuffer, number);
        return number;
    }

    if (dspModuleIsLogicBuffer (pointType))
    {
        const auto number = KUniqueLogicIOBufferID::KgetNextIOBufferID();
        dspModuleRaise (largestLogicBuffer, number);
        return number;
    }

    dspModuleLogInvalidPointType ("KgetNextIOBuffer");
    return 0;
}

// The type must be the one the number was drawn with, since it alone decides which allocator takes
// it back. The maxima of the compile are not lowered by a release.
void KDSPModuleComponent::KreleaseIOBuffer (int pointType, juce::uint16 buffer)
{
    if (pointType == K_IO_LOCAL_AUDIO)
        KUniqueAudioIOBufferID::KreleaseIOBufferID (buffer);
    else if (dspModuleIsLogicBuffer (pointType))
        KUniqueLogicIOBufferID::KreleaseIOBufferID (buffer);
    else
        dspModuleLogInvalidPointType ("KreleaseIOBuffer");
}

juce::uint16 KDSPModuleComponent::KgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
{
    // Checked before the lookup, because dspModuleEmptyBuffer would answer any unknown type with a
    // logic number.
    if (pointType != K_IO_LOCAL_AUDIO && ! dspModuleIsLogicBuffer (pointType))
    {
        dspModuleLogInvalidPointType ("KgetEmptyInputIOBuffer");
        return 0;
    }

    const auto number = dspModuleEmptyBuffer (pointType, true);
    // The conditional yields a reference to one of the two maxima, so only the one of the point's
    // kind can be raised.
    dspModuleRaise (pointType == K_IO_LOCAL_AUDIO ? largestAudioBuffer : largestLogicBuffer, number);
    return number;
}

// The counterpart for outputs: the false flag selects the allocator's second reserved number where
// inputs take the first, with the same check and the same raising of the maximum.
juce::uint16 KDSPModuleComponent::KgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
{
    if (pointType != K_IO_LOCAL_AUDIO && ! dspModuleIsLogicBuffer (pointType))
    {
        dspModuleLogInvalidPointType ("KgetEmptyOutputIOBuffer");
        return 0;
    }

    const auto number = dspModuleEmptyBuffer (pointType, false);
    dspModuleRaise (pointType == K_IO_LOCAL_AUDIO ? largestAudioBuffer : largestLogicBuffer, number);
    return number;
}

int KDSPModuleComponent::KgetParameterProcessorType (int valueType)
{
    return valueType == dspModuleBinaryValueType ? dspModuleBinaryBlockTarget : dspModuleDSPTarget;
}

KComponentEditingAttributes* KDSPModuleComponent::KgetEditingAttributes()
{
    // Attributes that already exist are returned as they are, so repeated requests get the same
    // object until it is replaced.
    if (auto* attributes = KgetEditingAttributesObject())
        return attributes;

    auto made = KObjectFactory::KcreateObjectAs<KComponentEditingAttributes> (dspModuleEditingAttributesObjectID, this, nullptr);
    if (made == nullptr)
        return nullptr;

    KsetEditingAttributes (std::move (made));
    // Ownership has moved to the base and the local pointer is now empty, so the object is fetched
    // again from there.
    return KgetEditingAttributesObject();
}

int KDSPModuleComponent::KgetPointTypeValue (int pointType)
{
    return pointType == K_IO_SYSTEM_AUDIO ? 2 : 0;
}

// The value -1 stays distinct from 0, which an IO module answers when none of its channels is in
// use.
int KDSPModuleComponent::KgetNumOfActivePhysicalInputs()  { return -1; }
int KDSPModuleComponent::KgetNumOfActivePhysicalOutputs() { return -1; }
int KDSPModuleComponent::KgetCardChannelOffset()          { return 0; }

//==============================================================================
bool KDSPModuleComponent::KvalidateProcessorSupported (const juce::String& processorName)
{
    // Capturing the name by reference is fine because kvalidate runs the test before it returns
    // and does not store it.
    return kvalidate ([&processorName] (const KDSPModuleDefinition& definition) { return definition.KisProcessorSupported (processorName); });
}

bool KDSPModuleComponent::KvalidateIDNotExcluded (int samplingRateCode)
{
    return kvalidate ([samplingRateCode] (const KDSPModuleDefinition& definition) { return definition.KisIDNotExcluded (samplingRateCode); });
}

// Runs one test and lets a failure stick: a passed test does not set the mark back to valid. If
// the processor test fails and the sampling rate test then passes, the second call returns true
// while KisValid stays false. Validating afresh therefore needs KsetValid (true) first.
bool KDSPModuleComponent::kvalidate (const std::function<bool (const KDSPModuleDefinition&)>& test)
{
    const auto* definition = KgetDSPModuleDefinition();
    // Without a definition there is nothing to judge, so the answer is false but the mark is not
    // touched.
    if (definition == nullptr)
        return false;

    const bool passed = test (*definition);
    if (! passed)
        valid = false;

    return passed;
}

void KDSPModuleComponent::KaddModuleListener (KModuleComponentListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    moduleListeners.Kadd (listener);
}

void KDSPModuleComponent::KremoveModuleListener (KModuleComponentListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    moduleListeners.Kremove (listener);
}

void KDSPModuleComponent::knotifyModuleChanged()
{
    moduleListeners.Kcall ([this] (KModuleComponentListener& listener) { listener.KmoduleChangedHandler (this); });
}

bool KDSPModuleComponent::KpasteParamCopyBuffer()
{
    auto* values = KgetCurrentValueList();
    // Both conditions are checked before the first write, so a refused paste leaves the current
    // values as they were.
    if (values == nullptr || ! KisParamCopyBufferCompatible())
        return false;

    KModuleParamCopyBuffer::KgetInstance().KapplyPreset (*values);
    // Sent once after the whole set is written, so listeners do not see a half-pasted module.
    knotifyAllValuesChanged();
    return true;
}

//==============================================================================
bool KDSPModuleComponent::KaddThirdPartyControl (juce::uint32 key, const juce::String& name)
{
    // The device puts in its own component ID on the way up.
    return KaddDeviceThirdPartyControl ((juce::int64) key, 0, KgetComponentID(), name);
}

// Only sends the request upwards; this module's own list changes when the device's side calls
// KeraseThirdPartyControl.
bool KDSPModuleComponent::KremoveThirdPartyControl (juce::uint32 key)
{
    return KremoveDeviceThirdPartyControl ((juce::int64) key, 0, KgetComponentID());
}

bool KDSPModuleComponent::KgetThirdPartyControlName (juce::uint32 key, juce::String& name) const
{
    if (thirdPartyList == nullptr)
    {
        // Cleared so that a caller reusing its string does not keep the name of an earlier entry.
        name = {};
        return false;
    }

    return thirdPartyList->KgetConfigName (key, name);
}

bool KDSPModuleComponent::KhasThirdPartyControl (juce::uint32 key) const
{
    return thirdPartyList != nullptr && thirdPartyList->KhasConfig (key);
}

void KDSPModuleComponent::KcreateThirdPartyControlList()
{
    // The old list and its entries go first, so a factory failure leaves the module with no list
    // and not with the old one.
    thirdPartyList.reset();

    thirdPartyList = KObjectFactory::KcreateObjectAs<KDSP3rdPartyControlList> (dspModuleThirdPartyListObjectID, this, nullptr);
    if (thirdPartyList == nullptr)
        return;

    // The capacity follows the DSP type the module has at this moment and is not adjusted here
    // later, so the type must be settled before the list is created.
    thirdPartyList->KsetMaxConfig (KgetDSPType() == K_FAMILY_CALVORIA ? dspModuleCalvoriaListCapacity : dspModuleOtherListCapacity);
}

void KDSPModuleComponent::KdeleteThirdPartyControlList()
{
    thirdPartyList.reset();
}

// The list is made on the first insertion. If the configuration is then refused, the new empty
// list stays and the module is not marked modified, so a list that exists need not hold an entry.
bool KDSPModuleComponent::KinsertThirdPartyControl (juce::uint32 key, const juce::String& name, KUniqueName& registry, int& deviceCount)
{
    if (thirdPartyList == nullptr)
        KcreateThirdPartyControlList();

    if (thirdPartyList == nullptr || ! thirdPartyList->KsetConfig (key, name, registry, deviceCount))
        return false;

    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KDSPModuleComponent::KeraseThirdPartyControl (juce::uint32 key, KUniqueName& registry, int& deviceCount)
{
    if (thirdPartyList == nullptr)
        return false;

    // The key kAllConfigs is reserved as "everything" and must be tested before the search by key.
    // Either way the registry and the device's count go along to the list, and the list object
    // itself is kept.
    const bool removed = key == KDSP3rdPartyControlList::kAllConfigs ? thirdPartyList->KremoveAllConfig (registry, deviceCount)
                                                                     : thirdPartyList->KremoveConfigByKey (key, registry, deviceCount);
    if (removed)
        KsetModifiedAndNotifyParent (true);

    return removed;
}

void KDSPModuleComponent::KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& rows, juce::uint32& counter,
                                                      juce::uint16 deviceComponentID, const juce::String& deviceName)
{
    if (thirdPartyList != nullptr)
        thirdPartyList->KcollectConfigs (rows, counter, deviceComponentID, deviceName, KgetComponentID(), KgetName(),
                                         KgetDSPModuleDefinition());
}

void KDSPModuleComponent::KcollectThirdPartyControlNames (KUniqueName& registry) const
{
    if (thirdPartyList != nullptr)
        thirdPartyList->KregisterAllNames (registry);
}

// Adds to the counter instead of setting it, so one counter can run through many modules: 5 on
// entry and 3 entries here give 8.
void KDSPModuleComponent::KaddNumOfThirdPartyControls (int& counter) const
{
    if (thirdPartyList != nullptr)
        counter += thirdPartyList->KgetNumberOfConfig();
}

bool KDSPModuleComponent::KhasAnyThirdPartyControl() const
{
    // Both parts are needed, because an empty list can remain after a refused insertion or after
    // its entries are removed.
    return thirdPartyList != nullptr && ! thirdPartyList->KisEmpty();
}

// Only the fill depends on the validity mark, so a drawing shows the result of the last validation
// or load; the export does not validate again.
bool KDSPModuleComponent::kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter)
{
    constexpr juce::uint32 validFill = 0x005a0a0a;
    constexpr juce::uint32 invalidFill = 0x00555555;
    return kwriteDXFPlainBox (stream, origin, handleCounter, valid ? validFill : invalidFill);
}
