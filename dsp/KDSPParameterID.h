#pragma once

#include <juce_core/juce_core.h>

/** The address of one value on a device and the 64-bit key under which the DSP proxies file
    it. This is the common interface of the identifier variants: each variant overrides what
    it has, and every operation it leaves alone behaves as below (a getter answers 0 or the
    empty text, a setter does nothing, a comparison answers false).

    Owned by whoever made it and deleted through this interface. The setters never touch the
    cached key or address: code that changes an identifier field by field calls
    KupdateParameterKey (and KupdateParameterAddress) after its last change. */
class KDSPParameterID
{
public:
    /** The cache value that means "key not computed yet". */
    static constexpr juce::uint64 kKeyNotComputed = ~(juce::uint64) 0;

    KDSPParameterID() = default;
    virtual ~KDSPParameterID() = default;

    /** Reads the identifier from its element through KloadDSPParamXMLAttribute. */
    virtual bool KloadDSPParamXML (const juce::XmlElement& element);

    /** Reads DESC_NAME (missing gives the empty text). True unless a variant says otherwise. */
    virtual bool KloadDSPParamXMLAttribute (const juce::XmlElement& element);

    /** Writes the rest of the start tag: the variant's attributes, DESC_NAME (escaped) when
        there is a description, then ">". False at the first failed write. */
    virtual bool KwriteDSPParamXML (juce::OutputStream& stream);

    /** Writes the variant's own attributes; the base writes none. */
    virtual bool KwriteDSPParamXMLAttribute (juce::OutputStream& stream);

    virtual bool KisMeterParameter() const;
    virtual bool KisControlParameter() const;

    // Comparisons with another identifier; false for null and for another variant.
    virtual bool KisSameParameter (const KDSPParameterID* other) const;
    virtual bool KisSameModuleDefinition (const KDSPParameterID* other) const;
    virtual bool KisSameDevice (const KDSPParameterID* other) const;
    virtual bool KisSameModuleID (const KDSPParameterID* other) const;
    virtual bool KisSameModuleParameter (const KDSPParameterID* other) const;
    virtual bool KisSameChannel (const KDSPParameterID* other) const;
    virtual bool KisSameAux (const KDSPParameterID* other) const;
    virtual bool KisSameParameterNumber (const KDSPParameterID* other) const;

    /** Copies the description of any identifier, then, in a variant, that variant's own fields
        when the other is of the same variant. Nothing for null. */
    virtual void KcopyFrom (const KDSPParameterID* other);

    virtual juce::uint64 KgetDevicePhysicalID() const;
    virtual juce::uint16 KgetDevicePermID() const;
    virtual juce::uint16 KgetModuleID() const;
    virtual const juce::String& KgetModuleDefinitionName() const;
    virtual juce::uint8 KgetModuleType() const;
    virtual juce::uint8 KgetChannel() const;
    virtual juce::uint8 KgetAux() const;
    virtual juce::uint8 KgetParameterNumber() const;

    virtual void KsetDevicePhysicalID (juce::uint64 id);
    virtual void KsetDevicePermID (juce::uint16 id);
    virtual void KsetModuleID (juce::uint16 id);
    /** The name from a zero-terminated byte text of a device image (see KDSPModuleReference). */
    virtual void KsetModuleDefinitionNameFromBytes (const juce::uint8* bytes);
    virtual void KsetModuleDefinitionName (const juce::String& name);
    virtual void KsetModuleType (juce::uint8 value);
    virtual void KsetChannel (juce::uint8 value);
    virtual void KsetAux (juce::uint8 value);
    virtual void KsetParameterNumber (juce::uint8 value);

    /** The cached key; a variant computes and caches it when it is not computed yet. The base
        has no key of its own and answers the cache as it stands. */
    virtual juce::uint64 KgetParameterKey();

    /** Recomputes, caches and returns the key (the base answers the cache unchanged). */
    virtual juce::uint64 KupdateParameterKey();

    /** The 32-bit address of the value on the device; 0 in the base. */
    virtual juce::uint32 KgetParameterAddress();
    virtual juce::uint32 KupdateParameterAddress();

    const juce::String& KgetDescription() const noexcept { return description; }
    void KsetDescription (const juce::String& text) { description = text; }

protected:
    /** The whole element: a line feed, "<" and the name, the start tag's rest as the base's
        KwriteDSPParamXML writes it, then a line feed and the end tag. */
    bool kwriteElement (juce::OutputStream& stream, const char* elementName);

    /** An empty text that getters of absent names can refer to. */
    static const juce::String& kemptyText();

    juce::String description;
    juce::uint64 parameterKey = kKeyNotComputed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPParameterID)
};
