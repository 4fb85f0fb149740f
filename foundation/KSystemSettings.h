#pragma once

#include "foundation/KLockedValue.h"
#include "foundation/KLookAndFeelSeam.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

class KCalvoriaDeviceID;

/** Deletes the system device's identity record. Defined beside the record's class, so that
    the settings object owns the record without depending on the layer above it. */
struct KCalvoriaDeviceIDDeleter
{
    KCalvoriaDeviceIDDeleter() noexcept = default;

    /** Lets a std::unique_ptr of the record be moved into the settings. */
    KCalvoriaDeviceIDDeleter (std::default_delete<KCalvoriaDeviceID>) noexcept {}

    void operator() (KCalvoriaDeviceID* record) const noexcept;
};

/** Number of language columns of the localised tables and of the per-language settings. */
inline constexpr int kNumLanguages = 7;

/** Number of remembered recent project files. */
inline constexpr int kNumRecentProjects = 10;

/** The console's preferences and the process-wide values every subsystem shares. One
    instance, reached through KUtility::KgetSystemSettings; the first access applies the
    defaults.

    Fields are written on the message thread. The fields that other threads read (the logger,
    the device services and their delivery threads, the proxies' ticks and commands) are
    atomic or locked, so a preference changed while the devices are online is seen whole:
    modified, logToFile, appDataFolder, localIPAddresses, offlineTolerance, dspPeriodicRead,
    thirdPartyPeriodicRead. A locked text or list is read as a copy (Kget). systemDeviceID
    is set and released only while the device services are stopped; their threads use the
    record, which guards its own fields. Every other field is for the message thread only. */
class KSystemSettings
{
public:
    KSystemSettings();
    ~KSystemSettings();

    // --- values fixed at start-up and owned objects (transient) ---
    std::unique_ptr<KCalvoriaDeviceID, KCalvoriaDeviceIDDeleter> systemDeviceID;
    bool webBrowserEnabled = false;
    std::atomic<bool> modified { false }; ///< cleared by saves, which may come from any thread

    // --- stored preferences (file keys in KSettingsFile) ---
    bool superUser = false;
    bool factoryMode = false;
    bool supportMode = false;
    bool noNetworkInterface = false;
    bool displayStartup = false;
    bool advanceManagement = false;
    bool skipDante = false;
    std::atomic<bool> logToFile { false }; ///< read by the logger on any thread
    bool logDspDebug = false;
    bool nativeControlStringEnabled = false;
    int language = 0;
    int region = 0;
    KLockedValue<juce::String> appDataFolder { juce::String() }; ///< read wherever a file of the folder is used
    juce::String userDirectory;
    juce::String appName;
    juce::String appTitle;
    juce::String appVersion;
    juce::String lastUsedIP;
    juce::String lastUsedMAC;
    int lastControlWidth = 0;
    int lastControlHeight = 0;
    std::array<juce::String, kNumRecentProjects> recentProjects;
    juce::String calvoriaBrandTreeState;
    juce::String calvoriaTypeTreeState;
    juce::String dspTreeState;
    juce::String ctlTreeState;
    juce::String controlTreeState;
    KLockedValue<juce::StringArray> localIPAddresses { juce::StringArray() }; ///< read by the device services' threads
    bool advanceProperty = false;
    int editingSimplifyCount = 0;
    std::atomic<int> offlineTolerance { 0 }; ///< read on the services' delivery threads
    bool fullParamRead = false;
    std::atomic<int> dspPeriodicRead { 0 };        ///< read on the network timer's tick
    std::atomic<int> thirdPartyPeriodicRead { 0 }; ///< read on the network timer's tick
    std::array<juce::String, kNumLanguages> selectedFont;
    std::array<int, kNumLanguages> fontSize {};

    // --- shared look-and-feels, made by KUtility::KcreateLookAndFeels ---
    std::unique_ptr<KFontLookAndFeel> lookAndFeel;
    std::unique_ptr<KSharedLookAndFeel> tapviewLookAndFeel;
    std::unique_ptr<KSharedLookAndFeel> tapviewSmallLabelLookAndFeel;
    std::unique_ptr<KSharedLookAndFeel> tapviewMediumLabelLookAndFeel;
    std::unique_ptr<KSharedLookAndFeel> tapviewLargeLabelLookAndFeel;

    // --- run-time values, never stored ---
    juce::String luaDriverListVersion;
    juce::Array<int> luaDriverIds;
    juce::File lastBrowseFolder;

    /** The language as a safe column index: a value outside 0..6 (a hand-edited settings
        file) counts as English. */
    int KgetLanguageIndex() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (KSystemSettings)
};

namespace KUtility
{
    /** The one settings instance; the first call applies the defaults. */
    KSystemSettings& KgetSystemSettings();

    /** Applies the defaults; runs at the first access. Every field ends at its default: the
        owned objects are deleted and the fields that other start-up steps set are cleared, so
        a later call (tests start from one) puts the whole object back as the first access
        left it. Message thread. */
    void KinitializeSystemSettings();

    /** Deletes the identity record and the five look-and-feels, in that order. */
    void KreleaseSystemSettingsObjects();

    const juce::String& KgetLanguageFontName();
    int KgetLanguageFontSize();
    juce::StringArray KgetInstalledFontNames();

    /** Stores a typeface for the current language and applies it; false when the name is
        empty, unchanged or there is no look-and-feel yet. */
    bool KsetLanguageFontName (const juce::String& name);

    /** Stores a font-size option for the current language and applies it; false when it is
        unchanged or there is no look-and-feel yet. */
    bool KsetLanguageFontSize (int option);

    /** Lets the look-and-feel pick the preferred installed typeface of the language. */
    void KpickPreferredLanguageFont();

    /** Appends each Lua driver identifier that the target does not hold yet, in order. */
    void KcopyLuaDriverIdsTo (juce::Array<int>& target);
}
