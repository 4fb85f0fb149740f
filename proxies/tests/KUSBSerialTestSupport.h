#pragma once

#include "foundation/KLocalizedText.h"
#include "net/KSerialPort.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/sim/KSerialBootPeer.h"

#include <mutex>
#include <utility>
#include <vector>

// What the USB-serial tests share: quick cycles, a record of every port the procedure opens
// (a pseudo-terminal ignores the baud rate, so the rates are checked here) and a record of
// every status it shows (header only, for the suites of this folder).
namespace KUSBSerialTest
{
    /** Settings whose cycles rest 1 ms while still counting 20 ms against the time-outs, so
        a wait of 1000 ms takes 50 short cycles; serial threads that notice a stop at once. */
    inline KNetworkSettings KquickSettings()
    {
        auto s = KTest::KshortNetworkSettings();
        s.serialWaitMs = 5;
        s.usbCycleSleepMs = 1;
        s.pembraShellSettleMs = 5;
        s.pembraLoaderSwitchSettleMs = 5;
        s.pembraRecoveryBootSettleMs = 5;
        s.pembraDiagnosticBootSettleMs = 5;
        s.pembraIOBoardBlockPauseMs = 5;
        s.pembraProgramWordPauseMs = 0;
        return s;
    }

    inline KNetworkContext KcontextWith (const KNetworkSettings& settings)
    {
        KNetworkContext context;
        context.settings = settings;
        return context;
    }

    inline juce::String Kmessage (int row)
    {
        return KUtility::KgetLocalizedMessageText (row);
    }

    /** One shown status. */
    struct KShownStatus
    {
        juce::String text;
        double progress = 0.0;
    };

    /** Records the ports a proxy opens (description and baud rate) and every status it
        shows; the ports are opened as the console would. */
    class KUSBRecorder
    {
    public:
        void Kattach (KCalvoriaDeviceProxy& proxy)
        {
            proxy.KsetSerialPortOpener ([this] (const juce::String& description, const KSerialLineSettings& line) {
                {
                    const std::lock_guard<std::mutex> guard (mutex);
                    rates.push_back (line.baudRate);
                    lineSettingsPlain = lineSettingsPlain && line.dataBits == 8 && line.parity == 0 && line.stopBits == 0
                                     && line.flowControl == 0;
                }
                return std::make_unique<KSerialPort> (description, line);
            });
            proxy.KsetUSBStatusObserver ([this] (const juce::String& text, double progress) {
                const std::lock_guard<std::mutex> guard (mutex);
                shown.push_back ({ text, progress });
            });
        }

        /** Forgets what was recorded. */
        void Kclear()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            rates.clear();
            lineSettingsPlain = true;
            shown.clear();
        }

        std::vector<int> KgetRates() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return rates;
        }

        bool KwereLineSettingsPlain() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return lineSettingsPlain;
        }

        std::vector<KShownStatus> KgetShown() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return shown;
        }

        /** The texts shown, in order, with repeats of the same text folded into one. */
        juce::StringArray KgetTexts() const
        {
            juce::StringArray texts;
            for (const auto& s : KgetShown())
                if (texts.isEmpty() || texts[texts.size() - 1] != s.text)
                    texts.add (s.text);
            return texts;
        }

        /** Whether a status with the text has been shown. */
        bool KhasShown (const juce::String& text) const
        {
            for (const auto& s : KgetShown())
                if (s.text == text)
                    return true;
            return false;
        }

    private:
        mutable std::mutex mutex;
        std::vector<int> rates;
        bool lineSettingsPlain = true;
        std::vector<KShownStatus> shown;
    };
}
