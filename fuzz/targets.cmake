# console_fuzz_target(<name> SOURCES <parsers and what they use, beyond the foundation>)
console_fuzz_target(transport-frames SOURCES net/KFraming.cpp)
console_fuzz_target(ctl-received-text)
