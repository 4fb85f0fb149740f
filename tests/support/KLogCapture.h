#pragma once

#include "tests/support/KTestEnvironment.h"

namespace KTest
{
    /** Switches file logging on at a chosen level into a temporary application data folder and
        reads back what was written. Restores the level, the switch and the folder afterwards. */
    class KLogCapture
    {
    public:
        explicit KLogCapture (int level = 4);
        ~KLogCapture();

        /** The raw bytes of the log file. */
        juce::String KgetText() const;

        /** The texts of the lines (after the time stamp and level), in order, without the network
            timer's restart line: its watchdog writes it whenever the message thread was kept from
            its tick for seconds, which a loaded machine (a sanitizer build, many programs at
            once) does in any test that keeps the console's timer running. */
        juce::StringArray KgetMessages() const;

        /** Every line's text, the restart line too. */
        juce::StringArray KgetAllMessages() const;

        /** True when some line's text contains the fragment. */
        bool Kcontains (const juce::String& fragment) const;

        /** The number of lines whose text contains the fragment. */
        int KcountLines (const juce::String& fragment) const;

        /** The log file in the settings' current application data folder. */
        juce::File KgetLogFile() const;

        const KTemporaryAppData& KgetAppData() const noexcept { return appData; }

    private:
        KTemporaryAppData appData;
        int previousLevel;
        bool previousLogToFile;
        JUCE_DECLARE_NON_COPYABLE (KLogCapture)
    };
}
