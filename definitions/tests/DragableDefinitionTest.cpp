/*
 * Checks two layers of definition built on the plain object record: one adds manufacturer, OEM and
 * region, the other adds the data of a palette entry. One element with the attributes of every
 * layer is loaded into each type, and the tests then compare what is read, saved, copied and
 * reset. Palette data is only read: saving and copying stop at the manufacturer layer. An element
 * without an ID is refused as a whole, before any layer takes a value.
 */
#include "definitions/KDragableDefinition.h"
#include "definitions/KManufacturerDefinition.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // The description holds an escaped ampersand, so loading and saving it must unescape and
    // escape once each to give the same text again.
    const char* const kFullElement =
        "<DEFINITION ID=\"112000\" NAME=\"CONTROL_FADER\" DESC=\"Fader &amp; Knob\" CAT1=\"CONTROL\" CAT2=\"LEVEL\""
        " MANUFACTURER=\"Kelvan\" OEM=\"Acme\" REGION=\"EU\" IMAGE=\"Fader_png\" DRAG_CUR=\"FaderCur_png\""
        " DRAG_TYPE=\"CONTROL_PANEL\" DISPLAY_ORDER=\"7\" LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"2\"/>";
}

TEST (ManufacturerDefinition, LoadsSavesCopiesAndResets)
{
    const auto e = KTest::KparseElement (kFullElement);
    KManufacturerDefinition d;
    ASSERT_EQ (112000, d.KloadXML (e.get()));
    EXPECT_EQ ("Kelvan", d.KgetManufacturer());
    EXPECT_EQ ("Acme", d.KgetOEM());
    EXPECT_EQ ("EU", d.KgetRegion());

    EXPECT_EQ (" ID=\"112000\" NAME=\"CONTROL_FADER\" DESC=\"Fader &amp; Knob\" CAT1=\"CONTROL\" CAT2=\"LEVEL\""
               " MANUFACTURER=\"Kelvan\" OEM=\"Acme\" REGION=\"EU\"",
               KTest::KsavedAttributes (d));

    KManufacturerDefinition copy;
    d.KcopyDefinition (&copy);
    EXPECT_EQ (112000, copy.KgetID());
    EXPECT_EQ ("Kelvan", copy.KgetManufacturer());
    EXPECT_EQ ("Acme", copy.KgetOEM());
    EXPECT_EQ ("EU", copy.KgetRegion());

    KObjectDefinition plain; // a target of the record base gets the base's fields only
    d.KcopyDefinition (&plain);
    EXPECT_EQ ("CONTROL_FADER", plain.KgetName());
    // A null target must be accepted and do nothing.
    d.KcopyDefinition (nullptr);

    // The reset gives new texts to the manufacturer and both categories but leaves the OEM as it
    // was loaded.
    d.KresetDefinition();
    EXPECT_EQ ("User Defined", d.KgetManufacturer());
    EXPECT_EQ ("Custom Defined", d.KgetCategory1());
    EXPECT_EQ ("Others", d.KgetCategory2());
    EXPECT_EQ ("Acme", d.KgetOEM());
}

TEST (ManufacturerDefinition, EmptyTextsAreWrittenAndEveryWriteIsChecked)
{
    KManufacturerDefinition d;
    d.KsetID (5);
    EXPECT_EQ (" ID=\"5\" NAME=\"\" DESC=\"\" CAT1=\"\" CAT2=\"\" MANUFACTURER=\"\" OEM=\"\" REGION=\"\"", KTest::KsavedAttributes (d));

    // A stream that fails at the start of any attribute fails the save there.
    const juce::String full = KTest::KsavedAttributes (d);
    int failures = 0;
    // All values are empty or a single digit, so every blank in the saved text begins an
    // attribute. The stream accepts exactly the bytes before that blank: at start 7 it takes '
    // ID="5"' and refuses NAME. The written text must then end at the blank, with no part of the
    // refused attribute.
    for (int start = full.indexOfChar (' '); start >= 0; start = full.indexOfChar (start + 1, ' '))
    {
        SCOPED_TRACE (start);
        KTest::KFailingOutputStream out ((size_t) start);
        EXPECT_FALSE (d.KsaveXMLAttribute (out));
        EXPECT_EQ (full.substring (0, start), out.KgetWritten().toString());
        ++failures;
    }
    // The count proves that the loop met all eight attributes and did not pass by running too few
    // times.
    EXPECT_EQ (8, failures);
}

TEST (DragableDefinition, ReadsThePaletteAttributesButNeitherSavesNorCopiesThem)
{
    const auto e = KTest::KparseElement (kFullElement);
    KDragableDefinition d;
    ASSERT_EQ (112000, d.KloadXML (e.get()));
    EXPECT_EQ ("Kelvan", d.KgetManufacturer());
    EXPECT_EQ ("Fader_png", d.KgetImage());
    EXPECT_EQ ("FaderCur_png", d.KgetDragCursor());
    EXPECT_EQ ("CONTROL_PANEL", d.KgetDragType());
    EXPECT_EQ (7, d.KgetDisplayOrder());
    EXPECT_TRUE (d.KisLimitedObject());
    EXPECT_EQ (2, d.KgetTotalLimit());

    EXPECT_EQ (" ID=\"112000\" NAME=\"CONTROL_FADER\" DESC=\"Fader &amp; Knob\" CAT1=\"CONTROL\" CAT2=\"LEVEL\""
               " MANUFACTURER=\"Kelvan\" OEM=\"Acme\" REGION=\"EU\"",
               KTest::KsavedAttributes (d));

    KDragableDefinition copy;
    d.KcopyDefinition (&copy);
    // The copy takes the manufacturer layer even between two palette definitions, and its palette
    // fields keep the defaults of a new object.
    EXPECT_EQ ("Kelvan", copy.KgetManufacturer());
    EXPECT_EQ ("", copy.KgetImage());
    EXPECT_EQ (0, copy.KgetDisplayOrder());
    EXPECT_FALSE (copy.KisLimitedObject());

    d.KresetDefinition(); // the manufacturer layer's reset: palette data stays
    EXPECT_EQ ("User Defined", d.KgetManufacturer());
    EXPECT_EQ ("Fader_png", d.KgetImage());
}

TEST (DragableDefinition, RefusedElementReadsNoLayerAndDefaultsHold)
{
    KTest::KTemporaryAppData appData; // the refusal is logged
    const auto e = KTest::KparseElement ("<DEFINITION NAME=\"X\" MANUFACTURER=\"M\" IMAGE=\"I\" DISPLAY_ORDER=\"3\" LIMITED_OBJ=\"true\"/>");
    KDragableDefinition d;
    // The element has no ID, so loading returns 0. The getters below must still show the defaults
    // although the element carries values for them.
    EXPECT_EQ (0, d.KloadXML (e.get()));
    EXPECT_EQ (0, d.KloadXML (nullptr));
    EXPECT_EQ ("", d.KgetManufacturer());
    EXPECT_EQ ("", d.KgetImage());
    EXPECT_EQ (0, d.KgetDisplayOrder());

    // The same object is loaded again after the refusal, which must not have left it unusable.
    // "true" in small letters is no flag, and a limit without digits reads as 0.
    const auto lower = KTest::KparseElement ("<DEFINITION ID=\"1\" LIMITED_OBJ=\"true\" TOTAL_LIMIT=\"x\"/>");
    ASSERT_EQ (1, d.KloadXML (lower.get()));
    EXPECT_FALSE (d.KisLimitedObject());
    EXPECT_EQ (0, d.KgetTotalLimit());
}
