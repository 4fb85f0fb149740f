# console_fuzz_target(<name> SOURCES <parsers and what they use, beyond the foundation>)
console_fuzz_target(transport-frames SOURCES net/KFraming.cpp)
console_fuzz_target(identity-element SOURCES discovery/KDeviceID.cpp discovery/KLocalPassword.cpp discovery/KCalvoriaDeviceID.cpp discovery/KPembraDeviceID.cpp discovery/KGallentaDeviceID.cpp discovery/KDanteDeviceID.cpp discovery/KVarlinkDeviceID.cpp)
