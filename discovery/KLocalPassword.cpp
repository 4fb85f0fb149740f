/*
 * Keeps a password as a salted SHA-256 form, together with its clear text where that is known, and
 * compares a given password with it. Setting a clear text makes the form; a text from a file is
 * first tested for being such a form and otherwise goes the same way as a clear text. The
 * comparison uses the clear text when there is one and otherwise hashes the given password with
 * the kept salt.
 */
#include "discovery/KLocalPassword.h"

#include <juce_cryptography/juce_cryptography.h>

#include <random>

namespace
{
    constexpr const char* kLocalPasswordScheme = "sha256:";
    constexpr int kLocalPasswordSaltDigits = 32;
    constexpr int kLocalPasswordDigestDigits = 64;

    bool isLowerHexText (const juce::String& text, int digits)
    {
        return text.length() == digits && text.containsOnly ("0123456789abcdef");
    }

    juce::String makeLocalPasswordSalt()
    {
        // The operating system's randomness: salts of two records must not repeat.
        std::random_device source;
        // Sixteen bytes give the 32 digits. Group size 0 in toHexString below keeps blanks out,
        // which KisStoredForm would refuse.
        juce::uint8 bytes[kLocalPasswordSaltDigits / 2];
        for (auto& b : bytes)
            b = (juce::uint8) (source() & 0xFF);
        return juce::String::toHexString (bytes, (int) sizeof (bytes), 0);
    }

    // Compares every character, so the time taken does not tell how much of a guess was right.
    bool equalInConstantTime (const juce::String& a, const juce::String& b)
    {
        if (a.length() != b.length())
            return false;

        juce::juce_wchar difference = 0;
        auto pa = a.getCharPointer();
        auto pb = b.getCharPointer();
        while (! pa.isEmpty())
            difference |= pa.getAndAdvance() ^ pb.getAndAdvance();
        return difference == 0;
    }
}

void KLocalPassword::KsetClearText (const juce::String& password)
{
    clearText = password;
    // Setting the same password again gives a different form, so two forms cannot be compared to
    // tell whether their passwords are equal.
    storedForm = password.isEmpty() ? juce::String() : KmakeStoredForm (password, makeLocalPasswordSalt());
}

void KLocalPassword::KsetFileText (const juce::String& text)
{
    if (KisStoredForm (text))
    {
        // The old clear text has to go: Kmatches would test against it and never look at the new
        // form.
        clearText.clear();
        storedForm = text;
        return;
    }

    KsetClearText (text);
}

bool KLocalPassword::Kmatches (const juce::String& password) const
{
    if (KisEmpty())
        return false;

    if (clearText.isNotEmpty())
        return equalInConstantTime (clearText, password);

    // The salt is the text between the scheme prefix and the next colon; only with the same salt
    // can the digest come out equal.
    const auto salt = storedForm.fromFirstOccurrenceOf (kLocalPasswordScheme, false, false).upToFirstOccurrenceOf (":", false, false);
    return equalInConstantTime (storedForm, KmakeStoredForm (password, salt));
}

juce::String KLocalPassword::KmakeStoredForm (const juce::String& password, const juce::String& salt)
{
    const auto hashed = salt + password;
    const juce::SHA256 digest (hashed.toRawUTF8(), hashed.getNumBytesAsUTF8());
    return kLocalPasswordScheme + salt + ":" + digest.toHexString();
}

bool KLocalPassword::KisStoredForm (const juce::String& text)
{
    if (! text.startsWith (kLocalPasswordScheme))
        return false;

    const auto rest = text.substring ((int) strlen (kLocalPasswordScheme));
    const auto salt = rest.upToFirstOccurrenceOf (":", false, false);
    const auto digest = rest.fromFirstOccurrenceOf (":", false, false);
    // A well-formed text has 7 + 32 + 1 + 64 = 104 characters. One with upper-case digits fails
    // here, and KsetFileText then takes it as a clear password.
    return rest.contains (":") && isLowerHexText (salt, kLocalPasswordSaltDigits) && isLowerHexText (digest, kLocalPasswordDigestDigits);
}
