// The binary-protocol processor's current-value block reaching the DSP parameter proxies: the
// block is device input (exact size, byte 0 the enable flag, values inside it), every
// parameter the netlist names gets its value, and the device proxy holds each DSP proxy once
// until it goes.

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KCalvoriaCurrentValueBlock.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The record, the netlist header and the lookups share this one ID; with a different one in
    // the lookup, the test would search under another device than the one updated.
    constexpr juce::uint64 calvoriaValuesDevice = 0x00a0b0c0d0e0ull;

    std::unique_ptr<KCalvoriaDSPDeviceProxy> calvoriaValuesProxy()
    {
        // The ID goes in before the move, since the pointer is empty afterwards and the proxy owns
        // the record. No network context is passed: the tests hand their blocks straight to the
        // proxy.
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetDeviceID (calvoriaValuesDevice);
        return std::make_unique<KCalvoriaDSPDeviceProxy> (std::move (record));
    }

    /** A netlist naming `count` parameters: module i + 1, channel i mod 256, parameter 1. */
    void calvoriaValuesFillNetlist (KDSPCalvoriaNetlist& netlist, juce::uint32 count)
    {
        ASSERT_TRUE (netlist.KinitializeNetlistHeader (calvoriaValuesDevice, 1));
        // The module number keeps entries distinct once the channel wraps: entry 300 is module 301
        // on channel 44. A failed ASSERT leaves this helper alone, not the calling test, which
        // then goes on with a partly filled netlist.
        for (juce::uint32 i = 0; i < count; ++i)
        {
            ASSERT_TRUE (netlist.KaddModuleNumber ((juce::uint16) (i + 1)));
            ASSERT_TRUE (netlist.KaddModType (2));
            ASSERT_TRUE (netlist.KaddChannelNumber ((juce::uint16) (i % 256)));
            ASSERT_TRUE (netlist.KaddAuxNumber (0));
            ASSERT_TRUE (netlist.KaddParameterNumber (1));
            ASSERT_TRUE (netlist.KaddDefaultValue (0));
        }
    }

    /** An enabled block with value i at parameter i's place: 1000 + i, and the last word of
        the value area set as well so that reading one too many would show. */
    std::vector<juce::uint8> calvoriaValuesBlock()
    {
        std::vector<juce::uint8> block (KCalvoriaCurrentValueBlock::kBlockSize, 0);
        for (juce::uint32 i = 0; i < (KCalvoriaCurrentValueBlock::kBlockSize - KCalvoriaCurrentValueBlock::kValueOffset) / 4; ++i)
        {
            // Split by hand into big-endian order, whatever the host's own order: place 24 holds
            // 1024, stored as 00 00 04 00. Different values at neighbouring places show a value
            // that lands one parameter too far.
            const juce::uint32 value = 1000 + i;
            auto* at = block.data() + KCalvoriaCurrentValueBlock::kValueOffset + 4 * i;
            at[0] = (juce::uint8) (value >> 24);
            at[1] = (juce::uint8) (value >> 16);
            at[2] = (juce::uint8) (value >> 8);
            at[3] = (juce::uint8) value;
        }
        return block;
    }

    /** The DSP proxy of netlist parameter `index` on the device, without making one. */
    KDSPProxy* calvoriaValuesFind (KDSPCalvoriaNetlist& netlist, juce::uint32 index)
    {
        // Needs a netlist that has the entry, or the expectation fails here. Null means that there
        // is no proxy for the parameter yet, which the refusal test relies on.
        KDSPKelvanParameterID identifier;
        EXPECT_TRUE (netlist.KobtainParamIDFromIndex (index, identifier));
        identifier.KsetDevicePhysicalID (calvoriaValuesDevice);
        return KDSPProxyManager::KgetInstance()->KfindDSPProxy (calvoriaValuesDevice, &identifier);
    }
}

TEST (CalvoriaDSPCurrentValues, RefusedBlocksChangeNoProxy)
{
    struct Case { const char* name; juce::uint32 size; juce::uint8 first; bool nullBlock; bool netlistFilled; const char* line; };
    const Case cases[] = {
        { "byte 0 is 1", 20992, 1, false, true, "kapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled" },
        { "byte 0 is 0xFF", 20992, 0xff, false, true, "kapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled" },
        { "one byte short", 20991, 0, false, true, "kapplyDeviceCurrentValueToDSPProxy: Current Value block of wrong size:20991" },
        { "one byte long", 20993, 0, false, true, "kapplyDeviceCurrentValueToDSPProxy: Current Value block of wrong size:20993" },
        { "empty", 0, 0, false, true, "kapplyDeviceCurrentValueToDSPProxy: Current Value block of wrong size:0" },
        { "no block", 20992, 0, true, true, "kapplyDeviceCurrentValueToDSPProxy: Current Value block of wrong size:0" },
        { "netlist never loaded", 20992, 0, false, false, "kapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KScopedDSPRecordingProxies proxies;
        KTest::KLogCapture log;
        auto proxy = calvoriaValuesProxy();
        if (c.netlistFilled)
            calvoriaValuesFillNetlist (proxy->KgetNetlist(), 3);

        auto block = calvoriaValuesBlock();
        // At least one byte stays, so that writing byte 0 is valid for the empty case as well; the
        // size passed on is still 0. Otherwise the buffer really has the length it claims: 20993
        // adds one zero byte, 20991 drops the last one.
        block.resize (std::max<size_t> (c.size, 1));
        block[0] = c.first;

        // A null block is refused as size 0, although 20992 is passed with it, which is why that
        // case expects the same line as the empty one.
        EXPECT_FALSE (proxy->kapplyDeviceCurrentValueToDSPProxy (c.nullBlock ? nullptr : block.data(), c.size));
        EXPECT_TRUE (log.Kcontains (juce::String ("KCalvoriaDSPDeviceProxy->") + c.line)) << c.line;
        EXPECT_EQ (0, proxy->KgetBoundDSPProxyCount());
        // The lookup needs a netlist entry, so the case without a netlist can check the count
        // alone.
        if (c.netlistFilled)
        {
            EXPECT_EQ (nullptr, calvoriaValuesFind (proxy->KgetNetlist(), 0));
        }
    }
}

TEST (CalvoriaDSPCurrentValues, EveryNamedParameterGetsItsValueUpToTheLastIndex)
{
    struct Case { const char* name; juce::uint32 parameters; };
    // 4094 fills the tables: index 4093 is the last applied and nothing past it is read. Three
    // entries end at the first entry without parameter.
    for (const auto& c : { Case { "full tables", 4094 }, Case { "three parameters", 3 } })
    {
        SCOPED_TRACE (c.name);
        KTest::KScopedDSPRecordingProxies proxies;
        KTest::KLogCapture log;
        auto proxy = calvoriaValuesProxy();
        calvoriaValuesFillNetlist (proxy->KgetNetlist(), c.parameters);
        // The block has values past the third parameter too, so the case of three shows that the
        // netlist, not the block, decides how many are applied.
        const auto block = calvoriaValuesBlock();

        ASSERT_TRUE (proxy->kapplyDeviceCurrentValueToDSPProxy (block.data(), (juce::uint32) block.size()));
        EXPECT_EQ ((int) c.parameters, proxy->KgetBoundDSPProxyCount());
        EXPECT_FALSE (log.Kcontains ("Index out of range")) << "the walk stops before the netlist's last index";

        // With full tables the last index is 4093 and its value 1000 + 4093 = 5093; with three
        // parameters it is 2 and 1002.
        for (const juce::uint32 index : { 0u, 1u, c.parameters - 1 })
        {
            SCOPED_TRACE (index);
            auto* dsp = calvoriaValuesFind (proxy->KgetNetlist(), index);
            ASSERT_NE (nullptr, dsp);
            EXPECT_EQ (juce::var ((int) (1000 + index)), dsp->KgetCachedValueData());
            EXPECT_TRUE (dsp->KisOnline());
        }
    }
}

TEST (CalvoriaDSPCurrentValues, TopBitValuesArriveAsTheirSignedWord)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto proxy = calvoriaValuesProxy();
    calvoriaValuesFillNetlist (proxy->KgetNetlist(), 1);
    auto block = calvoriaValuesBlock();
    // 0xffffffec is 2^32 - 20, so read as a signed 32-bit word it is -20; read as unsigned it
    // would be 4294967276.
    const juce::uint8 word[] = { 0xff, 0xff, 0xff, 0xec }; // -20
    std::copy (std::begin (word), std::end (word), block.begin() + KCalvoriaCurrentValueBlock::kValueOffset);

    ASSERT_TRUE (proxy->kapplyDeviceCurrentValueToDSPProxy (block.data(), (juce::uint32) block.size()));
    auto* dsp = calvoriaValuesFind (proxy->KgetNetlist(), 0);
    ASSERT_NE (nullptr, dsp);
    EXPECT_EQ (juce::var (-20), dsp->KgetCachedValueData());
}

TEST (CalvoriaDSPCurrentValues, BoundProxiesAreHeldOnceAndReleasedWhenTheProxyGoes)
{
    KTest::KScopedDSPRecordingProxies proxies;
    auto proxy = calvoriaValuesProxy();
    calvoriaValuesFillNetlist (proxy->KgetNetlist(), 3);
    const auto block = calvoriaValuesBlock();

    // A proxy somebody else made first is updated but not held by this device.
    KDSPKelvanParameterID shownIdentifier;
    ASSERT_TRUE (proxy->KgetNetlist().KobtainParamIDFromIndex (2, shownIdentifier));
    shownIdentifier.KsetDevicePhysicalID (calvoriaValuesDevice);
    // Made before the block is applied, so the device proxy finds index 2 in place and binds just
    // indexes 0 and 1.
    auto* shown = proxies.KgetProxy (calvoriaValuesDevice, shownIdentifier);
    ASSERT_NE (nullptr, shown);

    ASSERT_TRUE (proxy->kapplyDeviceCurrentValueToDSPProxy (block.data(), (juce::uint32) block.size()));
    // The second application finds indexes 0 and 1 already bound, so neither the bound count nor
    // their reference counts may rise.
    ASSERT_TRUE (proxy->kapplyDeviceCurrentValueToDSPProxy (block.data(), (juce::uint32) block.size()));
    EXPECT_EQ (2, proxy->KgetBoundDSPProxyCount());
    EXPECT_EQ (juce::var (1002), shown->KgetCachedValueData());
    EXPECT_EQ (0, shown->KgetReferenceCount());

    // Plain pointers are enough after the device proxy has gone: letting go lowers the count to 0
    // and raises the pending flag, while the DSP proxy itself stays readable.
    std::vector<KDSPProxy*> held;
    for (const juce::uint32 index : { 0u, 1u })
    {
        auto* dsp = calvoriaValuesFind (proxy->KgetNetlist(), index);
        ASSERT_NE (nullptr, dsp);
        EXPECT_EQ (1, dsp->KgetReferenceCount()) << "one reference however often the values come";
        held.push_back (dsp);
    }

    // Cleared first, so that a flag found raised below comes from the reset.
    KDSPProxy::KclearReleasePending();
    proxy.reset();
    for (auto* dsp : held)
        EXPECT_EQ (0, dsp->KgetReferenceCount());
    EXPECT_TRUE (KDSPProxy::KisReleasePending());
    // The flag is static and outlives the test, so it is cleared for the next one in this process.
    KDSPProxy::KclearReleasePending();
}
