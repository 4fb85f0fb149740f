/*
 * Fixes the spelling of the XML elements and attributes in which device records are stored, so
 * that writer and reader compile against the same text. The strings are the file format: after a
 * change of one, files saved earlier no longer match, and KDeviceID's reader then falls back to
 * its default for that attribute as if it were missing. Names ending in an underscore are
 * beginnings, to be completed with a number. Being inline constexpr, the constants can be included
 * from many sources without a separate definition.
 */
#pragma once

/** Element and attribute names of the device identity records, shared by their writers and
    readers (known-device file, system-device file). */
namespace KDeviceIDXml
{
    // --- every record (KDeviceID) ---
    inline constexpr const char* kDeviceElement = "DEVICE";
    // Unsigned decimal text, the first attribute KDeviceID writes.
    inline constexpr const char* kID = "ID";
    // This and the next two are left out of the element when their text is empty.
    inline constexpr const char* kName = "NAME";
    inline constexpr const char* kModelName = "MODEL_NAME";
    inline constexpr const char* kVersion = "VERSION";
    inline constexpr const char* kMAC = "MAC";
    // This, the gateway and the mask hold dotted text and are written even when zero, as 0.0.0.0.
    inline constexpr const char* kIP = "IP";
    inline constexpr const char* kGateway = "GATEWAY";
    inline constexpr const char* kSubnetMask = "SUBNET_MASK";
    // Written as a number, but read from "TRUE" or "FALSE" in either case as well, unlike the
    // flags that use kTrue and kFalse.
    inline constexpr const char* kDHCP = "DHCP";
    // Completed with a preset number from 0 to 199, so the last possible name is PRESET_HASH_199.
    inline constexpr const char* kPresetHashPrefix = "PRESET_HASH_";

    // --- Calvoria family (KCalvoriaDeviceID) ---
    inline constexpr const char* kCalvoriaElement = "DEVICE_CALVORIA";
    inline constexpr const char* kLocalPassword = "LOCAL_PASS";
    // The stored text can differ from the constant's name, as with PASSWORD0 here; search a saved
    // file for the text.
    inline constexpr const char* kDevicePassword = "PASSWORD0";
    inline constexpr const char* kBootID = "BOOT_ID";
    inline constexpr const char* kAnalogID = "ANALOG_ID";
    inline constexpr const char* kAnalogVersion = "ANALOG_VERSION";
    inline constexpr const char* kPanelID = "PANEL_ID";
    inline constexpr const char* kPanelVersion = "PANEL_VERSION";
    inline constexpr const char* kLastRecalledPreset = "LAST_RECALLED_PRESET";
    inline constexpr const char* kUninitialised = "UNINIT";
    // The interface number is part of the name here and counts from 1, whereas the Dante device
    // prefixes further down count from 0.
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

    // --- Pembra family (KPembraDeviceID); passwords, Dante interfaces, DNS, NTP, time zone,
    //     netlist and schematic as the Calvoria family ---
    inline constexpr const char* kPembraElement = "DEVICE_PEMBRA";
    inline constexpr const char* kControlPort = "CONTROL_PORT";
    inline constexpr const char* kUpdatePort = "UPDATE_PORT";
    inline constexpr const char* kSerialNumber = "SERIAL_NO";
    inline constexpr const char* kMainVersion = "MAIN_VER";
    inline constexpr const char* kDanteMAC1 = "DANTE_MAC_1";
    inline constexpr const char* kDanteMAC2 = "DANTE_MAC_2";
    inline constexpr const char* kRemote = "REMOTE";
    inline constexpr const char* kScheduler = "SCHEDULER";
    inline constexpr const char* kSchedulerHash = "SCH_HASH";
    inline constexpr const char* kController = "CONTROLLER";
    inline constexpr const char* kControllerHash = "CTL_HASH";
    inline constexpr const char* kProjectHash = "PRJ_HASH";
    // Another text that does not follow its constant: the attribute in the file is TV_HASH.
    inline constexpr const char* kTouchPanelConfigHash = "TV_HASH";
    inline constexpr const char* kSamplingRate = "SAMPLING_RATE";
    inline constexpr const char* kRecoveryMode = "HOLLIN_RECOVERY";
    inline constexpr const char* kInstalledOptions = "INSTALLED_OPTIONS";
    inline constexpr const char* kEnabledOptions = "ENABLED_OPTIONS";
    // Slot 3 gives CARD_3. CARD_VER_3 and CARD_DANTE start with the same five characters, so
    // testing an attribute for this beginning would catch them too; build the full name and look
    // that up.
    inline constexpr const char* kCardPrefix = "CARD_";            // + slot 1..24
    inline constexpr const char* kCardTypePrefix = "CARDTYPE_";    // + slot 1..24
    inline constexpr const char* kCardVersionPrefix = "CARD_VER_"; // + slot 1..24
    // A complete name: no slot number is added to this one or the next.
    inline constexpr const char* kCardDante = "CARD_DANTE";
    inline constexpr const char* kCardDanteType = "CARD_DANTETYPE";

    // --- Gallenta platform (KGallentaDeviceID): the Dante interface attributes above ---
    inline constexpr const char* kGallentaElement = "DEVICE_GALLENTA";

    // --- Dante devices (KDanteDeviceID) ---
    inline constexpr const char* kDanteElement = "DEVICE_DANTE";
    inline constexpr const char* kDanteManufacturerID = "DANTE_MANUFACTURER_ID";
    inline constexpr const char* kDanteModelID = "DANTE_MODEL_ID";
    inline constexpr const char* kDanteVendorName = "DANTE_VENDOR_NAME";
    inline constexpr const char* kDanteProductType = "DANTE_PRODUCT_TYPE";
    inline constexpr const char* kDanteProductVersion = "DANTE_PRODUCT_VERSION";
    // The DANTE_ beginning matters here: a family's element also carries the base attributes,
    // MODEL_NAME among them, and XML does not allow one attribute name twice in a start tag. A new
    // name has to differ from the base names for the same reason.
    inline constexpr const char* kDanteModelName = "DANTE_MODEL_NAME";
    inline constexpr const char* kDanteSoftwareVersion = "DANTE_SW_VERSION";
    inline constexpr const char* kDanteFirmwareVersion = "DANTE_FW_VERSION";
    // Spelled differently from SAMPLING_RATE of the Pembra family, so the two constants cannot
    // stand in for each other.
    inline constexpr const char* kDanteSampleRate = "DANTE_SRATE";
    inline constexpr const char* kDanteEncoding = "DANTE_ENC";
    inline constexpr const char* kDanteCapabilityMask = "DANTE_CAP_MASK";
    inline constexpr const char* kDanteClockPreferredMaster = "DANTE_CLOCK_PREFERRED_MASTER";
    inline constexpr const char* kDanteClockSlaveOnly = "DANTE_CLOCK_SLAVE_ONLY";
    inline constexpr const char* kDanteNumIn = "DANTE_NUM_IN";
    inline constexpr const char* kDanteNumOut = "DANTE_NUM_OUT";
    inline constexpr const char* kDanteNumInterface = "DANTE_NUM_INTERFACE";
    inline constexpr const char* kDanteMACAddressPrefix = "DANTE_MAC_ADDRESS_"; // + interface 0..1
    inline constexpr const char* kDanteIPAddressPrefix = "DANTE_IP_ADDRESS_";
    // Completed with 1 this gives DANTE_SUBNET_1, the same text as kDanteSubnet1; the gateway and
    // DHCP prefixes meet their counterparts likewise. With counting from 0 that is the second
    // interface, with counting from 1 the first, so the name alone does not tell which is meant.
    inline constexpr const char* kDanteSubnetPrefix = "DANTE_SUBNET_";
    inline constexpr const char* kDanteGatewayPrefix = "DANTE_GATEWAY_";
    inline constexpr const char* kDanteDNSPrefix = "DANTE_DNS_";
    inline constexpr const char* kDanteDHCPPrefix = "DANTE_DHCP_";
    // The available rates and encodings have names of their own beside DANTE_SRATE and DANTE_ENC,
    // so both can stand in one element.
    inline constexpr const char* kDanteAvailableSampleRates = "DANTE_AVAIL_SRATE";
    inline constexpr const char* kDanteAvailableEncodings = "DANTE_AVAIL_ENC";

    // --- IP-to-serial adapter (KVarlinkDeviceID) ---
    inline constexpr const char* kVarlinkElement = "DEVICE_VARLINK";
    inline constexpr const char* kVarlinkVersion = "VARLINK_VER";
    // TARGET_IP and the base attribute IP are separate entries, and so are VARLINK_ID and ID
    // below.
    inline constexpr const char* kTargetIP = "TARGET_IP";
    inline constexpr const char* kTargetPort = "TARGET_PORT";
    inline constexpr const char* kDevicePort = "DEVICE_PORT";
    inline constexpr const char* kVarlinkMode = "VARLINK_MODE";
    inline constexpr const char* kBaudRate = "BAUDRATE";
    inline constexpr const char* kVarlinkParameters = "VARLINK_PARAM";
    inline constexpr const char* kVarlinkID = "VARLINK_ID";
    inline constexpr const char* kVarlinkIDType = "VARLINK_IDTYPE";

    // --- text forms of flags ---
    inline constexpr const char* kTrue = "TRUE";
    // KDeviceID's flag reader compares with kTrue only, so this text reads as not set just as
    // other texts do; it matters for what kflagText writes.
    inline constexpr const char* kFalse = "FALSE";
}
