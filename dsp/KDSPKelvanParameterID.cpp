/*
 * Identifies a parameter by a module reference and a packed address, and derives from them a
 * 64-bit key and, for the target path type, a readable path. Loading, writing and comparing are
 * mostly handed to those two members. The path is cached with a snapshot of the parts it was built
 * from and is rebuilt only when they differ or pathChanged is set. The key is cached too, so after
 * using the plain setters the owner has to call KupdateParameterKey before relying on it.
 */
#include "dsp/KDSPKelvanParameterID.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KTextConversions.h"

#include <cstdio>
#include <cstring>

namespace
{
    // The pointer cast gives null both for a null argument and for another kind of identifier, so
    // the comparisons below answer false in either case.
    const KDSPKelvanParameterID* kelvanOrNull (const KDSPParameterID* other)
    {
        return dynamic_cast<const KDSPKelvanParameterID*> (other);
    }

    // Links a path's opening text with its processor target. Parsing searches by text and
    // generating searches by target, so one entry serves both directions.
    struct KelvanPathPrefix
    {
        const char* text;
        int processorTarget;
    };

    // Parsing tries them in this order; every prefix has the same length.
    constexpr KelvanPathPrefix kelvanPathPrefixes[] = {
        { "/DSP/", KDSPKelvanParameterID::kProcessorTargetDSP },
        { "/D_B/", KDSPKelvanParameterID::kProcessorTargetBlock },
        { "/CTL/", KDSPKelvanParameterID::kProcessorTargetControl },
    };
    // Also the index of the first character after the prefix, where the module name starts. A
    // prefix of another length would break the parser.
    constexpr int kelvanPathPrefixLength = 5;
}

bool KDSPKelvanParameterID::KloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    KDSPParameterID::KloadDSPParamXMLAttribute (element);
    dspType = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kDSPType, 0);
    processorTarget = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kProcessorTarget, 0);
    moduleReference.KloadModuleRefXML (element);
    address.KloadParamAddressXML (element);
    // Must follow both loads above, since the path is made from the module reference and the
    // address.
    KupdateIdentifierText();
    return true;
}

bool KDSPKelvanParameterID::KwriteDSPParamXML (juce::OutputStream& stream)
{
    return kwriteElement (stream, KDSPXml::kDSPControl);
}

bool KDSPKelvanParameterID::KwriteDSPParamXMLAttribute (juce::OutputStream& stream)
{
    // A target of 0 is left out of the element; the load passes 0 as its default for this
    // attribute.
    if (processorTarget != 0
        && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kProcessorTarget, juce::String (processorTarget)))
        return false;

    return KDefinitionXml::KwriteAttribute (stream, KDSPXml::kDSPType, juce::String (dspType))
        && moduleReference.KwriteModuleRefXML (stream)
        && address.KwriteParamAddressXML (stream);
}

// Module type 1 marks a meter and any other value a control, so exactly one of these two methods
// answers true.
bool KDSPKelvanParameterID::KisMeterParameter() const { return address.KgetModuleType() == 1; }
bool KDSPKelvanParameterID::KisControlParameter() const { return address.KgetModuleType() != 1; }

bool KDSPKelvanParameterID::KisSameParameter (const KDSPParameterID* other) const
{
    // Compares the parts themselves and not the cached keys, so the answer does not depend on
    // whether either key is up to date.
    const auto* o = kelvanOrNull (other);
    return o != nullptr && dspType == o->dspType && processorTarget == o->processorTarget
        && moduleReference.KisSame (&o->moduleReference) && address.KisSameAddress (&o->address);
}

bool KDSPKelvanParameterID::KisSameModuleDefinition (const KDSPParameterID* other) const
{
    const auto* o = kelvanOrNull (other);
    return o != nullptr && moduleReference.KisSameModuleDefinition (&o->moduleReference);
}

bool KDSPKelvanParameterID::KisSameDevice (const KDSPParameterID* other) const
{
    const auto* o = kelvanOrNull (other);
    return o != nullptr && moduleReference.KisSameDevice (&o->moduleReference);
}

bool KDSPKelvanParameterID::KisSameModuleID (const KDSPParameterID* other) const
{
    const auto* o = kelvanOrNull (other);
    return o != nullptr && moduleReference.KisSameModuleID (&o->moduleReference);
}

bool KDSPKelvanParameterID::KisSameModuleParameter (const KDSPParameterID* other) const
{
    // The type, the processor target and the module ID are not tested directly here; the match
    // rests on the address and the module definition.
    const auto* o = kelvanOrNull (other);
    return o != nullptr && address.KisSameModuleParameter (&o->address)
        && moduleReference.KisSameModuleDefinition (&o->moduleReference);
}

bool KDSPKelvanParameterID::KisSameChannel (const KDSPParameterID* other) const
{
    const auto* o = kelvanOrNull (other);
    return o != nullptr && address.KisSameChannel (&o->address);
}

bool KDSPKelvanParameterID::KisSameAux (const KDSPParameterID* other) const
{
    const auto* o = kelvanOrNull (other);
    return o != nullptr && address.KisSameAux (&o->address);
}

bool KDSPKelvanParameterID::KisSameParameterNumber (const KDSPParameterID* other) const
{
    const auto* o = kelvanOrNull (other);
    return o != nullptr && address.KisSameParameterNumber (&o->address);
}

void KDSPKelvanParameterID::KcopyFrom (const KDSPParameterID* other)
{
    // Runs before the kind is checked, so the base part is copied even from an identifier of
    // another class.
    KDSPParameterID::KcopyFrom (other);

    const auto* o = kelvanOrNull (other);
    if (o == nullptr || o == this)
        return;

    dspType = o->dspType;
    processorTarget = o->processorTarget;
    // The path travels together with its flag and snapshot. Copying the text without them would
    // let the next KupdateIdentifierText judge it against parts it was not built from.
    targetPath = o->targetPath;
    pathChanged = o->pathChanged;
    lastModuleID = o->lastModuleID;
    lastModuleDefinitionName = o->lastModuleDefinitionName;
    lastAddress.KcopyFrom (&o->lastAddress);
    moduleReference.KcopyFrom (&o->moduleReference);
    address.KcopyFrom (&o->address);
}

juce::uint64 KDSPKelvanParameterID::KgetDevicePhysicalID() const { return moduleReference.KgetDevicePhysicalID(); }
juce::uint16 KDSPKelvanParameterID::KgetDevicePermID() const { return moduleReference.KgetDevicePermID(); }
juce::uint16 KDSPKelvanParameterID::KgetModuleID() const { return moduleReference.KgetModuleID(); }
const juce::String& KDSPKelvanParameterID::KgetModuleDefinitionName() const { return moduleReference.KgetModuleDefinitionName(); }
juce::uint8 KDSPKelvanParameterID::KgetModuleType() const { return address.KgetModuleType(); }
juce::uint8 KDSPKelvanParameterID::KgetChannel() const { return address.KgetChannel(); }
juce::uint8 KDSPKelvanParameterID::KgetAux() const { return address.KgetAux(); }
juce::uint8 KDSPKelvanParameterID::KgetParameterNumber() const { return address.KgetParameterNumber(); }

// These setters only pass the value on and do not recompute the key, unlike KsetDSPType and
// KsetProcessorTarget. Several can be called in a row, followed by one KupdateParameterKey.
void KDSPKelvanParameterID::KsetDevicePhysicalID (juce::uint64 id) { moduleReference.KsetDevicePhysicalID (id); }
void KDSPKelvanParameterID::KsetDevicePermID (juce::uint16 id) { moduleReference.KsetDevicePermID (id); }
void KDSPKelvanParameterID::KsetModuleID (juce::uint16 id) { moduleReference.KsetModuleID (id); }
void KDSPKelvanParameterID::KsetModuleDefinitionNameFromBytes (const juce::uint8* bytes) { moduleReference.KsetModuleDefinitionNameFromBytes (bytes); }
void KDSPKelvanParameterID::KsetModuleDefinitionName (const juce::String& name) { moduleReference.KsetModuleDefinitionName (name); }
void KDSPKelvanParameterID::KsetModuleType (juce::uint8 value) { address.KsetModuleType (value); }
void KDSPKelvanParameterID::KsetChannel (juce::uint8 value) { address.KsetChannel (value); }
void KDSPKelvanParameterID::KsetAux (juce::uint8 value) { address.KsetAux (value); }
void KDSPKelvanParameterID::KsetParameterNumber (juce::uint8 value) { address.KsetParameterNumber (value); }

juce::uint64 KDSPKelvanParameterID::KgetParameterKey()
{
    // Computes on first use only. A computed key that happened to equal kKeyNotComputed would
    // simply be computed again at the next call.
    if (parameterKey == kKeyNotComputed)
        parameterKey = kcomputeKey (false);
    return parameterKey;
}

juce::uint64 KDSPKelvanParameterID::KupdateParameterKey()
{
    // Passing true has the packed address worked out afresh too, so changes made to its fields
    // reach a numeric key.
    parameterKey = kcomputeKey (true);
    return parameterKey;
}

juce::uint32 KDSPKelvanParameterID::KgetParameterAddress() { return address.KgetPackedAddress(); }
juce::uint32 KDSPKelvanParameterID::KupdateParameterAddress() { return address.KupdatePackedAddress(); }

juce::uint64 KDSPKelvanParameterID::kcomputeKey (bool recomputeAddress)
{
    // Every type but the numeric one is keyed by the hash of the path text. The text is brought up
    // to date first, which KupdateIdentifierText does for the target path type alone.
    if (dspType != kDSPTypeNumeric)
    {
        KupdateIdentifierText();
        return (juce::uint64) targetPath.hashCode64();
    }

    const auto nameAndID = moduleReference.KgetModuleDefinitionName() + juce::String (moduleReference.KgetModuleID());
    // Name and ID are hashed as one text: module "Gain" with ID 12 hashes "Gain12".
    const auto nameHash = (juce::uint32) nameAndID.hashCode();
    // With a name hash of 0x12345678, a packed address of 0x01020304 gives the key
    // 0x1234567801020304, while 0x80000001 gives 0x1234567780000001.
    const auto packed = recomputeAddress ? address.KupdatePackedAddress() : address.KgetPackedAddress();

    // The address is added as a signed number: from module type 128 on the high half is one
    // less than the name hash. Stored proxies and files rely on exactly these keys.
    return ((juce::uint64) nameHash << 32) + (juce::uint64) (juce::int64) (juce::int32) packed;
}

void KDSPKelvanParameterID::KsetDSPType (int type)
{
    if (type != dspType)
    {
        dspType = type;
        // The snapshot does not record the type, so this flag is what forces a rebuild.
        pathChanged = true;
    }
    // Called even when the type is unchanged, so the key also picks up earlier changes from the
    // plain setters.
    KupdateParameterKey();
}

void KDSPKelvanParameterID::KsetProcessorTarget (int target)
{
    if (target != processorTarget)
    {
        processorTarget = target;
        // The target selects the path's prefix but is not in the snapshot either. The flag has to
        // be set before the key update, which rebuilds the path.
        pathChanged = true;
    }
    KupdateParameterKey();
}

void KDSPKelvanParameterID::KupdateIdentifierText()
{
    if (dspType != kDSPTypeTargetPath)
        return;

    // Saves building the text when nothing it depends on has changed; kcomputeKey calls this for
    // each non-numeric key.
    if (! pathChanged && moduleReference.KgetModuleID() == lastModuleID
        && moduleReference.KgetModuleDefinitionName() == lastModuleDefinitionName
        && address.KisSameAddress (&lastAddress))
        return;

    pathChanged = false;
    lastModuleID = moduleReference.KgetModuleID();
    lastModuleDefinitionName = moduleReference.KgetModuleDefinitionName();
    lastAddress.KcopyFrom (&address);
    targetPath = KgenerateTargetPath (processorTarget, lastModuleDefinitionName, lastModuleID,
                                      address.KgetModuleType(), address.KgetChannel(), address.KgetAux(),
                                      address.KgetParameterNumber());
}

// Takes a path apart into the identifier's fields: "/DSP/Mixer/7/2/3/0/15" gives module Mixer with
// ID 7, module type 2, channel 3, aux 0 and parameter 15. Fields are stored as they are read, so a
// false answer after the prefix has matched leaves the earlier ones changed. The key is not
// recomputed here.
bool KDSPKelvanParameterID::KparseTargetPath (const juce::String& target)
{
    if (dspType != kDSPTypeTargetPath)
        return false;

    const KelvanPathPrefix* prefix = nullptr;
    for (const auto& candidate : kelvanPathPrefixes)
        if (target.startsWith (candidate.text))
            prefix = &candidate;
    if (prefix == nullptr)
        return false;

    processorTarget = prefix->processorTarget;
    if (target.length() <= kelvanPathPrefixLength)
        return false;

    // Each field but the last is closed by a "/" that must not be the text's last character.
    int position = kelvanPathPrefixLength;
    juce::String field;
    // Works through the captured variables: in "/DSP/Mixer/7/2/3/0/15" the first call starts at 5,
    // finds the slash at 10, sets field to "Mixer" and moves position to 11. Two slashes in a row
    // give an empty field, which is accepted.
    auto nextField = [&target, &position, &field]
    {
        const int slash = target.indexOfChar (position, '/');
        if (slash < 0 || slash == target.length() - 1)
            return false;
        field = target.substring (position, slash);
        position = slash + 1;
        return true;
    };
    // Reads whatever field holds at the time of the call, so it belongs after a successful
    // nextField.
    auto number = [&field] { return KUtility::KparseLeadingInteger (field); };

    if (! nextField())
        return false;
    moduleReference.KsetModuleDefinitionName (field);
    if (! nextField())
        return false;
    moduleReference.KsetModuleID ((juce::uint16) number());
    if (! nextField())
        return false;
    // The cast keeps the low 8 bits, so 300 is stored as 44. The module ID above keeps 16 bits in
    // the same way.
    address.KsetModuleType ((juce::uint8) number());
    if (! nextField())
        return false;
    address.KsetChannel ((juce::uint8) number());
    if (! nextField())
        return false;
    address.KsetAux ((juce::uint8) number());
    // The last number has no closing slash and is read from the rest of the text.
    address.KsetParameterNumber ((juce::uint8) KUtility::KparseLeadingInteger (target.substring (position)));

    // Forces the rebuild, because a new processor target alone would not show in the snapshot. The
    // path is generated from the stored parts and not copied from target, so it shows numbers as
    // the casts left them.
    pathChanged = true;
    KupdateIdentifierText();
    return true;
}

juce::String KDSPKelvanParameterID::KgenerateTargetPath (int processorTarget, const juce::String& moduleDefinitionName,
                                                         juce::uint16 moduleID, juce::uint8 moduleType, juce::uint8 channel,
                                                         juce::uint8 aux, juce::uint8 parameterNumber)
{
    // A target that matches no entry keeps this first prefix, "/DSP/".
    const char* prefix = kelvanPathPrefixes[0].text;
    for (const auto& candidate : kelvanPathPrefixes)
        if (candidate.processorTarget == processorTarget)
            prefix = candidate.text;

    // One text built in place: a compile makes one path per parameter record.
    char numbers[48];
    // The longest result is five slashes, five digits for the ID and three for each of the four
    // bytes, 22 characters and the terminator, which fits the buffer.
    std::snprintf (numbers, sizeof (numbers), "/%u/%u/%u/%u/%u", (unsigned) moduleID, (unsigned) moduleType, (unsigned) channel,
                   (unsigned) aux, (unsigned) parameterNumber);
    juce::String path;
    // Counts the whole numbers buffer, an upper bound, so the appends below need no further
    // allocation.
    path.preallocateBytes (std::strlen (prefix) + moduleDefinitionName.getNumBytesAsUTF8() + sizeof (numbers));
    path << prefix << moduleDefinitionName << numbers;
    return path;
}
