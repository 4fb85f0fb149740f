#pragma once

/** Element and attribute names of the device identity records, shared by their writers and
    readers (known-device file, system-device file). */
namespace KDeviceIDXml
{
    // --- every record (KDeviceID) ---
    inline constexpr const char* kDeviceElement = "DEVICE";
    inline constexpr const char* kID = "ID";
    inline constexpr const char* kName = "NAME";
    inline constexpr const char* kModelName = "MODEL_NAME";
    inline constexpr const char* kVersion = "VERSION";
    inline constexpr const char* kMAC = "MAC";
    inline constexpr const char* kIP = "IP";
    inline constexpr const char* kGateway = "GATEWAY";
    inline constexpr const char* kSubnetMask = "SUBNET_MASK";
    inline constexpr const char* kDHCP = "DHCP";
    inline constexpr const char* kPresetHashPrefix = "PRESET_HASH_";

    // --- Calvoria family (KCalvoriaDeviceID) ---
    inline constexpr const char* kCalvoriaElement = "DEVICE_CALVORIA";
    inline constexpr const char* kLocalPassword = "LOCAL_PASS";
    inline constexpr const char* kDevicePassword = "PASSWORD0";
    inline constexpr const char* kBootID = "BOOT_ID";
    inline constexpr const char* kAnalogID = "ANALOG_ID";
    inline constexpr const char* kAnalogVersion = "ANALOG_VERSION";
    inline constexpr const char* kPanelID = "PANEL_ID";
    inline constexpr const char* kPanelVersion = "PANEL_VERSION";
    inline constexpr const char* kLastRecalledPreset = "LAST_RECALLED_PRESET";
    inline constexpr const char* kUninitialised = "UNINIT";
    inline constexpr const char* kDanteIP1 = "DANTE_IP_1";
    inline constexpr const char* kDanteGateway1 = "DANTE_GATEWAY_1";
    inline constexpr const char* kDanteSubnet1 = "DANTE_SUBNET_1";
    inline constexpr const char* kDanteDHCP1 = "DANTE_DHCP_1";
    inline constexpr const char* kDanteIP2 = "DANTE_IP_2";
    inline constexpr const char* kDanteGateway2 = "DANTE_GATEWAY_2";
    inline constexpr const char* kDanteSubnet2 = "DANTE_SUBNET_2";
    inline constexpr const char* kDanteDHCP2 = "DANTE_DHCP_2";
    inline constexpr const char* kDNSIP = "DNS_IP";
    inline constexpr const char* kNTP = "NTP";
    inline constexpr const char* kTimeZone = "TIMEZONE";
    inline constexpr const char* kConsoleApp = "CONSOLE_APP";
    inline constexpr const char* kNetlistSize = "NETLIST_SIZE";
    inline constexpr const char* kNetlistHash = "NETLIST_HASH";
    inline constexpr const char* kSchematicSize = "SCHEMATIC_SIZE";
    inline constexpr const char* kSchematicHash = "SCHEMATIC_HASH";
    inline constexpr const char* kFirmwareUpgrade = "FW_UPGRADE";
    inline constexpr const char* kUpgrading = "UPGRADING";

    // --- text forms of flags ---
    inline constexpr const char* kTrue = "TRUE";
    inline constexpr const char* kFalse = "FALSE";
}
