/*
 * Builds and reads back the 65536-byte parameter netlist of a one-core processor. Setup resets the
 * append counts and fixes the section layout; the append methods then fill the parallel tables and
 * the name section, each from a position of its own. Rebuilding the maps ties the stored names to
 * the perm ID entries, and the index lookup joins one row of the tables with that name map to
 * describe a parameter.
 */
#include "compiler/images/KDSPCalvoriaNetlist.h"

#include "compiler/images/KImageBytes.h"
#include "compiler/images/KImageCacheFile.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"

#include <cstdio>

namespace
{
    // Shows a 16-byte row as four signed numbers; four 0xFF bytes, for example, print as -1.
    juce::String calvoriaNetlistDefaultValues (const juce::uint8* row)
    {
        // Four values of -2147483648, 11 characters each, make the longest text: 57 characters and
        // the terminator, which fits.
        char text[64];
        std::snprintf (text, sizeof (text), "     (%10d, %10d, %10d, %10d)",
                       (int) KImageBytes::KgetU32 (row), (int) KImageBytes::KgetU32 (row + 4),
                       (int) KImageBytes::KgetU32 (row + 8), (int) KImageBytes::KgetU32 (row + 12));
        return text;
    }

    // Zero and 0xFF padding would end or garble the line: only printable bytes are shown.
    juce::String calvoriaNetlistNameCharacters (const juce::uint8* row)
    {
        juce::String text ("     (");
        for (int i = 0; i < 16; ++i)
        {
            // A row holds two 8-byte names, and the gap separates them. A name of five letters and
            // three zero bytes shows as "MIXER...".
            if (i == 8)
                text += " ";
            text += juce::String::charToString (row[i] >= 0x20 && row[i] < 0x7f ? (juce::juce_wchar) row[i] : '.');
        }
        return text + ")";
    }
}

KDSPCalvoriaNetlist::KDSPCalvoriaNetlist() = default;
KDSPCalvoriaNetlist::~KDSPCalvoriaNetlist() = default;

bool KDSPCalvoriaNetlist::KinitializeNetlistHeader (juce::uint64 newDeviceID, juce::uint32 cores)
{
    if (cores != 1)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCalvoriaNetlist::KinitializeNetlistHeader: number of core must be 1");
        return false;
    }

    modulesPerCore = kModulesPerCore;
    KDSPKelvanNetlist::KinitializeNetlistHeader (newDeviceID, cores);
    // The append methods start again at entry 0; without this reset new entries would land behind
    // those of the previous netlist.
    moduleNumberCount = channelNumberCount = auxNumberCount = parameterNumberCount = 0;
    modTypeCount = defaultValueCount = 0;
    moduleNamePosition = 0;
    return true;
}

void KDSPCalvoriaNetlist::KallocateNetlistBuffer (juce::uint32 cores)
{
    jassert (cores == 1); // the family has exactly one core
    juce::ignoreUnused (cores);

    kprepareBuffer (1, kCoreBlockSize, kImageSize);
    usedLength = kImageSize;
    permIDSection = kPermIDSection;
    dynamicIDSection = kDynamicIDSection;
    // An ID takes two bytes, so a section has 1024 / 2 = 512 entries, as many as kModulesPerCore.
    idSectionEntries = kIDSectionSize / 2;
}

void KDSPCalvoriaNetlist::KrebuildModuleMaps (juce::uint32 length)
{
    KDSPKelvanNetlist::KrebuildModuleMaps (length);

    const auto walk = kgetMapWalkLength();
    // Name i belongs to perm ID entry i: name 3 is read at 57344 + 3 × 8 = 57368. When an ID
    // occurs twice, emplace keeps the name that is already in the map.
    for (juce::uint32 i = 0; i < walk; ++i)
        moduleNames.emplace (kgetPermIDEntry (i),
                             KImageBytes::KgetTextField (kat (kModuleNameSection + i * kModuleNameSize), kModuleNameSize));
}

// The count is both the fill level and the next index. With a count of 2, a module number lands at
// 4096 + 2 × 2 = 4100. The limit of 4094 keeps the tables inside their sections: the default
// values, the widest, end at 40960 + 4 × 4094 = 57336, just below the names at 57344.
bool KDSPCalvoriaNetlist::kaddEntry (juce::uint32 section, juce::uint16& count, int width, juce::uint32 value)
{
    if (! khasBuffer() || count >= kMaxParameters)
        return false;

    auto* entry = kat (section + (juce::uint32) width * count);
    if (width == 1)
        *entry = (juce::uint8) value;
    else if (width == 2)
        KImageBytes::KputU16 (entry, (juce::uint16) value);
    else
        KImageBytes::KputU32 (entry, value);

    ++count;
    return true;
}

// The six tables count separately. A caller must append to each of them once per parameter, in the
// same parameter order, or entry i of one table would describe another parameter than entry i of
// the next.
bool KDSPCalvoriaNetlist::KaddModuleNumber (juce::uint16 value) { return kaddEntry (kModuleNumberSection, moduleNumberCount, 2, value); }
bool KDSPCalvoriaNetlist::KaddChannelNumber (juce::uint16 value) { return kaddEntry (kChannelNumberSection, channelNumberCount, 2, value); }
bool KDSPCalvoriaNetlist::KaddAuxNumber (juce::uint16 value) { return kaddEntry (kAuxNumberSection, auxNumberCount, 2, value); }
bool KDSPCalvoriaNetlist::KaddParameterNumber (juce::uint16 value) { return kaddEntry (kParameterNumberSection, parameterNumberCount, 2, value); }
bool KDSPCalvoriaNetlist::KaddModType (juce::uint8 value) { return kaddEntry (kModTypeSection, modTypeCount, 1, value); }
bool KDSPCalvoriaNetlist::KaddDefaultValue (juce::uint32 value) { return kaddEntry (kDefaultValueSection, defaultValueCount, 4, value); }

bool KDSPCalvoriaNetlist::KaddModuleName (const juce::String& name)
{
    // The position is a byte offset, not a number of names: the 512th name moves it to 4096, and
    // the next call answers false.
    if (! khasBuffer() || moduleNamePosition >= kModuleNameSectionSize)
        return false;

    KImageBytes::KputTextField (kat (kModuleNameSection + moduleNamePosition), kModuleNameSize, name);
    moduleNamePosition = (juce::uint16) (moduleNamePosition + kModuleNameSize);
    return true;
}

bool KDSPCalvoriaNetlist::KobtainParamIDFromIndex (const juce::uint32& index, KDSPParameterID& id)
{
    if (index >= kMaxParameters)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPCalvoriaNetlist->KobtainParamIDFromIndex: Index out of range."
                                                  + juce::String (" Max number of module:") + juce::String (KgetNumOfModule())
                                                  + " index:" + juce::String (index));
        return false;
    }

    if (! khasBuffer())
        return false;

    // Entry 5, for example, has its module number at 4096 + 2 × 5 = 4106 and its module type, one
    // byte wide, at 36864 + 5 = 36869.
    const auto moduleID = KImageBytes::KgetU16 (kat (kModuleNumberSection + 2 * index));
    if (moduleID == 0xffff)
        return false;

    // Every check that can fail lies above, so a false answer leaves id untouched.
    id.KsetDevicePhysicalID (deviceID);
    id.KsetModuleID (moduleID);
    id.KsetModuleType (*kat (kModTypeSection + index));
    // The tables hold 16 bits but the ID takes the low 8, so only numbers up to 255 come through
    // unchanged.
    id.KsetChannel ((juce::uint8) KImageBytes::KgetU16 (kat (kChannelNumberSection + 2 * index)));
    id.KsetAux ((juce::uint8) KImageBytes::KgetU16 (kat (kAuxNumberSection + 2 * index)));
    id.KsetParameterNumber ((juce::uint8) KImageBytes::KgetU16 (kat (kParameterNumberSection + 2 * index)));

    // A module that is missing from the map leaves the definition name in id as it was.
    const auto name = moduleNames.find (id.KgetModuleID());
    if (name != moduleNames.end())
        id.KsetModuleDefinitionName (name->second);

    id.KupdateParameterKey();
    return true;
}

void KDSPCalvoriaNetlist::KdumpParamDebugFile()
{
    if (! khasBuffer())
        return;

    juce::String text;
    // The lengths cover whole sections, so an 8192-byte table also shows the two entries beyond
    // the limit of 4094.
    kappendDebugSection (text, "******** Module Number Section *********** \n", kModuleNumberSection, 8192);
    kappendDebugSection (text, "\n\n******** Channel Number Section *********** \n", kChannelNumberSection, 8192);
    kappendDebugSection (text, "\n\n******** Aux Number Section *********** \n", kAuxNumberSection, 8192);
    kappendDebugSection (text, "\n\n******** Parameter Number Section *********** \n", kParameterNumberSection, 8192);
    kappendDebugSection (text, "\n\n******** Mod Type Section *********** \n", kModTypeSection, 4096);
    kappendDebugSection (text, "\n\n******** Default Value Section *********** \n", kDefaultValueSection, 16384,
                         calvoriaNetlistDefaultValues);
    kappendDebugSection (text, "\n\n******** Module Name Section *********** \n", kModuleNameSection, kModuleNameSectionSize,
                         calvoriaNetlistNameCharacters);
    kappendDebugSection (text, "\n\n******** Network Config Section *********** \n", kNetworkConfigSection, 1024);
    kappendDebugSection (text, "\n\n******** Perm ID Section *********** \n", kPermIDSection, kIDSectionSize);
    kappendDebugSection (text, "\n\n******** Dynamic ID Section *********** \n", kDynamicIDSection, kIDSectionSize);

    KImageCacheFile::KwriteDebugTextFile ("DSP_paramDebug.txt", text);
}
