#pragma once

#include "dsp/KDSPParameterAddress.h"

class KDSPKelvan3rdPartyControlConfig;
class KDSPModuleDefinition;

/** One parameter of a DSP module exposed to 3rd-party controllers: its address in the module,
    the name the engineer gave it (unique in the device) and, once a collection for the
    project's 3rd-party screens and exports has passed over it, the row shown there.

    The row keeps copies of the device, module and parameter names, which each collection
    refreshes, so that a row never points into a module that was deleted since. Owned by a
    KDSP3rdPartyControlList. Message thread. */
class KDSP3rdPartyConfig
{
public:
    /** What the 3rd-party screens and exports show of the configuration. */
    struct KExportRow
    {
        bool filled = false;
        juce::uint32 serial = 0;
        juce::String deviceName;
        juce::String moduleName;
        juce::uint16 deviceComponentID = 0;
        juce::uint16 moduleComponentID = 0;
        int channel = 0;
        int aux = 0;                ///< -1 when the module definition does not use aux paths
        juce::String parameterName;
        juce::uint8 thirdType = 0;  ///< THIRD_TYPE
        juce::uint8 meter = 1;      ///< 1 when the address is of module type 1
        juce::String maximumText;
        juce::String minimumText;
        int maximum = 0;            ///< D_MAX
        int minimum = 0;            ///< D_MIN
        juce::uint8 toggle = 0;     ///< THIRD_TOGGLE
        juce::uint8 increment = 0;  ///< THIRD_INC
    };

    KDSP3rdPartyConfig() = default;

    /** A configuration of the parameter at that key, with that name. */
    KDSP3rdPartyConfig (juce::uint32 key, const juce::String& name);

    /** The key of the address (module type highest); computed on the first call, then kept. */
    juce::uint32 KgetKey();

    const juce::String& KgetName() const noexcept { return name; }
    void KsetName (const juce::String& newName) { name = newName; }

    const KDSPParameterAddress& KgetAddress() const noexcept { return address; }

    /** Takes the name and the address bytes of the other configuration (not its row). */
    void KassignFrom (const KDSP3rdPartyConfig& other);

    /** Reads N (empty when missing) and the address in either form; always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** "\n<DSP_3RD_PARTY", the compact address, N escaped, "></DSP_3RD_PARTY>". False at the
        first failed write. */
    bool KwriteXML (juce::OutputStream& stream) const;

    /** Numbers the row and, the first time, fills it from the names and IDs given and from
        the parameter's definition in the module definition (when there is one); the names
        are refreshed every time. */
    void KfillExportRow (juce::uint32 serial, juce::uint16 deviceComponentID, const juce::String& deviceName,
                         juce::uint16 moduleComponentID, const juce::String& moduleName, const KDSPModuleDefinition* definition);

    const KExportRow& KgetExportRow() const noexcept { return row; }

    /** Appends the configuration to a 3rd-party image of either family: its name, the
        parameter's flags, string type, decimals, scale and range, and the module ID with the
        address (Calvoria) or the parameter's target path (Pembra). False without a definition
        or a DSP parameter of the address's number, for another image kind, and when the image
        refuses the record. */
    bool KwriteConfigValue (juce::uint16 moduleID, KDSPKelvan3rdPartyControlConfig* image, const KDSPModuleDefinition* definition) const;

    /** The export order: by device name, module name (ordinal), channel, aux, then parameter
        number. 0 when either is null or its row was never filled. */
    static int KcompareForExport (const KDSP3rdPartyConfig* a, const KDSP3rdPartyConfig* b);

private:
    KExportRow row;
    juce::String name;
    KDSPParameterAddress address;
};
