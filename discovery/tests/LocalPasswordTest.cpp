/*
 * Checks how two record families keep a local password beside the one their device reports: which
 * kept texts match, how they are saved and what a copy does with them. A table of functions hides
 * the family behind the KDeviceID base, so three of the tests run the same steps on both records.
 * These bring a password in by loadElement, a setter or KcopyFrom, then ask whether it is valid
 * and what its stored form is. The remaining test calls KLocalPassword directly to pin the layout
 * and digest of that form.
 */
#include "discovery/tests/KIdentityFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** The two records that keep a password for their device, behind one interface. */
    struct PasswordRecord
    {
        const char* family;
        std::function<std::unique_ptr<KDeviceID>()> make;
        // The functions from here on cast the base reference to their own family, so a record must
        // come from make of the same entry; with another family's record the dynamic_cast throws
        // std::bad_cast.
        std::function<void (KDeviceID&, const juce::String&)> setDevicePassword;
        std::function<void (KDeviceID&, const juce::String&)> setLocalPassword;
        std::function<bool (const KDeviceID&)> isValid;
        std::function<juce::String (const KDeviceID&)> form;
    };

    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid. A further family joins the three record tests by gaining an entry
    // here.
    const std::vector<PasswordRecord>& passwordRecords()
    {
        static const std::vector<PasswordRecord> records {
            { "DEVICE_CALVORIA", [] { return std::make_unique<KCalvoriaDeviceID>(); },
              [] (KDeviceID& r, const juce::String& t) { dynamic_cast<KCalvoriaDeviceID&> (r).KsetPassword (t); },
              [] (KDeviceID& r, const juce::String& t) { dynamic_cast<KCalvoriaDeviceID&> (r).KsetLocalPassword (t); },
              [] (const KDeviceID& r) { return dynamic_cast<const KCalvoriaDeviceID&> (r).KisLocalPasswordValid(); },
              [] (const KDeviceID& r) { return dynamic_cast<const KCalvoriaDeviceID&> (r).KgetLocalPasswordForm(); } },
            { "DEVICE_PEMBRA", [] { return std::make_unique<KPembraDeviceID>(); },
              [] (KDeviceID& r, const juce::String& t) { dynamic_cast<KPembraDeviceID&> (r).KsetPassword (t); },
              [] (KDeviceID& r, const juce::String& t) { dynamic_cast<KPembraDeviceID&> (r).KsetLocalPassword (t); },
              [] (const KDeviceID& r) { return dynamic_cast<const KPembraDeviceID&> (r).KisLocalPasswordValid(); },
              [] (const KDeviceID& r) { return dynamic_cast<const KPembraDeviceID&> (r).KgetLocalPasswordForm(); } },
        };
        return records;
    }

    bool formMatches (const juce::String& form, const juce::String& password)
    {
        KLocalPassword kept;
        kept.KsetFileText (form);
        // A match alone would not do, because records also accept a clear text from a file; the
        // form check makes sure the text is a salted digest.
        return KLocalPassword::KisStoredForm (form) && kept.Kmatches (password);
    }
}

TEST (LocalPassword, OldClearTextsAndStoredFormsAreAcceptedAndWrongPasswordsRefused)
{
    struct Case { const char* file; const char* devicePassword; bool valid; };
    // An empty device password makes the record valid with or without a kept one, while a missing
    // local password fails against a device that has one. The stored form is itself refused as a
    // password. A text that misses the form, such as sha256:short:abc, counts as clear text and so
    // matches itself.
    const Case cases[] = {
        { "LOCAL_PASS=\"secret\"", "secret", true },                       // an older file's clear text
        { "LOCAL_PASS=\"secret\"", "Secret", false },
        { "LOCAL_PASS=\"secret\"", "", true },                             // the device has no password
        { "", "secret", false },
        { "", "", true },
        { "LOCAL_PASS=\"sha256:00112233445566778899aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789\"", "lo&cal", true },
        { "LOCAL_PASS=\"sha256:00112233445566778899aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789\"", "lo&cal ", false },
        { "LOCAL_PASS=\"sha256:00112233445566778899aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789\"", "sha256:00112233445566778899aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789", false },
        { "LOCAL_PASS=\"sha256:00112233445566778899aabbccddeeff:EB192D80B1EB4C3A6D79536DCA9F709B7A6D0299752AE0D8B6C957A4675EC789\"", "lo&cal", false }, // not the form: a clear text
        { "LOCAL_PASS=\"sha256:short:abc\"", "sha256:short:abc", true },
    };

    for (const auto& record : passwordRecords())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << record.family << " " << c.file << " / \"" << c.devicePassword << "\"");
            auto r = record.make();
            KIdentityFixtures::loadElement (*r, juce::String ("<") + record.family + " " + c.file + "/>");
            record.setDevicePassword (*r, c.devicePassword);
            EXPECT_EQ (c.valid, record.isValid (*r));

            // Whatever was read, the record writes it back in the stored form.
            const auto form = record.form (*r);
            // A clear text has been turned into the stored form by now, and so has the upper-case
            // digest, which was taken as a clear text.
            EXPECT_EQ (juce::String (c.file).isNotEmpty(), KLocalPassword::KisStoredForm (form)) << form;
        }
}

TEST (LocalPassword, KnownDeviceElementsHoldNoPasswordInTheClear)
{
    for (const auto& record : passwordRecords())
    {
        SCOPED_TRACE (record.family);
        auto r = record.make();
        record.setLocalPassword (*r, "Stage 1");
        record.setDevicePassword (*r, "Stage 1");
        EXPECT_TRUE (record.isValid (*r));

        const auto written = KIdentityFixtures::savedElement (*r);
        // Both passwords hold the same text, so one search covers the kept password and the
        // device's.
        EXPECT_FALSE (written.contains ("Stage")) << written;
        EXPECT_FALSE (written.contains ("PASSWORD0")) << written;
        EXPECT_TRUE (written.contains (" LOCAL_PASS=\"" + record.form (*r) + "\"")) << written;
        EXPECT_TRUE (formMatches (record.form (*r), "Stage 1"));

        // Read back: the device's next report brings its password; the kept one still matches.
        auto read = record.make();
        KIdentityFixtures::loadElement (*read, written);
        // Reading takes over the salt and digest as written; hashing again would draw a new salt
        // and give a different form.
        EXPECT_EQ (record.form (*r), record.form (*read));
        record.setDevicePassword (*read, "Stage 1");
        EXPECT_TRUE (record.isValid (*read));
        record.setDevicePassword (*read, "Stage 2");
        EXPECT_FALSE (record.isValid (*read));

        // Each password set gets a salt of its own, so equal passwords do not show.
        auto other = record.make();
        record.setLocalPassword (*other, "Stage 1");
        EXPECT_NE (record.form (*r), record.form (*other));
        EXPECT_TRUE (formMatches (record.form (*other), "Stage 1"));

        // Clearing it removes the attribute.
        record.setLocalPassword (*r, "");
        EXPECT_FALSE (KIdentityFixtures::savedElement (*r).contains ("LOCAL_PASS"));
    }
}

TEST (LocalPassword, StoredFormIsSaltedSha256OfSaltAndPassword)
{
    // With the salt passed in, the result is fixed and can be compared with a constant: the
    // prefix, a salt of 32 hex digits and a digest of 64, joined by colons.
    EXPECT_EQ (juce::String (KIdentityFixtures::kStoredLocalPassword), KLocalPassword::KmakeStoredForm ("lo&cal", "00112233445566778899aabbccddeeff"));
    EXPECT_EQ ("sha256:00112233445566778899aabbccddeeff:9b5f29cbfffe9ee3e694905d100d71e644d7069dc4f72ff2dc602d0c93dbb9dc",
               KLocalPassword::KmakeStoredForm ("console secret", "00112233445566778899aabbccddeeff"));

    struct Case { const char* text; bool form; };
    // The refused texts are, in order: a digest of 63 digits, a salt of 31, a hyphen for the
    // second colon, an upper-case prefix, another prefix and no text.
    const Case cases[] = {
        { KIdentityFixtures::kStoredLocalPassword, true },
        { "sha256:00112233445566778899aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec78", false },
        { "sha256:0011223344556677889aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789", false },
        { "sha256:00112233445566778899aabbccddeeff-eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789", false },
        { "SHA256:00112233445566778899aabbccddeeff:eb192d80b1eb4c3a6d79536dca9f709b7a6d0299752ae0d8b6c957a4675ec789", false },
        { "md5:00112233445566778899aabbccddeeff", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.form, KLocalPassword::KisStoredForm (c.text));
    }
}

TEST (LocalPassword, ARefreshKeepsTheLocalPasswordAndAFirstCopyTakesIt)
{
    for (const auto& record : passwordRecords())
        for (const bool keepLocal : { true, false })
        {
            SCOPED_TRACE (testing::Message() << record.family << (keepLocal ? " keepLocal" : " replace"));
            auto reply = record.make();
            record.setDevicePassword (*reply, "lo&cal");

            auto held = record.make();
            KIdentityFixtures::loadElement (*held, juce::String ("<X LOCAL_PASS=\"") + KIdentityFixtures::kStoredLocalPassword + "\"/>");
            held->KcopyFrom (*reply, keepLocal);

            // The reply brings the device password lo&cal but no local one. With keepLocal the
            // held digest stays and matches it; without, the held record takes over the empty
            // local password, which is not valid against a device that has a password.
            EXPECT_EQ (keepLocal, record.isValid (*held));
            EXPECT_EQ (keepLocal ? juce::String (KIdentityFixtures::kStoredLocalPassword) : juce::String(), record.form (*held));
        }
}
