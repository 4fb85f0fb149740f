#pragma once

#include "proxies/KPembraControlDeviceProxy.h"
#include "proxies/KPembraDeviceProxy.h"

class KCalvoriaPanelConfig;

/** Where a control-panel product of the Pembra family keeps what remote command 19 uploads. */
struct KPanelDevicePaths
{
    const char* className;
    const char* panelConfigPath;
    const char* genericProtocolPath;
    const char* luaDriverFolder;
};

/** Wall controller: remote command 19 uploads the panel configuration with its generic
    protocols, the listed Lua drivers and the device name, then restarts the panel's program.
    Going online looks for a runtime log on the device; going offline forgets it. */
class KBrastelDeviceProxy : public KPembraDeviceProxy
{
public:
    /** Remote command 19: (panel configuration, Lua driver list, device name). */
    static constexpr int kLoadPanelConfigCommand = 19;

    static const KPanelDevicePaths kPaths;

    explicit KBrastelDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KBrastelDeviceProxy() override;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** Upload, generic protocols (or their deletion when there are none), Lua drivers, local
        cache file, name, program run; false at the first step that fails, except a Lua
        driver, which is logged and passed. */
    bool kloadDevicePanelConfig (KCalvoriaPanelConfig* config, const juce::String& luaDriverList, const juce::String& name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBrastelDeviceProxy)
};

/** Wall-panel I/O panel: a wall controller's proxy with its own firmware loaders. Over the
    network a package (kind 4) sends the CPU package and, when the panel's main board runs
    another version, the main-board image, each read back, then tells the panel the upgrade
    type; the loading flag stays set while the panel installs and is cleared when the panel
    next goes offline to restart. Over the boot console the recovery image is marked with
    the panel's model code first. */
class KJovFennaDeviceProxy : public KBrastelDeviceProxy
{
public:
    /** The model code the boot-console loader reads in a recovery image. */
    static constexpr juce::uint16 kRecoveryModelCode = 0x6120;

    explicit KJovFennaDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KJovFennaDeviceProxy() override;

    /** The family's; going offline after a successful network upgrade ends it. */
    bool KsetOnlineFlag (bool isOnline) override;

    /** Other kinds and other firmware classes go to the family's loader. */
    bool kloadDeviceFirmware (const KKelvanFirmware* firmware) override;
    bool kloadDeviceUSBFirmware (const KKelvanFirmware* firmware) override;

private:
    // Set by a successful network upgrade until the panel goes offline to install it.
    std::atomic<bool> installingFirmware { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KJovFennaDeviceProxy)
};

/** Tapview touch panel: remote command 19 as the wall controller's with the panel's own
    folders; command 45 sends the local preset files and asks the panel to reload, command 46
    clears the panel's presets. */
class KTapviewDeviceProxy : public KPembraDeviceProxy
{
public:
    static constexpr int kLoadPanelConfigCommand = 19;
    static constexpr int kSendPresetFilesCommand = 45;
    static constexpr int kClearPresetsCommand = 46;

    static const KPanelDevicePaths kPaths;

    explicit KTapviewDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KTapviewDeviceProxy() override;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    bool kloadDevicePanelConfig (KCalvoriaPanelConfig* config, const juce::String& luaDriverList, const juce::String& name);

    /** Clears the panel's presets, sends every readable, non-empty file of the local Presets
        folder and asks the panel to reload; false without that folder (nothing sent) and at
        the first file that fails (no reload). */
    bool ksendPresetFile();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTapviewDeviceProxy)
};
