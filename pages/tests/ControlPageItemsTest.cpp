/*
 * Checks page items whose content is worked out or carried along: label text expanded from a
 * template, graph band counts held within limits, pictures moved into a panel image list, and
 * clones. Most tests run a table of cases on new items, so rows do not influence each other except
 * through the fixture's log. Change notifications are counted after KdeliverMessages has run. The
 * picture test reaches three item classes through function objects, so that the same cases and
 * checks serve them all.
 */
#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
    // The position in the list is the channel. Index 1 is left empty on purpose, to show that a
    // missing name falls back to the number.
    const juce::StringArray itemsTestInputs { "Mic L", "", "Mic R", "Line" };
    const juce::StringArray itemsTestOutputs { "Main", "Sub" };

    // Copies the characters without the terminating zero. An empty text gives an empty block,
    // which is how the tables express a picture without bytes.
    juce::MemoryBlock itemsTestBytes (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    class ControlPageItemsTest : public ::testing::Test
    {
    protected:
        KTest::KLogCapture log { 2 };
    };
}

TEST_F (ControlPageItemsTest, DynamicLabelTextIsDerivedFromTheTemplate)
{
    // #i stands for the channel and #o for the aux, both counted from zero and shown plus one:
    // channel 3 gives "In 4". A name found in the list replaces the whole text, so "In #i" becomes
    // "Line" and not "In Line". #f gives the aux number plus one, whatever the lists hold.
    const struct
    {
        const char* templateText;
        // With #GEQFrequency, auxCount is the number of bands and aux the band: band 17 of 31, 5
        // of 10 and 8 of 15 all give "1K". The counts 12 and 0 have no bands of their own here and
        // give "20", even for band 8.
        int auxCount, channel, aux;
        const juce::StringArray* inputs;
        const juce::StringArray* outputs;
        const char* expected;
        // False marks a template without a usable marker, where the label must keep its "old"
        // text. A band past the end still counts as an expansion: it empties the text and
        // notifies.
        bool notified;
    } cases[] = {
        { "In #i", 1, 3, 0, nullptr, nullptr, "In 4", true },
        { "In #i", 1, 3, 0, &itemsTestInputs, nullptr, "Line", true },
        { "In #i", 1, 1, 0, &itemsTestInputs, nullptr, "In 2", true },       // an empty name gives the number
        { "In #i", 1, 9, 0, &itemsTestInputs, nullptr, "In 10", true },      // beyond the list too
        { "#o out", 2, 0, 1, nullptr, &itemsTestOutputs, "Sub", true },
        { "#o out", 2, 0, 1, nullptr, nullptr, "2 out", true },
        { "Band #f", 8, 0, 0, nullptr, nullptr, "Band 1", true },
        // Each marker is replaced in the template: the last one handled decides.
        { "#i/#f", 4, 2, 3, nullptr, nullptr, "#i/4", true },
        { "#GEQFrequency", 31, 0, 17, nullptr, nullptr, "1K", true },
        { "#GEQFrequency", 10, 0, 5, nullptr, nullptr, "1K", true },
        { "#GEQFrequency", 15, 0, 8, nullptr, nullptr, "1K", true },
        { "#GEQFrequency", 12, 0, 8, nullptr, nullptr, "20", true },
        { "#GEQFrequency", 31, 0, 30, nullptr, nullptr, "20K", true },      // the last band
        { "#GEQFrequency", 10, 0, 9, nullptr, nullptr, "16K", true },
        { "#GEQFrequency", 31, 0, 31, nullptr, nullptr, "", true },         // one past the bands: no centre
        { "#GEQFrequency", 10, 0, 10, nullptr, nullptr, "", true },         // within the table, past the bands
        { "#GEQFrequency", 15, 0, 15, nullptr, nullptr, "", true },
        { "#GEQFrequency", 0, 0, 0, nullptr, nullptr, "20", true },         // no band count
        { "#GEQFrequency Hz", 31, 0, 17, nullptr, nullptr, "old", false },  // not the whole marker
        { "Fixed", 1, 0, 0, nullptr, nullptr, "old", false },
        { "", 1, 0, 0, nullptr, nullptr, "old", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.templateText) + " " + juce::String (c.channel) + "/" + juce::String (c.aux));
        // The log is shared by all rows, so a row is judged by how many warnings it adds.
        const int warningsBefore = log.KcountLines ("no centre frequency");
        KDrawingLabelComponent label;
        // A visible starting text separates a label that was left alone from one that was emptied.
        label.KsetLabelText ("old");
        label.KsetDynamicLabelText (c.templateText);

        KTest::KChangeCounter changes (label);
        label.KexpandDynamicLabelText (c.auxCount, c.channel, c.aux, c.inputs, c.outputs);
        KTest::KdeliverMessages();

        EXPECT_EQ (juce::String (c.expected), label.KgetLabelText());
        EXPECT_EQ (c.notified ? 1 : 0, changes.count);
        // The template survives the expansion, so the same label can be expanded again for another
        // channel.
        EXPECT_EQ (juce::String (c.templateText), label.KgetDynamicLabelText());

        // A band without a centre is said in the log.
        const bool missingBand = c.notified && juce::String (c.expected).isEmpty();
        // Empty text together with a notification occurs only in the rows one past the bands: 31
        // of 31, 10 of 10 and 15 of 15. Any other row must add no warning.
        EXPECT_EQ (missingBand ? 1 : 0, log.KcountLines ("no centre frequency") - warningsBefore);
    }
}

TEST_F (ControlPageItemsTest, LabelCloneCarriesTextAndTemplate)
{
    KDrawingLabelComponent label, clone;
    label.KsetLabelText ("In 1");
    label.KsetDynamicLabelText ("In #i");
    label.KobjectClone (&clone, true);
    EXPECT_EQ ("In 1", clone.KgetLabelText());
    EXPECT_EQ ("In #i", clone.KgetDynamicLabelText());

    // Initialising clears the text and keeps the template.
    clone.KobjectInitialize();
    // Only the derived text is lost, and the kept template allows KexpandDynamicLabelText to build
    // it again.
    EXPECT_TRUE (clone.KgetLabelText().isEmpty());
    EXPECT_EQ ("In #i", clone.KgetDynamicLabelText());
}

TEST_F (ControlPageItemsTest, BandCountIsHeldWithinEachBoundElementsRange)
{
    // A count of 0 is raised to 10 for element 7 and to 1 for the other bound elements. 40 is cut
    // to 8 for element 0, to 31 for element 7 and to 10 for elements 8 and 9. 12 lies within the
    // range of element 7 and stays there. Element 1 holds 1 in all three rows.
    const struct
    {
        int count;
        juce::uint8 expected[KControlGraphComponent::kNumGraphElements];
    } cases[] = {
        { 0, { 1, 1, 0, 0, 0, 0, 0, 10, 1, 1 } },
        { 40, { 8, 1, 0, 0, 0, 0, 0, 31, 10, 10 } },
        { 12, { 8, 1, 0, 0, 0, 0, 0, 12, 10, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        KControlGraphComponent graph;
        // Only these elements receive a record; the unbound ones keep a count of 0 whatever is
        // requested.
        for (int element : { 0, 1, 7, 8, 9 })
            graph.KsetGraphElement (element, std::make_unique<KDSPGraphControlInfo>());

        KTest::KChangeCounter changes (graph);
        graph.KsetBandCount ((juce::uint8) c.count);
        KTest::KdeliverMessages();
        // One call gives one notification, although it updates five elements.
        EXPECT_EQ (1, changes.count);

        for (int element = 0; element < KControlGraphComponent::kNumGraphElements; ++element)
        {
            SCOPED_TRACE (element);
            EXPECT_EQ (c.expected[element], graph.KgetBandCount (element));
            // An unbound element returns null. For a bound one the count is held both in the graph
            // and in its record, and the two must agree.
            if (auto* record = graph.KgetGraphElement (element))
            {
                EXPECT_EQ (c.expected[element], record->KgetBandCount());
            }
        }
    }
}

TEST_F (ControlPageItemsTest, GraphCloneCopiesElementsAndBandCounts)
{
    KControlGraphComponent graph, clone;
    auto record = std::make_unique<KDSPGraphControlInfo>();
    record->KsetGraphType (7);
    record->KsetModuleDefinitionName ("GEQ____0");
    graph.KsetGraphElement (7, std::move (record));
    graph.KsetBandCount (15);

    // The target starts with an element that the source lacks, which shows that cloning removes it
    // instead of merging the two sets.
    clone.KsetGraphElement (2, std::make_unique<KDSPGraphControlInfo>());
    graph.KobjectClone (&clone, true);

    EXPECT_EQ (nullptr, clone.KgetGraphElement (2));
    ASSERT_NE (nullptr, clone.KgetGraphElement (7));
    // The pointers must differ: each graph owns its records, so the clone needs a copy of its own.
    EXPECT_NE (graph.KgetGraphElement (7), clone.KgetGraphElement (7));
    EXPECT_EQ ("GEQ____0", clone.KgetGraphElement (7)->KgetModuleDefinitionName());
    EXPECT_EQ (15, clone.KgetBandCount (7));
    // Indices outside the elements are answered with 0 or null and not used for access.
    EXPECT_EQ (0, clone.KgetBandCount (-1));
    EXPECT_EQ (nullptr, clone.KgetGraphElement (10));
}

TEST_F (ControlPageItemsTest, ItemPicturesGoIntoThePanelImagesOrAreReported)
{
    // The three items that hold pictures, each reached through its own operation.
    struct Item
    {
        const char* name;
        std::function<std::unique_ptr<KComponent>()> make;
        // Returns a reference to the item's own picture, so the test can fill it and later see
        // what registering changed. The lambdas spell out the return type because a deduced one
        // would return a copy.
        std::function<KItemImage& (KComponent&)> image;
        std::function<bool (KComponent&, KCalvoriaPanelImageConfig&, int&, juce::String&)> add;
    };

    const Item items[] = {
        { "image item", [] { return std::make_unique<KDrawingImageComponent>(); },
          [] (KComponent& c) -> KItemImage& { return dynamic_cast<KDrawingImageComponent&> (c).KgetImage(); },
          [] (KComponent& c, KCalvoriaPanelImageConfig& p, int& f, juce::String& t) { return dynamic_cast<KDrawingImageComponent&> (c).KaddToPanelImageConfig (p, f, t); } },
        { "page button", [] { return std::make_unique<KDrawingPageButtonComponent>(); },
          [] (KComponent& c) -> KItemImage& { return dynamic_cast<KDrawingPageButtonComponent&> (c).KgetImage(); },
          [] (KComponent& c, KCalvoriaPanelImageConfig& p, int& f, juce::String& t) { return dynamic_cast<KDrawingPageButtonComponent&> (c).KaddToPanelImageConfig (p, f, t); } },
        { "button off image", [] { return std::make_unique<KControlButtonComponent>(); },
          [] (KComponent& c) -> KItemImage& { return dynamic_cast<KControlButtonComponent&> (c).KgetOffImage(); },
          [] (KComponent& c, KCalvoriaPanelImageConfig& p, int& f, juce::String& t) { return dynamic_cast<KControlButtonComponent&> (c).KsavePanelImages (p, f, t); } },
    };

    // A registered picture is renamed by its place in the list, here PanelImage_2 because one
    // entry is already present. A name without bytes keeps its name, adds a line to the text and
    // raises the flag from 0 to 1; a flag that is already 3 stays 3.
    const struct
    {
        const char* name;
        const char* imageName;
        const char* bytes;
        int flagBefore;
        const char* expectedName;
        int expectedFlag;
        const char* expectedText;
    } cases[] = {
        { "loaded picture", "hall.png", "PNGDATA", 0, "PanelImage_2", 0, "" },
        // Neither name nor bytes: nothing is added and the item stays as it was.
        { "nothing", "", "", 0, "", 0, "" },
        { "named without bytes", "hall.png", "", 0, "hall.png", 1, "Empty Image detected. Image name:hall.png\n" },
        { "earlier warning kept", "hall.png", "", 3, "hall.png", 3, "Empty Image detected. Image name:hall.png\n" },
    };

    for (const auto& item : items)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (item.name) + ": " + c.name);
            auto component = item.make();
            auto& image = item.image (*component);
            image.name = c.imageName;
            image.data = itemsTestBytes (c.bytes);
            // Starts as false, so that a true value found later comes from the registration.
            image.systemImage = false;

            // A button's on image comes second; it is given bytes so that the off image's
            // outcome decides the warning.
            if (auto* button = dynamic_cast<KControlButtonComponent*> (component.get()))
                button->KgetOnImage().data = itemsTestBytes ("ON");

            KCalvoriaPanelImageConfig config;
            // Takes the first place, so the picture under test must land at index 1 and be
            // numbered 2.
            config.KaddPanelImage ("earlier");
            int flag = c.flagBefore;
            juce::String text;
            // The call returns true even for a picture without bytes; the problem is told only
            // through the flag and the text.
            EXPECT_TRUE (item.add (*component, config, flag, text));

            EXPECT_EQ (juce::String (c.expectedName), image.name);
            EXPECT_EQ (c.expectedFlag, flag);
            EXPECT_EQ (juce::String (c.expectedText), text);

            const bool registered = juce::String (c.expectedName).startsWith ("PanelImage_");
            EXPECT_EQ (registered, image.systemImage);
            const bool isButton = dynamic_cast<KControlButtonComponent*> (component.get()) != nullptr;
            // One entry for "earlier", one for a registered picture and one for a button's on
            // image, which has bytes in each case. A loaded button picture thus gives 3, and a
            // page button named without bytes gives 1.
            EXPECT_EQ (1 + (registered ? 1 : 0) + (isButton ? 1 : 0), config.KgetImageList().size());
            if (registered)
            {
                // The entry carries the picture's bytes.
                juce::MemoryBlock entry;
                // Index 1 holds for the button as well, because its off image is added before its
                // on image.
                ASSERT_TRUE (entry.fromBase64Encoding (config.KgetImageList()[1]));
                EXPECT_EQ (image.data.toString(), entry.toString());
            }
        }
    }
}

TEST_F (ControlPageItemsTest, ButtonRegistersOffImageThenOnImage)
{
    KControlButtonComponent button;
    button.KgetOffImage().name = "off.png";
    button.KgetOffImage().data = itemsTestBytes ("OFF");
    // The on image gets a name but no bytes, so the first save registers one picture and reports
    // the other.
    button.KgetOnImage().name = "on.png";

    KCalvoriaPanelImageConfig config;
    int flag = 0;
    juce::String text;
    EXPECT_TRUE (button.KsavePanelImages (config, flag, text));

    EXPECT_EQ ("PanelImage_1", button.KgetOffImage().name);
    EXPECT_EQ ("on.png", button.KgetOnImage().name);
    EXPECT_EQ (1, config.KgetImageList().size());
    EXPECT_EQ (1, flag);
    EXPECT_EQ ("Empty Image detected. Image name:on.png\n", text);

    // The second save uses the same config, and flag and text are not reset. The off image is
    // added again although it was registered before: list entry 1 remains, the off image becomes
    // number 2 and the on image number 3. Saving twice therefore appends and renames.
    button.KgetOnImage().data = itemsTestBytes ("ON");
    EXPECT_TRUE (button.KsavePanelImages (config, flag, text));
    EXPECT_EQ ("PanelImage_2", button.KgetOffImage().name);
    EXPECT_EQ ("PanelImage_3", button.KgetOnImage().name);
}

TEST_F (ControlPageItemsTest, ClonesCarryThePicturesTheirItemsCopy)
{
    KDrawingImageComponent image, imageClone;
    // The braces fill name, bytes and the systemImage flag, in that order.
    image.KgetImage() = { "hall.png", itemsTestBytes ("PNG"), false };
    image.KobjectClone (&imageClone, true);
    EXPECT_EQ ("hall.png", imageClone.KgetImage().name);
    EXPECT_EQ (itemsTestBytes ("PNG"), imageClone.KgetImage().data);
    EXPECT_FALSE (imageClone.KgetImage().systemImage);

    // A page button hands on its image name only.
    KDrawingPageButtonComponent pageButton, pageButtonClone;
    pageButton.KgetImage() = { "next.png", itemsTestBytes ("PNG"), false };
    pageButton.KobjectClone (&pageButtonClone, true);
    EXPECT_EQ ("next.png", pageButtonClone.KgetImage().name);
    EXPECT_TRUE (pageButtonClone.KgetImage().data.isEmpty());
    // The flag is true on the clone although the source holds false, so it is not carried over any
    // more than the bytes are.
    EXPECT_TRUE (pageButtonClone.KgetImage().systemImage);

    KControlButtonComponent button, buttonClone;
    button.KgetOnImage() = { "on.png", itemsTestBytes ("ON"), false };
    button.KsetUseAux (true);
    button.KobjectClone (&buttonClone, true);
    // Unlike the page button, this class copies the bytes of its on image along with the name.
    EXPECT_EQ ("on.png", buttonClone.KgetOnImage().name);
    EXPECT_EQ (itemsTestBytes ("ON"), buttonClone.KgetOnImage().data);
    EXPECT_TRUE (buttonClone.KisUseAux());
}
