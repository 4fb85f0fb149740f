/*
 * Checks how resources compiled into the program are found by name, and how the generator turns
 * files into the table behind that lookup. The lookup tests go through KUtility, from a name to
 * its hash to the bytes and their size, while the table tests walk kResourceTable up to
 * kNumResources and check each entry directly. Other tests read the resources as XML, web text or
 * an image. The generator's tests start the tool as a child process on a temporary folder and
 * judge its exit code, its output and the source text it wrote, not the table linked into the
 * test.
 */
#include "foundation/KResourceTable.h"
#include "foundation/KResources.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KTestEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
    juce::String resourceText (const char* name)
    {
        int size = -1;
        // The size counts bytes, not characters, and bounds the conversion. An unknown name
        // becomes an empty string, so a comparison of its text fails without a null pointer being
        // read.
        const auto* data = KUtility::KgetNamedResource (name, size);
        return data == nullptr ? juce::String() : juce::String::fromUTF8 (data, size);
    }
}

// The hash starts at 0 and takes each byte as h × 31 + c in 32 bits: for "abc" 97 × 31 + 98 =
// 3105, then 3105 × 31 + 99 = 96354. A byte above 127 counts as negative, so 0xFF alone is -1,
// which wraps to 4294967295. A null name hashes like an empty one.
TEST (Resources, NameHashTakesBytesAsSigned)
{
    struct Case { const char* name; std::uint32_t hash; };
    const Case cases[] = {
        { "abc", 96354u },
        { "SystemDevice_xml", 954066525u },
        { "\xFF", 4294967295u },
        { "\xC3\xA9", (std::uint32_t) (-61 * 31 - 87) }, // -61, then -87
        { "", 0u },
        { nullptr, 0u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name == nullptr ? "null" : c.name);
        EXPECT_EQ (c.hash, KUtility::kgetResourceNameHash (c.name));
    }
    static_assert (KUtility::kgetResourceNameHash ("abc") == 96354u, "usable at compile time");
}

TEST (Resources, NullEmptyAndUnknownNamesGiveNullAndSizeZero)
{
    // A resource name holds an underscore where the file name has its full stop, and its case
    // matters, so the file's own name and both changes of case count as unknown.
    const char* names[] = { nullptr, "", "NoSuchResource_xml", "SystemDevice.xml", "systemdevice_xml", "SYSTEMDEVICE_XML" };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        // Starts at a value other than zero, so the 0 expected below must have been written by the
        // call.
        int size = 12345;
        EXPECT_EQ (nullptr, KUtility::KgetNamedResource (name, size));
        EXPECT_EQ (0, size);
        if (name != nullptr)
        {
            EXPECT_FALSE (KUtility::KhasNamedResource (juce::String (name)));
        }
    }
}

TEST (Resources, SystemDeviceDefaultIsAlignedZeroTerminatedAndFoundThroughTheFileNameRule)
{
    int size = 0;
    const auto* data = KUtility::KgetNamedResource ("SystemDevice_xml", size);
    ASSERT_NE (nullptr, data);
    EXPECT_EQ (494, size);
    // This byte lies one past the counted ones. The terminator is not part of the size, yet it
    // must be there for callers that read the data as a C string.
    EXPECT_EQ (0, data[size]);
    EXPECT_EQ (0u, reinterpret_cast<std::uintptr_t> (data) % 8);
    EXPECT_EQ ((size_t) size, std::strlen (data)) << "text resources hold no zero byte of their own";

    EXPECT_TRUE (KUtility::KhasNamedResource (KUtility::KgetResourceNameFromFileName ("SystemDevice.xml")));

    int again = 0;
    EXPECT_EQ (data, KUtility::KgetNamedResource ("SystemDevice_xml", again)) << "the address never changes";
}

TEST (Resources, ATextWithTheHashOfAResourceFindsIt)
{
    // Raising 'm' by one and lowering 'l' by 31 keeps h × 31 + c unchanged.
    const char* twin = "SystemDevice_xnM";
    // The last two characters add the same amount: 109 × 31 + 108 for "ml" and 110 × 31 + 77 for
    // "nM", both 3487. The lookup compares hashes and not names, which is why the twin gets the
    // same address below.
    ASSERT_EQ (KUtility::kgetResourceNameHash ("SystemDevice_xml"), KUtility::kgetResourceNameHash (twin));

    int size = 0, twinSize = 0;
    EXPECT_EQ (KUtility::KgetNamedResource ("SystemDevice_xml", size), KUtility::KgetNamedResource (twin, twinSize));
    EXPECT_EQ (size, twinSize);
}

TEST (Resources, TableIsSortedAlignedNonEmptyAndZeroTerminated)
{
    ASSERT_GT (kNumResources, 0);

    for (int i = 0; i < kNumResources; ++i)
    {
        const auto& entry = kResourceTable[i];
        SCOPED_TRACE ("entry " + std::to_string (i));
        if (i > 0)
        {
            // Strictly smaller, so two entries that share a hash fail here just as two in the
            // wrong order do. Entry 0 has no neighbour before it.
            EXPECT_LT (kResourceTable[i - 1].hash, entry.hash);
        }
        EXPECT_GT (entry.size, 0);
        EXPECT_EQ (0u, reinterpret_cast<std::uintptr_t> (entry.data) % 8);
        EXPECT_EQ (0, entry.data[entry.size]);
    }
}

TEST (Resources, SystemDeviceDefaultReadsAsZeroTerminatedTextAndAsSizedUtf8)
{
    int size = 0;
    const auto* data = KUtility::KgetNamedResource ("SystemDevice_xml", size);
    ASSERT_NE (nullptr, data);

    // The first text ends where the zero byte stands, the second after the counted bytes. Both
    // must give the same document, whichever way a caller reads it.
    const juce::String texts[] = { juce::String::fromUTF8 (data), juce::String::fromUTF8 (data, size) };
    for (const auto& text : texts)
    {
        // The root owns its child elements, so header and device below are valid only within this
        // pass.
        const auto root = juce::XmlDocument::parse (text);
        ASSERT_NE (nullptr, root);
        EXPECT_TRUE (root->hasTagName ("KELVAN"));

        const auto* header = root->getFirstChildElement();
        ASSERT_NE (nullptr, header);
        EXPECT_TRUE (header->hasTagName ("KELVAN_HEADER"));
        EXPECT_EQ ("4", header->getStringAttribute ("XML_TYPE"));
        EXPECT_EQ ("10/29/2010 1:07:23 AM", header->getStringAttribute ("XML_MOD_TIME"));
        EXPECT_EQ (2, header->getNumAttributes());

        const auto* device = root->getChildByName ("DEVICE");
        ASSERT_NE (nullptr, device);
        EXPECT_EQ ("PEMBRA_CONSOLE", device->getStringAttribute ("MODEL_NAME"));
        EXPECT_EQ ("101", device->getStringAttribute ("ID"));
        EXPECT_EQ ("00:00:00:00:00:65", device->getStringAttribute ("MAC"));
        EXPECT_EQ ("preset 2", device->getStringAttribute ("PRESET1"));
        EXPECT_TRUE (device->hasAttribute ("PRESET8"));
    }
}

TEST (Resources, SystemDeviceDefaultHasCrLfLinesAndAnIndentedDeviceLine)
{
    const auto text = resourceText ("SystemDevice_xml");
    juce::StringArray lines;
    // Splits at the line feed alone and leaves the carriage returns on the lines, where the loop
    // looks for them. Five pieces with the bare end tag as the last mean four line breaks and none
    // at the end of the text.
    lines.addTokens (text, "\n", "");

    ASSERT_EQ (5, lines.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (lines[i].endsWithChar ('\r')) << i;
    EXPECT_EQ ("</KELVAN>", lines[4]);
    EXPECT_TRUE (lines[3].startsWith ("    <DEVICE ID=\"101\" NAME=\"PEMBRA_CONSOLE\" MODEL_NAME=\"PEMBRA_CONSOLE\""));
    EXPECT_FALSE (text.startsWithChar ((juce::juce_wchar) 0xFEFF)) << "no byte-order mark";
}

// The LED's style sheet and script are the web files that begin with a UTF-8 byte-order mark,
// and they are the only resources that do.
TEST (Resources, OnlyTheLedStyleSheetAndScriptBeginWithAByteOrderMark)
{
    const auto marked = [] (const unsigned char* data, int size)
    {
        // Asks for more than three bytes, so that the three reads stay inside the data and a file
        // made of nothing but the mark does not count.
        return size > 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    };

    for (const char* name : { "KLed_css", "KLed_js" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        // The bytes are compared as unsigned: where char is signed, 0xEF would read as -17 and
        // never equal 239.
        const auto* data = reinterpret_cast<const unsigned char*> (KUtility::KgetNamedResource (name, size));
        ASSERT_NE (nullptr, data);
        EXPECT_TRUE (marked (data, size));
        // The text goes on after the mark; the mark is not a second one.
        EXPECT_FALSE (marked (data + 3, size - 3));
    }

    int count = 0;
    for (int i = 0; i < kNumResources; ++i)
        count += marked (kResourceTable[i].data, kResourceTable[i].size) ? 1 : 0;
    // The two names above are known to carry the mark, so a count of 2 over the whole table leaves
    // no room for a third resource.
    EXPECT_EQ (2, count);
}

// Every XML document compiled into the program stands in the file envelope: the root KELVAN
// whose first element is a KELVAN_HEADER naming a document kind the console knows. Only the
// documents that a unit is sent byte for byte keep a root of their own: the control
// configurations and the Tapview designs of the fixed-design units. The property panels of the
// modules and blocks are all control-panel documents.
TEST (Resources, EveryCompiledInDocumentCarriesTheEnvelope)
{
    const std::set<int> knownKinds { 1, 3, 4, 6, 7, 12, 13, 15, 16 };
    const std::set<juce::String> sentAsTheyStand { "PEMBRA_CONTROL", "TAPVIEW_CONFIG" };
    constexpr int kControlPanelKind = 3;
    constexpr int kPropertyPanels = 230; // 216 named by the catalogue, 14 of ours

    int documents = 0, propertyPanels = 0;
    for (int i = 0; i < kNumResources; ++i)
    {
        const auto& entry = kResourceTable[i];
        constexpr char declaration[] = "<?xml";
        const auto* bytes = reinterpret_cast<const char*> (entry.data);
        // Documents are recognised by their first five bytes, so a resource that has a byte-order
        // mark or no declaration is passed over here, even if it holds XML.
        if (entry.size < (int) std::strlen (declaration) || std::strncmp (bytes, declaration, std::strlen (declaration)) != 0)
            continue;
        // Counted before the exception for documents with their own root, which must still parse
        // but skip the envelope checks.
        ++documents;
        const auto text = juce::String::fromUTF8 (bytes, entry.size);
        const auto root = juce::parseXML (text);
        ASSERT_NE (nullptr, root) << "resource " << i << " does not read: " << text.substring (0, 200);
        if (sentAsTheyStand.count (root->getTagName()) != 0)
            continue;

        // The loop keeps the first child that is not the header. This stays null when there is
        // none, hence the null checks in the trace and before the panel count.
        const juce::XmlElement* content = nullptr;
        for (auto* child : root->getChildIterator())
            if (content == nullptr && ! child->hasTagName ("KELVAN_HEADER"))
                content = child;
        SCOPED_TRACE ("resource " + juce::String (i) + ", " + (content != nullptr ? content->getTagName() : juce::String())
                      + " " + (content != nullptr ? content->getStringAttribute ("NAME") : juce::String()));
        EXPECT_TRUE (root->hasTagName ("KELVAN"));
        const auto* header = root->getFirstChildElement();
        ASSERT_NE (nullptr, header);
        EXPECT_TRUE (header->hasTagName ("KELVAN_HEADER"));
        // A missing attribute reads as 0, which is not among the known kinds, so it fails the next
        // check too.
        const int kind = header->getIntAttribute ("XML_TYPE");
        EXPECT_EQ (1u, knownKinds.count (kind)) << "kind " << kind;
        if (content != nullptr && content->hasTagName ("EXPANABLE_PANEL"))
        {
            ++propertyPanels;
            EXPECT_EQ (kControlPanelKind, kind);
        }
    }
    EXPECT_GT (documents, kPropertyPanels);
    EXPECT_EQ (kPropertyPanels, propertyPanels);
}

TEST (Resources, ImageResourceDecodesThroughTheImageCacheKeyedByAddress)
{
    int size = 0;
    const auto* data = KUtility::KgetNamedResource ("Transparent_png", size);
    ASSERT_NE (nullptr, data);

    // The image's address is its key in the cache, so the lookup must give one lasting address per
    // resource. The comparison at the end asks whether both images share their pixel data, not
    // whether they look alike.
    const auto image = juce::ImageCache::getFromMemory (data, size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (16, image.getWidth());
    EXPECT_EQ (16, image.getHeight());
    EXPECT_EQ (0, image.getPixelAt (7, 7).getAlpha());

    // The cache hands back the same decoded image for the same address.
    EXPECT_TRUE (image == juce::ImageCache::getFromMemory (KUtility::KgetNamedResource ("Transparent_png", size), size));
}

TEST (Resources, FileNameRuleReplacesOnlyHyphensAndFullStops)
{
    struct Case { const char* fileName; const char* name; };
    // The rule swaps single characters and judges nothing else: spaces, slashes and the two-byte é
    // pass through. A name such as "my file_name_v2_xml" is therefore still no name the generator
    // accepts.
    const Case cases[] = {
        { "YAMAHA_MTX3.xml", "YAMAHA_MTX3_xml" },
        { "KButton.js", "KButton_js" },
        { "", "" },
        { "my file-name.v2.xml", "my file_name_v2_xml" },
        { "Already_A_Name", "Already_A_Name" },
        { "Caf\xC3\xA9-Menu.png", "Caf\xC3\xA9_Menu_png" },
        { "a\\b/c.d", "a\\b/c_d" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto fileName = juce::String::fromUTF8 (c.fileName);
        const auto name = KUtility::KgetResourceNameFromFileName (fileName);
        EXPECT_EQ (juce::String::fromUTF8 (c.name), name);
        // Lengths are in characters, so this shows a one-for-one swap: nothing is dropped, doubled
        // or joined.
        EXPECT_EQ (fileName.length(), name.length());
    }
}

// The generator is run on temporary folders: its refusals protect the one thing the lookup
// cannot check, that no two resources share a name or a hash.
class ResourceGenerator : public ::testing::Test
{
protected:
    struct Outcome
    {
        // Stays -1 when the process could not be started, a code that neither the success test nor
        // the refusal test accepts.
        int exitCode = -1;
        juce::String output;
    };

    void addFile (const juce::String& relativePath, const juce::String& content)
    {
        const auto file = input.getChildFile (relativePath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // The null line ending leaves the text as it is and no byte-order mark is added, so the
        // file's size equals the length of an ASCII content. The sizes expected in the table rest
        // on this.
        ASSERT_TRUE (file.replaceWithText (content, false, false, nullptr));
    }

    Outcome run()
    {
        juce::ChildProcess process;
        Outcome outcome;
        // The program comes first, then the file to write, then the folder to read. As separate
        // array entries the paths need no quoting.
        const juce::StringArray arguments { KCONSOLE_RESGEN_PATH, generated.getFullPathName(), input.getFullPathName() };
        if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return outcome;
        // Reads until the output ends before waiting for the process. The other way round, a child
        // that fills the pipe would block while the test waits for it to finish.
        outcome.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (20000);
        outcome.exitCode = (int) process.getExitCode();
        return outcome;
    }

    KTest::KTemporaryFolder temporary;
    // Built from the temporary folder, so it must be declared after it. Both members are only
    // paths: addFile makes the input folder, the generator makes the output file.
    juce::File input = temporary.KgetFolder().getChildFile ("resources");
    juce::File generated = temporary.KgetFolder().getChildFile ("KResourceData.cpp");
};

TEST_F (ResourceGenerator, WritesEveryFileSortedByHashWithItsSize)
{
    // By path "a/Settings.xml" would come first, by hash "abc" does, so the order in the output
    // shows which one the generator sorts by. The folder is no part of the name.
    addFile ("b/abc", "three");
    addFile ("a/Settings.xml", "<KELVAN/>");
    addFile (".hidden", "skipped");

    const auto outcome = run();
    ASSERT_EQ (0, outcome.exitCode) << outcome.output;

    const auto source = generated.loadFileAsString();
    // The hash of "abc" followed by 5, the byte count of "three"; the other entry has 9 for
    // "<KELVAN/>".
    const auto abc = source.indexOf ("{ 96354u, 5, ");
    const auto settings = source.indexOf ("{ " + juce::String (KUtility::kgetResourceNameHash ("Settings_xml")) + "u, 9, ");
    EXPECT_GE (abc, 0) << source;
    EXPECT_GE (settings, 0) << source;
    EXPECT_LT (abc, settings) << "96354 sorts before the larger hash";
    EXPECT_TRUE (source.contains ("const int kNumResources = 2;"));
    EXPECT_TRUE (source.contains ("alignas (8)"));
    EXPECT_FALSE (source.contains ("hidden"));
}

TEST_F (ResourceGenerator, RefusesCollisionsEmptyFilesAndUnusableNames)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* message;
    };
    // The first two pairs end in one name, by the character rule and by dropping the folder. "Aa"
    // and "BB" differ but share a hash: 65 × 31 + 97 = 66 × 31 + 66 = 2112.
    const Case cases[] = {
        { "a-b.txt", "a.b.txt", "gives the resource name 'a_b_txt'" },
        { "one/Same.png", "two/Same.png", "gives the resource name 'Same_png'" },
        { "Aa", "BB", "has the name hash 2112" },
        { "My Image.png", nullptr, "may hold only letters, digits and underscores" },
        { "empty.xml", nullptr, "empty file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        // Removes the files of the case before, which would otherwise take part in this one. It
        // also succeeds on the first pass, when there is no folder yet.
        ASSERT_TRUE (input.deleteRecursively());
        // The expected message picks the content: the case whose message starts with "empty" gets
        // a file of no bytes.
        addFile (c.first, juce::String (c.message).startsWith ("empty") ? "" : "x");
        if (c.second != nullptr)
            addFile (c.second, "y");
        // Whatever stands here after the run was made by this run, so the last check shows that a
        // refusal writes no output.
        generated.deleteFile();

        const auto outcome = run();
        EXPECT_EQ (1, outcome.exitCode) << outcome.output;
        EXPECT_TRUE (outcome.output.contains ("error:")) << outcome.output;
        EXPECT_TRUE (outcome.output.contains (c.message)) << outcome.output;
        if (c.second != nullptr)
        {
            EXPECT_TRUE (outcome.output.contains (input.getChildFile (c.first).getFullPathName())
                         && outcome.output.contains (input.getChildFile (c.second).getFullPathName()))
                << "both files are named: " << outcome.output;
        }
        EXPECT_FALSE (generated.exists());
    }
}
