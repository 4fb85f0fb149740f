#pragma once

#include <juce_core/juce_core.h>

/** The password the console keeps for one device (LOCAL_PASS of the Calvoria and Pembra
    identity records), compared with the password the device reports.

    The clear text lives in memory only, for the run in which the user entered it. The
    known-device file holds its salted form, "sha256:" salt ":" digest, where the salt is 32
    lower-case hex digits of random bytes and the digest the 64 lower-case hex digits of
    SHA-256 over the UTF-8 bytes of salt text followed by password. The form is made once when
    the password is set, so rewriting the file gives the same bytes. A clear text read from an
    older file is taken as the password and gets its form at once.

    A plain value: copyable, no lock, never logged. */
class KLocalPassword
{
public:
    /** The password the user entered; the empty text clears it. Makes a fresh salt. */
    void KsetClearText (const juce::String& password);

    /** LOCAL_PASS as a file holds it: a well-formed stored form is kept as it is; any other
        non-empty text is an older file's clear password. The empty text clears. */
    void KsetFileText (const juce::String& text);

    /** No password kept. */
    bool KisEmpty() const noexcept { return storedForm.isEmpty(); }

    /** The clear text set or read in this run; empty when only the stored form is known. */
    const juce::String& KgetClearText() const noexcept { return clearText; }

    /** What the known-device file holds; empty when no password is kept. */
    const juce::String& KgetStoredForm() const noexcept { return storedForm; }

    /** True when the password given is the one kept: equal to the clear text, or matching
        the stored form. False when none is kept. */
    bool Kmatches (const juce::String& password) const;

    /** The stored form of the password with the salt given (32 hex digits). */
    static juce::String KmakeStoredForm (const juce::String& password, const juce::String& salt);

    /** True for "sha256:", 32 lower-case hex digits, ":" and 64 lower-case hex digits. */
    static bool KisStoredForm (const juce::String& text);

private:
    juce::String clearText;
    juce::String storedForm;
};
