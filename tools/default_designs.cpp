// Writes the compiled default designs of the fixed-design units of the Pembra family into
// resources/embedded/designs: for each design, the netlist image the console's own schematic
// compiler makes of the model's default design document (the CHILD its definition names, on
// the model's DSP cores) and a copy of that document as the schematic the unit keeps; and the
// touch-panel configurations of the Vostra processors.
//
//     console_default_designs <designs folder>            rewrites the files
//     console_default_designs <designs folder> --check    exits 1 when a file would change
//
// Rules: one row per design below. Models that share a design (the Orvel amplifiers run the
// T2's) share its files. The netlist is compiled for a fixed device ID: a unit's proxy puts
// the image into a netlist of its own device, and the hash covers the image only. The touch
// panel documents leave DEVICE_PHYSICAL_ID empty: the proxy writes the unit's ID there.

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KEditionLookups.h"
#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "startup/KCoreObjectRegistration.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace
{
    /** A design: the model whose definition names it, and the names of its two files. */
    struct DesignRow
    {
        const char* model;
        const char* netlistFile;
        const char* schematicFile;
    };

    constexpr DesignRow designRows[] = {
        { "T4", "T4_Netlist.dat", nullptr }, // the schematic document is the model's own T4_Schematic.xml
        { "T2", "T2_Netlist.dat", nullptr },
        { "JOV-IO-XLR", "MirtXLR_Netlist.dat", "MirtXLR_Schematic.xml" },
        { "JOV-IO-USB", "MirtUSB_Netlist.dat", "MirtUSB_Schematic.xml" },
        { "JOV-IO-BT", "MirtBT_Netlist.dat", "MirtBT_Schematic.xml" },
        { "RELVA-AMP", "RelvaAmp_Netlist.dat", "RelvaAmp_Schematic.xml" },
    };

    /** The touch panel a Vostra processor gets: one page with the controls a user of the
        model reaches first (level and mute of each input and output). */
    struct TouchPanelRow
    {
        const char* file;
        const char* title;
        int inputs;
        int outputs;
    };

    constexpr TouchPanelRow touchPanelRows[] = {
        { "T4_TapviewConfig.xml", "T4 Processor", 16, 16 },
        { "T2_TapviewConfig.xml", "T2 Processor", 8, 8 },
    };

    constexpr int designFactoryProcessorID = 701008; // a first-family processor the factory builds
    constexpr int designProjectID = 130001;
    constexpr juce::uint64 designDeviceID = 0x001DC1000001ull;

    const char* const definitionDocuments[] = { "KelvanPembraDeviceComponentConf_xml", "KelvanCalvoriaDeviceComponentConf_xml" };

    /** The first definition of the model in the compiled-in documents whose design the first
        family compiles. */
    std::unique_ptr<juce::XmlElement> findDefinition (const char* model)
    {
        for (const auto* document : definitionDocuments)
        {
            int size = 0;
            const char* data = KUtility::KgetNamedResource (document, size);
            if (data == nullptr)
                continue;
            const auto root = juce::XmlDocument (juce::String::fromUTF8 (data, size)).getDocumentElement();
            if (root == nullptr)
                continue;
            for (auto* library : root->getChildWithTagNameIterator ("LIBRARY"))
                for (auto* definition : library->getChildWithTagNameIterator ("DEFINITION"))
                    if (definition->getStringAttribute ("NAME") == model && definition->getIntAttribute ("DSP_D_TYPE", -1) == 1
                        && definition->getStringAttribute ("CHILD").isNotEmpty())
                        return std::make_unique<juce::XmlElement> (*definition);
        }
        return nullptr;
    }

    /** The design's netlist image and its document's name; false with the reason printed. */
    bool compileDesign (KProjectContainer& project, const DesignRow& row, juce::MemoryBlock& netlistBytes, juce::String& childFile)
    {
        auto element = findDefinition (row.model);
        if (element == nullptr)
        {
            std::fprintf (stderr, "%s: no definition with a design\n", row.model);
            return false;
        }
        childFile = element->getStringAttribute ("CHILD");
        element->setAttribute ("ID", designFactoryProcessorID);
        element->setAttribute ("NAME", juce::String ("DESIGN-") + row.model);

        auto definition = std::make_unique<KPembraDeviceDefinition>();
        if (definition->KloadXML (element.get()) == 0)
        {
            std::fprintf (stderr, "%s: the definition does not load\n", row.model);
            return false;
        }
        const auto* processor = definition->KgetProcessor();
        const auto cores = (juce::uint32) juce::jmax (1, processor != nullptr ? processor->KgetNumberOfDSPCores() : 1);

        // The library owns the record from here on; it leaves again with the device, so that
        // the next design's definition can take the factory's ID.
        auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_PEMBRA_DEVICE);
        auto* added = definition.release();
        library.kaddDefinition (added);
        const std::unique_ptr<KObjectDefinition, std::function<void (KObjectDefinition*)>> leave (
            added, [&library] (KObjectDefinition* d) { library.kremoveDefinition (d); });

        auto device = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (designFactoryProcessorID, &project, nullptr);
        // The device keeps the design as its child.
        auto* schematic = dynamic_cast<KSchematicContainer*> (device != nullptr ? device->KcreateDefaultChild() : nullptr);
        if (schematic == nullptr)
        {
            std::fprintf (stderr, "%s: the design %s does not load\n", row.model, childFile.toRawUTF8());
            return false;
        }

        schematic->KsetDSPDeviceType (1, cores);
        juce::uint32 code = 0;
        juce::String message;
        if (! device->KvalidateDevice (code, message))
        {
            std::fprintf (stderr, "%s: the design does not validate: %s\n", row.model, message.toRawUTF8());
            return false;
        }
        KDSPPembraNetlist::Ptr netlist (new KDSPPembraNetlist());
        KDSPPembraPreset::Ptr preset (new KDSPPembraPreset());
        KDSPPembra3rdPartyControlConfig::Ptr thirdParty (new KDSPPembra3rdPartyControlConfig());
        netlist->KinitializeNetlistHeader (designDeviceID, cores);
        preset->KinitializePreset (designDeviceID);

        int result = 0;
        juce::String report;
        if (! schematic->KcompileSchematic (device.get(), netlist.get(), preset.get(), thirdParty.get(), &result, &report) || result != 0)
        {
            std::fprintf (stderr, "%s: the design does not compile (%d): %s\n", row.model, result, report.toRawUTF8());
            return false;
        }

        juce::uint32 used = 0;
        const auto* data = netlist->KgetFilledNetlistBuffer (used);
        netlistBytes.replaceAll (data, used);
        return true;
    }

    juce::String touchPanelDocument (const TouchPanelRow& row)
    {
        juce::String text;
        text << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
             << "<TAPVIEW_CONFIG VERSION=\"1\" TITLE=\"" << row.title << "\">\r\n"
             << "  <PAGE NAME=\"Levels\" COLUMNS=\"" << juce::jmax (row.inputs, row.outputs) << "\">\r\n";
        const auto strip = [&text] (const char* kind, const char* target, int channel)
        {
            text << "    <CONTROL TYPE=\"" << kind << "\" LABEL=\"" << (juce::String (target) == "In" ? "Input " : "Output ") << channel
                 << "\" DEVICE_PHYSICAL_ID=\"\" TARGET=\"/DSP/" << target << "Level/" << channel << "\" MIN=\"-80\" MAX=\"10\" />\r\n"
                 << "    <CONTROL TYPE=\"MUTE\" LABEL=\"Mute\" DEVICE_PHYSICAL_ID=\"\" TARGET=\"/DSP/" << target << "Mute/" << channel
                 << "\" />\r\n";
        };
        for (int channel = 1; channel <= row.inputs; ++channel)
            strip ("FADER", "In", channel);
        for (int channel = 1; channel <= row.outputs; ++channel)
            strip ("FADER", "Out", channel);
        text << "  </PAGE>\r\n</TAPVIEW_CONFIG>\r\n";
        return text;
    }

    /** Writes or compares one file; false when it differs (check) or cannot be written. */
    bool emit (const juce::File& file, const juce::MemoryBlock& bytes, bool check)
    {
        juce::MemoryBlock present;
        const bool same = file.existsAsFile() && file.loadFileAsData (present) && present == bytes;
        if (check)
        {
            if (! same)
                std::fprintf (stderr, "%s differs from the generator's output\n", file.getFullPathName().toRawUTF8());
            return same;
        }
        return same || file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    juce::MemoryBlock bytesOfResource (const juce::String& fileName)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (KUtility::KgetResourceNameFromFileName (fileName).toRawUTF8(), size);
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }
}

int main (int argc, char** argv)
{
    const bool check = argc == 3 && juce::String (argv[2]) == "--check";
    if (argc != 2 && ! check)
    {
        std::fprintf (stderr, "usage: console_default_designs <designs folder> [--check]\n");
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! check && ! folder.createDirectory())
        return 2;

    juce::MessageManager::getInstance();

    KUtility::KinitializeEditionID();
    KObjectFactory::KregisterCoreObjects();
    KUtility::KsetDefinitionDocumentLookup ({});
    bool ok = KDefinitionLibraryManager::KgetInstance().KloadAllLibraries();
    if (! ok)
        std::fprintf (stderr, "the definition libraries do not load\n");

    {
        auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (designProjectID, nullptr, nullptr);
        for (const auto& row : designRows)
        {
            juce::MemoryBlock netlist;
            juce::String childFile;
            if (project == nullptr || ! compileDesign (*project, row, netlist, childFile))
            {
                ok = false;
                continue;
            }
            ok = emit (folder.getChildFile (row.netlistFile), netlist, check) && ok;
            if (row.schematicFile != nullptr)
                ok = emit (folder.getChildFile (row.schematicFile), bytesOfResource (childFile), check) && ok;
        }
    }

    for (const auto& row : touchPanelRows)
    {
        const auto text = touchPanelDocument (row);
        ok = emit (folder.getChildFile (row.file), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), check) && ok;
    }

    KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
    KObjectFactory::KresetRegistrations();
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return ok ? 0 : 1;
}
