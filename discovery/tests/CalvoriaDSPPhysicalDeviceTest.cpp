#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** A DSP proxy of the family that records its remote commands and accepts them or not. */
    class CommandRecordingProxy : public KCalvoriaDSPDeviceProxy
    {
    public:
        CommandRecordingProxy (std::unique_ptr<KDeviceID> record, bool accepts)
            : KCalvoriaDSPDeviceProxy (std::move (record)), accepts (accepts)
        {
        }

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& arguments) override
        {
            modes.push_back (mode);
            codes.push_back (code);
            lastArguments = arguments;
            return accepts;
        }

        bool accepts;
        std::vector<int> modes, codes;
        juce::Array<juce::var> lastArguments;
    };

    struct StateRecorder : KPhysicalDeviceStatusListener
    {
        void KdeviceStateChanged (KPhysicalDevice*, juce::int32 state) override { states.push_back (state); }
        std::vector<juce::int32> states;
    };

    struct Image : juce::ReferenceCountedObject {};

    std::unique_ptr<KDeviceID> calvoriaRecord()
    {
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetNetlistHash ("netlist-md5");
        record->KsetSchematicHash ("schematic-md5");
        return record;
    }
}

// The load and the preset recall reach only a DSP proxy of the family; a started load marks
// the processor busy (state 3) and tells the listeners once.
TEST (CalvoriaDSPPhysicalDeviceTest, RequestsNeedTheFamilysDSPProxyAndAStartedCommand)
{
    KTest::KLogCapture log;

    struct Case
    {
        const char* name;
        int proxyKind; // 0 none, 1 a plain proxy, 2 a DSP proxy that accepts, 3 one that refuses
        bool started;
    };

    for (const auto& c : { Case { "no proxy", 0, false }, Case { "plain proxy", 1, false },
                           Case { "accepting DSP proxy", 2, true }, Case { "refusing DSP proxy", 3, false } })
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<KDeviceProxy> proxy;
        if (c.proxyKind == 1)
            proxy = std::make_unique<KDeviceProxy> (calvoriaRecord());
        else if (c.proxyKind >= 2)
            proxy = std::make_unique<CommandRecordingProxy> (calvoriaRecord(), c.proxyKind == 2);

        KCalvoriaDSPPhysicalDevice device (proxy.get());
        StateRecorder listener;
        device.KaddStatusListener (&listener);

        juce::ReferenceCountedObjectPtr<Image> netlist (new Image()), preset (new Image()), schematic (new Image()),
            thirdParty (new Image());
        for (const bool flag : { false, true })
            EXPECT_EQ (c.started, device.KloadProjectToDevice (netlist.get(), preset.get(), schematic.get(), thirdParty.get(), "Rack", flag));
        EXPECT_EQ (c.started, device.KrequestPresetRecall (7));

        EXPECT_EQ (c.started ? 3 : -1, device.KgetDeviceState());
        EXPECT_EQ (c.started ? std::vector<juce::int32> { 3 } : std::vector<juce::int32> {}, listener.states);

        // Only the family's DSP proxy hands out the hashes its record holds.
        EXPECT_EQ (juce::String (c.proxyKind >= 2 ? "netlist-md5" : ""), device.KgetNetlistHash());
        EXPECT_EQ (juce::String (c.proxyKind >= 2 ? "schematic-md5" : ""), device.KgetSchematicHash());

        if (auto* recording = dynamic_cast<CommandRecordingProxy*> (proxy.get()))
        {
            EXPECT_EQ ((std::vector<int> { 13, 14, 21 }), recording->codes);
            EXPECT_EQ ((std::vector<int> { 0, 0, 0 }), recording->modes);
            EXPECT_EQ ((juce::Array<juce::var> { 7 }), recording->lastArguments);
        }
        device.KremoveStatusListener (&listener);
    }
}

// The load command takes the images in the order netlist, schematic, preset, 3rd-party, then
// the name, and holds its own references to them.
TEST (CalvoriaDSPPhysicalDeviceTest, LoadCommandCarriesTheImagesInItsOrder)
{
    CommandRecordingProxy proxy (calvoriaRecord(), true);
    KCalvoriaDSPPhysicalDevice device (&proxy);

    juce::ReferenceCountedObjectPtr<Image> netlist (new Image()), preset (new Image()), schematic (new Image()),
        thirdParty (new Image());
    ASSERT_TRUE (device.KloadProjectToDevice (netlist.get(), preset.get(), schematic.get(), thirdParty.get(), "Rack", false));

    ASSERT_EQ (5, proxy.lastArguments.size());
    EXPECT_EQ (netlist.get(), proxy.lastArguments[0].getObject());
    EXPECT_EQ (schematic.get(), proxy.lastArguments[1].getObject());
    EXPECT_EQ (preset.get(), proxy.lastArguments[2].getObject());
    EXPECT_EQ (thirdParty.get(), proxy.lastArguments[3].getObject());
    EXPECT_EQ ("Rack", proxy.lastArguments[4].toString());
    EXPECT_EQ (2, netlist->getReferenceCount());
}
