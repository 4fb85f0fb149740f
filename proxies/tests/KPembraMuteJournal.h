#pragma once

#include "proxies/tests/KDSPRecordingProxy.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <mutex>
#include <vector>

// What a device sees of a load of many values, for any test suite (header only): the frames
// that reach the simulated device, each with how many parameter values had gone out by then,
// and the questions asked, each with how many frames the device had seen by then.
namespace KTest
{
    /** The device as the command peer sees it: every frame but the keep-alives, and how many
        parameter values had gone out when it came. */
    class KPembraMuteJournal
    {
    public:
        KPembraMuteJournal (KPembraCommandRecorder& deviceToWatch, const std::vector<KRecordedDSPWrite>& writesToWatch)
            : device (deviceToWatch), writes (writesToWatch)
        {
            device.Kdevice().KsetRequestObserver ([this] (const std::string& request) {
                if (KPembraDeviceSimulator::KcommandWordOf (request) == "KeepAlive")
                    return;
                // The console waits for the answer meanwhile: the journal of writes stands still.
                const std::lock_guard<std::mutex> lock (mutex);
                frames.add (juce::String (request) + " after " + juce::String ((int) writes.size()));
            });
        }

        ~KPembraMuteJournal() { device.Kdevice().KsetRequestObserver ({}); }

        /** The frames noted so far, which the journal then forgets. */
        juce::StringArray Ktake()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            auto taken = frames;
            frames.clear();
            return taken;
        }

        /** The mute frames of the device's service, as the journal notes them. */
        static juce::String KmuteOn (int valuesBefore) { return KPembraCommandRecorder::KsetFrame ("/Dev/Mute", "1") + " after " + juce::String (valuesBefore); }
        static juce::String KmuteOff (int valuesBefore) { return KPembraCommandRecorder::KsetFrame ("/Dev/Mute", "0") + " after " + juce::String (valuesBefore); }

    private:
        KPembraCommandRecorder& device;
        const std::vector<KRecordedDSPWrite>& writes;
        std::mutex mutex;
        juce::StringArray frames;

        JUCE_DECLARE_NON_COPYABLE (KPembraMuteJournal)
    };

    /** Answers from its script and notes, with each question, how many frames the device had
        seen by then. */
    class KFrameTimedAnswerer : public KScriptedDialogAnswerer
    {
    public:
        KDialogAnswer KshowDialog (const KDialogRequest& request) override
        {
            framesBefore.push_back (device != nullptr ? device->KgetFrames().size() : 0);
            return KScriptedDialogAnswerer::KshowDialog (request);
        }

        KPembraCommandRecorder* device = nullptr;
        std::vector<int> framesBefore;
    };
}
