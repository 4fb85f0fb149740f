/*
 * Holds the XML written by each family of device records against stored golden files, once for a
 * new record and once for a filled one. A single table joins a family's tag, maker, filler and
 * file names, and the tests loop over it, so a row added there is covered by each of them. The
 * golden text is compared with what is saved, parsed a second time inside an envelope, read back
 * and saved again, and used to check that failed writes are reported.
 */
#include "discovery/tests/KIdentityFixtures.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** One record of a family, held as that family holds it (the adapter's by reference). */
    struct GoldenRecord
    {
        std::unique_ptr<KDeviceID> owned;
        KVarlinkDeviceID::Ptr shared;

        // The makers set exactly one of the two pointers; with neither set this would dereference
        // null. The reference is valid only as long as the record that holds the object.
        KDeviceID& get() { return owned != nullptr ? *owned : *shared; }
    };

    // The name serves both as the trace label and as the XML tag expected from the second parser,
    // so it must match the element exactly.
    struct GoldenFamily
    {
        const char* name;
        std::function<GoldenRecord()> make;
        std::function<void (KDeviceID&)> fill;
        const char* defaultFile;
        const char* filledFile;
    };

    template <typename Record>
    GoldenRecord goldenMake()
    {
        return { std::make_unique<Record>(), nullptr };
    }

    const std::vector<GoldenFamily>& goldenFamilies()
    {
        using namespace KIdentityFixtures;
        // Built on first use and kept for the whole run, so the returned reference stays valid.
        // The fillers cast references, so one paired with the wrong maker throws std::bad_cast
        // instead of writing into a foreign type.
        static const std::vector<GoldenFamily> families {
            { "DEVICE", goldenMake<KDeviceID>, fillBaseFields, "DeviceDefault.xml", "DeviceFilled.xml" },
            { "DEVICE_CALVORIA", goldenMake<KCalvoriaDeviceID>,
              [] (KDeviceID& r) { fillCalvoria (dynamic_cast<KCalvoriaDeviceID&> (r)); }, "CalvoriaDefault.xml", "CalvoriaFilled.xml" },
            { "DEVICE_PEMBRA", goldenMake<KPembraDeviceID>,
              [] (KDeviceID& r) { fillPembra (dynamic_cast<KPembraDeviceID&> (r)); }, "PembraDefault.xml", "PembraFilled.xml" },
            { "DEVICE_GALLENTA", goldenMake<KGallentaDeviceID>,
              [] (KDeviceID& r) { fillGallenta (dynamic_cast<KGallentaDeviceID&> (r)); }, "GallentaDefault.xml", "GallentaFilled.xml" },
            { "DEVICE_DANTE", goldenMake<KDanteDeviceID>,
              [] (KDeviceID& r) { fillDante (dynamic_cast<KDanteDeviceID&> (r)); }, "DanteDefault.xml", "DanteFilled.xml" },
            { "DEVICE_VARLINK", [] { return GoldenRecord { nullptr, new KVarlinkDeviceID() }; },
              [] (KDeviceID& r) { fillVarlink (dynamic_cast<KVarlinkDeviceID&> (r)); }, "VarlinkDefault.xml", "VarlinkFilled.xml" },
        };
        return families;
    }
}

TEST (IdentityElementGolden, NewAndFilledRecordsOfEveryFamilyAreWrittenByteExact)
{
    for (const auto& family : goldenFamilies())
    {
        SCOPED_TRACE (family.name);
        auto fresh = family.make();
        EXPECT_EQ (KIdentityFixtures::goldenText (family.defaultFile), KIdentityFixtures::savedElement (fresh.get()));

        // A second record is made for filling, so the default file is compared with an object that
        // nothing has touched.
        auto filled = family.make();
        family.fill (filled.get());
        EXPECT_EQ (KIdentityFixtures::goldenText (family.filledFile), KIdentityFixtures::savedElement (filled.get()));
    }
}

TEST (IdentityElementGolden, GoldenElementsAreWellFormedForASecondParser)
{
    juce::String elements;
    for (const auto& family : goldenFamilies())
        elements << KIdentityFixtures::goldenText (family.defaultFile) << KIdentityFixtures::goldenText (family.filledFile);

    const auto root = KTest::KexpectWellFormedInEnvelope (elements);
    ASSERT_NE (nullptr, root);

    // Each element under its family's tag, the header first.
    juce::StringArray tags;
    for (auto* child : root->getChildIterator())
        tags.add (child->getTagName());
    // The envelope contributes the header as first child. After it each tag is expected twice, for
    // the default and the filled element, in the order in which the text was joined above.
    juce::StringArray expected { "KELVAN_HEADER" };
    for (const auto& family : goldenFamilies())
        expected.addArray (juce::StringArray { family.name, family.name });
    EXPECT_EQ (expected, tags);
}

TEST (IdentityElementGolden, GoldenElementsReadBackAndAreWrittenAgainIdentically)
{
    for (const auto& family : goldenFamilies())
        for (const auto* file : { family.defaultFile, family.filledFile })
        {
            SCOPED_TRACE (file);
            const auto golden = KIdentityFixtures::goldenText (file);

            auto first = family.make();
            KIdentityFixtures::loadElement (first.get(), golden);
            const auto written = KIdentityFixtures::savedElement (first.get());
            EXPECT_EQ (golden, written);

            // Reading the written text into another new record shows that saving is stable: a
            // further round changes nothing, and both records compare equal.
            auto second = family.make();
            KIdentityFixtures::loadElement (second.get(), written);
            EXPECT_EQ (written, KIdentityFixtures::savedElement (second.get()));
            EXPECT_TRUE (second.get().KisEqual (first.get()));
        }
}

TEST (IdentityElementGolden, EveryFailedWriteEndsTheSaveWithFalse)
{
    for (const auto& family : goldenFamilies())
    {
        SCOPED_TRACE (family.name);
        auto filled = family.make();
        family.fill (filled.get());
        // The save is passed as a callback that must hand a failed write on as false. It captures
        // the record by reference, which holds because the record lives until the end of this
        // pass.
        KTest::KexpectEveryFailedWriteFails (KIdentityFixtures::goldenText (family.filledFile),
                                             [&filled] (juce::OutputStream& stream) { return filled.get().KsaveXML (stream); });
    }
}
