/*
 * Checks how the expansion settings of a KDragableComponent survive loading, saving and cloning,
 * and how KComponentEditingAttributes reads and writes its element. The helpers build a component
 * by hand, feed it XML and cut the saved text down to what follows the default attributes, so a
 * test can compare just the part it set. Order matters in that text, since the comparisons are
 * made on whole strings.
 */
#include "foundation/KLogger.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KDragableComponent.h"
#include "model/KObjectFactory.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The helper savedAttributes searches for this exact text, so its order and spacing must match
    // what a default item saves. It has no trailing space, which leaves the next attribute with
    // its leading space, as the expected strings have it.
    constexpr const char* kDefaultAttributes = " DEF_ID=\"112100\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\""
                                               " BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\"";

    // Built without the factory, so the object ID is set by hand, and before KobjectInitialize
    // runs.
    std::unique_ptr<KDragableComponent> makeExpandable()
    {
        auto c = std::make_unique<KDragableComponent>();
        c->KBaseObject::KsetObjectID (112100);
        c->KobjectInitialize();
        return c;
    }

    // The attributes are pasted into XML source, so special characters must come escaped, as in
    // "Left &amp; Right". A failed load is reported but the component is still returned.
    std::unique_ptr<KDragableComponent> loadedExpandable (const juce::String& attributes)
    {
        auto c = makeExpandable();
        auto element = KTest::KparseXML ("<ITEM DEF_ID=\"112100\" WIDTH=\"10\" HEIGHT=\"10\" " + attributes + "/>");
        EXPECT_TRUE (c->KloadXML (*element));
        return c;
    }

    juce::String savedAttributes (KBaseObject& object)
    {
        // Drops everything up to the end of the defaults, then the closing bracket. A text ending
        // in TEXT_COLOR="white" PER_CARD="TRUE"> gives PER_CARD="TRUE" with its leading space; a
        // default item gives an empty string.
        return KTest::KsavedXML (object).fromFirstOccurrenceOf (kDefaultAttributes, false, false).dropLastCharacters (1);
    }
}

TEST (ExpandableComponent, DefaultItemWritesOnlyTheSizableAttributes)
{
    auto c = makeExpandable();
    // Compares the whole text, which pins down the form that savedAttributes relies on.
    EXPECT_EQ (juce::String (kDefaultAttributes) + ">", KTest::KsavedXML (*c));
    EXPECT_FALSE (c->KhasDynamicDisplayNames());
    EXPECT_FALSE (c->KisVertical());
    EXPECT_FALSE (c->KisExpansionCopy());
}

TEST (ExpandableComponent, AllExpansionAttributesInOrderAndBack)
{
    const juce::String all = " DYN_MAX_OFFSET=\"-2\" DYN_INPUT_MAX=\"TRUE\" DYN_OUTPUT_MAX=\"TRUE\" DYN_FREQ_MAX=\"TRUE\""
                             " DYN_INPUT_LABEL=\"TRUE\" DYN_OUTPUT_LABEL=\"TRUE\" HAS_DYN_NAME=\"TRUE\" PER_INPUT=\"TRUE\""
                             " PER_OUTPUT=\"TRUE\" PER_FREQUENCY=\"TRUE\" PER_CARD=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\""
                             " MULTI_X_OFFSET=\"5\" MULTI_Y_OFFSET=\"-7\" DYN_NAME_0=\"Left &amp; Right\" DYN_NAME_256=\"Last\"";
    auto c = loadedExpandable (all);
    EXPECT_EQ (all, savedAttributes (*c));

    EXPECT_EQ (-2, c->KgetMaximumOffset());
    EXPECT_TRUE (c->KisMaximumFromInputs());
    EXPECT_TRUE (c->KisNamesFromOutputLabels());
    EXPECT_TRUE (c->KisPerCard());
    EXPECT_TRUE (c->KisVertical());
    EXPECT_EQ (5, c->KgetColumnGap());
    EXPECT_EQ (-7, c->KgetRowGap());
    // The size does not follow from the highest index loaded: the clone test loads just DYN_NAME_3
    // and also ends with 257 names. It is checked first because a juce::StringArray answers an
    // index out of range with an empty string, so the check of entry 1 would pass on a short list.
    ASSERT_EQ (257, c->KgetDynamicDisplayNames().size());
    EXPECT_EQ ("Left & Right", c->KgetDynamicDisplayNames()[0]);
    EXPECT_EQ ("", c->KgetDynamicDisplayNames()[1]);
    EXPECT_EQ ("Last", c->KgetDynamicDisplayNames()[256]);

    // Reading again does not append a second set of names.
    auto element = KTest::KparseXML ("<ITEM DEF_ID=\"112100\" WIDTH=\"10\" HEIGHT=\"10\"" + all + "/>");
    ASSERT_TRUE (c->KloadXML (*element));
    EXPECT_EQ (257, c->KgetDynamicDisplayNames().size());
}

TEST (ExpandableComponent, DirectionIsWrittenOnlyForCopiedItems)
{
    struct Case { const char* attributes; const char* saved; bool vertical; };
    // PER_CARD alone takes the direction on loading but does not write it, while PER_OUTPUT writes
    // it even when none was given. Values are case sensitive: "vertical" leaves the item
    // horizontal and "true" does not set the flag.
    const Case cases[] = {
        { "PER_CARD=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\"", " PER_CARD=\"TRUE\"", true },
        { "PER_OUTPUT=\"TRUE\"", " PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Horizontal\"", false },
        { "PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"vertical\"", " PER_INPUT=\"TRUE\" CHANNEL_DIRECTION=\"Horizontal\"", false },
        { "PER_FREQUENCY=\"true\"", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto item = loadedExpandable (c.attributes);
        EXPECT_EQ (c.vertical, item->KisVertical());
        EXPECT_EQ (juce::String (c.saved), savedAttributes (*item));
    }
}

TEST (ExpandableComponent, DynamicNamesNeedTheirFlag)
{
    auto ignored = loadedExpandable ("DYN_NAME_0=\"First\"");
    EXPECT_FALSE (ignored->KhasDynamicDisplayNames());
    EXPECT_TRUE (ignored->KgetDynamicDisplayNames().isEmpty());

    auto c = makeExpandable();
    // The empty middle name stays in the list but is skipped on saving. The third name keeps its
    // index, so the text goes from DYN_NAME_0 to DYN_NAME_2.
    juce::StringArray names ({ "In 1", "", "In 3" });
    KTest::KChangeCounter counter (*c);
    c->KsetDynamicDisplayNames (&names);
    EXPECT_TRUE (c->KhasDynamicDisplayNames());
    EXPECT_EQ (names, c->KgetDynamicDisplayNames());
    EXPECT_EQ (" HAS_DYN_NAME=\"TRUE\" DYN_NAME_0=\"In 1\" DYN_NAME_2=\"In 3\"", savedAttributes (*c));
    KTest::KdeliverMessages();
    EXPECT_EQ (1, counter.count);

    // Null empties the list and leaves the flag set; it takes KclearDynamicDisplayNames to drop
    // the flag as well.
    c->KsetDynamicDisplayNames (nullptr);
    EXPECT_TRUE (c->KhasDynamicDisplayNames());
    EXPECT_TRUE (c->KgetDynamicDisplayNames().isEmpty());

    c->KclearDynamicDisplayNames();
    EXPECT_FALSE (c->KhasDynamicDisplayNames());
}

TEST (ExpandableComponent, CloneCopiesAllButTheExpansionCopyMark)
{
    auto source = loadedExpandable ("PER_INPUT=\"TRUE\" DYN_MAX_OFFSET=\"3\" MULTI_X_OFFSET=\"4\" HAS_DYN_NAME=\"TRUE\" DYN_NAME_3=\"x\"");
    // The mark does not show in the saved text: the source has it and the clone lacks it, yet both
    // save the same attributes.
    source->KsetExpansionCopy();

    auto clone = makeExpandable();
    source->KobjectClone (clone.get(), true);
    EXPECT_FALSE (clone->KisExpansionCopy());
    EXPECT_EQ (savedAttributes (*source), savedAttributes (*clone));

    // Copying the names alone brings their flag along but leaves the other settings, such as
    // PER_INPUT, untouched.
    auto names = makeExpandable();
    source->KcloneDynamicDisplayNames (names.get());
    EXPECT_TRUE (names->KhasDynamicDisplayNames());
    EXPECT_EQ (257, names->KgetDynamicDisplayNames().size());
    EXPECT_FALSE (names->KisPerInput());

    KTest::KLogCapture log (K_LOG_ERROR);
    KSizableComponent notExpandable;
    source->KobjectClone (&notExpandable, true);
    source->KcloneDynamicDisplayNames (&notExpandable);
    EXPECT_TRUE (log.Kcontains ("KExpandableComponent::KobjectClone: Invalid object type!"));
    EXPECT_TRUE (log.Kcontains ("KExpandableComponent::KcloneDynamicDisplayNames: Invalid object type!"));
}

TEST (EditingAttributes, ElementForms)
{
    struct Case { const char* attributes; const char* saved; };
    // The third row leaves no trace of its values in the saved text, and a scale of 1.0, the
    // default, is not written either.
    const Case cases[] = {
        { "", "\n<EDIT_ATTR DEF_ID=\"231000\">\n</EDIT_ATTR>" },
        { "X=\"10\" Y=\"20\" WIDTH=\"300\" HEIGHT=\"400\" SCALE=\"0.5\"",
          "\n<EDIT_ATTR DEF_ID=\"231000\" X=\"10\" Y=\"20\" WIDTH=\"300\" HEIGHT=\"400\" SCALE=\"0.5\">\n</EDIT_ATTR>" },
        { "X=\"-5\" Y=\"0\" SCALE=\"1.5\"", "\n<EDIT_ATTR DEF_ID=\"231000\">\n</EDIT_ATTR>" },
        { "SCALE=\"1.0\"", "\n<EDIT_ATTR DEF_ID=\"231000\">\n</EDIT_ATTR>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        KComponentEditingAttributes attributes;
        attributes.KsetObjectID (231000);
        // The element carries a different DEF_ID on purpose: loading must keep the ID the object
        // already has.
        auto element = KTest::KparseXML (juce::String ("<EDIT_ATTR DEF_ID=\"9\" ") + c.attributes + "/>");
        ASSERT_TRUE (attributes.KloadXMLAttribute (*element));
        EXPECT_EQ (231000, attributes.KgetObjectID());
        EXPECT_EQ (juce::String (c.saved), KTest::KsavedXML (attributes));
    }
}

TEST (EditingAttributes, DefaultsPositionAndFactory)
{
    KTest::KScopedCoreObjects coreObjects;
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (231000, nullptr, nullptr));
    auto* attributes = dynamic_cast<KComponentEditingAttributes*> (made.get());
    ASSERT_NE (nullptr, attributes);
    EXPECT_EQ (1.0, attributes->KgetScale());
    EXPECT_EQ (0, attributes->KgetWidth());

    // The result tells whether anything changed. Repeating (5, 0) gives false, and a change of Y
    // alone is enough for true.
    EXPECT_TRUE (attributes->KsetPosition (5, 0));
    EXPECT_FALSE (attributes->KsetPosition (5, 0));
    EXPECT_TRUE (attributes->KsetPosition (5, 1));
    EXPECT_EQ (5, attributes->KgetX());
    EXPECT_EQ (1, attributes->KgetY());

    KTest::KFailingOutputStream out (3);
    EXPECT_FALSE (attributes->KsaveXML (out, 1, 0, 0));
}
