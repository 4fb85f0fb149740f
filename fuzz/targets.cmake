# console_fuzz_target(<name> SOURCES <parsers and what they use, beyond the foundation>)
console_fuzz_target(transport-frames SOURCES net/KFraming.cpp)
# The settings that the firmware readers log through own the console's identity record.
console_fuzz_target(firmware-file SOURCES discovery/KKelvanFirmware.cpp discovery/KPembraFirmware.cpp
                    discovery/KFirmwareFileBootID.cpp discovery/KDeviceID.cpp discovery/KCalvoriaDeviceID.cpp)
console_fuzz_target(recovery-file SOURCES discovery/KKelvanFirmware.cpp discovery/KPembraRecoveryFirmware.cpp
                    discovery/KFirmwareFileBootID.cpp discovery/KDeviceID.cpp discovery/KCalvoriaDeviceID.cpp)
