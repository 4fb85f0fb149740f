#include "foundation/KLogger.h"
#include "model/KElementObject.h"
#include "model/KRefusedObject.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

// The class an element names by its DEF_ID, as every loader reads it: a whole decimal number
// names a class; a missing DEF_ID and the number of no object name none (the loaders leave
// such an element out and say so); anything else is damage, refused with a log line.
TEST (ElementObject, TheDEFIDNamesAClassNoneOrIsDamaged)
{
    using Class = KObjectXml::KElementClass;
    struct Case
    {
        const char* element;
        Class expected;
        int objectID;
    };
    const Case cases[] = {
        { "<LA_LNK DEF_ID=\"290000\"/>", Class::named, 290000 },
        { "<COMPONENT DEF_ID=\"-3\"/>", Class::named, -3 },
        { "<LA_LNK/>", Class::none, 0 },
        { "<LA_LNK DEF_ID=\"9999999\"/>", Class::none, 0 },
        { "<LA_LNK DEF_ID=\"\"/>", Class::damaged, 0 },
        { "<LA_LNK DEF_ID=\"29000x\"/>", Class::damaged, 0 },
        { "<LA_LNK DEF_ID=\" 290000\"/>", Class::damaged, 0 },
        { "<LA_LNK DEF_ID=\"+290000\"/>", Class::damaged, 0 },
        { "<LA_LNK DEF_ID=\"2.5\"/>", Class::damaged, 0 },
        { "<LA_LNK DEF_ID=\"4294967296\"/>", Class::damaged, 0 },
    };

    KTest::KLogCapture log (K_LOG_ERROR);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        const auto element = KTest::KparseXML (c.element);
        ASSERT_NE (nullptr, element);
        int objectID = 0;
        EXPECT_EQ (c.expected, KObjectXml::KreadElementClass (*element, objectID));
        EXPECT_EQ (c.objectID, objectID);
    }

    EXPECT_EQ (6, log.KcountLines ("KObjectXml::KreadElementClass: Element LA_LNK names no class: DEF_ID="));
}

// What a load leaves out is counted in the innermost scope, where the container that opened it
// adds it to what it tells the user; outside every scope it is only logged.
TEST (ElementObject, LeftOutElementsCountInTheInnermostScope)
{
    KTest::KLogCapture log (K_LOG_WARNING);
    const auto element = KTest::KparseXML ("<LA_LNK NAME=\"Cable\"/>");
    ASSERT_NE (nullptr, element);

    KRefusedObjectScope::KnoteLeftOut (*element, "Nowhere");
    {
        const KRefusedObjectScope outer;
        KRefusedObjectScope::KnoteLeftOut (*element, "KTest::Outer");
        {
            const KRefusedObjectScope inner;
            KRefusedObjectScope::KnoteLeftOut (*element, "KTest::Inner");
            KRefusedObjectScope::KnoteLeftOut (*element, "KTest::Inner");
            EXPECT_EQ (2, inner.KgetLeftOutCount());
            EXPECT_TRUE (inner.KgetRefusedObject().isEmpty()) << "what is left out is no refusal";
        }
        EXPECT_EQ (1, outer.KgetLeftOutCount());
    }

    EXPECT_EQ (4, log.KcountLines ("Element LA_LNK \"Cable\" names no class: left out. Skipping"));
    EXPECT_TRUE (log.Kcontains ("KTest::Inner: Element LA_LNK"));
}
