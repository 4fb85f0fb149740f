/*
 * Checks how a card-based device definition turns the attributes of its XML element into lists of
 * cards to choose from, one list for a slot and a rate index. The fixture first loads the IO
 * boards into its own manager, because a definition looks up the descriptions and supported rates
 * of its card names there. Each test then loads one element built from an attribute string and
 * compares the getters with fixed values. Later tests cover the written form, resetting, copying,
 * an element without an ID, and a definition built without a manager, which depends on
 * process-wide state.
 */
#include "definitions/KCardBasedDeviceDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // One expected row of an option list. The class under test keeps names, codes and descriptions
    // in three parallel arrays, and this lets a test write them side by side.
    struct Option { const char* name; int code; const char* description; };

    // Splits the expected rows into the same three arrays and compares each as a whole, so order
    // and length count as well. An empty list demands that all three arrays are empty, without
    // even a "None" row.
    void expectOptions (const KCardOptions& options, std::initializer_list<Option> expected)
    {
        juce::StringArray names, descriptions;
        juce::Array<int> codes;
        for (const auto& o : expected)
        {
            names.add (o.name);
            codes.add (o.code);
            descriptions.add (o.description);
        }
        EXPECT_EQ (names, options.names);
        EXPECT_EQ (codes, options.codes);
        EXPECT_EQ (descriptions, options.descriptions);
    }

    // IO boards of the fixture document: CARD_4_MIC "4 Mic/Line Inputs" (every rate),
    // CARD_4_OUT "4 Line Outputs", CARD_AES_4 "4 AES/EBU Inputs", CARD_DANTE_64_48K (rate 0),
    // CARD_DANTE_32_96K (rate 1), CARD_DANTE_16 (every rate).
    class CardBasedDeviceDefinitionTest : public ::testing::Test
    {
    protected:
        // The document has to be registered before the library can load it by name. A fatal
        // failure here keeps the test body from running, so no test compares options against an
        // empty board library.
        void SetUp() override
        {
            documents.KsetFromFixture ("KelvanIOBoardConf_xml", "ioboards.xml");
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_IO_BOARD).KloadLibraryXML ("KelvanIOBoardConf_xml"));
        }

        // The attributes are pasted into the element as they are, so a caller must write quotes
        // inside a value as entities. A successful load returns the definition's ID. The check is
        // an EXPECT because ASSERT macros cannot be used in a function that returns a value.
        std::unique_ptr<KCardBasedDeviceDefinition> load (const juce::String& attributes)
        {
            const auto e = KTest::KparseElement ("<DEFINITION ID=\"701037\" NAME=\"PEMBRA_16\" " + attributes + "/>");
            auto d = std::make_unique<KCardBasedDeviceDefinition> (&manager);
            EXPECT_EQ (701037, d->KloadXML (e.get()));
            return d;
        }

        // Declared first, so it is built before the manager and destroyed after it.
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KFixtureDocuments documents;
        KDefinitionLibraryManager manager;
    };
}

TEST_F (CardBasedDeviceDefinitionTest, SlotsOfferTheCommonAndTheirOwnCards)
{
    // Codes follow the position in the joined token list: "None" is 1 and the token at index n
    // gets n + 2. The slot's own cards come after the common ones, so CARD_AES_4 is at index 2 and
    // gets code 4.
    auto d = load ("SLOT_TYPE=\"CARD_4_MIC CARD_4_OUT\" SLOT_TYPE_3=\"CARD_AES_4\"");

    for (int rate = 0; rate < 3; ++rate)
    {
        SCOPED_TRACE (rate);
        expectOptions (d->KgetSlotOptions (3, rate), { { "", 1, "None" },
                                                       { "CARD_4_MIC", 2, "4 Mic/Line Inputs" },
                                                       { "CARD_4_OUT", 3, "4 Line Outputs" },
                                                       { "CARD_AES_4", 4, "4 AES/EBU Inputs" } });
        // 0 and 23 are the two ends of the slot range; slot 24 is already refused further down.
        for (int slot : { 0, 2, 4, 23 })
            expectOptions (d->KgetSlotOptions (slot, rate), { { "", 1, "None" },
                                                              { "CARD_4_MIC", 2, "4 Mic/Line Inputs" },
                                                              { "CARD_4_OUT", 3, "4 Line Outputs" } });
    }
    EXPECT_EQ ("CARD_AES_4", d->KgetSlotTypeText (3));
    // The getter returns only the slot's own text; the common list does not show through.
    EXPECT_EQ ("", d->KgetSlotTypeText (2));
    EXPECT_EQ ("CARD_4_MIC CARD_4_OUT", d->KgetSlotType());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (CardBasedDeviceDefinitionTest, CardsAreOfferedAtTheRatesTheySupport)
{
    // Token 1 names no board: left out, but it keeps its number. The empty token between
    // the two blanks counts too.
    auto d = load ("SLOT_TYPE=\"CARD_DANTE_64_48K NO_SUCH_CARD CARD_DANTE_32_96K  CARD_DANTE_16\"");
    // The five tokens take codes 2 to 6: the 48K board 2, the unknown name 3, the 96K board 4, the
    // empty token 5 and CARD_DANTE_16 6. Entries that are left out leave gaps, so a card has the
    // same code at every rate that offers it.
    expectOptions (d->KgetSlotOptions (5, 0), { { "", 1, "None" }, { "CARD_DANTE_64_48K", 2, "Dante 64x64 (48KHz)" },
                                                { "CARD_DANTE_16", 6, "Dante 16x16" } });
    expectOptions (d->KgetSlotOptions (5, 1), { { "", 1, "None" }, { "CARD_DANTE_32_96K", 4, "Dante 32x32 (96KHz)" },
                                                { "CARD_DANTE_16", 6, "Dante 16x16" } });
    expectOptions (d->KgetSlotOptions (5, 2), { { "", 1, "None" }, { "CARD_DANTE_16", 6, "Dante 16x16" } });

    // The miss is the manager's warning, once for the common list.
    EXPECT_EQ (juce::StringArray ("KDefinitionLibraryManager->KgetDefinition: Definition Name not found: NO_SUCH_CARD"),
               log.KgetMessages());
}

TEST_F (CardBasedDeviceDefinitionTest, FixedCardIsTheOnlyChoiceAtEveryRate)
{
    // Slot 0 has a fixed card beside both a common list and a list of its own, and slot 1 has a
    // fixed card that names no board.
    auto d = load ("SLOT_TYPE=\"CARD_4_MIC\" IOCARD_0=\"CARD_DANTE_32_96K\" SLOT_TYPE_0=\"CARD_AES_4\" IOCARD_1=\"GONE\"");
    for (int rate = 0; rate < 3; ++rate)
    {
        SCOPED_TRACE (rate);
        // A fixed card replaces the whole list: there is no "None" row and its code is 1. The rate
        // filter is skipped too, since this board supports rate 1 only and is still listed at
        // rates 0 and 2.
        expectOptions (d->KgetSlotOptions (0, rate), { { "CARD_DANTE_32_96K", 1, "Dante 32x32 (96KHz)" } });
        // An unknown fixed card keeps its name and falls back to the description "None", so the
        // slot still has exactly one row.
        expectOptions (d->KgetSlotOptions (1, rate), { { "GONE", 1, "None" } });
    }
    EXPECT_EQ ("CARD_DANTE_32_96K", d->KgetFixedCard (0));
    EXPECT_EQ ("", d->KgetSlotTypeText (0)); // not read beside a fixed card
    EXPECT_EQ ("", d->KgetFixedCard (2));
    EXPECT_EQ ("", d->KgetFixedCard (24));
    // A slot or rate outside its range, on either side for the slot, gives empty lists, which
    // differ from a list holding only "None".
    expectOptions (d->KgetSlotOptions (24, 0), {});
    expectOptions (d->KgetSlotOptions (0, 3), {});
    expectOptions (d->KgetSlotOptions (-1, 0), {});
}

TEST_F (CardBasedDeviceDefinitionTest, DanteDefaultsAndOptions)
{
    // Without DANTE_OPTION_AVAILABLE the option lists stay empty although DANTE_TYPE names a valid
    // card. The defaults do not depend on that flag.
    auto without = load ("DANTE_TYPE=\"CARD_DANTE_16\" DANTE_DEFAULT_TYPE=\"CARD_DANTE_64_48K CARD_DANTE_32_96K\" DANTE=\"TRUE\"");
    for (int rate = 0; rate < 3; ++rate)
        expectOptions (without->KgetDanteOptions (rate), {});
    // Each rate takes the first default token whose board supports it: the 48K board at rate 0,
    // the 96K board at rate 1. Neither fits rate 2, which gives an empty name, as does the
    // out-of-range rate 3.
    EXPECT_EQ ("CARD_DANTE_64_48K", without->KgetDanteDefault (0));
    EXPECT_EQ ("CARD_DANTE_32_96K", without->KgetDanteDefault (1));
    EXPECT_EQ ("", without->KgetDanteDefault (2));
    EXPECT_EQ ("", without->KgetDanteDefault (3));
    EXPECT_TRUE (without->KisDante());
    EXPECT_FALSE (without->KisDanteOptionAvailable());

    auto with = load ("DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"CARD_DANTE_32_96K CARD_DANTE_16\""
                      " DANTE_DEFAULT_TYPE=\"CARD_DANTE_16 CARD_DANTE_64_48K\"");
    // The numbering is the same as for slots. The 96K board is left out at rate 0 but still holds
    // code 2, so CARD_DANTE_16 has code 3 at all three rates.
    expectOptions (with->KgetDanteOptions (0), { { "", 1, "None" }, { "CARD_DANTE_16", 3, "Dante 16x16" } });
    expectOptions (with->KgetDanteOptions (1), { { "", 1, "None" }, { "CARD_DANTE_32_96K", 2, "Dante 32x32 (96KHz)" },
                                                 { "CARD_DANTE_16", 3, "Dante 16x16" } });
    expectOptions (with->KgetDanteOptions (2), { { "", 1, "None" }, { "CARD_DANTE_16", 3, "Dante 16x16" } });
    for (int rate = 0; rate < 3; ++rate)
        EXPECT_EQ ("CARD_DANTE_16", with->KgetDanteDefault (rate)); // the first token that fits
    expectOptions (with->KgetDanteOptions (3), {});
}

TEST_F (CardBasedDeviceDefinitionTest, QuotedTokensKeepTheirBlanksAndQuotes)
{
    // The XML parser turns the entities into real quotes, and the quoted part then counts as one
    // token. With its quotes and blank kept it matches no board, so it is left out and CARD_AES_4
    // at index 1 gets code 3. Splitting inside the quotes would give it 4 and list the other two
    // cards.
    auto d = load ("SLOT_TYPE=\"&quot;CARD_4_MIC CARD_4_OUT&quot; CARD_AES_4\"");
    expectOptions (d->KgetSlotOptions (0, 0), { { "", 1, "None" }, { "CARD_AES_4", 3, "4 AES/EBU Inputs" } });
}

TEST_F (CardBasedDeviceDefinitionTest, DeviceAttributes)
{
    auto d = load ("IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\" MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\" BOOT_ID=\"0x4001\""
                   " PHYSICAL_MODEL=\"P16\" BASE_NAME=\"PEMBRA\" CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\" CTL_DRIVER_TYPE=\"3\""
                   " CTL_PCOL=\"2000004\" IOCARD_HARDCODE=\"600002 600003  x\" DISPLAY_ORDER=\"4\" IMAGE=\"P16_png\"");
    EXPECT_TRUE (d->KisIOCardConfigurable());
    EXPECT_EQ (8, d->KgetIOCardMax());
    EXPECT_EQ ("CARD_CUSTOM_MASTER", d->KgetMasterIOCard());
    // The value is read as hexadecimal: 0x4001 is 4 * 4096 + 1 = 16385.
    EXPECT_EQ (16385, (int) d->KgetBootID());
    EXPECT_EQ ("P16", d->KgetPhysicalModel());
    EXPECT_EQ ("PEMBRA", d->KgetBaseName());
    EXPECT_TRUE (d->KhasConfigurationMap());
    EXPECT_TRUE (d->KhasControlMap());
    EXPECT_EQ (3, d->KgetControlDriverType());
    EXPECT_EQ (2000004, d->KgetControlProtocol());
    EXPECT_TRUE (d->KhasHardcodedCards());
    // Splitting at single blanks gives four tokens: two numbers, an empty one and "x". The last
    // two read as 0 and keep their places.
    EXPECT_EQ (juce::Array<int> ({ 600002, 600003, 0, 0 }), d->KgetHardcodedCards());
    EXPECT_EQ (4, d->KgetDisplayOrder());

    // The same number without the 0x prefix is still hexadecimal. The checks after it pin the
    // values of attributes that are absent.
    auto defaults = load ("BOOT_ID=\"4001\"");
    EXPECT_EQ (16385, (int) defaults->KgetBootID());
    EXPECT_FALSE (defaults->KhasHardcodedCards());
    EXPECT_TRUE (defaults->KgetHardcodedCards().isEmpty());
    EXPECT_EQ (9999999, defaults->KgetControlProtocol());
    EXPECT_EQ (0, defaults->KgetControlDriverType());
    EXPECT_FALSE (defaults->KhasControlMap());
    EXPECT_FALSE (defaults->KisDante());

    // Loading and the setter take CONF_MAP as given; only the update call overwrites it with the
    // DANTE flag. It works in both directions: a set mark is cleared without DANTE, and a missing
    // one is set with it.
    defaults->KsetConfigurationMap (true);
    EXPECT_TRUE (defaults->KhasConfigurationMap());
    defaults->KupdateDerivedSettings(); // CONF_MAP follows DANTE
    EXPECT_FALSE (defaults->KhasConfigurationMap());
    auto dante = load ("DANTE=\"TRUE\"");
    dante->KupdateDerivedSettings();
    EXPECT_TRUE (dante->KhasConfigurationMap());
}

TEST_F (CardBasedDeviceDefinitionTest, WritesItsAttributesInOrder)
{
    auto full = load ("DESC=\"Pembra 16 &amp; cards\" CAT1=\"DEVICE\" CAT2=\"DSP\" MANUFACTURER=\"Kelvan\" MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\""
                      " BOOT_ID=\"5021\" PHYSICAL_MODEL=\"P16\" BASE_NAME=\"PEMBRA\" CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\""
                      " CTL_DRIVER_TYPE=\"2\" CTL_PCOL=\"2000004\" DANTE=\"TRUE\" IOCARD_MAX=\"8\" SLOT_TYPE=\"CARD_4_MIC\"");
    // The card list attributes IOCARD_MAX and SLOT_TYPE are loaded but not written. The boot ID
    // gains its 0x prefix, the ampersand is escaped again, and OEM and REGION appear empty though
    // they were never given.
    EXPECT_EQ (" ID=\"701037\" NAME=\"PEMBRA_16\" DESC=\"Pembra 16 &amp; cards\" CAT1=\"DEVICE\" CAT2=\"DSP\""
               " MANUFACTURER=\"Kelvan\" OEM=\"\" REGION=\"\" MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\" BOOT_ID=\"0x5021\""
               " PHYSICAL_MODEL=\"P16\" BASE_NAME=\"PEMBRA\" CONF_MAP=\"TRUE\" CTL_MAP=\"TRUE\" CTL_DRIVER_TYPE=\"2\""
               " CTL_PCOL=\"2000004\" DANTE=\"TRUE\"",
               KTest::KsavedAttributes (*full));

    auto bare = load ("BOOT_ID=\"0x1\"");
    // Empty card master, model and base name and flags that are not set are omitted, while the
    // general texts, driver type and protocol are always written here. The boot ID is padded to
    // four digits, so 0x1 becomes 0x0001.
    EXPECT_EQ (" ID=\"701037\" NAME=\"PEMBRA_16\" DESC=\"\" CAT1=\"\" CAT2=\"\" MANUFACTURER=\"\" OEM=\"\" REGION=\"\""
               " BOOT_ID=\"0x0001\" CTL_DRIVER_TYPE=\"0\" CTL_PCOL=\"9999999\"",
               KTest::KsavedAttributes (*bare));

    // Resetting keeps ID and name and puts fixed values in the other fields. The control protocol
    // becomes the definition's own ID, 701037.
    bare->KresetDefinition();
    EXPECT_EQ (" ID=\"701037\" NAME=\"PEMBRA_16\" DESC=\"\" CAT1=\"Custom Defined\" CAT2=\"Others\" MANUFACTURER=\"User Defined\""
               " OEM=\"\" REGION=\"\" MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\" BOOT_ID=\"0x4001\" CTL_MAP=\"TRUE\""
               " CTL_DRIVER_TYPE=\"1\" CTL_PCOL=\"701037\"",
               KTest::KsavedAttributes (*bare));
}

TEST_F (CardBasedDeviceDefinitionTest, CopyTakesTheCardFieldsButNotThePaletteData)
{
    auto source = load ("MANUFACTURER=\"Kelvan\" IMAGE=\"P16_png\" DISPLAY_ORDER=\"3\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\""
                        " SLOT_TYPE=\"CARD_4_MIC\" IOCARD_2=\"CARD_4_OUT\" SLOT_TYPE_5=\"CARD_AES_4\" BOOT_ID=\"0x5021\""
                        " DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"CARD_DANTE_16\" DANTE_DEFAULT_TYPE=\"CARD_DANTE_16\""
                        " IOCARD_HARDCODE=\"600002\" CTL_PCOL=\"2000001\" DANTE=\"TRUE\" CONF_MAP=\"TRUE\"");
    KCardBasedDeviceDefinition copy (&manager);
    source->KcopyDefinition (&copy);

    EXPECT_EQ (701037, copy.KgetID());
    EXPECT_EQ ("Kelvan", copy.KgetManufacturer());
    // The source has an image and display order 3, yet the target keeps its initial values.
    EXPECT_EQ ("", copy.KgetImage());
    EXPECT_EQ (0, copy.KgetDisplayOrder());
    EXPECT_TRUE (copy.KisIOCardConfigurable());
    EXPECT_EQ (8, copy.KgetIOCardMax());
    EXPECT_EQ ("CARD_4_MIC", copy.KgetSlotType());
    EXPECT_EQ ("CARD_4_OUT", copy.KgetFixedCard (2));
    EXPECT_EQ ("CARD_AES_4", copy.KgetSlotTypeText (5));
    EXPECT_EQ (0x5021, (int) copy.KgetBootID());
    EXPECT_TRUE (copy.KhasHardcodedCards());
    EXPECT_EQ (juce::Array<int> ({ 600002 }), copy.KgetHardcodedCards());
    EXPECT_EQ (2000001, copy.KgetControlProtocol());
    EXPECT_TRUE (copy.KisDante());
    EXPECT_TRUE (copy.KhasConfigurationMap());
    EXPECT_EQ ("CARD_DANTE_16", copy.KgetDanteDefault (1));
    // Slot 5 has a card of its own and slot 2 a fixed one, so both ways of building a list are
    // compared between source and copy.
    for (int rate = 0; rate < 3; ++rate)
    {
        EXPECT_EQ (source->KgetSlotOptions (5, rate).names, copy.KgetSlotOptions (5, rate).names);
        EXPECT_EQ (source->KgetSlotOptions (2, rate).descriptions, copy.KgetSlotOptions (2, rate).descriptions);
        EXPECT_EQ (source->KgetDanteOptions (rate).codes, copy.KgetDanteOptions (rate).codes);
    }

    // The target may be of a type without card fields; the manufacturer still has to arrive.
    KManufacturerDefinition manufacturerOnly;
    source->KcopyDefinition (&manufacturerOnly);
    EXPECT_EQ ("Kelvan", manufacturerOnly.KgetManufacturer());
}

TEST_F (CardBasedDeviceDefinitionTest, RefusedElementReadsNoCardAttributes)
{
    // The element has no ID, so loading returns 0 and the fields keep their initial values: the
    // boot ID is 0 rather than 16, the protocol 9999999 rather than 5. The slot list has no "None"
    // row either.
    const auto e = KTest::KparseElement ("<DEFINITION NAME=\"X\" BOOT_ID=\"0x10\" SLOT_TYPE=\"CARD_4_MIC\" CTL_PCOL=\"5\"/>");
    KCardBasedDeviceDefinition d (&manager);
    EXPECT_EQ (0, d.KloadXML (e.get()));
    EXPECT_EQ (0, (int) d.KgetBootID());
    EXPECT_EQ (9999999, d.KgetControlProtocol());
    expectOptions (d.KgetSlotOptions (0, 0), {});
}

TEST (CardBasedDeviceDefinition, WithoutAManagerTheProcessWideOneIsAsked)
{
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanIOBoardConf_xml", "ioboards.xml");
    // The definition below is built without a manager, so the boards have to be in the shared
    // instance before it loads.
    auto& shared = KDefinitionLibraryManager::KgetInstance();
    ASSERT_TRUE (shared.KgetLibrary (K_LIBRARY_IO_BOARD).KloadLibraryXML ("KelvanIOBoardConf_xml"));

    const auto e = KTest::KparseElement ("<DEFINITION ID=\"701037\" IOCARD_0=\"CARD_4_MIC\"/>");
    KCardBasedDeviceDefinition d;
    EXPECT_EQ (701037, d.KloadXML (e.get()));
    // The text is held in a local string so that the shared libraries can be emptied before the
    // comparison; otherwise these boards would stay for later tests in the same process.
    const auto description = d.KgetSlotOptions (0, 0).descriptions[0];
    shared.KclearAllLibraries();
    EXPECT_EQ ("4 Mic/Line Inputs", description);
}
