/*
 * Checks how a generic device builds its child pages from an XML file in the
 * ThirdPartyControlScreen folder of the application data. A test frames page elements with the
 * program's own header and footer, writes them to that folder, makes a device and calls
 * KcreateDefaultChild. It then compares the children, the returned pointer and the captured log.
 * The file has to be in place before that call, and the log is shared by the whole test, so a
 * check at its end covers every device made in it.
 */
#include "devices/tests/CardDeviceTestWorld.h"

#include "foundation/KXmlEnvelope.h"
#include "project/KPembraControlPanelContainer.h"

namespace
{
    class GenericDeviceTest : public KCardDeviceTest::World
    {
    protected:
        /** Writes a page file into the generic devices' folder, with a header of that type. */
        juce::File writePageFile (const juce::String& fileName, const juce::String& content, int type = 4)
        {
            // Header, content and footer are joined in memory and reach the disk in a single
            // write. Type 4 is the header type whose pages load; the same content under type 3
            // yields no children.
            juce::MemoryOutputStream out;
            EXPECT_TRUE (KUtility::KwriteXMLFileHeader (out, type));
            out << content;
            EXPECT_TRUE (KUtility::KwriteXMLFileFooter (out));

            // The folder may be gone, because the case loop deletes it before each case, so it is
            // created on demand.
            const auto file = appData().getChildFile ("ThirdPartyControlScreen").getChildFile (fileName);
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
            return file;
        }

        static juce::String page (const juce::String& name, const juce::String& children = {})
        {
            return "\n<PEMBRA_PANEL DEF_ID=\"130020\" NAME=\"" + name + "\">" + children + "</PEMBRA_PANEL>";
        }

        // Children of another class are left out, so a shorter list than expected can also mean a
        // child of the wrong type.
        static juce::StringArray childNames (KGenericDevice& device)
        {
            juce::StringArray names;
            for (int i = 0; i < device.KgetNumChildren(); ++i)
                if (auto* named = dynamic_cast<KPembraControlPanelContainer*> (device.KgetChild (i)))
                    names.add (named->KgetName());
            return names;
        }
    };
}

TEST_F (GenericDeviceTest, PagesOfTheDefinitionsFileBecomeChildrenInFileOrder)
{
    // Three of the four elements become children: the foreign one is passed over and the
    // lower-case tag still counts as a page.
    writePageFile ("GenericPages.xml", page ("Main") + "\n<OTHER_ELEMENT/>" + page ("Levels") + "\n<pembra_panel DEF_ID=\"130020\" NAME=\"Lower\"/>");
    auto& device = makeDevice<KGenericDevice> (KCardDeviceTest::kGeneric);

    auto* last = device.KcreateDefaultChild();

    EXPECT_EQ ((juce::StringArray { "Main", "Levels", "Lower" }), childNames (device));
    ASSERT_NE (nullptr, last);
    // The call answers the last page added, index 2 of three, not the first.
    EXPECT_EQ (device.KgetChild (2), last);
    EXPECT_EQ (&device, dynamic_cast<KBaseObject*> (last)->KgetParent());
}

TEST_F (GenericDeviceTest, PageThatCannotBeReadStopsLoadingAndKeepsTheEarlierPages)
{
    // The second page holds a control whose object ID builds nothing.
    writePageFile ("GenericPages.xml", page ("Main") + page ("Broken", "<COMPONENT DEF_ID=\"2500000\"/>") + page ("Never"));
    auto& device = makeDevice<KGenericDevice> (KCardDeviceTest::kGeneric);

    // Null here does not mean that there are no children: "Main" was added before "Broken" failed,
    // and "Never" is not reached.
    EXPECT_EQ (nullptr, device.KcreateDefaultChild());
    EXPECT_EQ ((juce::StringArray { "Main" }), childNames (device));
    EXPECT_TRUE (log.Kcontains ("KGenericDevice::KcreateDefaultChild: Error loading panel. Aborted!"));
}

TEST_F (GenericDeviceTest, NoPagesWithoutAUsableFile)
{
    struct Case
    {
        const char* name;
        int objectID;
        juce::String fileName, content;
        int type;
    };

    const Case cases[] = {
        { "no file", KCardDeviceTest::kGeneric, {}, {}, 4 },
        { "other file type", KCardDeviceTest::kGeneric, "GenericPages.xml", page ("Main"), 3 },
        { "no pages in the file", KCardDeviceTest::kGeneric, "GenericPages.xml", "\n<OTHER_ELEMENT/>", 4 },
        { "no definition", KCardDeviceTest::kUndefined, "GenericPages.xml", page ("Main"), 4 },
        { "name that leaves the folder", KCardDeviceTest::kEscaping, {}, {}, 4 },
    };

    // A page file beside the folder, where the escaping model's name points.
    juce::MemoryOutputStream outside;
    // Written by hand because writePageFile puts its files inside the folder. The loop deletes
    // just that folder, so this file is still there for the last case.
    KUtility::KwriteXMLFileHeader (outside, 4);
    outside << page ("Outside");
    KUtility::KwriteXMLFileFooter (outside);
    ASSERT_TRUE (appData().getChildFile ("Outside.xml").replaceWithData (outside.getData(), outside.getDataSize()));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this, a valid page file from one case would still be there for the next one that
        // writes none.
        appData().getChildFile ("ThirdPartyControlScreen").deleteRecursively();
        if (c.fileName.isNotEmpty())
            writePageFile (c.fileName, c.content, c.type);

        auto& device = makeDevice<KGenericDevice> (c.objectID);
        EXPECT_EQ (nullptr, device.KcreateDefaultChild());
        EXPECT_EQ (0, device.KgetNumChildren());
    }

    // A device without a usable file stays silent in these five cases; an error line is kept for a
    // page that fails to load.
    EXPECT_FALSE (log.Kcontains ("KGenericDevice"));
}

TEST_F (GenericDeviceTest, NeedsNoControlPanelAndShowsTheGenericTile)
{
    auto& device = makeDevice<KGenericDevice> (KCardDeviceTest::kGeneric);

    juce::OwnedArray<KBaseObject> panels;
    int value = 0;
    // True with an empty array: having no control panel is a success, not an error.
    EXPECT_TRUE (device.KcreateObjectControlPanel (nullptr, value, panels));
    EXPECT_TRUE (panels.isEmpty());
    EXPECT_EQ (410000, device.KgetNetworkViewGUIObjectID());
    EXPECT_FALSE (log.Kcontains ("KGenericDevice"));
}
