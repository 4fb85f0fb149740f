#pragma once

#include "tests/support/KLogCapture.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// What the image tests share: a temporary application data folder with the log captured,
// the cache files named as the devices' proxies expect them, and the golden listings.
namespace KImagesTest
{
    /** The device ID the tests' images belong to. */
    inline constexpr juce::uint64 kDeviceID = 1234567890123ull;

    /** A temporary application data folder for the cache and debug files, with the log
        captured at level 1. */
    class KImagesFixture : public ::testing::Test
    {
    protected:
        KTest::KLogCapture log { 1 };

        /** The file "<folder>/<device ID><suffix>", named here independently of the writers. */
        juce::File KcacheFile (const char* suffix, juce::uint64 deviceID = kDeviceID) const;

        /** How many log lines contain the fragment. */
        int KcountMessages (const juce::String& fragment) const;

        /** A file of the application data folder. */
        juce::File KappDataFile (const juce::String& name) const;
    };

    /** The bytes of a file. */
    juce::MemoryBlock KreadBytes (const juce::File& file);

    /** Writes bytes as a file. */
    void KwriteBytes (const juce::File& file, const void* data, size_t size);

    /** Expects the listing to equal the golden file of that name in tests/golden/. With the
        environment variable KIMAGES_WRITE_GOLDEN set the file is written instead, for a new
        golden to be read and checked by hand before it is committed. */
    void KexpectGolden (const juce::String& listing, const char* fileName);
}
