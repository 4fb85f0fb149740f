// Compiles the shared precompiled header of the test suites; nothing of its own.
