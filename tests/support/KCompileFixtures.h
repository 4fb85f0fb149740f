#pragma once

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "devices/KBaseDevice.h"

#include <juce_core/juce_core.h>

/** Fixtures of processor compiles shared by the tests and the compile benchmark. Header only,
    so that the benchmark program uses them without linking the test support library. */
namespace KTest
{
    /** A processor with a few device channels of each kind. */
    struct KCompileDevice : KBaseDevice
    {
        juce::String KgetProcessorName() override { return "PY"; }
        juce::uint16 KgetMaxAudioIO() override { return 8; }
        juce::uint16 KgetMaxNetworkIO() override { return 4; }
        juce::uint16 KgetMaxLogicIO() override { return 2; }
        juce::uint16 KgetMaxControlIO() override { return 2; }
        juce::uint16 KgetMaxTriggerIO() override { return 1; }
    };

    /** The Calvoria input and output modules (a local point per channel). */
    inline juce::StringArray KcalvoriaCompileDefinitionTexts()
    {
        return {
            R"XML(<DEFINITION ID="3" NAME="InAnlg_0" DESC="Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_SOURCE="TRUE">
                 <IO G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="4" NAME="OutAnlg0" DESC="Output" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_0_IN="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
        };
    }

    /** The Pembra input and output modules (a physical and a local point per channel) and the
        action-trigger CPU component (enable and value per channel, kept out of presets). */
    inline juce::StringArray KpembraCompileDefinitionTexts()
    {
        return {
            R"XML(<DEFINITION ID="116" NAME="InAPem_0" DESC="Pembra Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_SOURCE="TRUE">
                 <IO G_1_T_14_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="117" NAME="OutAPem0" DESC="Pembra Output" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_14_OUT="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="65517" NAME="PemTrig0" DESC="Pembra Action Trigger Table" DRAG_TYPE="KelvanDSPTreeItem">
                 <DSP_PARAMETER ID="7" NAME="Trigger Enable" VT="1" DEFAULT="0" D_MIN="0" D_MAX="1" MODTYPE="7" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
                 <DSP_PARAMETER ID="8" NAME="Trigger Value" VT="0" DEFAULT="0" D_MIN="0" D_MAX="65535" MODTYPE="7" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
               </DEFINITION>)XML",
        };
    }

    /** The three images a compile fills. */
    struct KCompileImages
    {
        KDSPKelvanNetlist::Ptr netlist;
        KDSPKelvanPreset::Ptr preset;
        KDSPKelvan3rdPartyControlConfig::Ptr thirdParty;
        bool initialised = false;   ///< whether the netlist took its header
    };

    /** The family's empty images (0 Calvoria, any other Pembra) for a device of that ID and
        core count. */
    inline KCompileImages KmakeCompileImages (int family, juce::uint64 deviceID, juce::uint32 cores)
    {
        KCompileImages images;
        if (family == 0)
        {
            images.netlist = new KDSPCalvoriaNetlist();
            images.preset = new KDSPCalvoriaPreset();
            images.thirdParty = new KDSPCalvoria3rdPartyControlConfig();
        }
        else
        {
            images.netlist = new KDSPPembraNetlist();
            images.preset = new KDSPPembraPreset();
            images.thirdParty = new KDSPPembra3rdPartyControlConfig();
        }

        images.initialised = images.netlist->KinitializeNetlistHeader (deviceID, cores);
        images.preset->KinitializePreset (deviceID);
        return images;
    }
}
