/*
 * Holds plain numbers by which the tiles look up texts and name firmware. The prefix tells which
 * lookup a row belongs to: kText goes to KgetLocalizedText, kShort to KgetLocalizedShortText and
 * kMessage to KgetLocalizedMessageText. The tables are separate, so 32 is kTextUnmute,
 * kShortLoggedIn and kMessageMute at once. As they are all ints, the compiler does not notice a
 * row passed to the wrong lookup.
 */
#pragma once

/** Rows of the localised text tables and fixed values that the family tiles use. */
namespace KDeviceTileRows
{
    // interface texts
    inline constexpr int kTextLogin = 27;
    inline constexpr int kTextLogout = 28;
    inline constexpr int kTextDeviceSetup = 29;
    inline constexpr int kTextFirmwareUpdate = 30;
    inline constexpr int kTextMute = 31;
    inline constexpr int kTextUnmute = 32;
    inline constexpr int kTextFlash = 33;
    inline constexpr int kTextStopFlash = 34;
    inline constexpr int kTextClearData = 36;
    inline constexpr int kTextReboot = 37;
    inline constexpr int kTextCancel = 80;
    inline constexpr int kTextPleaseSelect = 85;
    // Also the title of the password prompt at login.
    inline constexpr int kTextChangePassword = 223;
    inline constexpr int kTextExportDesign = 250;
    inline constexpr int kTextOpenPanel = 570;
    inline constexpr int kTextUSBRecovery = 678;
    inline constexpr int kTextFirmwareRecovery = 753;
    inline constexpr int kTextBootToRecovery = 765;
    inline constexpr int kTextResync = 783;
    inline constexpr int kTextReconnectWan = 931;
    inline constexpr int kTextUpgradeSoftware = 978;
    inline constexpr int kTextIOCardsAll = 985;
    inline constexpr int kTextIOCardSingle = 986;
    inline constexpr int kTextSyncPresetFiles = 991;
    inline constexpr int kTextClearPresetFiles = 992;
    inline constexpr int kTextUpgradeAndErase = 993;

    // status texts and tooltips
    inline constexpr int kShortNotOnline = 0;
    // Together with its neighbours from 0 to 4, one of the tooltips among which kupdatePanelButton
    // chooses.
    inline constexpr int kShortNotReady = 1;
    inline constexpr int kShortFirmwareNotSupported = 2;
    inline constexpr int kShortNotLoggedIn = 3;
    inline constexpr int kShortOpenPanel = 4;
    inline constexpr int kShortOutdatedFirmware = 24;
    inline constexpr int kShortIncompatibleFirmware = 25;
    inline constexpr int kShortLocked = 26;
    inline constexpr int kShortClockOk = 30;
    inline constexpr int kShortClockWarning = 31;
    inline constexpr int kShortLoggedIn = 32;
    // Tooltip of the panel button while it offers the software upgrade in place of the panel.
    inline constexpr int kShortReloadSetting = 225;

    // dialog messages
    inline constexpr int kMessageMute = 32;
    inline constexpr int kMessageUnmute = 33;
    inline constexpr int kMessageEnterPassword = 40;
    inline constexpr int kMessageInvalidPassword = 47;
    inline constexpr int kMessageLogout = 62;
    inline constexpr int kMessageClearData = 73;
    inline constexpr int kMessageChooseDesignFile = 135;
    inline constexpr int kMessageExportFailed = 136;
    inline constexpr int kMessageExportDone = 137;
    inline constexpr int kMessageReloadSetting = 489;
    inline constexpr int kMessageSettingIncompatible = 499;
    inline constexpr int kMessageSyncPresetFiles = 500;
    inline constexpr int kMessageClearPresetFiles = 508;

    // firmware kinds and types
    inline constexpr int kFirmwareTypeImage = 1;
    // The kinds are a numbering apart from the type above. The type is compared with
    // kgetFirmwareType(), whereas a kind tells a firmware flow what to install, as in the wall
    // controller's call of krunFirmwareRecovery.
    inline constexpr int kFirmwareKindPembraMain = 2;
    inline constexpr int kFirmwareKindSingleCard = 3;
    inline constexpr int kFirmwareKindRecovery = 4;
    inline constexpr int kFirmwareKindWallControllerRecovery = 5;
    inline constexpr int kFirmwareKindAllCards = 7;
}
