#pragma once

#include "dsp/KDSPModuleReference.h"
#include "dsp/KDSPParameterAddress.h"
#include "dsp/KDSPParameterID.h"

/** The identifier of a parameter of the maker's own processors, saved as DSP_CONTROL. It names
    the value by its module and 4-byte address; processors addressed by text (DSP type 1) also
    see it through its target path, such as "/DSP/PEMCPU_0/1/7/255/0/0".

    Key, DSP type 0: the 32-bit hash of the module name followed by the module ID in decimal,
    in the high half, plus the packed address taken as a signed number. Any other DSP type:
    the 64-bit hash of the target path. Neither depends on the device IDs, so the proxies
    tell equal parameters of two devices apart by the device ID. */
class KDSPKelvanParameterID : public KDSPParameterID
{
public:
    /** Address modes of DSP_TYPE. */
    static constexpr int kDSPTypeNumeric = 0;
    static constexpr int kDSPTypeTargetPath = 1;

    /** Processor targets of PEM_PROC_T; every other value takes the "/DSP/" prefix. */
    static constexpr int kProcessorTargetDSP = 0;
    static constexpr int kProcessorTargetControl = 1;
    static constexpr int kProcessorTargetBlock = 2;

    /** The name of the processor's CPU module in each address mode. */
    static constexpr const char* kNumericCPUModuleName = "CPU____0";
    static constexpr const char* kTargetPathCPUModuleName = "PEMCPU_0";

    KDSPKelvanParameterID() = default;
    ~KDSPKelvanParameterID() override = default;

    /** Reads DESC_NAME, DSP_TYPE, PEM_PROC_T, the module reference and the address in either
        form, then brings the target path up to date. The caches are left alone. Always true. */
    bool KloadDSPParamXMLAttribute (const juce::XmlElement& element) override;
    bool KwriteDSPParamXML (juce::OutputStream& stream) override;
    bool KwriteDSPParamXMLAttribute (juce::OutputStream& stream) override;

    /** Module type 1 addresses a meter reading. */
    bool KisMeterParameter() const override;
    bool KisControlParameter() const override;

    /** Same DSP type, processor target, module (KDSPModuleReference::KisSame) and address;
        description, path and caches are not compared. */
    bool KisSameParameter (const KDSPParameterID* other) const override;
    bool KisSameModuleDefinition (const KDSPParameterID* other) const override;
    bool KisSameDevice (const KDSPParameterID* other) const override;
    bool KisSameModuleID (const KDSPParameterID* other) const override;
    /** Same module type and parameter number in a module of the same (non-empty) name. */
    bool KisSameModuleParameter (const KDSPParameterID* other) const override;
    bool KisSameChannel (const KDSPParameterID* other) const override;
    bool KisSameAux (const KDSPParameterID* other) const override;
    bool KisSameParameterNumber (const KDSPParameterID* other) const override;

    /** Copies everything but the cached key and packed address. */
    void KcopyFrom (const KDSPParameterID* other) override;

    juce::uint64 KgetDevicePhysicalID() const override;
    juce::uint16 KgetDevicePermID() const override;
    juce::uint16 KgetModuleID() const override;
    const juce::String& KgetModuleDefinitionName() const override;
    juce::uint8 KgetModuleType() const override;
    juce::uint8 KgetChannel() const override;
    juce::uint8 KgetAux() const override;
    juce::uint8 KgetParameterNumber() const override;

    // Store the field only: neither the target path nor a cache follows until the next
    // KupdateParameterKey.
    void KsetDevicePhysicalID (juce::uint64 id) override;
    void KsetDevicePermID (juce::uint16 id) override;
    void KsetModuleID (juce::uint16 id) override;
    void KsetModuleDefinitionNameFromBytes (const juce::uint8* bytes) override;
    void KsetModuleDefinitionName (const juce::String& name) override;
    void KsetModuleType (juce::uint8 value) override;
    void KsetChannel (juce::uint8 value) override;
    void KsetAux (juce::uint8 value) override;
    void KsetParameterNumber (juce::uint8 value) override;

    juce::uint64 KgetParameterKey() override;
    juce::uint64 KupdateParameterKey() override;
    /** The packed address, cached. */
    juce::uint32 KgetParameterAddress() override;
    juce::uint32 KupdateParameterAddress() override;

    int KgetDSPType() const noexcept { return dspType; }
    int KgetProcessorTarget() const noexcept { return processorTarget; }
    const juce::String& KgetTargetPath() const noexcept { return targetPath; }

    /** Stores a different DSP type and marks the path for rebuilding; recomputes the key in
        every case. */
    void KsetDSPType (int type);

    /** The same for the processor target, which selects the target path's prefix. */
    void KsetProcessorTarget (int target);

    /** Rebuilds the target path when the DSP type is 1 and the path is marked for rebuilding
        or the module ID, name or address differ from those it was built from. */
    void KupdateIdentifierText();

    /** Fills the identifier from a target path; only for DSP type 1 (else false, nothing
        changed). The path begins with "/DSP/", "/CTL/" or "/D_B/", then name, module ID,
        module type, channel and aux, each closed by "/", and the parameter number. A missing
        "/", or one that ends the text, gives false and leaves the fields read before it (the
        processor target included) changed. Numbers are read from the leading digits of their
        field and cut to their width. On success the target path is rebuilt from the fields;
        the caller recomputes the key. */
    bool KparseTargetPath (const juce::String& target);

    /** "/DSP/", "/CTL/" or "/D_B/" by processor target (see kProcessorTarget...), the name,
        and the module ID, module type, channel, aux and parameter number in decimal, each
        after a "/". The name is taken as it is. */
    static juce::String KgenerateTargetPath (int processorTarget, const juce::String& moduleDefinitionName,
                                             juce::uint16 moduleID, juce::uint8 moduleType, juce::uint8 channel,
                                             juce::uint8 aux, juce::uint8 parameterNumber);

private:
    juce::uint64 kcomputeKey (bool recomputeAddress);

    KDSPModuleReference moduleReference;
    KDSPParameterAddress address;
    int dspType = kDSPTypeNumeric;
    int processorTarget = kProcessorTargetDSP;
    juce::String targetPath;

    // The fields the target path was built from; read only while pathChanged is false.
    bool pathChanged = true;
    juce::String lastModuleDefinitionName;
    juce::uint16 lastModuleID = 0;
    KDSPParameterAddress lastAddress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvanParameterID)
};
