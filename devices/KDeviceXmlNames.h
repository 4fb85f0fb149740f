#pragma once

/** Element and attribute names that the project devices write into the project file. */
namespace KDeviceXml
{
    inline constexpr const char* MAPPED_DEVICE_ID = "MAPPED_DEVICE_ID";
    inline constexpr const char* MAPPED_CONTROL_IP = "MAPPED_CONTROL_IP";
    inline constexpr const char* THIRD_PARTY_DEVICE = "THIRD_PARTY_DEVICE";
    inline constexpr const char* GENERIC_DEVICE = "GENERIC_DEVICE";
    inline constexpr const char* PEMBRA_CONTROL_DEVICE = "PEMBRA_CONTROL_DEVICE";
    inline constexpr const char* BRASTEL_DEVICE = "BRASTEL_DEVICE";

    // Attributes of the wall controller and the control device.
    inline constexpr const char* PASSWORD = "PASSWORD";
    inline constexpr const char* CTRL_PASSWORD = "CTRL_PASSWORD";
    inline constexpr const char* LOAD_PASSWORD = "LOAD_PASSWORD";
    inline constexpr const char* ACCESS_PASSWORD = "ACCESS_PASSWORD";
    inline constexpr const char* ACCESS_TIMEOUT = "ACCESS_TIMEOUT";
    inline constexpr const char* SCREEN_MENU = "SCREEN_MENU";
    inline constexpr const char* LOGO = "LOGO";
    inline constexpr const char* LOGO_DATA = "LOGO_DATA";
    inline constexpr const char* INSTALLED_DRIVERS = "INSTALLED_DRIVERS";
    inline constexpr const char* DSP_DEVICES = "DSP_DEVICES";

    /** The folder of the application data folder that holds the generic devices' page files. */
    inline constexpr const char* kThirdPartyControlScreenFolder = "ThirdPartyControlScreen";
}
