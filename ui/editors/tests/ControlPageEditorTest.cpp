/*
 * Drives a page editor and a run-time page display through simulated drops, property changes and
 * mode switches, then checks the page model, the views, the drawn pixels and the messages shown.
 * The ControlPage fixture owns two pages: the one under test, and another whose controls serve as
 * the source of dragged views. A test calls open() to build the editor, sends drag data through
 * drop() or dropViews(), and reads the result from the page's children, the views found by
 * viewOf(), and the warnings the answerer recorded. ControlPageDisplay reuses the same pages but
 * builds a KControlDisplay with show() instead. Teardown has a fixed order: the views go first,
 * then the controls and their undo copies, then the base world.
 */
#include "definitions/KSmallDefinitions.h"
#include "foundation/KLocalizedText.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "model/KNamedComponent.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "project/KControlPanelTouchContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "project/KProjectPreset.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestPictures.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KControlPanelEditor.h"

// The control page editor: placement on the grid inside the page, the refusals of restricted
// pages, the background, live mode; and the run-time control display.
namespace
{
    using PageDragKinds = KComponentSelectionDisplay;
    using KControlViewsTest::kLevel;
    using KControlViewsTest::kViewDevice;

    // The fixture puts dial, Pembra and preset button definitions with these IDs in the control
    // library. kPageButtonItem has no definition there and is used only to create an object
    // directly.
    constexpr int kPageDial = 112000;
    constexpr int kPagePembraDial = 112001;
    constexpr int kPageOtherPembraDial = 112002;
    constexpr int kPageButtonItem = 112016;
    constexpr int kPagePresetButton = 112012;
    constexpr int kPageDialView = 501301;
    constexpr int kPageLuaDriverOwner = 130026;

    using KControlViewsTest::KmakeControlDefinition;

    juce::String pageMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }

    /** A control that writes down the editor's calls of its mode switch (not the calls the
        control makes of itself while it re-binds). */
    class PageRecordingControl : public KControlDialComponent
    {
    public:
        void KunbindFromModule() override { note ("detach"); KControlDialComponent::KunbindFromModule(); }
        void KreleaseAllDSPProxy() override { note ("release"); KControlDialComponent::KreleaseAllDSPProxy(); }
        bool kremapAllDSPProxy() override
        {
            // The note comes before the flag is set, so the remap itself is written down. The flag
            // then silences whatever the base class calls on this object until the setter puts it
            // back on return.
            note ("remap");
            const juce::ScopedValueSetter<bool> busy (inside, true);
            return KControlDialComponent::kremapAllDSPProxy();
        }
        void KupdateParameterDescription() override { note ("describe"); KControlDialComponent::KupdateParameterDescription(); }
        void KsetCurrentValue (const juce::var& value) override
        {
            // A void value is logged under its own text because leaving live mode clears the
            // control with one, and a test must tell that from a real value arriving.
            note (value.isVoid() ? "value void" : "value");
            KControlDialComponent::KsetCurrentValue (value);
        }

        juce::StringArray calls;

    private:
        void note (const char* call)
        {
            if (! inside)
                calls.add (call);
        }

        bool inside = false;
    };

    /** Hears the display's page requests, one line each: "<name> page 3", "<name> logout". */
    class PageRecordingHost : public KControlPanelPageChangeListener
    {
    public:
        // The journal is held by reference so that several hosts can write into one list, which
        // makes the order between hosts visible. It has to outlive the hosts.
        PageRecordingHost (juce::String hostName, juce::StringArray& journal) : name (std::move (hostName)), calls (journal) {}

        void KpageChangeRequestHandler (const juce::String& pageName) override
        {
            calls.add (name + " page " + pageName);
            // The hook runs after the line is written, so a host that unregisters itself inside it
            // still leaves a trace of the call.
            if (onCall)
                onCall();
        }
        // Page and panel logouts leave different lines, so a test sees which of the two requests
        // reached the host.
        void KpageLogoutRequestHandler() override { calls.add (name + " page logout"); }
        void KpanelLogoutRequestHandler() override { calls.add (name + " panel logout"); }

        juce::String name;
        juce::StringArray& calls;
        std::function<void()> onCall;
    };

    /** A page picture: the left half red, the right half blue. */
    juce::MemoryBlock pagePicture (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            // The graphics context ends with this block, so drawing is finished before the image
            // is encoded below.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::red);
            g.setColour (juce::Colours::blue);
            // Taking the rest of the width instead of half leaves no gap at odd sizes: for width 5
            // the red part is 2 wide and the blue part 3.
            g.fillRect (width / 2, 0, width - width / 2, height);
        }
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }

    /** How many pixels of the area have exactly the colour. */
    int pagePixelCount (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // The match is on the full ARGB value, so antialiased edge pixels of text do not count.
        // Callers that look for text should expect a lower number than the eye sees.
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getARGB() == colour.getARGB() ? 1 : 0;
        return count;
    }

    // Shared set-up for both the editor and the display tests. The editor is not built here,
    // because each test first chooses whether the page is restricted.
    class ControlPage : public KControlViewsTest::KControlViewWorld
    {
    protected:
        ControlPage()
        {
            KControlViews::KregisterConstructors();
            // The owner gets its ID before a page is attached to it, so a page never sees it
            // without one.
            luaOwner.KsetObjectID (kPageLuaDriverOwner);
            page.KobjectInitialize();
            page.KsetContainerSize (805, 480);
            otherPage.KobjectInitialize();
            otherPage.KsetContainerSize (805, 480);
            // The source page has the Lua owner from the start, so it can hold Pembra controls
            // that a restricted target page will refuse.
            otherPage.KsetParent (&luaOwner);
        }

        /** The pages' controls (also those kept for undo) give back their proxies while the
            proxies still exist. */
        void TearDown() override
        {
            // Views refer to the controls they show, so the editor and the source views are
            // destroyed before the pages are emptied.
            editor.reset();
            sources.clear();
            // The two pages have different classes. The casts to their common base let one loop
            // handle both.
            for (auto* each : { static_cast<KControlPanelContainer*> (&page), static_cast<KControlPanelContainer*> (&otherPage) })
            {
                each->KremoveAllChildren();
                // Emptying the page is not enough, since removed controls can live on in the undo
                // buffer and would hold their proxies past the base teardown.
                each->KclearUndoBuffer();
            }
            KControlViewWorld::TearDown();
        }

        /** The page accepts every control type when a Lua driver owns it. */
        void open (bool restricted)
        {
            // Having no parent is what makes the page restricted. This is settled before the
            // editor is built, so the editor finds the page in its final state.
            page.KsetParent (restricted ? nullptr : &luaOwner);
            editor = std::make_unique<KControlPanelEditor> (&page);
            // The editor is exactly as large as the page, so the points given to drop() can be
            // read as page coordinates.
            editor->setSize (page.KgetContainerWidth(), page.KgetContainerHeight());
            editor->KinstantiateContainerGUIComponent();
        }

        void drop (int kind, void* payload, juce::Point<int> at)
        {
            // The payload is a bare pointer that stays the caller's, so it must live until the
            // drop has returned. Here it is a library definition, the dragged view list or a
            // preset on the test's stack.
            const juce::var description (new KDragAndDropData (kind, payload));
            const juce::DragAndDropTarget::SourceDetails details (description, nullptr, at);
            // Asks first, as JUCE does before it delivers a drop. A failed ASSERT leaves only this
            // helper, so the test itself runs on with nothing dropped.
            ASSERT_TRUE (editor->isInterestedInDragSource (details));
            editor->itemDropped (details);
        }

        /** Drags the views (kind 7) onto the editor at the point. */
        void dropViews (const juce::Array<KGUIComponent*>& views, juce::Point<int> at)
        {
            // The payload points at this shared list, so it is filled before the drop and emptied
            // afterwards; otherwise it would keep pointers to views that die with the test.
            gDraggedComponents = views;
            drop (KDragAndDropData::kDragKindComponents, &gDraggedComponents, at);
            gDraggedComponents.clear();
        }

        /** A dial of the definition on the other page at (x, y), 60 x 40, with its view. */
        KGUIComponent* sourceView (int definition, int x, int y)
        {
            // Ownership is split: the control goes to the other page and the view to the sources
            // list. The caller gets a plain pointer that is valid until teardown.
            auto control = KObjectFactory::KcreateObjectAs<KControlDialComponent> (definition, &otherPage, nullptr);
            EXPECT_NE (nullptr, control);
            control->KsetComponentSizeAndPosition (x, y, 60, 40);
            // The view is made while the unique_ptr still holds the control. Releasing it to the
            // page afterwards does not move the object, so the view's pointer stays good.
            sources.push_back (std::make_unique<KControlViewsTest::KTestDialView> (control.get()));
            otherPage.KaddChild (control.release());
            return sources.back().get();
        }

        /** A dial on the page bound to the level of the test module on the test device; with
            module type 1 it is one that subscribes. */
        KControlDialComponent* addBoundDial (int x, int y, juce::uint8 moduleType = 3)
        {
            // The identifier is finished before it is handed over, and the cache and key set are
            // rebuilt once it is in place. A module type set after the hand-over would leave them
            // describing the old one.
            auto dial = KObjectFactory::KcreateObjectAs<KControlDialComponent> (kPageDial, &page, nullptr);
            auto identifier = KControlViewsTest::KmakeViewIdentifier (kLevel);
            identifier->KsetModuleType (moduleType);
            // The key is refreshed after the module type is changed, so that the two agree.
            identifier->KupdateParameterKey();
            dial->KappendDSPParameterID (std::move (identifier));
            dial->KupdateDSPParameterCache();
            dial->KrebuildParameterKeySet();
            dial->KsetComponentSizeAndPosition (x, y, 80, 80);
            // The pointer is taken before release() empties the unique_ptr. From then on the page
            // owns the dial.
            auto* raw = dial.get();
            page.KaddChild (dial.release());
            return raw;
        }

        // Copies the child pointers, so a loop over the result does not depend on the page's own
        // list.
        std::vector<KBaseObject*> pageItems() const
        {
            std::vector<KBaseObject*> items;
            for (int i = 0; i < page.KgetNumChildren(); ++i)
                items.push_back (page.KgetChild (i));
            return items;
        }

        juce::Point<int> positionOf (int index) const
        {
            // A child without a size gives (-1, -1), which no expected position in these tests
            // equals, so the comparison fails instead of crashing.
            auto* item = dynamic_cast<KSizableComponent*> (page.KgetChild (index));
            return item != nullptr ? juce::Point<int> (item->KgetX(), item->KgetY()) : juce::Point<int> (-1, -1);
        }

        // Looks a view up by the address of its model, which is only compared and not followed. It
        // takes the common display base so that it serves the editor and the run-time display
        // alike; null means the model has no view there.
        KGUIComponent* viewOf (KSelectableDisplay& display, KBaseObject* model)
        {
            for (int i = 0; i < display.KgetNumChildren(); ++i)
                if (auto* view = display.KgetChild (i)->KasGUIComponent(); view != nullptr && view->KgetDataModel() == model)
                    return view;
            return nullptr;
        }

        juce::StringArray warnings() const
        {
            // The messages are kept in the order they were asked, so comparing the whole list also
            // proves that no further warning appeared.
            juce::StringArray shown;
            for (const auto& request : answerer.KgetRequests())
                shown.add (request.message);
            return shown;
        }

        // The last argument decides what a restricted page does with the entry: the two made with
        // true are refused there, while the dial made with false is accepted as a plain control.
        KTest::KScopedDefinition dialDefinition { K_LIBRARY_CONTROL, KmakeControlDefinition (kPageDial, "Dial", false) };
        KTest::KScopedDefinition pembraDefinition { K_LIBRARY_CONTROL, KmakeControlDefinition (kPagePembraDial, "Pembra Dial", true) };
        KTest::KScopedDefinition otherPembraDefinition { K_LIBRARY_CONTROL, KmakeControlDefinition (kPageOtherPembraDial, "Pembra Fader", true) };
        KTest::KScopedDefinition presetButtonDefinition { K_LIBRARY_CONTROL, KmakeControlDefinition (kPagePresetButton, "Preset Button", false) };
        KTest::KScopedConstructor dialViews { "KGUIControlDialComponent", [] (void* extra) -> std::unique_ptr<KBaseObject> {
            // The void pointer has to be cast back to KBaseObject first, the type it was passed
            // as. Only then can dynamic_cast find the KComponent part, which may lie at another
            // address.
            return std::make_unique<KControlViewsTest::KTestDialView> (dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra)));
        } };
        // Members are destroyed in reverse order, so the owner declared here outlives the pages
        // that name it as parent, and the definitions above outlive the controls made from them.
        KNamedComponent luaOwner;
        // A page kind that takes a background colour and picture.
        KPembraControlPanelContainer page;
        KControlPanelTouchContainer otherPage;
        std::vector<std::unique_ptr<KControlViewsTest::KTestDialView>> sources;
        // Declared last and so destroyed first, even when a test ends without resetting it.
        std::unique_ptr<KControlPanelEditor> editor;
    };
}

TEST_F (ControlPage, TheHintIsDrawnExactlyWhileThePageIsEmpty)
{
    open (false);
    // Counted without the editor's tile (not editable), whose pixels could be grey too.
    const auto hintPixels = [this]
    {
        // Editing is switched off only for the snapshot and on again after it, because the drops
        // that follow need an editable editor.
        editor->KsetEditable (false);
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        editor->KsetEditable (true);
        return pagePixelCount (shot, { 10, 10, 700, 60 }, juce::Colour (KControlPanelEditor::kHintColour));
    };
    // A lower bound is enough and does not depend on the font: only pixels of exactly the hint
    // colour count, and how many there are varies with the text rendering.
    EXPECT_GT (hintPixels(), 50);

    // Dropped at y 300, well below the counted strip that ends at y 70, so a count of zero means
    // the hint is gone and not merely covered by the dial.
    drop (PageDragKinds::kDragKindControl, dialDefinition.KgetDefinition(), { 300, 300 });
    ASSERT_EQ (1, page.KgetNumChildren());
    EXPECT_EQ (0, hintPixels());

    // Removed through the page and not the editor, so the hint has to follow the model.
    page.KremoveChild (page.KgetChild (0));
    EXPECT_GT (hintPixels(), 50);
}

TEST_F (ControlPage, ADroppedControlLandsOnTheGridInsideThePage)
{
    open (false);
    drop (PageDragKinds::kDragKindControl, dialDefinition.KgetDefinition(), { 37, 45 });
    ASSERT_EQ (1, page.KgetNumChildren());
    // Positions are rounded down to steps of 10, not to the nearest: 37 becomes 30 and 45 becomes
    // 40.
    EXPECT_EQ (juce::Point<int> (30, 40), positionOf (0));
    EXPECT_EQ (1, editor->KgetSelectedComponents().size()) << "what a drop adds ends up selected";
    EXPECT_FALSE (editor->KisSelectOnAdd());

    // The right edge would pass the page's edge (805): moved to end there, then onto the grid.
    drop (PageDragKinds::kDragKindControl, dialDefinition.KgetDefinition(), { 790, 45 });
    ASSERT_EQ (2, page.KgetNumChildren());
    // The width is read from the placed control, so the expected value follows its default size.
    // With a width of 50, for example, the control would first move to 755 and then onto the grid
    // at 750.
    const int width = dynamic_cast<KSizableComponent*> (page.KgetChild (1))->KgetWidth();
    EXPECT_EQ (juce::Point<int> ((805 - width) / 10 * 10, 40), positionOf (1));
    // Still one and not two: the second drop replaces the selection instead of adding to it.
    EXPECT_EQ (1, editor->KgetSelectedComponents().size());
}

TEST_F (ControlPage, ControlsFromADevicePanelKeepTheirLayoutAndMoveLeftAsOneBlock)
{
    open (false);
    // The views span x 100 to 260, which gives the block its width of 160. Its top left corner,
    // (100, 100), is what lands at the drop point.
    juce::Array<KGUIComponent*> views { sourceView (kPageDial, 100, 100), sourceView (kPageDial, 200, 100), sourceView (kPageDial, 100, 200) };

    // The block is 160 wide: dropped at x 700 it would pass 805, so it starts at 645.
    dropViews (views, { 703, 301 });
    ASSERT_EQ (3, page.KgetNumChildren());
    // The block is moved first and each control is put on the grid afterwards: 645 becomes 640,
    // 745 becomes 740, and 301 and 401 become 300 and 400. The spacing of 100 survives because it
    // is itself a multiple of the grid.
    EXPECT_EQ (juce::Point<int> (640, 300), positionOf (0));
    EXPECT_EQ (juce::Point<int> (740, 300), positionOf (1));
    EXPECT_EQ (juce::Point<int> (640, 400), positionOf (2));
    for (auto* item : pageItems())
        EXPECT_NE (0, dynamic_cast<KBaseObject*> (item)->KgetComponentID()) << "the page gives copies fresh IDs";
    EXPECT_EQ (3, otherPage.KgetNumChildren()) << "the originals stay where they were";
    EXPECT_TRUE (warnings().isEmpty());
}

TEST_F (ControlPage, ARestrictedPageRefusesWhatItCannotHoldWithOneWarning)
{
    struct Case
    {
        const char* what;
        int kind;
        KTest::KScopedDefinition* definition;
        const char* name;
    };
    const Case cases[] = {
        { "a Pembra-only control", PageDragKinds::kDragKindControl, &pembraDefinition, "Pembra Dial" },
        { "a 3rd-party control", PageDragKinds::kDragKindThirdPartyControl, &dialDefinition, "Dial" },
        { "a generic control", PageDragKinds::kDragKindGenericControl, &dialDefinition, "Dial" },
        { "a Lua page control", PageDragKinds::kDragKindLuaPageControl, &dialDefinition, "Dial" },
    };

    open (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The count is taken anew for each case, so that exactly one new request can be proved
        // while earlier ones stay in the list.
        const auto before = answerer.KgetRequests().size();
        // Three of the cases use the plain dial, which the same page accepts at the end of this
        // test. Their refusal therefore comes from the kind of drag and not from the definition.
        drop (c.kind, c.definition->KgetDefinition(), { 100, 100 });
        EXPECT_EQ (0, page.KgetNumChildren());
        ASSERT_EQ (before + 1, answerer.KgetRequests().size());
        EXPECT_EQ (pageMessage (KControlPanelEditor::kMessageUnsupportedObject) + "\n\n    - " + c.name, answerer.KgetRequests().back().message);
    }

    // A plain control of the vendor is welcome there.
    drop (PageDragKinds::kDragKindControl, dialDefinition.KgetDefinition(), { 100, 100 });
    EXPECT_EQ (1, page.KgetNumChildren());
}

TEST_F (ControlPage, DraggedViewsThatARestrictedPageRefusesAreListedInOneWarning)
{
    open (true);
    // The allowed view stands between two refused ones, so a loop that stopped at the first
    // refusal would be caught.
    juce::Array<KGUIComponent*> views { sourceView (kPagePembraDial, 0, 0), sourceView (kPageDial, 100, 0), sourceView (kPageOtherPembraDial, 200, 0) };
    dropViews (views, { 100, 100 });

    ASSERT_EQ (1, page.KgetNumChildren()) << "the one allowed view is still added";
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    // Each refused name brings its own leading blank line and a trailing line break, so two names
    // are parted by three breaks in a row. A single refused drop from the palette has no trailing
    // break.
    EXPECT_EQ (pageMessage (KControlPanelEditor::kMessageSomeNotAdded) + "\n" + pageMessage (KControlPanelEditor::kMessageUnsupportedObject)
                   + "\n\n    - Pembra Dial\n" + "\n\n    - Pembra Fader\n",
               answerer.KgetRequests()[0].message);
}

TEST_F (ControlPage, APembraParameterAmongDraggedViewsStopsTheWholeDrop)
{
    open (true);
    auto* plain = sourceView (kPageDial, 0, 0);
    // Both views come from the plain dial definition. Only the parameter appended below makes this
    // one a Pembra control, so the check has to look at parameters as well as definitions.
    auto* pembra = sourceView (kPageDial, 100, 0);
    auto* control = dynamic_cast<KControlBaseComponent*> (pembra->KgetDataModel());
    control->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kLevel, 0, KDSPKelvanParameterID::kDSPTypeTargetPath));

    dropViews ({ plain, pembra }, { 100, 100 });
    // Unlike a refused definition, which still lets the other views in, a refused parameter keeps
    // the plain view out too.
    EXPECT_EQ (0, page.KgetNumChildren());
    EXPECT_EQ (juce::StringArray (pageMessage (KControlPanelEditor::kMessagePembraControls)), warnings());
}

TEST_F (ControlPage, ThePageColourAndPictureMakeTheBackground)
{
    struct Case
    {
        const char* colour;
        bool custom;
        juce::uint32 argb;
        bool tileChoice;
    };
    // Names are trimmed and matched in any letter case, but the name that means no colour counts
    // only in its exact spelling: "transparentBlack" is no custom background, while
    // "TransparentBlack" is a custom one that happens to be clear. An unknown name also gives a
    // clear colour, yet its tile choice differs, so that choice cannot be derived from the colour
    // value alone.
    const Case cases[] = {
        { "red", true, 0xFFFF0000, true },
        { " Red ", true, 0xFFFF0000, true },
        { "transparentBlack", false, 0, false },
        { "", false, 0, false },
        { "TransparentBlack", true, 0x00000000, false },
        { "transparentWhite", true, 0x00000000, false },
        { "no such colour", true, 0x00000000, true },
    };

    open (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour);
        ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundColour, c.colour));
        EXPECT_EQ (c.custom, editor->KhasCustomBackground());
        // The colour is compared only for custom backgrounds; for the others this test sets no
        // expectation.
        if (c.custom)
        {
            EXPECT_EQ (c.argb, editor->KgetBackgroundColour().getARGB());
        }
        EXPECT_EQ (c.tileChoice, editor->KisDarkTileChoice());
    }

    // The editor's tile is opaque: it is not drawn over a page's own colour or picture.
    KcreateCanvasResources();
    ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundColour, "red"));
    drop (PageDragKinds::kDragKindControl, dialDefinition.KgetDefinition(), { 300, 300 });
    auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
    // The pixel lies in the bottom left corner, away from the dial dropped at (300, 300), so it
    // shows the background.
    EXPECT_EQ (juce::Colours::red.getARGB(), shot.getPixelAt (5, 470).getARGB()) << "a red page is filled red in edit mode";

    // A picture wins over the colour.
    const auto file = juce::File::createTempFile (".png");
    // The picture is built twice with identical bytes, once for the data and once for the size.
    // Both temporaries live until the whole expression ends, so the data pointer is valid during
    // the write.
    ASSERT_TRUE (file.replaceWithData (pagePicture (80, 48).getData(), pagePicture (80, 48).getSize()));
    ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, file.getFullPathName()));
    // The editor reports the picture's own size. The run-time display differs here: it scales the
    // picture to the page's size when it takes it.
    EXPECT_EQ (80, editor->KgetPageImageWidth());
    EXPECT_EQ (48, editor->KgetPageImageHeight());
    // The colour property is still red, so this shows that the picture overrules it.
    EXPECT_FALSE (editor->KhasCustomBackground());
    EXPECT_TRUE (editor->KisDarkTileChoice());
    shot = editor->createComponentSnapshot (editor->getLocalBounds());
    // With the picture stretched over 805 x 480, x 800 falls in its right, blue half. Drawn
    // unstretched from the top left, the 80 pixel wide picture would not reach that point.
    EXPECT_EQ (juce::Colours::blue.getARGB(), shot.getPixelAt (800, 470).getARGB()) << "the picture is stretched over the page";

    // A picture file that is gone keeps the picture.
    file.deleteFile();
    ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, file.getFullPathName() + ".gone"));
    EXPECT_EQ (80, editor->KgetPageImageWidth());

    ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, ""));
    EXPECT_FALSE (editor->KgetPageImage().isValid());
    EXPECT_EQ (0, editor->KgetPageImageWidth());

    // A damaged picture file is read safely and shows as no picture.
    const auto damaged = juce::File::createTempFile (".png");
    const auto bytes = KTest::KwithBadPNGCrc (pagePicture (80, 48));
    ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));
    page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, damaged.getFullPathName());
    EXPECT_FALSE (editor->KgetPageImage().isValid());
    EXPECT_EQ (0, editor->KgetPageImageWidth());
    damaged.deleteFile();
}

TEST_F (ControlPage, LiveModeBindsEveryControlAndEditModeClearsItsValue)
{
    KbuildProjectModule();
    auto control = std::make_unique<PageRecordingControl>();
    // Made by hand and not by the factory, because the recording subclass is needed. That is why
    // the object ID, the initialisation and the view ID are set here step by step.
    control->KsetObjectID (kPageDial);
    control->KobjectInitialize();
    control->KsetGUIObjectID (kPageDialView);
    control->KappendDSPParameterID (KControlViewsTest::KmakeViewIdentifier (kLevel));
    control->KupdateDSPParameterCache();
    control->KrebuildParameterKeySet();
    control->KsetComponentSizeAndPosition (100, 100, 80, 80);
    auto* bound = control.get();
    // The editor is opened before the control joins the page, so the view found below was created
    // in answer to the added child.
    open (false);
    page.KaddChild (control.release());
    auto* view = dynamic_cast<KGUIControlComponent*> (viewOf (*editor, bound));
    ASSERT_NE (nullptr, view);

    // Drops the calls made during set-up, so the list holds only what the mode switch does.
    bound->calls.clear();
    editor->KsetEditMode (false);
    EXPECT_EQ (1, editor->KgetDisplayMode());
    // Old bindings are let go before new ones are made, and the description comes last so that it
    // can describe the new binding. No value is set by the switch itself.
    EXPECT_EQ ("detach release remap describe", bound->calls.joinIntoString (" "));
    ASSERT_FALSE (bound->KgetDSPProxies().isEmpty()) << "the recording proxy serves the control";
    EXPECT_EQ (1, view->KgetDisplayMode());
    EXPECT_TRUE (view->KgetEditThumb() == nullptr || ! view->KgetEditThumb()->isVisible()) << "a live control has no edit cover";

    for (auto* proxy : bound->KgetDSPProxies())
    {
        // The control needs both a received value and an online proxy before it becomes enabled.
        // The news travels through the message loop, so the test pumps messages until then, for at
        // most 10 seconds.
        dynamic_cast<KTest::KDSPRecordingProxy*> (proxy)->kmarkValueReceived();
        proxy->KsetOnlineFlag (true);
    }
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([bound] { return bound->KisEnabled(); }, 10000)) << "values arrive from the device";
    EXPECT_FALSE (bound->KgetCurrentValue().isVoid());

    bound->calls.clear();
    editor->KsetEditMode (true);
    EXPECT_EQ (0, editor->KgetDisplayMode());
    // The same two steps as on going live, but then the value is cleared in place of a remap, so
    // no stale reading stays visible while editing.
    EXPECT_EQ ("detach release value void", bound->calls.joinIntoString (" "));
    EXPECT_TRUE (bound->KgetDSPProxies().isEmpty());
}

TEST_F (ControlPage, OpenPagesGiveDroppedControlsTheParameterOfTheirKind)
{
    struct Case
    {
        int kind;
        int parameterKind;
    };
    const Case cases[] = {
        { PageDragKinds::kDragKindThirdPartyControl, KControlBaseComponent::k3rdPartyParameter },
        { PageDragKinds::kDragKindGenericControl, KControlBaseComponent::kGenericParameter },
        { PageDragKinds::kDragKindLuaPageControl, KControlBaseComponent::kLuaDriverParameter },
    };

    open (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        drop (c.kind, dialDefinition.KgetDefinition(), { 100, 100 });
        // A new child goes to the end of the page's list, so the last one is the control just
        // dropped. Earlier cases stay on the page.
        auto* control = dynamic_cast<KControlBaseComponent*> (page.KgetChild (page.KgetNumChildren() - 1));
        ASSERT_NE (nullptr, control);
        EXPECT_EQ (c.parameterKind, control->KgetParameterKind());
        ASSERT_EQ (1, control->KgetNumParameterIDs());
        // Only the 3rd-party kind has an identifier class of its own. Generic and Lua page
        // controls share one, so the parameter kind checked above is what tells those two apart.
        if (c.kind == PageDragKinds::kDragKindThirdPartyControl)
            EXPECT_NE (nullptr, dynamic_cast<KDSP3rdPartyParameterID*> (control->KgetFirstDSPParameterID()));
        else
            EXPECT_NE (nullptr, dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID()));
    }
    EXPECT_TRUE (warnings().isEmpty());
}

TEST_F (ControlPage, AControlFromThePaletteIsTheStyleItsEntryNames)
{
    enum class Made { dial, meter, button };
    struct Case
    {
        int id;
        const char* name;
        Made made;
        int style;
        int width, height;
    };
    // The object ID makes the class; the entry's name, as an element's DEF_NAME, the style.
    const Case cases[] = {
        { 112013, "HorizontalSlider", Made::dial, 3, 100, 50 },
        { 112013, "VerticalSlider", Made::dial, 2, 50, 100 },
        { 112013, "Dial", Made::dial, 1, 50, 100 },
        { 112013, "OptionDial", Made::dial, 7, 50, 100 },
        { 112013, "CompactDial", Made::dial, 8, 50, 100 },
        { 112013, "3rdPartyDial", Made::dial, 2, 50, 100 },
        { 112004, "HorizontalMeter", Made::meter, 2, 100, 50 },
        { 112004, "HorizontalPeakMeter", Made::meter, 4, 100, 50 },
        { 112004, "VerticalPeakMeter", Made::meter, 3, 50, 100 },
        { 112017, "ToggleButton", Made::button, 4, 60, 40 },
        { 112017, "ActionRoundButton", Made::button, 3, 60, 40 },
    };

    open (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The entry leaves the library at the end of each pass. That matters because several rows
        // use the same object ID with different names.
        KTest::KScopedDefinition entry (K_LIBRARY_CONTROL, KmakeControlDefinition (c.id, c.name, false));
        drop (PageDragKinds::kDragKindControl, entry.KgetDefinition(), { 100, 100 });
        auto* placed = page.KgetChild (page.KgetNumChildren() - 1);

        // Stays -1 when the placed control is not of the expected class. No row uses that style,
        // so a wrong class fails the comparison below.
        int style = -1;
        if (auto* dial = dynamic_cast<KControlDialComponent*> (placed); dial != nullptr && c.made == Made::dial)
            style = dial->KgetDialType();
        else if (auto* meter = dynamic_cast<KControlMeterComponent*> (placed); meter != nullptr && c.made == Made::meter)
            style = meter->KgetMeterType();
        else if (auto* button = dynamic_cast<KControlButtonComponent*> (placed); button != nullptr && c.made == Made::button)
            style = button->KgetButtonType();
        EXPECT_EQ (c.style, style);

        auto* sizable = dynamic_cast<KSizableComponent*> (placed);
        ASSERT_NE (nullptr, sizable);
        EXPECT_EQ (juce::Point<int> (c.width, c.height), juce::Point<int> (sizable->KgetWidth(), sizable->KgetHeight()));
    }
}

TEST_F (ControlPage, ANewThirdPartyOrGenericControlShowsTheRangeItSaves)
{
    struct Case
    {
        int kind, id;
        const char* name;
    };
    const Case cases[] = {
        { PageDragKinds::kDragKindThirdPartyControl, 115000, "3rdPartyButton" },
        { PageDragKinds::kDragKindGenericControl, 116000, "GenericPartyButton" },
    };

    open (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KScopedDefinition entry (K_LIBRARY_CONTROL, KmakeControlDefinition (c.id, c.name, false));
        drop (c.kind, entry.KgetDefinition(), { 100, 100 });
        auto* control = dynamic_cast<KControlBaseComponent*> (page.KgetChild (page.KgetNumChildren() - 1));
        ASSERT_NE (nullptr, control);

        // The identifier's range (1 and 0) with a step of 1, as its dialog's Ok would fill it.
        KObjectPropertyList shown;
        ASSERT_TRUE (control->KgetPropertyData (shown, true, true));
        // The rows are read by position, so a property inserted ahead of them would shift these
        // three checks.
        EXPECT_EQ ("1", shown[23].value.toString());
        EXPECT_EQ ("0", shown[24].value.toString());
        EXPECT_EQ ("1", shown[25].value.toString());

        juce::MemoryOutputStream saved;
        ASSERT_TRUE (control->KsaveXMLAttribute (saved, 0, 0));
        const auto text = saved.toString();
        // The leading space makes sure a whole attribute name is matched and not the tail of a
        // longer one.
        EXPECT_TRUE (text.contains (" MAX=\"1\"") && text.contains (" MIN=\"0\"") && text.contains (" STEP=\"1\"")) << text;
    }
}

TEST_F (ControlPage, LiveControlsSubscribeOnlyWhileBothSwitchesAreOn)
{
    KbuildProjectModule();
    open (false);
    auto* dial = addBoundDial (100, 100, 1);

    // Asked for while still in edit mode. The editor remembers the request, and the dial acts on
    // it only once the page goes live.
    editor->KsetControlSubscription (true, true);
    EXPECT_TRUE (editor->KhasControlSubscription());
    EXPECT_FALSE (dial->KisSubscribed()) << "a control in edit mode has nothing to subscribe";

    editor->KsetEditMode (false);
    EXPECT_TRUE (dial->KisSubscribed()) << "going live keeps the subscription that is asked for";

    // One switch off is enough to end the subscription, without leaving live mode.
    editor->KsetControlSubscription (true, false);
    EXPECT_FALSE (editor->KhasControlSubscription());
    EXPECT_FALSE (dial->KisSubscribed());

    editor->KsetControlSubscription (true, true);
    EXPECT_TRUE (dial->KisSubscribed());
}

TEST_F (ControlPage, ADroppedPresetBecomesAPresetButtonForEveryDevice)
{
    open (true);
    // The page is restricted in this test, so presets are shown to be welcome where other kinds
    // are refused. The preset lives on the stack and is only read during the drop.
    KProjectPreset preset;
    preset.KsetPresetNumber (7);
    preset.KsetPresetNameText ("Evening");
    drop (PageDragKinds::kDragKindPreset, &preset, { 55, 66 });

    ASSERT_EQ (1, page.KgetNumChildren());
    auto* button = dynamic_cast<KControlPresetButtonComponent*> (page.KgetChild (0));
    ASSERT_NE (nullptr, button);
    EXPECT_EQ (7, button->KgetPresetID());
    EXPECT_EQ ("Evening", button->KgetPresetName());
    EXPECT_TRUE (button->KisToAllDevices());
    // The grid applies to presets as well: 55 becomes 50 and 66 becomes 60.
    EXPECT_EQ (juce::Point<int> (50, 60), positionOf (0));
    auto* identifier = dynamic_cast<KDSPKelvanParameterID*> (button->KgetFirstDSPParameterID());
    // The preset brings only a number and a name, so the drop has to supply the identifier itself.
    // Its fields are checked one by one to pin down what gets saved with the button.
    ASSERT_NE (nullptr, identifier);
    EXPECT_EQ ("CPU____0", identifier->KgetModuleDefinitionName());
    EXPECT_EQ (7, identifier->KgetModuleType());
    EXPECT_EQ (0xFF, identifier->KgetChannel());
    EXPECT_EQ (1, identifier->KgetModuleID());
    EXPECT_EQ (0, identifier->KgetDevicePermID());
    EXPECT_EQ (0, identifier->KgetParameterNumber());
}

TEST_F (ControlPage, DropsAreRefusedOutsideEditModeAndOfOtherKinds)
{
    open (false);
    // The payload may be null here because the question is settled by the kind alone and nothing
    // is dropped.
    const juce::var description (new KDragAndDropData (KDragAndDropData::kDragKindIOPoints, nullptr));
    EXPECT_FALSE (editor->isInterestedInDragSource ({ description, nullptr, { 10, 10 } }));

    const juce::var palette (new KDragAndDropData (PageDragKinds::kDragKindControl, dialDefinition.KgetDefinition()));
    editor->KsetEditMode (false);
    EXPECT_FALSE (editor->isInterestedInDragSource ({ palette, nullptr, { 10, 10 } }));
    // Called without heeding the refusal above, so itemDropped() has to check the mode for itself
    // and leave the page empty.
    editor->itemDropped ({ palette, nullptr, { 10, 10 } });
    EXPECT_EQ (0, page.KgetNumChildren());

    // Edit mode is restored first, so the refusal below can only come from the editor not being
    // editable.
    editor->KsetEditMode (true);
    editor->KsetEditable (false);
    EXPECT_FALSE (editor->isInterestedInDragSource ({ palette, nullptr, { 10, 10 } }));
}

TEST_F (ControlPage, PlacingWithoutObjectOrPageIsLoggedAndRefused)
{
    KControlPanelEditor unbound (nullptr);
    auto dial = std::make_unique<KControlDialComponent>();
    // The dial stays in its unique_ptr. A refused placement must not take ownership, or the dial
    // would be deleted twice.
    EXPECT_FALSE (unbound.KdropOrPasteComponentToContainer (dial.get()));
    EXPECT_TRUE (log.Kcontains ("KControlPanelEditor::KdropOrPasteComponentToContainer: Null object or container"));
}

//==============================================================================
namespace
{
    class ControlPageDisplay : public ControlPage
    {
    protected:
        // Any size or controls the page should start with must be set before this call, because
        // the display takes its size from the page here. The caller owns the result, and as a
        // local of the test it is destroyed before TearDown empties the page.
        std::unique_ptr<KControlDisplay> show()
        {
            page.KsetParent (&luaOwner);
            auto display = std::make_unique<KControlDisplay> (&page);
            display->setSize (page.KgetContainerWidth(), page.KgetContainerHeight());
            display->KinstantiateContainerGUIComponent();
            return display;
        }

        KDrawingPageButtonComponent* addPageButton (int x, int y)
        {
            // Created straight from its object ID, without a drop, because the run-time display
            // offers no editing.
            auto button = KObjectFactory::KcreateObjectAs<KDrawingPageButtonComponent> (kPageButtonItem, &page, nullptr);
            EXPECT_NE (nullptr, button);
            button->KsetComponentSizeAndPosition (x, y, 100, 40);
            auto* raw = button.get();
            page.KaddChild (button.release());
            return raw;
        }

    };
}

TEST_F (ControlPageDisplay, AHalfSizeDisplayDrawsThePictureScaledFromTheClip)
{
    // Set to 800 instead of the fixture's 805, so that half and three-eighths sizes give whole
    // numbers. It has to come before show().
    page.KsetContainerSize (800, 480);
    const auto file = juce::File::createTempFile (".png");
    const auto bytes = pagePicture (200, 120);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, file.getFullPathName()));
    auto display = show();
    // The file is removed as soon as the display exists, so all drawing below must come from the
    // picture in memory.
    file.deleteFile();

    EXPECT_EQ (800, display->KgetPageImageWidth()) << "scaled once to the page's design size";
    EXPECT_EQ (480, display->KgetPageImageHeight());
    // At design size one display pixel is one picture pixel, so the clip is its own source.
    EXPECT_EQ (juce::Rectangle<int> (100, 50, 20, 20), display->KgetImageSourceFor ({ 100, 50, 20, 20 }));

    display->setSize (400, 240);
    // At 400 wide each display pixel covers 800 / 400 = 2 picture pixels, so both position and
    // size double.
    EXPECT_EQ (juce::Rectangle<int> (200, 100, 40, 40), display->KgetImageSourceFor ({ 100, 50, 20, 20 }));

    const auto shot = display->createComponentSnapshot (display->getLocalBounds());
    EXPECT_EQ (juce::Colours::red.getARGB(), shot.getPixelAt (5, 120).getARGB());
    EXPECT_EQ (juce::Colours::blue.getARGB(), shot.getPixelAt (395, 120).getARGB()) << "the whole picture fills the display";

    display->setSize (300, 180);
    // The factor is 800 / 300, about 2.67. Position 1 gives 2.67, cut to 2, and size 3 gives
    // exactly 8; rounding to nearest would have put the position at 3.
    EXPECT_EQ (juce::Rectangle<int> (2, 2, 8, 8), display->KgetImageSourceFor ({ 1, 1, 3, 3 })) << "truncated towards zero";
    EXPECT_FALSE (display->KhasCustomBackground()) << "the picture wins over the colour";
}

TEST_F (ControlPageDisplay, PageButtonsAskTheHostsLastAddedFirst)
{
    auto* model = addPageButton (10, 10);
    auto display = show();
    auto* button = dynamic_cast<KGUIDrawingPageButtonComponent*> (viewOf (*display, model));
    ASSERT_NE (nullptr, button);
    EXPECT_TRUE (button->KhasPageButtonListener (display.get()));

    juce::StringArray calls;
    // Both hosts write into the same journal, so its order shows who was asked first.
    PageRecordingHost first ("first", calls), second ("second", calls);
    display->KaddPageChangeListener (&first);
    display->KaddPageChangeListener (&second);
    // Adding a host a second time, or adding null, must have no effect. The journal below has one
    // line per host for each request.
    display->KaddPageChangeListener (&second);
    display->KaddPageChangeListener (nullptr);

    display->KpageChangeRequestHandler ("Lobby");
    display->KpageLogoutRequestHandler();
    display->KpanelLogoutRequestHandler();
    EXPECT_EQ ("second page Lobby|first page Lobby|second page logout|first page logout|second panel logout|first panel logout",
               calls.joinIntoString ("|"));

    // A host may leave while it is told.
    calls.clear();
    // The second host is asked first and removes itself during that call. The first host must
    // still hear "Stage", and only the first hears "Bar".
    second.onCall = [&] { display->KremovePageChangeListener (&second); };
    display->KpageChangeRequestHandler ("Stage");
    display->KpageChangeRequestHandler ("Bar");
    EXPECT_EQ ("second page Stage|first page Stage|first page Bar", calls.joinIntoString ("|"));
}

TEST_F (ControlPageDisplay, ViewsAddedLaterAreLiveAndButtonsAreHookedUp)
{
    auto display = show();
    // The display is already showing an empty page. The test touches only the model from here on,
    // so the views must be made by the display as it hears of the new children.
    auto* model = addPageButton (10, 10);
    auto dial = KObjectFactory::KcreateObjectAs<KControlDialComponent> (kPageDial, &page, nullptr);
    auto* dialModel = dial.get();
    page.KaddChild (dial.release());

    auto* button = dynamic_cast<KGUIDrawingPageButtonComponent*> (viewOf (*display, model));
    auto* dialView = dynamic_cast<KGUIControlComponent*> (viewOf (*display, dialModel));
    ASSERT_NE (nullptr, button);
    ASSERT_NE (nullptr, dialView);
    EXPECT_TRUE (button->KhasPageButtonListener (display.get()));
    EXPECT_EQ (1, button->KgetDisplayMode());
    EXPECT_FALSE (button->KisEditable());
    EXPECT_EQ (1, dialView->KgetDisplayMode());
    // Either no edit cover was ever made or it is hidden; both count as live.
    EXPECT_TRUE (dialView->KgetEditThumb() == nullptr || ! dialView->KgetEditThumb()->isVisible());

    // Asks for edit mode. The run-time display ignores the request, and its views must not be
    // switched either.
    display->KsetDisplayMode (0);
    EXPECT_EQ (1, display->KgetDisplayMode()) << "the display stays live";
    EXPECT_EQ (1, dialView->KgetDisplayMode());

    page.KremoveChild (model);
    // The removed model serves only as an address to search for, so nothing is read through it.
    EXPECT_EQ (nullptr, viewOf (*display, model));
}

TEST_F (ControlPageDisplay, TheHostRetargetsAndSubscribesThePagesControls)
{
    KbuildProjectModule();
    // Module type 1 gives a dial that can subscribe; with the helper's default the checks below
    // would not apply. It is added before show(), so its view is built along with the display.
    auto* dial = addBoundDial (100, 100, 1);
    auto display = show();

    display->KremapControlsToDevice (kViewDevice);
    EXPECT_EQ (kViewDevice, dial->KgetFirstDSPParameterID()->KgetDevicePhysicalID());
    EXPECT_FALSE (dial->KgetDSPProxies().isEmpty());

    display->KsetControlSubscription (true, true);
    EXPECT_TRUE (dial->KisSubscribed());
    // The editor test turns off the second switch and this one the first, so together they show
    // that both are needed.
    display->KsetControlSubscription (false, true);
    EXPECT_FALSE (dial->KisSubscribed());

    // Device 0 binds the control again to the module it was last attached to: offline, its
    // proxies let go, and the view's tooltip describes the control anew.
    display->KremapControlsToDevice (0);
    EXPECT_TRUE (dial->KgetDSPProxies().isEmpty());
    EXPECT_EQ (0, dial->KgetOnlineMode());
    auto* dialView = dynamic_cast<KGUIControlComponent*> (viewOf (*display, dial));
    ASSERT_NE (nullptr, dialView);
    juce::String description;
    // The expected text is asked of the control itself, so the test follows the wording instead of
    // fixing it.
    dial->KgetParameterDescriptionText (description);
    EXPECT_EQ (description, dialView->getTooltip());
}

TEST_F (ControlPageDisplay, ASamplePageInTheEditorAndAtHalfSize)
{
    page.KsetContainerSize (800, 480);
    ASSERT_TRUE (page.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundColour, "darkslategrey"));
    for (int i = 0; i < 4; ++i)
    {
        auto dial = KObjectFactory::KcreateObjectAs<KControlDialComponent> (kPageDial, &page, nullptr);
        // The dials start at x 60, 240, 420 and 600. The last one ends at 720, inside the page's
        // 800.
        dial->KsetComponentSizeAndPosition (60 + 180 * i, 120, 120, 160);
        page.KaddChild (dial.release());
    }
    addPageButton (60, 380);
    addPageButton (640, 380);

    KcreateCanvasResources();
    open (false);
    // Only the writing of the picture is checked. What it shows is meant for the eye, so a change
    // in looks does not fail this test.
    EXPECT_TRUE (KTest::KwriteSnapshot (*editor, "ControlPageEditorEditMode").existsAsFile());

    // The editor is still open, so the page now feeds two displays at once.
    auto display = show();
    juce::Component host;
    host.setSize (400, 240);
    host.addAndMakeVisible (*display);
    // The display keeps its design size of 800 x 480 and is shrunk by the scale, which fits the
    // 400 x 240 host exactly.
    display->KsetZoomScale (0.5f);
    EXPECT_TRUE (KTest::KwriteSnapshot (host, "ControlDisplayHalfSize").existsAsFile());
    // The unique_ptr owns the display and the host only shows it, so the two are parted before
    // either is destroyed.
    host.removeChildComponent (display.get());
}
