/*
 * Checks DSP data entries in two ways: what they take over from a DSP_CONTROL element, and how
 * they pass values to and from a device. The attribute and comparison tests build an entry from
 * XML text and need no device. The fixture tests work through recording proxies:
 * KsetValueFromNetwork supplies what the device holds, and the test then looks at the recorded
 * writes, the V attribute, the returned text or the time taken. The write pause is shared by all
 * entries, so the fixture sets it to 0 and puts it back afterwards.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPData.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/tests/KDSPRecordingProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace
{
    // The module name BSTORE_C makes KprocessorValueType answer binary, so on a device this entry
    // holds bytes.
    constexpr const char* kStoreEntry =
        "<DSP_CONTROL CH=\"3\" PEM_PROC_T=\"1\" DSP_TYPE=\"1\" MN=\"BSTORE_C\" MID=\"370\" DEVICE_PERM_ID=\"65534\""
        " MT=\"5\" C=\"255\" A=\"0\" P=\"2\" RW=\"TRUE\"/>";
    // Carries neither RW nor PEM_PROC_T, and its value type on a device is a number.
    constexpr const char* kGainEntry =
        "<DSP_CONTROL CH=\"1\" DSP_TYPE=\"1\" MN=\"Level__0\" MID=\"128\" DEVICE_PERM_ID=\"1\" MT=\"0\" C=\"255\" A=\"0\" P=\"0\"/>";

    // Malformed text parses to null, which KloadXML refuses, so a typing error in a test's XML
    // shows up as a failed expectation here. The entry is returned even then, because EXPECT does
    // not leave the function.
    std::unique_ptr<KDSPData> entry (const char* xml)
    {
        auto data = std::make_unique<KDSPData>();
        auto element = juce::parseXML (juce::String (xml));
        EXPECT_TRUE (data->KloadXML (element.get()));
        return data;
    }

    // The length comes from strlen, so the terminating zero is not part of the block and a zero
    // inside the text would end it early.
    juce::var bytes (const char* text) { return juce::MemoryBlock (text, strlen (text)); }

    /** Entries talking to recording proxies of device 7, with no pause after writes. */
    class DSPDataOnDevice : public ::testing::Test
    {
    protected:
        static constexpr juce::uint64 device = 7;

        // Null when the entry has no value object for the device or one of another kind. Repeated
        // calls give the same proxy, so a value set through it is what the entry sees later.
        KTest::KDSPRecordingProxy* proxyOf (KDSPData& data) { return dynamic_cast<KTest::KDSPRecordingProxy*> (data.KgetDeviceValue (device)); }

        // Members are destroyed in reverse order: the entries go first, while the proxies object
        // still exists, and the former pause comes back last.
        KDSPTest::KScopedWritePause noPause;
        KTest::KScopedDSPRecordingProxies proxies { KDSPTest::KprocessorValueType };
        std::unique_ptr<KDSPData> gain = entry (kGainEntry);
        std::unique_ptr<KDSPData> store = entry (kStoreEntry);
    };
}

TEST (DSPData, ReadsTheShortAttributesWithTheirDefaults)
{
    const auto store = entry (kStoreEntry);
    EXPECT_EQ (3, store->KgetChannel());
    EXPECT_EQ (255, store->KgetAddressChannel());
    EXPECT_EQ (0, store->KgetAddressAux());
    EXPECT_EQ (2, store->KgetAddressParameter());
    EXPECT_TRUE (store->KisReadWrite());

    // The device ID needs more than 32 bits, so a cut to 32 bits would show as 0x02030405 below.
    const auto id = store->KcreateParameterIDForDevice (0x0102030405ull);
    EXPECT_EQ (1, id->KgetDSPType());
    EXPECT_EQ (1, id->KgetProcessorTarget());
    EXPECT_EQ ("BSTORE_C", id->KgetModuleDefinitionName());
    EXPECT_EQ (370, id->KgetModuleID());
    EXPECT_EQ (65534, id->KgetDevicePermID());
    EXPECT_EQ (5, id->KgetModuleType());
    EXPECT_EQ (0x0102030405ull, id->KgetDevicePhysicalID());
    // The path is built from MN, MID, MT, C, A and P in that order; neither the device nor the
    // processor target appears in it.
    EXPECT_EQ ("/CTL/BSTORE_C/370/5/255/0/2", id->KgetTargetPath());

    // The key is that of the same parameter read from its own element.
    const auto fromElement = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (kStoreEntry);
    // Only one of the two identifiers was given device 0x0102030405, so equal keys also show that
    // the physical device ID stays out of the key.
    EXPECT_EQ (fromElement->KgetParameterKey(), id->KgetParameterKey());

    // An element with nothing but its name: DSP type 1, everything else 0.
    const auto bare = entry ("<DSP_CONTROL/>");
    const auto bareID = bare->KcreateParameterID();
    EXPECT_EQ (1, bareID->KgetDSPType());
    EXPECT_EQ (0, bare->KgetChannel());
    EXPECT_FALSE (bare->KisReadWrite());

    KDSPData nothing;
    EXPECT_FALSE (nothing.KloadXML (nullptr));
}

TEST (DSPData, ReadWriteFlagReadsTheFirstCharacterAfterBlanks)
{
    struct Case { const char* text; bool flag; };
    // One character decides: " yes" is true through its y once the blank is skipped, while an
    // empty text has no character to read and is false.
    const Case cases[] = { { "TRUE", true }, { "1", true }, { " yes", true }, { "t", true },
                           { "FALSE", false }, { "0", false }, { "", false }, { "no", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The temporary string lives until the end of the full expression, so the raw pointer
        // stays valid while entry() parses it.
        const auto data = entry (("<DSP_CONTROL RW=\"" + juce::String (c.text) + "\"/>").toRawUTF8());
        EXPECT_EQ (c.flag, data->KisReadWrite());
    }
}

TEST (DSPData, MatchesItsParameterOnEveryDeviceAndNothingElse)
{
    const auto gain = entry (kGainEntry);
    auto same = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (kGainEntry);

    // Neither the device nor the processor target takes part.
    same->KsetDevicePhysicalID (99);
    same->KsetProcessorTarget (2);
    EXPECT_TRUE (gain->KisSameParameter (same.get()));

    using Change = void (*) (KDSPKelvanParameterID&);
    // Each case changes one field to a value that kGainEntry does not have, for example module ID
    // 128 to 129, so a comparison that skips the field fails under its own label.
    struct Case { const char* what; Change change; };
    const Case cases[] = {
        { "DSP type", [] (KDSPKelvanParameterID& id) { id.KsetDSPType (0); } },
        { "module name", [] (KDSPKelvanParameterID& id) { id.KsetModuleDefinitionName ("Level__1"); } },
        { "module ID", [] (KDSPKelvanParameterID& id) { id.KsetModuleID (129); } },
        { "device perm ID", [] (KDSPKelvanParameterID& id) { id.KsetDevicePermID (3); } },
        { "module type", [] (KDSPKelvanParameterID& id) { id.KsetModuleType (1); } },
        { "address channel", [] (KDSPKelvanParameterID& id) { id.KsetChannel (1); } },
        { "address aux", [] (KDSPKelvanParameterID& id) { id.KsetAux (1); } },
        { "parameter number", [] (KDSPKelvanParameterID& id) { id.KsetParameterNumber (61); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh identifier per case keeps the changes from adding up; otherwise an earlier
        // difference would hide a field that is not compared.
        auto other = KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (kGainEntry);
        c.change (*other);
        EXPECT_FALSE (gain->KisSameParameter (other.get()));
    }

    KDSPGallentaParameterID otherKind;
    EXPECT_FALSE (gain->KisSameParameter (&otherKind));
    EXPECT_FALSE (gain->KisSameParameter (nullptr));
}

TEST_F (DSPDataOnDevice, ChangedValuesAreSentAndEqualOnesAreNot)
{
    ASSERT_NE (nullptr, proxyOf (*gain));
    // Gives the proxy the value -20 as if the device had reported it, so the next call meets an
    // equal value.
    proxyOf (*gain)->KsetValueFromNetwork (-20);

    // True means that the device has the value, not that something was sent.
    EXPECT_TRUE (gain->KsetDeviceValue (device, -20));
    EXPECT_TRUE (proxies.writes.empty()) << "the device already has it";

    EXPECT_TRUE (gain->KsetDeviceValue (device, -12));
    ASSERT_EQ (1u, proxies.writes.size());
    EXPECT_EQ (proxyOf (*gain), proxies.writes[0].proxy);
    EXPECT_EQ (device, proxies.writes[0].deviceID);
    EXPECT_TRUE (proxies.writes[0].value.equalsWithSameType (-12));
    EXPECT_FALSE (proxies.writes[0].force);

    // The same amount in another kind is another value.
    EXPECT_TRUE (gain->KsetDeviceValue (device, -12.0));
    // Two writes in total: the integer -12 and the double -12.0. The equal -20 added none.
    EXPECT_EQ (2u, proxies.writes.size());
}

TEST_F (DSPDataOnDevice, WriteThatCannotBeQueuedIsAFailure)
{
    // The value set below has to reach the proxy as a write for the refusal to count, since an
    // equal value returns true without one.
    proxies.refuseWrites = true;
    EXPECT_FALSE (gain->KsetDeviceValue (device, 3));
}

TEST_F (DSPDataOnDevice, NoProxyNoValue)
{
    // The constructor yields an empty pointer, so the entry gets no proxy. It is replaced before
    // the entry is first asked for device 7, as a proxy made earlier would be handed out again.
    KTest::KScopedConstructor noProxies ("KDSPKelvanProxy", [] (void*) { return std::unique_ptr<KBaseObject>(); });
    juce::XmlElement element ("DSP_CONTROL");

    EXPECT_EQ (nullptr, gain->KgetDeviceValue (device));
    EXPECT_FALSE (gain->KsetDeviceValue (device, 1));
    EXPECT_FALSE (gain->KwriteDeviceValue (device, &element));
    EXPECT_EQ ("", gain->KgetDeviceValueText (device));
    EXPECT_FALSE (element.hasAttribute ("V"));
}

TEST_F (DSPDataOnDevice, WritesTheDeviceValueAsNumberOrHexBytes)
{
    juce::XmlElement element ("DSP_CONTROL");
    EXPECT_FALSE (gain->KwriteDeviceValue (device, nullptr));

    proxyOf (*gain)->KsetValueFromNetwork (-120);
    EXPECT_TRUE (gain->KwriteDeviceValue (device, &element));
    EXPECT_EQ ("-120", element.getStringAttribute ("V"));

    // A byte-block parameter without bytes yet writes nothing.
    juce::XmlElement storeElement ("DSP_CONTROL");
    // The same element is used again below, so it must still be without V after this refusal.
    EXPECT_FALSE (store->KwriteDeviceValue (device, &storeElement));
    EXPECT_FALSE (storeElement.hasAttribute ("V"));

    proxyOf (*store)->KsetValueFromNetwork (bytes ("Hall\n"));
    EXPECT_TRUE (store->KwriteDeviceValue (device, &storeElement));
    // Five bytes become five two-digit lower-case pairs with single blanks between them; the line
    // feed is 0a, so the leading zero is kept.
    EXPECT_EQ ("48 61 6c 6c 0a", storeElement.getStringAttribute ("V"));
}

TEST_F (DSPDataOnDevice, ReadsTextValues)
{
    // The proxy is given the value as it stands, even one that does not fit the parameter: a byte
    // parameter holding text answers "", and so does a number, which is not turned into "-3".
    struct Case { const char* what; KDSPData* data; juce::var value; const char* text; };
    const Case cases[] = {
        { "bytes as UTF-8", store.get(), juce::MemoryBlock ("Stage \xc3\xa9", 8), "Stage \xc3\xa9" },
        { "bytes parameter holding no bytes", store.get(), juce::var ("not bytes"), "" },
        { "text", gain.get(), juce::var ("-3 dB"), "-3 dB" },
        { "number", gain.get(), juce::var (-3), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        proxyOf (*c.data)->KsetValueFromNetwork (c.value);
        EXPECT_EQ (KTest::utf8 (c.text), c.data->KgetDeviceValueText (device));
    }
}

TEST_F (DSPDataOnDevice, PausesAfterChangedValuesOnly)
{
    using Clock = std::chrono::steady_clock;
    // Whole milliseconds, rounded down, so a result of 30 means that at least 30 ms have passed.
    const auto elapsed = [] (auto start) { return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count(); };

    {
        // Replaces the fixture's pause of 0 until the closing brace, where the destructor puts 0
        // back.
        KDSPTest::KScopedWritePause pause (30);
        const auto start = Clock::now();
        EXPECT_TRUE (gain->KsetDeviceValue (device, 5));
        EXPECT_GE (elapsed (start), 30);
    }
    {
        // Long enough that a pause could not go unnoticed.
        KDSPTest::KScopedWritePause pause (5000);
        const auto start = Clock::now();
        // The device already has 5 from the block above, so nothing is sent and no pause is due.
        // The limit of half the pause leaves a slow machine ample time.
        EXPECT_TRUE (gain->KsetDeviceValue (device, 5));
        EXPECT_LT (elapsed (start), 2500);
    }
}
