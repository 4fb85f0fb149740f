# console_fuzz_target(<name> SOURCES <parsers and what they use, beyond the foundation>)
console_fuzz_target(transport-frames SOURCES net/KFraming.cpp)
# The logger reaches the settings, which own the system device's identity record.
console_fuzz_target(pembra-frame SOURCES services/KPembraMessage.cpp discovery/KDeviceID.cpp discovery/KCalvoriaDeviceID.cpp)
