/*
 * Checks an identifier that is loaded from a GALLENTA_CONTROL element and addressed by a text
 * path. Instance, module text, handle and offset form that path; its 64-bit text hash is the
 * parameter key and its 32-bit text hash the address. The path is filled lazily: the first request
 * for the key of a loaded identifier builds it, and a setter that really changes a part rebuilds
 * it, while the cached key waits for an explicit update. The order of calls therefore matters in
 * these tests, and a new identifier is loaded wherever the untouched state counts.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // The XML entities are here on purpose: the reader has to decode them before the path is
    // built, and the writer has to escape them again. Instance, module text, handle and offset all
    // differ from their defaults, so an attribute that was not read would change the key.
    const char* const gallentaFullElement =
        "<GALLENTA_CONTROL DESC_NAME=\"EQ &amp; band\" INST=\"-2\" MOD=\"EQ &lt;1&gt;\" HANDLE=\"gain &quot;dB&quot;\""
        " OFFSET=\"3\" MN=\"GALEQ__1\" MID=\"12\" DEVICE_PHYSICAL_ID=\"5\" DEVICE_PERM_ID=\"7\"/>";

    // The parts stand here decoded, because the hashes are taken over the plain text and not over
    // the XML form. The final 1 is fixed and comes from none of the attributes.
    const char* const gallentaFullPath = "/dspcName/-2/EQ <1>/gain \"dB\"/3/1";

    // Loading computes no path, so an identifier from here still answers an empty one until its
    // key is asked for.
    std::unique_ptr<KDSPGallentaParameterID> gallentaLoaded (const juce::String& xml)
    {
        return KDSPTest::KloadedIdentifier<KDSPGallentaParameterID> (xml);
    }

    // The attributes are inserted as they are, so callers must pass them already escaped.
    juce::String gallentaElement (const char* attributes)
    {
        return juce::String ("<GALLENTA_CONTROL ") + attributes + "/>";
    }
}

TEST (GallentaParameterID, PathIsBuiltFromItsFourParts)
{
    EXPECT_EQ ("/dspcName/2/EQ/gain/3/1", KDSPGallentaParameterID::KgeneratePath (2, "EQ", "gain", 3));
    // Empty texts keep their separators, which is why three slashes follow the instance. Negative
    // numbers go in with their sign.
    EXPECT_EQ ("/dspcName/-1///-7/1", KDSPGallentaParameterID::KgeneratePath (-1, "", "", -7));
}

TEST (GallentaParameterID, LoadedIdentifierGetsItsPathWithItsFirstKey)
{
    auto id = gallentaLoaded (gallentaFullElement);
    // These two reads must stay ahead of the first KgetParameterKey, since that call fills the
    // path. Afterwards the address is the path's 32-bit hash instead of 0.
    EXPECT_EQ ("", id->KgetPath());
    EXPECT_EQ (0u, id->KgetParameterAddress());

    EXPECT_EQ (KDSPTest::KtextHash64 (gallentaFullPath), id->KgetParameterKey());
    EXPECT_EQ (juce::String (gallentaFullPath), id->KgetPath());
    EXPECT_EQ (KDSPTest::KtextHash32 (gallentaFullPath), id->KgetParameterAddress());
    EXPECT_EQ (id->KgetParameterAddress(), id->KupdateParameterAddress());

    EXPECT_EQ (-2, id->KgetInstance());
    EXPECT_EQ ("EQ <1>", id->KgetModuleText());
    EXPECT_EQ ("gain \"dB\"", id->KgetHandle());
    EXPECT_EQ (3, id->KgetOffset());
    EXPECT_EQ ("EQ & band", id->KgetDescription());
    EXPECT_EQ ("GALEQ__1", id->KgetModuleDefinitionName());
    EXPECT_EQ (5u, id->KgetDevicePhysicalID());
    EXPECT_EQ (7, id->KgetDevicePermID());

    // An element without the four parts yields the path of their defaults.
    auto bare = gallentaLoaded ("<GALLENTA_CONTROL/>");
    // Instance and offset default to 0 and both texts to empty, and the key must again be
    // requested before the path can be read.
    EXPECT_EQ (KDSPTest::KtextHash64 ("/dspcName/0///0/1"), bare->KgetParameterKey());
    EXPECT_EQ ("/dspcName/0///0/1", bare->KgetPath());
}

TEST (GallentaParameterID, ModuleAddressFieldsAreNotItsOwn)
{
    auto id = gallentaLoaded (gallentaFullElement);
    id->KsetModuleID (9);
    id->KsetModuleDefinitionName ("OTHER");
    id->KsetModuleType (1);
    id->KsetChannel (2);
    id->KsetAux (3);
    id->KsetParameterNumber (4);

    // Neither the MID of 12 from the element nor the 9 just set comes back. The loaded module ID
    // still counts when parameters are compared, as the case "other module ID" in the next test
    // shows.
    EXPECT_EQ (0, id->KgetModuleID()) << "the module ID of the reference is not answered";
    EXPECT_EQ ("GALEQ__1", id->KgetModuleDefinitionName());
    EXPECT_EQ (0, id->KgetModuleType());
    EXPECT_EQ (0, id->KgetChannel());
    EXPECT_EQ (0, id->KgetAux());
    EXPECT_EQ (0, id->KgetParameterNumber());
    EXPECT_FALSE (id->KisMeterParameter());
    EXPECT_TRUE (id->KisControlParameter());

    // The device IDs, unlike the module fields, do take new values. The physical ID needs all 64
    // bits, and 65534 would come back as -2 from a signed 16-bit field.
    id->KsetDevicePhysicalID (0x0F000000C0A80101ull);
    id->KsetDevicePermID (65534);
    EXPECT_EQ (0x0F000000C0A80101ull, id->KgetDevicePhysicalID());
    EXPECT_EQ (65534, id->KgetDevicePermID());
}

TEST (GallentaParameterID, SameParameterIgnoresInstancePathAndDescription)
{
    auto base = gallentaLoaded (gallentaFullElement);

    // The two flags are the expected answers of KisSameParameter and KisSameDevice. After the
    // first case, each one changes a single compared attribute; a different device also makes it a
    // different parameter.
    struct Case { const char* label; const char* attributes; bool parameter; bool device; };
    const Case cases[] = {
        { "other instance and description",
          "INST=\"4\" DESC_NAME=\"x\" MOD=\"EQ &lt;1&gt;\" HANDLE=\"gain &quot;dB&quot;\" OFFSET=\"3\" MN=\"GALEQ__1\" MID=\"12\" DEVICE_PHYSICAL_ID=\"5\" DEVICE_PERM_ID=\"7\"",
          true, true },
        { "other module text",
          "INST=\"-2\" MOD=\"EQ\" HANDLE=\"gain &quot;dB&quot;\" OFFSET=\"3\" MN=\"GALEQ__1\" MID=\"12\" DEVICE_PHYSICAL_ID=\"5\" DEVICE_PERM_ID=\"7\"",
          false, true },
        { "other handle",
          "INST=\"-2\" MOD=\"EQ &lt;1&gt;\" HANDLE=\"gain\" OFFSET=\"3\" MN=\"GALEQ__1\" MID=\"12\" DEVICE_PHYSICAL_ID=\"5\" DEVICE_PERM_ID=\"7\"",
          false, true },
        { "other offset",
          "INST=\"-2\" MOD=\"EQ &lt;1&gt;\" HANDLE=\"gain &quot;dB&quot;\" OFFSET=\"4\" MN=\"GALEQ__1\" MID=\"12\" DEVICE_PHYSICAL_ID=\"5\" DEVICE_PERM_ID=\"7\"",
          false, true },
        { "other module ID",
          "INST=\"-2\" MOD=\"EQ &lt;1&gt;\" HANDLE=\"gain &quot;dB&quot;\" OFFSET=\"3\" MN=\"GALEQ__1\" MID=\"13\" DEVICE_PHYSICAL_ID=\"5\" DEVICE_PERM_ID=\"7\"",
          false, true },
        { "other device",
          "INST=\"-2\" MOD=\"EQ &lt;1&gt;\" HANDLE=\"gain &quot;dB&quot;\" OFFSET=\"3\" MN=\"GALEQ__1\" MID=\"12\" DEVICE_PHYSICAL_ID=\"6\" DEVICE_PERM_ID=\"7\"",
          false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto other = gallentaLoaded (gallentaElement (c.attributes));
        EXPECT_EQ (c.parameter, base->KisSameParameter (other.get()));
        EXPECT_EQ (c.device, base->KisSameDevice (other.get()));
    }

    // This relies on the instance case being first in the table. The two identifiers are the same
    // parameter and yet have different keys, because the instance is part of the path but not of
    // the comparison.
    auto otherInstance = gallentaLoaded (gallentaElement (cases[0].attributes));
    EXPECT_NE (base->KgetParameterKey(), otherInstance->KgetParameterKey());
    EXPECT_NE (base->KgetPath(), otherInstance->KgetPath());

    KDSPParameterID plain;
    KDSPKelvanParameterID kelvan;
    // The casts give the braced list one element type, without which the loop would not compile.
    // Null, the base class and another variant must all compare as different.
    for (const KDSPParameterID* other : { (const KDSPParameterID*) nullptr, (const KDSPParameterID*) &plain,
                                          (const KDSPParameterID*) &kelvan })
        KDSPTest::KexpectNoComparisonHolds (*base, other);
}

TEST (GallentaParameterID, SettersRebuildThePathOnlyOnAChange)
{
    auto id = gallentaLoaded (gallentaFullElement);
    const auto firstKey = id->KgetParameterKey();
    id->KupdatePath();
    ASSERT_EQ (juce::String (gallentaFullPath), id->KgetPath());

    // No key is requested from this identifier, so its path is still empty. A needless rebuild by
    // one of the setters would show up as the full path.
    auto fresh = gallentaLoaded (gallentaFullElement);
    fresh->KsetHandle ("gain \"dB\"");
    EXPECT_EQ ("", fresh->KgetPath()) << "the same handle leaves the path as it was";
    fresh->KsetModuleText ("EQ <1>");
    fresh->KsetOffset (3);
    EXPECT_EQ ("", fresh->KgetPath());

    struct Case { const char* label; std::function<void (KDSPGallentaParameterID&)> change; const char* path; };
    const Case cases[] = {
        { "handle", [] (KDSPGallentaParameterID& g) { g.KsetHandle ("freq"); }, "/dspcName/-2/EQ <1>/freq/3/1" },
        { "module text", [] (KDSPGallentaParameterID& g) { g.KsetModuleText ("HPF"); }, "/dspcName/-2/HPF/gain \"dB\"/3/1" },
        { "offset", [] (KDSPGallentaParameterID& g) { g.KsetOffset (-9); }, "/dspcName/-2/EQ <1>/gain \"dB\"/-9/1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto changed = gallentaLoaded (gallentaFullElement);
        // Asking for the key first fills both the path and the key cache, so the change below can
        // show that the path follows at once while the key stays behind.
        const auto key = changed->KgetParameterKey();
        ASSERT_EQ (firstKey, key);

        c.change (*changed);
        EXPECT_EQ (juce::String (c.path), changed->KgetPath());
        EXPECT_EQ (key, changed->KgetParameterKey()) << "the cached key stays until an update";
        EXPECT_EQ (KDSPTest::KtextHash64 (c.path), changed->KupdateParameterKey());
    }
}

TEST (GallentaParameterID, CopyTakesEverythingButTheKey)
{
    auto source = gallentaLoaded (gallentaFullElement);
    const auto sourceKey = source->KgetParameterKey();

    KDSPGallentaParameterID fresh;
    // The source's key is not copied; the new identifier computes its own from the copied parts
    // and arrives at the same value.
    fresh.KcopyFrom (source.get());
    EXPECT_EQ (sourceKey, fresh.KgetParameterKey());
    EXPECT_EQ (source->KgetPath(), fresh.KgetPath());
    EXPECT_EQ (-2, fresh.KgetInstance());
    EXPECT_TRUE (fresh.KisSameParameter (source.get()));
    EXPECT_EQ (KDSPTest::KwrittenIdentifier (*source), KDSPTest::KwrittenIdentifier (fresh));

    // This one already holds the key of "/dspcName/0/X//0/1". The copy replaces its fields but not
    // that cached key, so the caller has to update it before using it.
    auto computed = gallentaLoaded ("<GALLENTA_CONTROL MOD=\"X\"/>");
    const auto oldKey = computed->KgetParameterKey();
    computed->KcopyFrom (source.get());
    EXPECT_EQ (oldKey, computed->KgetParameterKey());
    EXPECT_EQ (sourceKey, computed->KupdateParameterKey());

    KDSPKelvanParameterID kelvan;
    // From another variant the description is taken over and the parameter stays what it was,
    // which the comparison can show because it ignores descriptions.
    kelvan.KsetDescription ("from Kelvan");
    computed->KcopyFrom (&kelvan);
    EXPECT_EQ ("from Kelvan", computed->KgetDescription());
    EXPECT_TRUE (computed->KisSameParameter (source.get()));
}

TEST (GallentaParameterID, WrittenElementsMatchTheGoldenFileAndReadBack)
{
    KDSPGallentaParameterID fresh;
    auto full = gallentaLoaded (gallentaFullElement);

    // The order is part of the golden file: the default identifier first, then the full one. The
    // loop below picks its original by the same index.
    const auto text = KDSPTest::KwrittenIdentifier (fresh) + KDSPTest::KwrittenIdentifier (*full);
    EXPECT_EQ (KDSPTest::KreadGolden ("GallentaControl.xml"), text);

    auto root = KDSPTest::KexpectWellFormed (text);
    ASSERT_NE (nullptr, root);
    ASSERT_EQ (2, root->getNumChildElements());

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        KDSPGallentaParameterID& original = i == 0 ? fresh : *full;
        KDSPGallentaParameterID copy;
        EXPECT_TRUE (copy.KloadDSPParamXML (*root->getChildElement (i)));
        EXPECT_EQ (KDSPTest::KwrittenIdentifier (original), KDSPTest::KwrittenIdentifier (copy));
        // Both keys are recomputed here, so equality means that the path parts survived the round
        // trip, not merely that two caches agree.
        EXPECT_EQ (original.KupdateParameterKey(), copy.KupdateParameterKey());
    }
    EXPECT_EQ ("/dspcName/0///0/1", fresh.KgetPath());
}

TEST (GallentaParameterID, EveryFailedWriteEndsTheElementWithFalse)
{
    auto full = gallentaLoaded (gallentaFullElement);
    // The callback hands on the writer's own bool, so it is the result of KwriteDSPParamXML that
    // gets judged against the complete text.
    KTest::KexpectEveryFailedWriteFails (KDSPTest::KwrittenIdentifier (*full),
                                         [&full] (juce::OutputStream& s) { return full->KwriteDSPParamXML (s); });
}
