/*
 * Checks an identifier that names one parameter of a DSP module and gives it a 64-bit key. Key and
 * target path are cached: a setter such as the one for the module name leaves both alone, while
 * setting the DSP type, updating the key or, for a text-addressed identifier, setting the
 * processor target brings them up to date. DSP type 0 gets a numeric key from the fields, and type
 * 1 hashes a path such as /DSP/PEMCPU_0/1/7/255/0/0. Identifiers are built through setters or read
 * from XML, then compared by key, path, written text and the comparison functions.
 */
#include "DSPTestSupport.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    struct Fields
    {
        const char* name;
        juce::uint16 moduleID;
        juce::uint8 moduleType, channel, aux, parameterNumber;
    };

    // The DSP type must be set last: its setter computes the key and, for type 1, builds the path
    // from the fields as they are at that moment. Set earlier, it would cache values of a
    // half-filled identifier, since the setters for names and numbers do not refresh them.
    std::unique_ptr<KDSPKelvanParameterID> made (const Fields& f, int dspType = 0, int processorTarget = 0)
    {
        auto id = std::make_unique<KDSPKelvanParameterID>();
        id->KsetModuleDefinitionName (KTest::utf8 (f.name));
        id->KsetModuleID (f.moduleID);
        id->KsetModuleType (f.moduleType);
        id->KsetChannel (f.channel);
        id->KsetAux (f.aux);
        id->KsetParameterNumber (f.parameterNumber);
        id->KsetProcessorTarget (processorTarget);
        id->KsetDSPType (dspType);
        return id;
    }

    std::unique_ptr<KDSPKelvanParameterID> loaded (const juce::String& xml)
    {
        return KDSPTest::KloadedIdentifier<KDSPKelvanParameterID> (xml);
    }

    juce::String written (KDSPParameterID& id) { return KDSPTest::KwrittenIdentifier (id); }

    void expectFields (const KDSPParameterID& id, const Fields& f)
    {
        EXPECT_EQ (KTest::utf8 (f.name), id.KgetModuleDefinitionName());
        EXPECT_EQ (f.moduleID, id.KgetModuleID());
        EXPECT_EQ (f.moduleType, id.KgetModuleType());
        EXPECT_EQ (f.channel, id.KgetChannel());
        EXPECT_EQ (f.aux, id.KgetAux());
        EXPECT_EQ (f.parameterNumber, id.KgetParameterNumber());
    }
}

// The low half of the key is the address, with one byte each for module type, channel, aux and
// parameter number: 1, 5, 0 and 12 give 0x0105000C. The expected keys are literals, so a change in
// how they are computed shows up here even where two computed keys would still agree.
TEST (KelvanParameterID, NumericKeysMatchTheGoldenValues)
{
    // The framework's hashes are the ones the keys are defined by.
    EXPECT_EQ (0x17862, juce::String ("abc").hashCode());
    // For abc the 32-bit hash is 97 * 31 * 31 + 98 * 31 + 99 = 96354, which is 0x17862. The 64-bit
    // one uses 101 as its factor and gives 999494, which is 0xF4046.
    EXPECT_EQ (0xF4046, juce::String ("abc").hashCode64());

    struct Case { Fields fields; juce::uint64 key; };
    const Case cases[] = {
        { { "CPU____0", 1, 7, 255, 0, 0 }, 0x7C3C754907FF0000ull },
        { { "RMSMtr_0", 918, 1, 5, 0, 12 }, 0x3C6F7B9C0105000Cull },
        { { "SYSTEM_0", 3, 200, 255, 0, 9 }, 0xE965A212C8FF0009ull }, // module type >= 128: high half one less
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fields.name);
        auto built = made (c.fields);
        EXPECT_EQ (c.key, built->KupdateParameterKey());
        EXPECT_EQ (c.key, built->KgetParameterKey());
        EXPECT_EQ ((juce::uint32) c.key, built->KgetParameterAddress());

        // The same parameter read from a file, its caches fresh, computes the same key.
        auto fromFile = loaded (written (*built));
        EXPECT_EQ (c.key, fromFile->KgetParameterKey());
        EXPECT_EQ ("", fromFile->KgetTargetPath()) << "DSP type 0 never builds a path";
    }
}

TEST (KelvanParameterID, TargetPathKeyIsTheHashOfThePath)
{
    auto id = made ({ "PEMCPU_0", 1, 7, 255, 0, 0 }, KDSPKelvanParameterID::kDSPTypeTargetPath);
    EXPECT_EQ ("/DSP/PEMCPU_0/1/7/255/0/0", id->KgetTargetPath());
    EXPECT_EQ (KDSPTest::KtextHash64 ("/DSP/PEMCPU_0/1/7/255/0/0"), id->KgetParameterKey());
    // With type 1 the address is still made of the four numbers, 7 in the top byte and 255 below
    // it, while the key is a hash of the whole path.
    EXPECT_EQ (0x07FF0000u, id->KgetParameterAddress());

    // Another type is keyed by whatever path it holds; a fresh one holds none.
    auto other = made ({ "PEMCPU_0", 1, 7, 255, 0, 0 }, 2);
    EXPECT_EQ ("", other->KgetTargetPath());
    EXPECT_EQ (0u, other->KgetParameterKey());
}

// Targets 1 and 2 have prefixes of their own; 0 and values outside the known ones, such as 3 and
// -1, give /DSP/.
TEST (KelvanParameterID, GeneratedPathsTakeThePrefixOfTheProcessorTarget)
{
    struct Case { int target; const char* path; };
    const Case cases[] = {
        { 0, "/DSP/PEMCPU_0/1/7/255/0/0" },
        { 1, "/CTL/PEMCPU_0/1/7/255/0/0" },
        { 2, "/D_B/PEMCPU_0/1/7/255/0/0" },
        { 3, "/DSP/PEMCPU_0/1/7/255/0/0" },
        { -1, "/DSP/PEMCPU_0/1/7/255/0/0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        EXPECT_EQ (juce::String (c.path), KDSPKelvanParameterID::KgenerateTargetPath (c.target, "PEMCPU_0", 1, 7, 255, 0, 0));

        // Read from a file, a text-addressed identifier has its path at once.
        auto id = loaded ("<DSP_CONTROL PEM_PROC_T=\"" + juce::String (c.target)
                          + "\" DSP_TYPE=\"1\" MN=\"PEMCPU_0\" MID=\"1\" MT=\"7\" C=\"255\" A=\"0\" P=\"0\"/>");
        EXPECT_EQ (juce::String (c.path), id->KgetTargetPath());
    }

    // An empty name leaves two slashes side by side instead of dropping the segment, and the
    // largest 16-bit and 8-bit values are printed unsigned.
    EXPECT_EQ ("/CTL//65535/0/0/0/255", KDSPKelvanParameterID::KgenerateTargetPath (1, "", 65535, 0, 0, 0, 255));
}

// A new name reaches the key when KupdateParameterKey runs, and the update also rebuilds the path
// of a text-addressed identifier. A second identifier, built with the new name from the start,
// provides the expected values for both ways of addressing.
TEST (KelvanParameterID, SettersLeaveTheKeyUntilItIsUpdated)
{
    for (int dspType : { 0, 1 })
    {
        SCOPED_TRACE (dspType);
        auto id = made ({ "EQ_____1", 4, 0, 255, 2, 7 }, dspType);
        const auto oldKey = id->KgetParameterKey();

        id->KsetModuleDefinitionName ("EQ_____2");
        EXPECT_EQ (oldKey, id->KgetParameterKey());

        auto renamed = made ({ "EQ_____2", 4, 0, 255, 2, 7 }, dspType);
        EXPECT_NE (oldKey, renamed->KgetParameterKey());
        EXPECT_EQ (renamed->KgetParameterKey(), id->KupdateParameterKey());
        EXPECT_EQ (renamed->KgetTargetPath(), id->KgetTargetPath());
    }
}

// Setting the DSP type works as a refresh even if the value stays 0, so the key follows the
// parameter number from 7 to 8 at that point. Changing to type 1 then replaces the numeric key
// with the hash of the path.
TEST (KelvanParameterID, SettingTheDSPTypeRecomputesTheKeyEvenWhenUnchanged)
{
    auto id = made ({ "EQ_____1", 4, 0, 255, 2, 7 });
    const auto firstKey = id->KgetParameterKey();

    id->KsetParameterNumber (8);
    EXPECT_EQ (firstKey, id->KgetParameterKey());
    id->KsetDSPType (0);
    EXPECT_EQ (made ({ "EQ_____1", 4, 0, 255, 2, 8 })->KgetParameterKey(), id->KgetParameterKey());

    // Switching to text addressing builds the path at once, with the current target.
    id->KsetProcessorTarget (KDSPKelvanParameterID::kProcessorTargetBlock);
    id->KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    EXPECT_EQ ("/D_B/EQ_____1/4/0/255/2/8", id->KgetTargetPath());
    EXPECT_EQ (KDSPTest::KtextHash64 ("/D_B/EQ_____1/4/0/255/2/8"), id->KgetParameterKey());

    // A new processor target alone rebuilds the path through its setter.
    id->KsetProcessorTarget (KDSPKelvanParameterID::kProcessorTargetControl);
    // Unlike the name setter, the target setter refreshes path and key at once here, with no call
    // to KupdateParameterKey.
    EXPECT_EQ ("/CTL/EQ_____1/4/0/255/2/8", id->KgetTargetPath());
    EXPECT_EQ (KDSPTest::KtextHash64 ("/CTL/EQ_____1/4/0/255/2/8"), id->KgetParameterKey());
}

// Identifiers on different devices can share a key, so the key alone does not tell the devices
// apart. KisSameParameter does compare the device IDs, while KisSameModuleParameter leaves them
// out.
TEST (KelvanParameterID, DeviceIDsAndDescriptionDoNotChangeTheKey)
{
    for (int dspType : { 0, 1 })
    {
        SCOPED_TRACE (dspType);
        auto a = made ({ "RMSMtr_0", 918, 1, 5, 0, 12 }, dspType);
        auto b = made ({ "RMSMtr_0", 918, 1, 5, 0, 12 }, dspType);
        b->KsetDevicePhysicalID (0x0F000000C0A80102ull);
        b->KsetDevicePermID (3);
        b->KsetDescription ("Left meter");

        // Recomputing matters here: keys cached before the device IDs were set would be equal in
        // any case and show nothing.
        EXPECT_EQ (a->KupdateParameterKey(), b->KupdateParameterKey());
        EXPECT_FALSE (a->KisSameParameter (b.get()));
        EXPECT_FALSE (a->KisSameDevice (b.get()));
        EXPECT_TRUE (a->KisSameModuleParameter (b.get()));

        b->KsetDevicePhysicalID (0);
        b->KsetDevicePermID (0);
        EXPECT_TRUE (a->KisSameParameter (b.get())) << "the description is not compared";
        EXPECT_TRUE (a->KisSameDevice (b.get()));
    }
}

// Each row after the first changes one field of the base, and the flags show which comparisons
// notice it. KisSameParameter notices all of these changes. KisSameModuleParameter looks at the
// name, the module type and the parameter number and ignores the module ID, channel and aux.
// KisSameModuleDefinition still holds when the module type differs.
TEST (KelvanParameterID, ComparisonsTable)
{
    auto base = made ({ "EQ_____1", 4, 0, 255, 2, 7 });

    struct Case
    {
        const char* label;
        std::unique_ptr<KDSPKelvanParameterID> other;
        bool parameter, definition, device, moduleID, moduleParameter, channel, aux, number;
    };
    Case cases[] = {
        { "equal", made ({ "EQ_____1", 4, 0, 255, 2, 7 }), true, true, true, true, true, true, true, true },
        { "other DSP type", made ({ "EQ_____1", 4, 0, 255, 2, 7 }, 1), false, true, true, true, true, true, true, true },
        { "other target", made ({ "EQ_____1", 4, 0, 255, 2, 7 }, 0, 2), false, true, true, true, true, true, true, true },
        { "other module", made ({ "EQ_____1", 5, 0, 255, 2, 7 }), false, true, true, false, true, true, true, true },
        { "other name", made ({ "EQ_____2", 4, 0, 255, 2, 7 }), false, false, true, true, false, true, true, true },
        { "other type", made ({ "EQ_____1", 4, 1, 255, 2, 7 }), false, true, true, true, false, true, true, true },
        { "other channel", made ({ "EQ_____1", 4, 0, 0, 2, 7 }), false, true, true, true, true, false, true, true },
        { "other aux", made ({ "EQ_____1", 4, 0, 255, 3, 7 }), false, true, true, true, true, true, false, true },
        { "other number", made ({ "EQ_____1", 4, 0, 255, 2, 8 }), false, true, true, true, false, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.parameter, base->KisSameParameter (c.other.get()));
        EXPECT_EQ (c.definition, base->KisSameModuleDefinition (c.other.get()));
        EXPECT_EQ (c.device, base->KisSameDevice (c.other.get()));
        EXPECT_EQ (c.moduleID, base->KisSameModuleID (c.other.get()));
        EXPECT_EQ (c.moduleParameter, base->KisSameModuleParameter (c.other.get()));
        EXPECT_EQ (c.channel, base->KisSameChannel (c.other.get()));
        EXPECT_EQ (c.aux, base->KisSameAux (c.other.get()));
        EXPECT_EQ (c.number, base->KisSameParameterNumber (c.other.get()));
    }

    // Null, a plain identifier and another variant are never the same.
    KDSPParameterID plain;
    KDSPGallentaParameterID gallenta;
    // The casts give the list a single element type, which a braced list in a range-based for
    // needs.
    for (const KDSPParameterID* other : { (const KDSPParameterID*) nullptr, (const KDSPParameterID*) &plain,
                                          (const KDSPParameterID*) &gallenta })
        KDSPTest::KexpectNoComparisonHolds (*base, other);

    auto unnamed = made ({ "", 4, 0, 255, 2, 7 });
    auto unnamedTwin = made ({ "", 4, 0, 255, 2, 7 });
    // The fields match, but an empty module name rules out equality, so two identifiers with
    // nothing set are not taken for the same parameter.
    EXPECT_FALSE (unnamed->KisSameParameter (unnamedTwin.get()));
    EXPECT_FALSE (unnamed->KisSameModuleParameter (unnamedTwin.get()));
}

TEST (KelvanParameterID, MeterParametersHaveModuleTypeOne)
{
    for (int type : { 0, 1, 2, 255 })
    {
        SCOPED_TRACE (type);
        // The cast is needed because braces do not accept an int variable for an 8-bit field.
        auto id = made ({ "M", 1, (juce::uint8) type, 0, 0, 0 });
        EXPECT_EQ (type == 1, id->KisMeterParameter());
        EXPECT_EQ (type != 1, id->KisControlParameter());
    }
}

// The outcome depends on whether the target has computed a key yet. A new identifier computes it
// from the copied fields on first use and matches the source at once; one that already holds a key
// keeps returning it until KupdateParameterKey is called.
TEST (KelvanParameterID, CopyTakesTheFieldsButNotTheCaches)
{
    auto source = made ({ "CPU____0", 1, 7, 255, 0, 0 }, 1, 1);
    source->KsetDevicePhysicalID (42);
    source->KsetDevicePermID (65534);
    source->KsetDescription ("Button");
    const auto sourceKey = source->KgetParameterKey();

    KDSPKelvanParameterID fresh;
    fresh.KcopyFrom (source.get());
    EXPECT_EQ (sourceKey, fresh.KgetParameterKey());
    EXPECT_TRUE (fresh.KisSameParameter (source.get()));
    EXPECT_EQ ("Button", fresh.KgetDescription());
    EXPECT_EQ ("/CTL/CPU____0/1/7/255/0/0", fresh.KgetTargetPath());
    EXPECT_EQ (written (*source), written (fresh));

    auto computed = made ({ "OTHER__0", 2, 0, 0, 0, 0 });
    const auto oldKey = computed->KgetParameterKey();
    computed->KcopyFrom (source.get());
    EXPECT_EQ (oldKey, computed->KgetParameterKey()) << "the cached key stays until an update";
    EXPECT_EQ (sourceKey, computed->KupdateParameterKey());

    // Another variant gives only its description; null changes nothing.
    KDSPGallentaParameterID gallenta;
    gallenta.KsetDescription ("from Gallenta");
    computed->KcopyFrom (&gallenta);
    computed->KcopyFrom (nullptr);
    EXPECT_EQ ("from Gallenta", computed->KgetDescription());
    EXPECT_TRUE (computed->KisSameParameter (source.get()));
}

// Fields are stored while the text is read, so a failed parse can leave some of them changed. A
// segment before the last is taken if a slash and more text follow it: /DSP/NAME/12/3/4/5 stores
// the name, 12, 3 and 4, but not the 5 as aux. The prefix is matched in exact case and sets the
// processor target even when the rest is refused, as /CTL/ shows.
TEST (KelvanParameterID, ParsesTargetPaths)
{
    // Number segments are read leniently and cut to their width: 70000 becomes 4464, 300 becomes
    // 44, -1 becomes 255 and 6abc gives 6. An empty segment between slashes gives 0, but the text
    // must not end before the parameter number.
    struct Case
    {
        const char* target;
        bool parsed;
        int processorTarget;
        Fields fields;
        const char* path;
    };
    // Every case starts from PEM_PROC_T 0, module "OLD" 9, address 1/1/1/1.
    const Case cases[] = {
        { "/DSP/PEMCPU_0/1/7/255/0/0", true, 0, { "PEMCPU_0", 1, 7, 255, 0, 0 }, "/DSP/PEMCPU_0/1/7/255/0/0" },
        { "/CTL/BSTORE_C/63/5/0/0/2", true, 1, { "BSTORE_C", 63, 5, 0, 0, 2 }, "/CTL/BSTORE_C/63/5/0/0/2" },
        { "/D_B/CUSTFIR0/70000/300/ 7/-1/6abc", true, 2, { "CUSTFIR0", 4464, 44, 7, 255, 6 }, "/D_B/CUSTFIR0/4464/44/7/255/6" },
        { "/DSP/N/////5", true, 0, { "N", 0, 0, 0, 0, 5 }, "/DSP/N/0/0/0/0/5" },
        { "/DSP//1/2/3/4/", false, 0, { "", 1, 2, 3, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "/CTL/", false, 1, { "OLD", 9, 1, 1, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "/D_B/NAME", false, 2, { "OLD", 9, 1, 1, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "/DSP/NAME/", false, 0, { "OLD", 9, 1, 1, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "/CTL/NAME/12", false, 1, { "NAME", 9, 1, 1, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "/DSP/NAME/12/3/4/5", false, 0, { "NAME", 12, 3, 4, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "/XYZ/NAME/1/2/3/4/5", false, 0, { "OLD", 9, 1, 1, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "/dsp/NAME/1/2/3/4/5", false, 0, { "OLD", 9, 1, 1, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
        { "", false, 0, { "OLD", 9, 1, 1, 1, 1 }, "/DSP/OLD/9/1/1/1/1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        auto id = made ({ "OLD", 9, 1, 1, 1, 1 }, KDSPKelvanParameterID::kDSPTypeTargetPath);
        const auto oldKey = id->KgetParameterKey();

        EXPECT_EQ (c.parsed, id->KparseTargetPath (c.target));
        EXPECT_EQ (c.processorTarget, id->KgetProcessorTarget());
        expectFields (*id, c.fields);
        // Success rebuilds the path from the stored fields, so 70000 comes back as 4464. After a
        // failure the old path stays, even where the fields or the target have changed.
        EXPECT_EQ (juce::String (c.path), id->KgetTargetPath());
        EXPECT_EQ (oldKey, id->KgetParameterKey()) << "the caller recomputes the key";

        if (c.parsed)
        {
            EXPECT_EQ (KDSPTest::KtextHash64 (c.path), id->KupdateParameterKey());
        }
    }

    // Only text-addressed identifiers take a path.
    auto numeric = made ({ "OLD", 9, 1, 1, 1, 1 }, 0, 2);
    // With type 0 the text is refused as a whole: the target stays 2, although the /DSP/ prefix
    // would set 0 on a text-addressed identifier.
    EXPECT_FALSE (numeric->KparseTargetPath ("/DSP/PEMCPU_0/1/7/255/0/0"));
    EXPECT_EQ (2, numeric->KgetProcessorTarget());
    expectFields (*numeric, { "OLD", 9, 1, 1, 1, 1 });
}

TEST (KelvanParameterID, WrittenElementsMatchTheGoldenFile)
{
    auto button = made ({ "UIBTN__C", 68, 9, 255, 0, 3 }, 1, 1);
    button->KsetDevicePermID (65534);

    KDSPKelvanParameterID fresh;

    auto meter = made ({ "Gain \"L\" & <R>", 918, 1, 5, 0, 12 });
    meter->KsetDevicePhysicalID (0x10100000000ull);
    meter->KsetDevicePermID (2);
    meter->KsetDescription ("Meter & \"peak\"");

    // The order of joining matters, because the meter is read back below as child 2 of the root.
    const auto text = written (*button) + written (fresh) + written (*meter);
    EXPECT_EQ (KDSPTest::KreadGolden ("DSPControl.xml"), text);

    auto root = KDSPTest::KexpectWellFormed (text);
    ASSERT_NE (nullptr, root);
    ASSERT_EQ (3, root->getNumChildElements());
    auto reread = std::make_unique<KDSPKelvanParameterID>();
    reread->KloadDSPParamXML (*root->getChildElement (2));
    EXPECT_TRUE (reread->KisSameParameter (meter.get()));
    EXPECT_EQ ("Meter & \"peak\"", reread->KgetDescription());
    EXPECT_EQ (meter->KgetParameterKey(), reread->KgetParameterKey());
}

TEST (KelvanParameterID, EveryFailedWriteEndsTheElementWithFalse)
{
    // Target, device IDs and description are all set, since these attributes are left out of the
    // element when they are 0 or empty and their writing would then not be tried.
    auto meter = made ({ "RMSMtr_0", 918, 1, 5, 0, 12 }, 1, 2);
    meter->KsetDevicePhysicalID (7);
    meter->KsetDevicePermID (2);
    meter->KsetDescription ("Meter");

    const auto golden = written (*meter);
    KTest::KexpectEveryFailedWriteFails (golden, [&meter] (juce::OutputStream& s) { return meter->KwriteDSPParamXML (s); });
}

// Long attribute names are read but written back as the short ones. The long form's DEV_ID 5 comes
// out as DEVICE_PERM_ID, while its DEVICE_PHYSICAL_ID 99 is dropped, as are CH and RW of the
// compact form. A tag in lower case is accepted. The first pass may cut numbers, MID 70000 to 4464
// and MT 300 to 44, but the second pass must change nothing.
TEST (KelvanParameterID, BothFormsRoundTripToTheCompactForm)
{
    struct Case { const char* label; const char* element; const char* written; const char* path; };
    const Case cases[] = {
        { "long form",
          "<DSP_CONTROL DSP_TYPE=\"1\" PEM_PROC_T=\"2\" MOD_DEF_NAME=\"EQ_____3\" MOD_ID=\"70000\" DEV_ID=\"5\""
          " DEVICE_PHYSICAL_ID=\"99\" MOD_TYPE=\"0\" CHNL_ID=\"255\" AUX_ID=\"2\" PARAM_ID=\"7\" DESC_NAME=\"EQ gain\"/>",
          "\n<DSP_CONTROL PEM_PROC_T=\"2\" DSP_TYPE=\"1\" MN=\"EQ_____3\" MID=\"4464\" DEVICE_PERM_ID=\"5\" MT=\"0\" C=\"255\""
          " A=\"2\" P=\"7\" DESC_NAME=\"EQ gain\">\n</DSP_CONTROL>",
          "/D_B/EQ_____3/4464/0/255/2/7" },
        { "compact form",
          "<dsp_control DSP_TYPE=\"0\" MN=\"EQ_____3\" MID=\"70000\" DEVICE_PHYSICAL_ID=\"-1\" DEVICE_PERM_ID=\"5\""
          " MT=\"300\" C=\"255\" A=\"2\" P=\"7\" CH=\"3\" RW=\"TRUE\"/>",
          "\n<DSP_CONTROL DSP_TYPE=\"0\" MN=\"EQ_____3\" MID=\"4464\" DEVICE_PHYSICAL_ID=\"-1\" DEVICE_PERM_ID=\"5\" MT=\"44\""
          " C=\"255\" A=\"2\" P=\"7\">\n</DSP_CONTROL>",
          "" },
        { "empty element", "<DSP_CONTROL/>", "\n<DSP_CONTROL DSP_TYPE=\"0\" MN=\"\" MT=\"0\" C=\"0\" A=\"0\" P=\"0\">\n</DSP_CONTROL>", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto first = loaded (c.element);
        EXPECT_EQ (juce::String (c.path), first->KgetTargetPath());

        const auto text = written (*first);
        EXPECT_EQ (juce::String (c.written), text);
        KDSPTest::KexpectWellFormed (text);

        auto second = loaded (text);
        EXPECT_EQ (text, written (*second));
        EXPECT_EQ (first->KgetParameterKey(), second->KgetParameterKey());
        // Modules without a name are never the same parameter.
        EXPECT_EQ (first->KgetModuleDefinitionName().isNotEmpty(), second->KisSameParameter (first.get()));
    }
}

// The name that itself looks like an escaped ampersand is the telling case: it is five plain
// characters, so its ampersand must be escaped once more or the name would come back as one
// character. Type 1 is used so that the names also pass through the path and its hash.
TEST (KelvanParameterID, NamesWithMarkupSurviveAndPlainNamesStayUnescaped)
{
    const char* names[] = { "A&B", "say \"hi\"", "<tag>", "it's", "&amp;", "Bühne_1", "PEMCPU_0" };

    for (auto* name : names)
    {
        SCOPED_TRACE (name);
        auto original = made ({ name, 3, 0, 1, 2, 3 }, 1);
        original->KsetDescription (KTest::utf8 (name));

        const auto text = written (*original);
        KDSPTest::KexpectWellFormed (text);
        auto copy = loaded (text);
        EXPECT_EQ (KTest::utf8 (name), copy->KgetModuleDefinitionName());
        EXPECT_EQ (KTest::utf8 (name), copy->KgetDescription());
        EXPECT_EQ (original->KgetTargetPath(), copy->KgetTargetPath());
        EXPECT_EQ (original->KgetParameterKey(), copy->KgetParameterKey());
    }

    EXPECT_TRUE (written (*made ({ "PEMCPU_0", 3, 0, 1, 2, 3 }, 1)).contains (" MN=\"PEMCPU_0\" "));
}
