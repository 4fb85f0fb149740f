/*
 * Pins down the base identifier when it stands alone and next to the Kelvan variant. The tests set
 * fields and expect fixed answers back, then send a description through writing, parsing and
 * copying.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPParameterID.h"

#include <gtest/gtest.h>

TEST (ParameterID, PlainIdentifierAnswersTheDefaults)
{
    KDSPParameterID id;
    EXPECT_EQ (KDSPParameterID::kKeyNotComputed, id.KgetParameterKey());
    EXPECT_EQ (KDSPParameterID::kKeyNotComputed, id.KupdateParameterKey());
    EXPECT_EQ (0u, id.KgetParameterAddress());
    EXPECT_EQ (0u, id.KupdateParameterAddress());
    EXPECT_FALSE (id.KisMeterParameter());
    EXPECT_TRUE (id.KisControlParameter());

    // Setters of fields the base does not have change nothing.
    id.KsetDevicePhysicalID (1);
    id.KsetDevicePermID (2);
    id.KsetModuleID (3);
    id.KsetModuleDefinitionName ("EQ_____1");
    const juce::uint8 name[] = { 'E', 'Q', 0 };
    id.KsetModuleDefinitionNameFromBytes (name);
    id.KsetModuleType (4);
    id.KsetChannel (5);
    id.KsetAux (6);
    id.KsetParameterNumber (7);
    EXPECT_EQ (0u, id.KgetDevicePhysicalID());
    EXPECT_EQ (0, id.KgetDevicePermID());
    EXPECT_EQ (0, id.KgetModuleID());
    EXPECT_EQ ("", id.KgetModuleDefinitionName());
    EXPECT_EQ (0, id.KgetModuleType());
    EXPECT_EQ (0, id.KgetChannel());
    EXPECT_EQ (0, id.KgetAux());
    EXPECT_EQ (0, id.KgetParameterNumber());

    KDSPParameterID twin;
    KDSPKelvanParameterID kelvan;
    // The casts give the braced list one element type, which a mix of two classes and nullptr
    // would not have. The list includes id itself, so even an object compared with itself must not
    // match.
    for (const KDSPParameterID* other : { (const KDSPParameterID*) &twin, (const KDSPParameterID*) &id,
                                          (const KDSPParameterID*) &kelvan, (const KDSPParameterID*) nullptr })
        KDSPTest::KexpectNoComparisonHolds (id, other);
}

TEST (ParameterID, DescriptionIsReadWrittenEscapedAndCopiedAcrossVariants)
{
    KDSPParameterID id;
    // The written text closes the opening tag itself, so an identifier without a description
    // yields just ">". That is why "<X" + text + "</X>" below is a complete element.
    EXPECT_EQ (">", KDSPTest::KwrittenIdentifier (id));

    id.KsetDescription ("Gain & \"trim\" <L>");
    const auto text = KDSPTest::KwrittenIdentifier (id);
    EXPECT_EQ (" DESC_NAME=\"Gain &amp; &quot;trim&quot; &lt;L&gt;\">", text);

    KDSPTest::KexpectWellFormed ("<X" + text + "</X>");
    auto element = KDSPTest::KparseElement ("<X" + text + "</X>");
    ASSERT_NE (nullptr, element);
    KDSPParameterID copy;
    copy.KsetDescription ("old");
    EXPECT_TRUE (copy.KloadDSPParamXML (*element));
    EXPECT_EQ ("Gain & \"trim\" <L>", copy.KgetDescription());

    // A missing DESC_NAME is not an error: loading answers true and replaces the earlier text with
    // an empty one.
    auto empty = KDSPTest::KparseElement ("<X/>");
    ASSERT_NE (nullptr, empty);
    EXPECT_TRUE (copy.KloadDSPParamXML (*empty));
    EXPECT_EQ ("", copy.KgetDescription());

    KDSPKelvanParameterID kelvan;
    kelvan.KcopyFrom (&id);
    EXPECT_EQ ("Gain & \"trim\" <L>", kelvan.KgetDescription());
    // A null source leaves the copied description in place.
    kelvan.KcopyFrom (nullptr);
    EXPECT_EQ ("Gain & \"trim\" <L>", kelvan.KgetDescription());
}
