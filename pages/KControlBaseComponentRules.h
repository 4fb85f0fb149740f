#pragma once

// What the files of the control base share: identifier kinds, value scaling, the table of
// linked-channel lookups and the fixed IDs and rows they use. Only those files include it.

#include "dsp/KParameterBlocks.h"
#include "foundation/KByteBlocks.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KPageXmlNames.h"

#include <limits>
#include <type_traits>

namespace KControlBaseRules
{
    inline bool controlBaseSameValue (const juce::var& a, const juce::var& b)
    {
        const auto* first = a.getBinaryData();
        const auto* second = b.getBinaryData();
        return first != nullptr && second != nullptr ? KUtility::KsameBytes (*first, *second) : a == b;
    }

    // Permanent IDs that stand for the project's controller and scheduler device.
    inline constexpr juce::uint16 controlBaseControllerPermID = 0xFFFE;
    inline constexpr juce::uint16 controlBaseSchedulerPermID = 0xFFFF;

    inline constexpr int controlBaseOfflineMode = 0;
    inline constexpr int controlBaseOnlineMode = 1;

    // The project's controller and scheduler lookups.
    inline constexpr int controlBaseControllerMode = 1;
    inline constexpr int controlBaseSchedulerMode = 0;

    // A 3rd-party identifier's value format that writes decimals.
    inline constexpr int controlBaseDecimalValueFormat = 1;

    // A new control's size, and the option bits every control carries.
    inline constexpr int controlBaseDefaultWidth = 60;
    inline constexpr int controlBaseDefaultHeight = 40;
    inline constexpr juce::uint32 controlBaseOptionFlags = 0xD8;

    // The module type of the parameters that controls subscribe.
    inline constexpr juce::uint8 controlBaseSubscribableModuleType = 1;

    /** 10^decimals for 1 to 4 decimals; 1 (no scaling) for any other count. */
    inline juce::int64 controlBaseDecimalFactor (int decimals)
    {
        switch (decimals)
        {
            case 1: return 10;
            case 2: return 100;
            case 3: return 1000;
            case 4: return 10000;
            default: return 1;
        }
    }

    inline juce::int32 controlBaseClampToInt32 (__int128 value)
    {
        return (juce::int32) juce::jlimit<__int128> (std::numeric_limits<juce::int32>::min(), std::numeric_limits<juce::int32>::max(), value);
    }

    /** (value - fromLow) x (toHigh - toLow) / (fromHigh - fromLow) + toLow with exact
        differences: unset limits span the whole 32-bit range, so neither the differences nor
        their product fit the width of the values. The caller checks that fromHigh differs
        from fromLow. */
    inline juce::int64 controlBaseMapRange (juce::int64 value, juce::int64 fromLow, juce::int64 fromHigh, juce::int64 toLow, juce::int64 toHigh)
    {
        const auto mapped = (__int128) (value - fromLow) * (toHigh - toLow) / (fromHigh - fromLow) + toLow;
        return controlBaseClampToInt32 (mapped);
    }

    // How a linked channel's entry is found in a block of each type: by channel alone, by
    // channel and parameter number, by channel, band (the aux byte) and parameter number; the
    // meters, the mixer and any type above 15 mirror nothing.
    enum ControlBaseLinkLookup
    {
        controlBaseLinkNone,
        controlBaseLinkChannel,
        controlBaseLinkCode,
        controlBaseLinkBand
    };

    template <typename Block>
    KDSPData* controlBaseLinkEntry (KParameterBase* block, ControlBaseLinkLookup lookup, juce::uint8 channel, juce::uint8 band, int code)
    {
        const auto* typed = dynamic_cast<const Block*> (block);
        if (typed == nullptr)
            return nullptr;

        if constexpr (std::is_same_v<Block, KParameterGain> || std::is_same_v<Block, KParameterMute> || std::is_same_v<Block, KParameterPolarity>)
            return lookup == controlBaseLinkChannel ? typed->KgetDSPData (channel) : nullptr;
        else if constexpr (std::is_same_v<Block, KParameterPEQ> || std::is_same_v<Block, KParameterDymeq>)
            return lookup == controlBaseLinkBand ? typed->KgetDSPData (channel, band, code) : nullptr;
        else
            return lookup == controlBaseLinkCode ? typed->KgetDSPData (channel, code) : nullptr;
    }

    struct ControlBaseLinkRow
    {
        ControlBaseLinkLookup lookup;
        KDSPData* (*entry) (KParameterBase*, ControlBaseLinkLookup, juce::uint8, juce::uint8, int);
    };

    // One row per block type 0 to 15: the block class a linked channel is mirrored through.
    inline const ControlBaseLinkRow controlBaseLinkTable[] = {
        { controlBaseLinkChannel, controlBaseLinkEntry<KParameterGain> },          // 0 gain
        { controlBaseLinkChannel, controlBaseLinkEntry<KParameterMute> },          // 1 mute
        { controlBaseLinkChannel, controlBaseLinkEntry<KParameterPolarity> },      // 2 polarity
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterDelay> },            // 3 delay
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLShelf> },          // 4 low shelf
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLShelf> },          // 5 high shelf
        { controlBaseLinkBand, controlBaseLinkEntry<KParameterPEQ> },              // 6 EQ
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLPF> },             // 7 high-pass
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterHLPF> },             // 8 low-pass
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterComperssor> },       // 9 compressor
        { controlBaseLinkNone, nullptr },                                          // 10 meter
        { controlBaseLinkNone, nullptr },                                          // 11 mixer
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterFIR> },              // 12 FIR
        { controlBaseLinkBand, controlBaseLinkEntry<KParameterDymeq> },            // 13 dynamic EQ
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterLimiter> },          // 14 limiter
        { controlBaseLinkCode, controlBaseLinkEntry<KParameterAllPassSecond> },    // 15 all-pass
    };

    // The object IDs of generic-protocol definitions, whose value tables controls take, and
    // of Lua drivers, which follow them.
    inline constexpr juce::uint32 controlBaseFirstGenericProtocol = 2000000;
    inline constexpr juce::uint32 controlBaseEndGenericProtocol = 4000000;
    inline constexpr juce::uint32 controlBaseLastLuaDriverProtocol = 5999999;

    // The channel or aux byte of an identifier that has none.
    inline constexpr int controlBaseNoChannel = 0xFF;

    // The DSP type of every control that is not bound to a vendor parameter (third path).
    inline constexpr int controlBaseOtherDSPType = 2;

    // The name of the parameter that a generic control made without one is given.
    inline constexpr const char* controlBaseDefaultGenericName = "Default";

    // The localised "Unknown" of a parameter that cannot be described.
    inline constexpr int controlBaseUnknownTextRow = 60;

    // The processor module's names on the maker's own processors (DSP type 1) and on others.
    inline constexpr int controlBasePembraDSPType = 1;
    inline constexpr const char* controlBaseCPUModule = "CPU____0";
    inline constexpr const char* controlBasePembraCPUModule = "PEMCPU_0";

    /** The attribute flag of kinds 2 to 5; null for the vendor kind, which has none. */
    inline const char* controlBaseKindAttribute (int kind)
    {
        switch (kind)
        {
            case KControlBaseComponent::k3rdPartyParameter:  return KPageXml::THIRD_PARTY;
            case KControlBaseComponent::kGenericParameter:   return KPageXml::GENERIC;
            case KControlBaseComponent::kLuaDriverParameter: return KPageXml::LUA_DRIVER;
            case KControlBaseComponent::kGallentaParameter:  return KPageXml::GALLENTA;
            default:                                         return nullptr;
        }
    }
}
