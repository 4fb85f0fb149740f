#pragma once

#include "dsp/KDSPKelvanParameterID.h"
#include "model/KNamedComponent.h"

#include <map>

/** One 3rd-party control assignment: the name (control ID) under which an outside controller
    addresses one DSP parameter of one device, the parameter, and the precision its value is
    shown with. Held by the 3rd-party control container of a site-master or console device;
    element THIRD_PARTY_CONTROL_OBJECT; written as a DSP record of the device's translation
    file when the device is compiled. Message thread. */
class KProjectThirdPartyControlComponent : public KNamedComponent
{
public:
    /** CONTROL_ID is padded with blanks to this many characters. */
    static constexpr int kControlIDWidth = 32;

    KProjectThirdPartyControlComponent();
    ~KProjectThirdPartyControlComponent() override;

    /** The named component's clone, then the parameter and the precision: a pasted entry
        keeps what it addresses and how it is shown (a clone that is no entry: a log line). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The named component's attributes (their failure fails the read), the parameter's
        compact or long form, then PRECISION (0 when missing). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole THIRD_PARTY_CONTROL_OBJECT element; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The named component's attributes, PRECISION, then the parameter's compact attributes. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    KDSPKelvanParameterID& KgetParameterID() noexcept { return parameter; }
    const KDSPKelvanParameterID& KgetParameterID() const noexcept { return parameter; }

    /** Copies the given parameter into the entry's (KcopyFrom). */
    void KsetParameterID (const KDSPParameterID& source);

    int KgetPrecision() const noexcept { return precision; }
    void KsetPrecision (int value) noexcept { precision = value; }

    /** Sets the parameter's device physical ID to the one the map gives for its device
        permanent ID; false, with nothing changed, for permanent ID 0 or one the map lacks. */
    bool KupdateDevicePhysicalID (const std::map<juce::uint16, juce::uint64>& physicalIDsByPermID);

    /** Writes the entry's DSP line, ended by a line feed: CONTROL_ID (the name padded to 32
        characters), DEV ("0x" and at least twelve upper-case hex digits), NAME (the module
        definition name), MT, MOD, CH, AUX, PARAM and PRECISION. Texts are escaped so that the
        device's reader gets a well-formed line whatever the names hold. The write's result. */
    bool KwriteDSPControlText (juce::OutputStream& stream);

private:
    KDSPKelvanParameterID parameter;
    int precision = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectThirdPartyControlComponent)
};
