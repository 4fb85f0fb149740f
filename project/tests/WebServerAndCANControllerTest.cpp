/*
 * Tests two containers of control-panel pages, one for a web server and one for a CAN controller.
 * The fixture swaps constructors in the object factory for as long as its scopes live, so that CAN
 * pages read a fixed template and editors remember the page they were made for. Since the
 * containers create pages and editors through that factory too, the replacements also take effect
 * inside their own calls. The tests cover XML round trips, bus IDs, pages made from a template,
 * copying, and editor creation, including the cases where the factory yields nothing.
 */
#include "foundation/KTextConversions.h"
#include "pages/KDrawingComponent.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KProjectWebServerContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr int pagesGroupWebServerID = 130014;
    constexpr int pagesGroupCANControllerID = 130025;
    constexpr int pagesGroupWebPageID = 130015;
    constexpr int pagesGroupCANPageID = 130024;
    constexpr int pagesGroupPCPageID = 130003;

    constexpr const char* pagesGroupTemplate = "Kelvan_CAN8_xml";

    /** A CAN page that reads one fixture as its compiled-in template (none is authored). */
    struct PagesGroupCANPage : KControlPanelCANContainer
    {
        // Only the one template name is answered here. Any other goes to the base class, which
        // lets a test ask for a resource that cannot be found.
        bool KloadContainerXMLFromResource (const juce::String& resourceName) override
        {
            if (resourceName != pagesGroupTemplate)
                return KControlPanelCANContainer::KloadContainerXMLFromResource (resourceName);

            // The text has a name, a colour and one component, so that a test can tell what came
            // from the template. The colour and the component stay on the page, while the name
            // gives way to the one passed by the caller.
            return KloadTemplateText ("<KELVAN><CAN_PANEL NAME=\"Template\" BG_COLOR=\"black\">"
                                      "<COMPONENT DEF_ID=\"113004\"/></CAN_PANEL></KELVAN>", resourceName);
        }
    };

    /** A page item that writes itself as a COMPONENT element, as the page items do. */
    struct PagesGroupItem : KDrawingComponent
    {
    };

    /** An editor that remembers what it was made for. */
    struct PagesGroupEditor : KBaseObject
    {
        // The cast from void* is valid only if the pointer was a KBaseObject* when it was handed
        // to the factory; a pointer to a derived class could have a different address.
        explicit PagesGroupEditor (void* edited) : page (static_cast<KBaseObject*> (edited)) {}
        KBaseObject* page;
    };

    class WebServerAndCANControllerTest : public ::testing::Test
    {
    protected:
        // The replacements are kept in a member, because each one ends with its scope object. As
        // local variables they would be gone before the test body runs.
        WebServerAndCANControllerTest()
        {
            scopes.push_back (std::make_unique<KTest::KScopedConstructor> ("KControlPanelCANContainer",
                                                                           [] (void*) { return std::make_unique<PagesGroupCANPage>(); }));
            scopes.push_back (std::make_unique<KTest::KScopedConstructor> ("KControlCANButtonComponent",
                                                                           [] (void*) { return std::make_unique<PagesGroupItem>(); }));
        }

        /** Editors of both rows made through the factory; the made-th one (counted from 1)
            is refused when refuse says so. */
        void registerEditors (std::function<bool (int made)> refuse = nullptr)
        {
            // Each call pushes two scopes, one per class name, and a test that wants them gone
            // early has to pop two. The lambdas capture the fixture, so the scopes must not
            // outlive it.
            for (const char* className : { "KControlPanelEditor", "KMiniControlPanelEditor" })
                scopes.push_back (std::make_unique<KTest::KScopedConstructor> (className, [this, refuse] (void* extra) -> std::unique_ptr<KBaseObject> {
                    // Counted before refuse is asked, so a refused editor uses up a number as
                    // well. If the second one is refused, the next page gets number 3. The count
                    // runs on over both class names and is not reset by another registration.
                    ++editorsAsked;
                    if (refuse != nullptr && refuse (editorsAsked))
                        return nullptr;
                    return std::make_unique<PagesGroupEditor> (extra);
                }));
        }

        // A missing object or one of another class is reported together with its object ID, and
        // the caller then gets a null pointer.
        template <typename T>
        std::unique_ptr<T> make (int objectID, KBaseObject* parent = nullptr)
        {
            auto made = KObjectFactory::KcreateObjectAs<T> (objectID, parent, nullptr);
            EXPECT_NE (nullptr, made) << objectID;
            return made;
        }

        /** A page of the object ID added to the container under the name. */
        template <typename Page>
        Page* addPage (KBaseContainer& container, int objectID, const juce::String& name)
        {
            // The factory wants a KBaseObject as parent, and the container is known here only as a
            // KBaseContainer, hence the cast. The name is set before the page is added, so that
            // the container can settle duplicates at that moment.
            auto page = make<Page> (objectID, dynamic_cast<KBaseObject*> (&container));
            page->KsetName (name);
            auto* added = page.release();
            container.KaddChild (added);
            return added;
        }

        KTest::KLogCapture log { 2 };
        KProjectFileTest::ScopedProjectClasses classes;
        // Declared below the class setup and therefore destroyed before it: the replacements are
        // withdrawn while the setup they were laid over is still in place.
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> scopes;
        int editorsAsked = 0;
    };
}

TEST_F (WebServerAndCANControllerTest, ContainersAreWrittenAndReadBack)
{
    auto webServer = make<KProjectWebServerContainer> (pagesGroupWebServerID);
    webServer->KsetName ("Web & Co");
    addPage<KControlPanelWebContainer> (*webServer, pagesGroupWebPageID, "Main");
    addPage<KControlPanelWebContainer> (*webServer, pagesGroupWebPageID, "Main");   // made unique
    EXPECT_TRUE (webServer->KhasNameRegistry());

    auto freshWebServer = make<KProjectWebServerContainer> (pagesGroupWebServerID);
    KProjectFileTest::expectGoldenRoundTrip (*webServer, *freshWebServer, "pages/WEB_SERVER.xml");
    EXPECT_EQ (2, freshWebServer->KgetNumChildren());

    auto controller = make<KCANControllerContainer> (pagesGroupCANControllerID);
    controller->KsetName ("CAN");
    auto* first = addPage<KControlPanelCANContainer> (*controller, pagesGroupCANPageID, "Hall");
    // The first page carries a bus ID and a template, the second has bus ID 0 and no template, so
    // the golden file shows both forms.
    first->KsetBusID (3);
    first->KsetResourceName (pagesGroupTemplate);
    addPage<KControlPanelCANContainer> (*controller, pagesGroupCANPageID, "Foyer")->KsetBusID (0);

    auto freshController = make<KCANControllerContainer> (pagesGroupCANControllerID);
    KProjectFileTest::expectGoldenRoundTrip (*controller, *freshController, "pages/CAN_CONTROLLER.xml");
    ASSERT_EQ (2, freshController->KgetNumChildren());
    EXPECT_EQ (3, dynamic_cast<KControlPanelCANContainer*> (freshController->KgetChild (0))->KgetBusID());
}

TEST_F (WebServerAndCANControllerTest, FreeBusIDIsTheLowestUnused)
{
    // Bus IDs run from 0 to 15. With 0, 1 and 3 in use the answer is 2, the lowest gap, and with 1
    // alone it is 0. Once all sixteen are in use the answer is 99, which is no bus ID, so callers
    // have to test for it.
    const struct
    {
        std::vector<int> used;
        int free;
    } cases[] = {
        { {}, 0 },
        { { 0, 1, 3 }, 2 },
        { { 1 }, 0 },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }, 15 },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, 99 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.free);
        auto controller = make<KCANControllerContainer> (pagesGroupCANControllerID);
        for (int busID : c.used)
            addPage<KControlPanelCANContainer> (*controller, pagesGroupCANPageID, "P")->KsetBusID ((juce::uint8) busID);
        // A page of another kind holds no bus ID.
        addPage<KControlPanelPCContainer> (*controller, pagesGroupPCPageID, "PC");

        EXPECT_EQ (c.free, controller->KgetFreeBusID());
        // The loop goes one past the valid range on purpose. KisBusIDFree only tells whether a
        // page uses the ID, so 16 counts as free even though no page can be made on it. A true
        // answer does not mean that the ID is valid.
        for (int busID = 0; busID < 17; ++busID)
            EXPECT_EQ (std::find (c.used.begin(), c.used.end(), busID) == c.used.end(), controller->KisBusIDFree ((juce::uint8) busID)) << busID;
    }
}

TEST_F (WebServerAndCANControllerTest, SpecificChildIsMadeFromItsTemplateOnItsBusID)
{
    auto controller = make<KCANControllerContainer> (pagesGroupCANControllerID);
    addPage<KControlPanelCANContainer> (*controller, pagesGroupCANPageID, "Foyer")->KsetBusID (3);

    // The bus ID is not tested for being free: the callers choose it.
    auto* page = dynamic_cast<KControlPanelCANContainer*> (controller->KcreateSpecificChild (pagesGroupTemplate, "Hall", 3));
    ASSERT_NE (nullptr, page);
    EXPECT_TRUE (controller->KisChild (page));
    EXPECT_EQ (dynamic_cast<KBaseObject*> (controller.get()), page->KgetParent());
    EXPECT_EQ ("Hall (ID:3)", page->KgetName());
    EXPECT_EQ (3, page->KgetBusID());
    EXPECT_EQ (juce::String (pagesGroupTemplate), page->KgetResourceName());
    EXPECT_EQ ("black", page->KgetBackgroundColour());
    EXPECT_EQ (1, page->KgetNumChildren());
    EXPECT_EQ (2, controller->KgetNumChildren());
}

TEST_F (WebServerAndCANControllerTest, CloneKeepsTheBusIDItsTextAndTheTemplate)
{
    auto controller = make<KCANControllerContainer> (pagesGroupCANControllerID);
    auto* page = dynamic_cast<KControlPanelCANContainer*> (controller->KcreateSpecificChild (pagesGroupTemplate, "Hall", 5));
    ASSERT_NE (nullptr, page);

    // Made without a parent and never added to the controller, so its name shows what the clone
    // copied and no container can have altered it.
    auto clone = make<KControlPanelCANContainer> (pagesGroupCANPageID);
    page->KobjectClone (clone.get(), true);
    EXPECT_EQ (5, clone->KgetBusID());
    // The text starts with a space because it is attached to the name as it stands.
    EXPECT_EQ (" (ID:5)", clone->KgetBusIDText());
    EXPECT_EQ (juce::String (pagesGroupTemplate), clone->KgetResourceName());
    EXPECT_EQ ("Hall (ID:5)", clone->KgetName());

    // A later bus ID replaces the cloned suffix rather than adding to it.
    clone->KsetBusID (6);
    EXPECT_EQ ("Hall (ID:6)", clone->KgetName());
}

// A device copies its CAN controller page by page through the factory and each page's clone:
// every copied page keeps its bus ID, its bus-ID text and its template.
TEST_F (WebServerAndCANControllerTest, CopiedControllerPagesKeepTheirBusIDs)
{
    auto controller = make<KCANControllerContainer> (pagesGroupCANControllerID);
    controller->KsetName ("CAN");
    // One page comes from the template and the other is made by hand, so the copies are checked
    // with a resource name and with an empty one.
    ASSERT_NE (nullptr, controller->KcreateSpecificChild (pagesGroupTemplate, "Hall", 5));
    addPage<KControlPanelCANContainer> (*controller, pagesGroupCANPageID, "Foyer")->KsetBusID (11);

    auto copy = make<KCANControllerContainer> (pagesGroupCANControllerID);
    controller->KobjectClone (copy.get(), true);
    // Cloning the container does not bring its pages along. If it did, this second step would
    // double them and the count below would be 4.
    controller->KcopyChildrenInto (copy.get());

    ASSERT_EQ (2, copy->KgetNumChildren());
    const struct
    {
        int busID;
        const char* text;
        const char* resource;
        const char* name;
    } expected[] = {
        { 5, " (ID:5)", pagesGroupTemplate, "Hall (ID:5)" },
        { 11, " (ID:11)", "", "Foyer (ID:11)" },
    };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        auto* page = dynamic_cast<KControlPanelCANContainer*> (copy->KgetChild (i));
        ASSERT_NE (nullptr, page);
        // The copy must hold pages of its own. Shared pointers would pass the value checks below
        // and then be deleted by both containers.
        EXPECT_NE (controller->KgetChild (i), copy->KgetChild (i));
        EXPECT_EQ (expected[i].busID, page->KgetBusID());
        EXPECT_EQ (juce::String (expected[i].text), page->KgetBusIDText());
        EXPECT_EQ (juce::String (expected[i].resource), page->KgetResourceName());
        EXPECT_EQ (juce::String (expected[i].name), page->KgetName());
        // The two attributes are expected side by side at the end of the opening tag, and RESOURCE
        // is written even when it is empty.
        EXPECT_TRUE (KTest::KsavedXML (*page).contains (" BUS_ID=\"" + juce::String (expected[i].busID) + "\" RESOURCE=\""
                                                         + expected[i].resource + "\">"));
    }
}

TEST_F (WebServerAndCANControllerTest, SpecificChildThatCannotBeMadeAddsNothing)
{
    // The first two cases have a good template but a bus ID above 15; the third has a valid ID and
    // a template that cannot be loaded. They share one controller, so a page left behind by one
    // case would show up in the count of the next.
    const struct
    {
        const char* resource;
        int busID;
        const char* logged;
    } cases[] = {
        { pagesGroupTemplate, 16, "KCANControllerContainer::KcreateSpecificChild: Error creating child web panel :Kelvan_CAN8_xml ID :16" },
        { pagesGroupTemplate, 255, "KCANControllerContainer::KcreateSpecificChild: Error creating child web panel :Kelvan_CAN8_xml ID :255" },
        { "Kelvan_NONE_xml", 2, "KCANControllerContainer::KcreateSpecificChild: Error creating child web panel :Kelvan_NONE_xml ID :2" },
    };

    auto controller = make<KCANControllerContainer> (pagesGroupCANControllerID);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logged);
        EXPECT_EQ (nullptr, controller->KcreateSpecificChild (c.resource, "Hall", (juce::uint8) c.busID));
        EXPECT_EQ (0, controller->KgetNumChildren());
        EXPECT_TRUE (log.Kcontains (c.logged));
    }

    // Template and bus ID are both valid in this call, so the missing page from the factory is the
    // only cause of failure.
    KTest::KScopedConstructor noPages ("KControlPanelCANContainer", [] (void*) { return nullptr; });
    EXPECT_EQ (nullptr, controller->KcreateSpecificChild (pagesGroupTemplate, "Hall", 1));
    EXPECT_EQ (0, controller->KgetNumChildren());
    EXPECT_TRUE (log.Kcontains ("Error creating child web panel :Kelvan_CAN8_xml ID :1"));
}

TEST_F (WebServerAndCANControllerTest, OnlyTheWebServerMakesADefaultPage)
{
    auto webServer = make<KProjectWebServerContainer> (pagesGroupWebServerID);
    auto* page = webServer->KcreateDefaultChild();
    ASSERT_NE (nullptr, dynamic_cast<KControlPanelWebContainer*> (page));
    EXPECT_TRUE (webServer->KisChild (page));
    EXPECT_EQ ("Name", dynamic_cast<KNamedComponent*> (page)->KgetName());

    auto controller = make<KCANControllerContainer> (pagesGroupCANControllerID);
    // A CAN page is made with a bus ID and a template, and this call takes neither. The controller
    // refuses, logs it and stays empty.
    EXPECT_EQ (nullptr, controller->KcreateDefaultChild());
    EXPECT_EQ (0, controller->KgetNumChildren());
    EXPECT_TRUE (log.Kcontains ("KCANControllerContainer::KcreateDefaultChild: CAN Controller does not support create default child"));

    KTest::KScopedConstructor noPages ("KControlPanelWebContainer", [] (void*) { return nullptr; });
    EXPECT_EQ (nullptr, webServer->KcreateDefaultChild());
    // The page from the first call is still there. The failed attempt neither removed it nor added
    // anything.
    EXPECT_EQ (1, webServer->KgetNumChildren());
    EXPECT_TRUE (log.Kcontains ("KProjectWebServerContainer::KcreateDefaultChild: Error creating child web panel"));
}

TEST_F (WebServerAndCANControllerTest, EachPageOfTheContainersKindGetsAnEditor)
{
    const struct
    {
        const char* name;
        int containerID, pageID;
        const char* notFound;
    } cases[] = {
        { "web server", pagesGroupWebServerID, pagesGroupWebPageID, "KProjectWebServerContainer->KcreateObjectEditorForChild: Child not found!" },
        { "CAN controller", pagesGroupCANControllerID, pagesGroupCANPageID, "KCANControllerContainer->KcreateObjectEditorForChild: Child not found!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Held as the common base, so the same body can run for both containers.
        auto container = make<KBaseContainer> (c.containerID);
        auto* first = addPage<KControlPanelContainer> (*container, c.pageID, "A");
        // Placed between the two matching pages, so that the editors' indices differ from the
        // child indices: the second editor belongs to the third child.
        auto* other = addPage<KControlPanelContainer> (*container, pagesGroupPCPageID, "PC");
        auto* second = addPage<KControlPanelContainer> (*container, c.pageID, "B");

        // In the core the editors' rows build nothing: no editor, and still true.
        juce::OwnedArray<KBaseObject> editors;
        int layout = -1;
        EXPECT_TRUE (container->KcreateObjectEditor (nullptr, layout, editors));
        EXPECT_EQ (1, layout);
        EXPECT_EQ (0, editors.size());

        registerEditors();
        // Stands in for the view that the editors are placed in. They have to get it as their
        // parent, and further down it also serves as an object that is no child of the container.
        KBaseObject parentView;
        EXPECT_TRUE (container->KcreateObjectEditor (&parentView, layout, editors));
        ASSERT_EQ (2, editors.size());
        EXPECT_EQ (first, dynamic_cast<PagesGroupEditor*> (editors[0])->page);
        EXPECT_EQ (second, dynamic_cast<PagesGroupEditor*> (editors[1])->page);
        EXPECT_EQ (&parentView, editors[0]->KgetParent());

        // The container returns a raw pointer and keeps no hold on the editor, so the caller has
        // to delete it.
        std::unique_ptr<KBaseObject> editor (container->KcreateObjectEditorForChild (&parentView, second));
        ASSERT_NE (nullptr, editor);
        EXPECT_EQ (second, dynamic_cast<PagesGroupEditor*> (editor.get())->page);

        // A page of another kind, and an object that is no child, get none.
        for (KBaseObject* refused : { static_cast<KBaseObject*> (other), static_cast<KBaseObject*> (&parentView) })
        {
            // The log also holds lines from before, so the count is taken first. Each refusal must
            // add exactly one line, and that line sits at the old count as its index.
            const auto linesBefore = log.KgetMessages().size();
            EXPECT_EQ (nullptr, container->KcreateObjectEditorForChild (&parentView, refused));
            EXPECT_EQ (linesBefore + 1, log.KgetMessages().size());
            EXPECT_EQ (juce::String (c.notFound), log.KgetMessages()[linesBefore]);
        }

        // Withdraws the two editor constructors of this round. The next container starts with the
        // check that no editor is built, which would fail if they were still registered.
        scopes.pop_back();
        scopes.pop_back();
    }
}

TEST_F (WebServerAndCANControllerTest, APageWhoseEditorIsNotMadeIsSkipped)
{
    auto webServer = make<KProjectWebServerContainer> (pagesGroupWebServerID);
    for (const char* name : { "A", "B", "C" })
        addPage<KControlPanelWebContainer> (*webServer, pagesGroupWebPageID, name);

    // Refuses the second editor, the one for page "B".
    registerEditors ([] (int made) { return made == 2; });
    juce::OwnedArray<KBaseObject> editors;
    int layout = 0;
    EXPECT_TRUE (webServer->KcreateObjectEditor (nullptr, layout, editors));
    // The call still returns true and leaves no null entry for the skipped page. The array closes
    // up, so its index 1 belongs to child 2, and an editor has to be matched to its page by
    // pointer and not by position.
    ASSERT_EQ (2, editors.size());
    EXPECT_EQ (webServer->KgetChild (0), dynamic_cast<PagesGroupEditor*> (editors[0])->page);
    EXPECT_EQ (webServer->KgetChild (2), dynamic_cast<PagesGroupEditor*> (editors[1])->page);
}
