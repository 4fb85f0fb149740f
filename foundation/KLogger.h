#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Log levels. A line is written when its level is at most gLogLevel and gLogLevel is not
    K_LOG_TUNING; callers use K_LOG_ERROR to K_LOG_DEBUG. */
enum KLogLevel : int
{
    K_LOG_NONE = 0,
    K_LOG_ERROR = 1,
    K_LOG_WARNING = 2,
    K_LOG_INFO = 3,
    K_LOG_DEBUG = 4,
    K_LOG_TUNING = 5
};

/** The configured level: 1 (ERROR) at every start, never saved. Written by the debug
    preferences page on the message thread, read by every thread that logs. */
extern std::atomic<int> gLogLevel;

namespace KUtility
{
    /** File name of the log, in the application data folder. */
    inline constexpr const char* kLogFileName = "PembraSystem.log";

    /** Writes one line "<time stamp> *<level name>* <text>" with CR LF line ends to the log
        file, when the level passes gLogLevel and the setting logToFile is on. Any thread. */
    void KwriteLog (int level, const char* text);

    /** The same for a juce::String. */
    void KwriteLogText (int level, const juce::String& text);

    /** Local date and time as "YYYY-MM-DD hh:mm:ss.mmm". */
    juce::String KgetLogTimeStamp();

    /** Makes the log file on first use while logToFile is on: the previous run's file is
        replaced by an empty one. A no-op once made. */
    void KopenLogFile();

    /** Logs the prefix followed by every byte as "%02x " at level ERROR. */
    void KlogHexBytes (const void* data, juce::String prefix, unsigned int count);

    /** For tests: forgets the log file so that the next line makes it again in the current
        application data folder. */
    void kresetLogFile();

    /** For tests: puts the application data folder in place under the logger's lock, so that a
        line logged on another thread meanwhile (the network timer's watchdog, when a loaded
        machine keeps the message thread from its tick) never reads the folder while it
        changes. The log file already made stays as it is. */
    void kmoveAppDataFolder (const juce::String& folder);

    /** For tests: the file the logger writes into, once made; before that, the file it would
        make in the current application data folder. */
    juce::File kgetLogFile();

    /** Puts the logger back as the process starts: level ERROR and no log file made yet. */
    void KresetLogger();
}
