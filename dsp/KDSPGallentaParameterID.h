#pragma once

#include "dsp/KDSPModuleReference.h"
#include "dsp/KDSPParameterID.h"

/** The identifier of a parameter on a device of the Gallenta platform, saved as
    GALLENTA_CONTROL. The device names a value by a path built from an instance number, a
    module text, a handle and an offset ("/dspcName/2/EQ/gain/3/1"); the key is the 64-bit
    hash of that path. It is never a meter, and its module ID and address bytes read 0: the
    module reference only ties it to a device and is filled from XML or by copying. */
class KDSPGallentaParameterID : public KDSPParameterID
{
public:
    KDSPGallentaParameterID() = default;
    ~KDSPGallentaParameterID() override = default;

    /** Reads DESC_NAME, INST, MOD, HANDLE, OFFSET and the module reference in either form.
        The path is not rebuilt here: it follows at the next key computation. Always true. */
    bool KloadDSPParamXMLAttribute (const juce::XmlElement& element) override;
    bool KwriteDSPParamXML (juce::OutputStream& stream) override;
    bool KwriteDSPParamXMLAttribute (juce::OutputStream& stream) override;

    /** Same module text, handle, offset and module (KDSPModuleReference::KisSame); the
        instance, path and description are not compared. */
    bool KisSameParameter (const KDSPParameterID* other) const override;
    bool KisSameDevice (const KDSPParameterID* other) const override;

    /** Copies everything but the cached key. */
    void KcopyFrom (const KDSPParameterID* other) override;

    juce::uint64 KgetDevicePhysicalID() const override;
    juce::uint16 KgetDevicePermID() const override;
    const juce::String& KgetModuleDefinitionName() const override;
    void KsetDevicePhysicalID (juce::uint64 id) override;
    void KsetDevicePermID (juce::uint16 id) override;

    /** Rebuilds the path from its four parts first, so a computed key follows the parts. */
    juce::uint64 KgetParameterKey() override;
    juce::uint64 KupdateParameterKey() override;

    /** The 32-bit hash of the path as it stands (not rebuilt, not cached). */
    juce::uint32 KgetParameterAddress() override;
    juce::uint32 KupdateParameterAddress() override;

    /** "/dspcName/", instance, "/", module text, "/", handle, "/", offset, "/1"; the texts
        are taken as they are. */
    static juce::String KgeneratePath (int instance, const juce::String& moduleText, const juce::String& handle, int offset);

    /** Replaces the path by KgeneratePath of the four parts. */
    void KupdatePath();
    const juce::String& KgetPath() const noexcept { return path; }

    int KgetInstance() const noexcept { return instance; }
    const juce::String& KgetModuleText() const noexcept { return moduleText; }
    const juce::String& KgetHandle() const noexcept { return handle; }
    int KgetOffset() const noexcept { return offset; }

    // A different value is stored and the path rebuilt; the cached key is left alone.
    void KsetModuleText (const juce::String& text);
    void KsetHandle (const juce::String& text);
    void KsetOffset (int value);

private:
    KDSPModuleReference moduleReference;
    juce::String path;
    int instance = 0;
    juce::String moduleText;
    juce::String handle;
    int offset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPGallentaParameterID)
};
