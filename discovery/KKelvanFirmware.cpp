/*
 * Loads a firmware file into memory, compares the text trailer at its end with the values expected
 * of a device, and can rewrite the boot ID in that trailer. A load must succeed first: without an
 * image the check fails and the rewrite does nothing. Check and rewrite both find the trailer by
 * counting back from the image size.
 */
#include "discovery/KKelvanFirmware.h"

#include "foundation/KHashes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr int kKelvanFileNotFoundMessage = 450;
    constexpr int kKelvanInvalidSizeMessage = 211;
    constexpr int kKelvanInvalidTypeMessage = 213;

    constexpr juce::uint32 kKelvanBootIDDigits = 4;
    constexpr juce::uint32 kKelvanSubCodeDigits = 2;

    // The trailer is text written by people's tools: any character that is no hex digit is
    // passed over rather than refused.
    juce::uint32 kelvanTrailerHexValue (const juce::uint8* text, juce::uint32 count)
    {
        // Each hex digit shifts the value left by four bits, so "01a4" gives 0x1a4. The
        // blank-padded " 1a4" that KsetBootID writes gives the same value, because the blank is
        // passed over.
        juce::uint32 value = 0;
        for (juce::uint32 i = 0; i < count; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i]);
            if (digit >= 0)
                value = (value << 4) | (juce::uint32) digit;
        }
        return value;
    }

    // The trailer characters as they stand, for the message; bytes count as Latin-1.
    juce::String kelvanTrailerText (const juce::uint8* text, juce::uint32 count)
    {
        juce::String result;
        for (juce::uint32 i = 0; i < count; ++i)
            result += juce::String::charToString ((juce::juce_wchar) text[i]);
        return result;
    }
}

bool KKelvanFirmware::KloadFirmwareFile (int kind, const juce::File& file, juce::String& errorText)
{
    if (! KcheckFileExists (file, errorText))
        return false;

    // Tested before the read, because KreadWholeFile also fails for an empty file but sets no
    // message.
    if (file.getSize() == 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KKelvanFirmware::KloadFirmwareFile: invalid firmware size for file:"
                                                  + file.getFileName());
        errorText = KUtility::KgetLocalizedMessageText (kKelvanInvalidSizeMessage);
        return false;
    }

    // Reading into a local block leaves the present image and its kind untouched when the read
    // fails.
    KFirmwareBlock block;
    if (! KreadWholeFile (file, block))
        return false;

    KsetImage (std::move (block));
    firmwareKind = kind;
    return true;
}

bool KKelvanFirmware::KvalidateFirmwareType (juce::uint16 expectedBootID, juce::uint8 expectedSubCode,
                                             juce::String& errorText)
{
    // Nothing before the trailer may be read as part of it.
    if (image.data == nullptr || image.size < kTrailerLength)
    {
        errorText = KUtility::KgetLocalizedMessageText (kKelvanInvalidSizeMessage);
        return false;
    }

    // In an image of 1000 bytes the boot ID text starts at offset 994 and the sub-code text at
    // 998.
    const auto* bootIDText = image.data.get() + image.size - kTrailerLength;
    const auto* subCodeText = bootIDText + kKelvanBootIDDigits;

    // When both values are wrong the message names the sub-code, because this test returns first.
    if (kelvanTrailerHexValue (subCodeText, kKelvanSubCodeDigits) != expectedSubCode)
    {
        errorText = KUtility::KgetLocalizedMessageText (kKelvanInvalidTypeMessage) + juce::String::toHexString ((int) expectedSubCode)
                    + "->0x" + kelvanTrailerText (subCodeText, kKelvanSubCodeDigits);
        return false;
    }

    if (kelvanTrailerHexValue (bootIDText, kKelvanBootIDDigits) != expectedBootID)
    {
        errorText = KUtility::KgetLocalizedMessageText (kKelvanInvalidTypeMessage) + juce::String::toHexString ((int) expectedBootID)
                    + "->0x" + kelvanTrailerText (bootIDText, kKelvanBootIDDigits);
        return false;
    }

    return true;
}

void KKelvanFirmware::KsetBootID (juce::uint16 bootID)
{
    if (image.data == nullptr || image.size < kTrailerLength)
        return;

    // For 0x1a4 the text is " 1a4". The padding keeps it at four characters, so it replaces the
    // old digits exactly and the image keeps its size.
    const auto text = juce::String::formatted ("%4x", (unsigned int) bootID);
    jassert (text.length() == (int) kKelvanBootIDDigits); // a 16-bit value never needs more digits

    auto* target = image.data.get() + image.size - kTrailerLength;
    // Only the first four trailer characters change; the two sub-code characters behind them stay.
    for (juce::uint32 i = 0; i < kKelvanBootIDDigits; ++i)
        target[i] = (juce::uint8) text[(int) i];
}

bool KKelvanFirmware::KcheckFileExists (const juce::File& file, juce::String& errorText)
{
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
        return true;

    errorText = KUtility::KgetLocalizedMessageText (kKelvanFileNotFoundMessage) + file.getFullPathName();
    return false;
}

bool KKelvanFirmware::KreadWholeFile (const juce::File& file, KFirmwareBlock& block)
{
    block.Kclear();
    return KUtility::KreadFileToBuffer (file.getFullPathName(), block.data, block.size);
}
