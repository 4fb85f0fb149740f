#pragma once

/** Element and attribute names that the project devices write into the project file. */
namespace KDeviceXml
{
    inline constexpr const char* MAPPED_DEVICE_ID = "MAPPED_DEVICE_ID";
    inline constexpr const char* MAPPED_CONTROL_IP = "MAPPED_CONTROL_IP";
    inline constexpr const char* THIRD_PARTY_DEVICE = "THIRD_PARTY_DEVICE";
    inline constexpr const char* GENERIC_DEVICE = "GENERIC_DEVICE";
    inline constexpr const char* PEMBRA_CONTROL_DEVICE = "PEMBRA_CONTROL_DEVICE";

    /** The folder of the application data folder that holds the generic devices' page files. */
    inline constexpr const char* kThirdPartyControlScreenFolder = "ThirdPartyControlScreen";
}
