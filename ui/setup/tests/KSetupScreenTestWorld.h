#pragma once

#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A discovered device of the Pembra family for the setup screens (header only): its proxy
// talks to a simulated device on loopback that records every command frame, and records the
// remote commands it is asked to run; it runs them too when told to (the reads then come back
// from the simulated device as they would from a real one).
namespace KSetupScreenTest
{
    template <typename Proxy>
    class KRecordingProxy : public Proxy
    {
    public:
        using Proxy::Proxy;

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            remoteCommands.push_back (code);
            remoteValues.push_back (values);
            if (! takeRemoteCommands)
                return false;
            return runRemoteCommands ? Proxy::KprocessRemoteCommand (mode, code, values) : true;
        }

        std::vector<int> remoteCommands;
        std::vector<juce::Array<juce::var>> remoteValues;
        bool takeRemoteCommands = true;
        bool runRemoteCommands = false;
    };

    template <typename Device, typename Proxy>
    class KWorld
    {
    public:
        explicit KWorld (bool online = true, const juce::String& model = "JOV-IO-BT")
        {
            auto record = recorder.KmakeRecord();
            record->KsetName ("Hall Unit");
            record->KsetModelName (model);
            proxy = std::make_unique<KRecordingProxy<Proxy>> (std::move (record));
            proxy->KsetOnlineFlag (online);
            device = std::make_unique<Device> (proxy.get());
        }

        ~KWorld()
        {
            EXPECT_TRUE (proxy->KwaitForCommandsToEnd (20000));
            device.reset();
            proxy.reset();
            KDSPProxy::KclearReleasePending();
        }

        KPembraDeviceID& record() { return *dynamic_cast<KPembraDeviceID*> (proxy->KgetDeviceIDRecord()); }

        /** "Word target=value" of every command that reached the simulated device. */
        std::vector<std::string> sent() { return KPembraProxyTest::KsentOf (recorder.Kdevice()); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KPembraCommandRecorder recorder;
        KTest::KScriptedDialogAnswerer answers;
        std::unique_ptr<KRecordingProxy<Proxy>> proxy;
        std::unique_ptr<Device> device;
    };

    using KJovIOWorld = KWorld<KPembraJovIOPhysicalDevice, KPembraJovIODeviceProxy>;

    /** A screen of the size on the desktop, bound to the device after prepare ran on it. */
    template <typename Screen>
    struct KShownScreen
    {
        KShownScreen (KPhysicalDevice& device, juce::Point<int> size, const std::function<void (Screen&)>& prepare = {})
        {
            screen.setSize (size.x, size.y);
            if (prepare)
                prepare (screen);
            screen.KsetPhysicalDevice (&device);
        }

        Screen screen;
        KTest::KOnDesktop shown { screen };
    };

    inline void KclickOn (juce::Button& button)
    {
        KTest::Kclick (button, button.getLocalBounds().getCentre());
    }

    /** Runs the messages posted so far (an editor reports Return through a posted message). */
    inline void KdrainMessages()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([done] { return *done; }));
    }

    /** Replaces the editor's text by typing it, then presses Return. A text set with change
        notification is set once more by a posted message, so those run first, as they would
        before a user could type. */
    inline void KtypeAndReturn (juce::TextEditor& editor, const juce::String& text)
    {
        KdrainMessages();
        ASSERT_TRUE (KTest::KtakeFocus (editor));
        editor.selectAll();
        editor.insertTextAtCaret ({});
        for (auto c : text)
            KTest::KpressKey (editor, juce::KeyPress (0, {}, c));
        KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
        KdrainMessages();
    }

    /** The warning texts the scripted answerer was shown, in order. */
    inline juce::StringArray KwarningsOf (const KTest::KScriptedDialogAnswerer& answers)
    {
        juce::StringArray texts;
        for (const auto& request : answers.KgetRequests())
            texts.add (request.message);
        return texts;
    }
}
