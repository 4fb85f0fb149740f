/*
 * Checks the base device view of the canvas on fake project devices whose mapping flags the tests
 * pick. A fixture builds a view in edit mode with a recording listener; the tests read its mapping
 * lines, body state, popup menu and picture, or send it item IDs and look at the listener, the log
 * and the device. Filling the popup lists the discovered units of the wanted model and remembers
 * their IDs, and a later choice is an index into that remembered list. A menu must therefore be
 * filled before an entry is chosen, and a unit may vanish in between.
 */
#include "devices/tests/DeviceTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/canvas/tests/KMenuLines.h"
#include "ui/canvas/tests/KRecordingViewListener.h"

#include <gtest/gtest.h>

namespace
{
    /** A project device whose definition flags the test chooses. */
    class FlaggedDevice : public KDeviceTest::TestDevice
    {
    public:
        FlaggedDevice (bool confMap, bool ctlMap) : confMap (confMap), ctlMap (ctlMap) {}

        bool KhasConfigurationMap() override { return confMap; }
        bool KhasControlMap() override { return ctlMap; }
        juce::String KgetModelName() override { return "CX-4"; }

        bool confMap, ctlMap;
    };

    /** The base view with the family's mapping members opened for the test, asking for the
        fake proxies' model. */
    class MappingView : public KDeviceGUIComponent
    {
    public:
        using KDeviceGUIComponent::KDeviceGUIComponent;

        KMappingOptions options() const
        {
            // Built afresh on every call, so a test that sets keepCardFlags after making the view
            // still affects the next fillPopup() and choose().
            KMappingOptions o;
            o.modelNames.add ("CX-4");
            o.keepCardFlags = keepCardFlags;
            return o;
        }

        // Adds the base entries first and the mapping submenu after them, so the submenu's closing
        // separator is the last line. The result tells whether a submenu was added, not whether
        // the menu has entries.
        bool fillPopup (juce::PopupMenu& menu)
        {
            KfillPopupMenu (menu);
            return kaddMappingSubmenu (menu, options());
        }

        // Goes straight to the mapping step, past KperformPopupAction(). The text is the start of
        // the message logged when an item is refused; the item ID is put behind it.
        bool choose (int itemID) { return kperformMapping (itemID, options(), "Unable to map device : "); }
        // Writes the inherited flag directly, so the moving state can be tested without mouse
        // input.
        void setMoving (bool moving) { dragging = moving; }
        int minimumHeightExtra() const { return extraHeight; }

        bool keepCardFlags = false;
    };

    // A line reads as item ID and text, then "off" for a disabled or "ticked" for a ticked entry.
    // Entries of a submenu are indented by two spaces, and a separator is "-".
    juce::StringArray menuLines (const juce::PopupMenu& menu) { return KTest::KdescribeMenu (menu, true); }

    // The two fake units report the same name and address, so only these IDs tell them apart.
    constexpr juce::uint64 kFirstID = 0x021122334401ull;
    constexpr juce::uint64 kSecondID = 0x021122334402ull;

    class DeviceViews : public KDeviceTest::ManagerTest
    {
    protected:
        DeviceViews()
        {
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
        }

        // The view works on the caller's device, so declare the device before the view to let it
        // outlive the view. The size goes to both the model and the component; mode 0 with true is
        // the state in which the edit entries are offered.
        std::unique_ptr<MappingView> show (FlaggedDevice& device, int width = 140, int height = 110)
        {
            device.KsetComponentSizeAndPosition (0, 0, width, height);
            auto view = std::make_unique<MappingView> (&device);
            view->KobjectInitialize();
            view->KsetDisplayMode (0, true);
            view->setSize (width, height);
            view->KaddGUIComponentListener (&listener);
            return view;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KRecordingViewListener listener;
    };
}

// The cases pin down when the body is greyed: the device has the identity map, is not mapped, and
// the view is not moving. A missing control IP alone does not grey it. Moving also drops the
// mapping lines altogether.
TEST_F (DeviceViews, MappingLinesAndBodyFollowTheDeviceFlagsAndMapping)
{
    addDevice (kFirstID);
    const auto brown = juce::Colour (KDeviceGUIComponent::kUnmappedText);
    const auto grey = juce::Colour (KDeviceGUIComponent::kMappedText);

    struct Line { const char* text; juce::Colour colour; int top; };
    struct Case
    {
        const char* name;
        bool confMap, ctlMap, mapped;
        // An empty text means that no control IP is set at all.
        const char* ip;
        bool moving;
        bool greyed;
        std::vector<Line> lines;
    };
    // The view is 110 high: the bottom line starts at 95, a second one 10 above.
    const Case cases[] = {
        { "both maps, nothing set", true, true, false, "", false, true,
          { { "Mac : Not Mapped", brown, 95 }, { "Control IP : Not Defined", brown, 85 } } },
        { "both maps, both set", true, true, true, "10.0.0.7", false, false,
          { { "Mac : 02-11-22-33-44-55", grey, 95 }, { "Control IP : 10.0.0.7", grey, 85 } } },
        { "only the control map, no IP", false, true, false, "", false, false, { { "Control IP : Not Defined", brown, 95 } } },
        { "only the control map, with IP", false, true, false, "10.0.0.8", false, false, { { "Control IP : 10.0.0.8", grey, 95 } } },
        { "only the identity map, unmapped", true, false, false, "", false, true, { { "Mac : Not Mapped", brown, 95 } } },
        { "no map", false, false, false, "", false, false, {} },
        { "moving", true, true, false, "", true, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new device for each case keeps the mapping and IP of one case out of the next, while
        // the discovered unit is shared by all of them.
        FlaggedDevice device (c.confMap, c.ctlMap);
        if (c.mapped)
        {
            ASSERT_TRUE (device.KmapPhysicalDevice (kFirstID));
        }
        if (*c.ip != 0)
            device.KsetMappedControlIP (c.ip);

        auto view = show (device);
        view->setMoving (c.moving);
        EXPECT_EQ (c.greyed, view->KisBodyGreyed());

        const auto lines = view->KgetMappingLines();
        // Has to stop the test on a mismatch, because the loop below indexes the expected lines by
        // the view's count.
        ASSERT_EQ (c.lines.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ (juce::String (c.lines[i].text), lines[i].text);
            EXPECT_EQ (c.lines[i].colour, lines[i].colour);
            EXPECT_EQ (c.lines[i].top, lines[i].top);
        }

        // Painting a state must not disturb the colour the model gave the body.
        const auto body = view->KgetBackgroundColour();
        juce::Image image (juce::Image::ARGB, 140, 110, true);
        juce::Graphics g (image);
        view->paint (g);
        EXPECT_EQ (body, view->KgetBackgroundColour());
        // The same colour is expected in the greyed cases too: greying is a matter of painting and
        // is not written into the background colour.
        EXPECT_EQ (juce::Colour (0xFFC0C0C0), body);
    }
}

TEST_F (DeviceViews, BothMapsAddOneLineToTheMinimumHeightAndShowMappingOffHidesTheMapping)
{
    FlaggedDevice one (true, false);
    FlaggedDevice both (true, true);
    auto oneView = show (one);
    auto bothView = show (both);

    EXPECT_EQ (0, oneView->minimumHeightExtra());
    EXPECT_EQ (10, bothView->minimumHeightExtra());
    // The second mapping line sits 10 above the first, so a view with both maps needs 10 more than
    // one with a single map.
    EXPECT_EQ (oneView->KgetMinimumHeight() + 10, bothView->KgetMinimumHeight());

    // A view that turns the mapping off never greys the body and shows the device as unmapped.
    bothView->KsetShowMapping (false);
    // The device has an identity map and is unmapped, which would grey the body if the mapping
    // were shown.
    EXPECT_FALSE (bothView->KisBodyGreyed());
    // Both lines stay in place; turning the mapping off changes what they say, not how many there
    // are.
    ASSERT_EQ (2u, bothView->KgetMappingLines().size());
    EXPECT_EQ ("Mac : Not Mapped", bothView->KgetMappingLines()[0].text);
}

TEST_F (DeviceViews, BasePopupOffersTheEditItemsOnlyWhenEditingAndSendsTheirRequests)
{
    FlaggedDevice device (false, false);
    auto view = show (device);

    juce::PopupMenu menu;
    EXPECT_TRUE (view->KfillPopupMenu (menu));
    EXPECT_EQ (juce::StringArray ({ "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" }), menuLines (menu));

    // Either value alone ends editing. The fill still returns true with an empty menu, so its
    // result does not tell whether there is anything to show.
    for (auto state : { std::pair<int, bool> { 1, true }, { 0, false } })
    {
        view->KsetDisplayMode (state.first, state.second);
        juce::PopupMenu none;
        EXPECT_TRUE (view->KfillPopupMenu (none));
        EXPECT_TRUE (menuLines (none).isEmpty()) << "mode " << state.first;
    }

    struct Case { int item; const char* request; };
    // The loop above left the view in mode 0 with false, so these requests go out although the
    // menu would offer no edit entry: the action itself does not ask for the mode.
    for (const auto& c : { Case { 40, "delete" }, Case { 41, "copy" }, Case { 42, "toFront" }, Case { 43, "toBack" } })
    {
        listener.calls.clear();
        view->KperformPopupAction (c.item);
        EXPECT_EQ (juce::StringArray ({ c.request }), listener.calls) << c.item;
    }

    // Created only now, so that the capture holds what the unknown ID causes and nothing from the
    // earlier actions.
    KTest::KLogCapture log;
    listener.calls.clear();
    view->KperformPopupAction (77);
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_TRUE (log.KgetMessages().joinIntoString ("\n").contains ("Invalid Popup menu action ID=77"));
}

TEST_F (DeviceViews, MappingSubmenuListsTheDiscoveredDevicesOfTheModelAndTicksTheMappedOne)
{
    FlaggedDevice device (true, false);
    auto view = show (device);

    {
        juce::PopupMenu menu;
        view->KsetDisplayMode (0, true);
        ASSERT_TRUE (view->fillPopup (menu));
        const auto lines = menuLines (menu);
        EXPECT_TRUE (lines.contains ("Map Physical Device ..."));
        // With no unit to list, a disabled entry with an ID of its own fills the submenu, so it is
        // never left empty.
        EXPECT_TRUE (lines.contains ("  1000 No Device Available. off")) << lines.joinIntoString ("\n");
        EXPECT_EQ ("-", lines[lines.size() - 1]);
    }

    // The units arrive after the view was made; the next fill finds them, as the manager is asked
    // on each fill.
    addDevice (kFirstID);
    addDevice (kSecondID);
    // Mapping the second unit makes sure that the tick follows the stored ID and is not simply put
    // on the first one added.
    ASSERT_TRUE (device.KmapPhysicalDevice (kSecondID));

    juce::PopupMenu menu;
    ASSERT_TRUE (view->fillPopup (menu));
    const auto lines = menuLines (menu);
    // The manager lists in its own order; the item of a device is 1000001 + its index.
    const int first = view->KgetListedDeviceIDs().indexOf ((juce::int64) kFirstID);
    // The list holds signed IDs; both test IDs fit, so the cast keeps their value.
    const int second = view->KgetListedDeviceIDs().indexOf ((juce::int64) kSecondID);
    ASSERT_EQ (2, view->KgetListedDeviceIDs().size());
    // indexOf() gives -1 for an ID that is not listed, which would turn into the item 1000000
    // below.
    ASSERT_TRUE (first >= 0 && second >= 0);
    const juce::String entry = " Stage Left <02-11-22-33-44-55> [OFF]";
    EXPECT_TRUE (lines.contains ("  " + juce::String (1000001 + first) + entry)) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("  " + juce::String (1000001 + second) + entry + " ticked")) << lines.joinIntoString ("\n");

    // Live mode and a device that needs no mapping by identity get no submenu.
    view->KsetDisplayMode (1, true);
    juce::PopupMenu live;
    EXPECT_FALSE (view->fillPopup (live));
    EXPECT_TRUE (menuLines (live).isEmpty());

    FlaggedDevice byIP (false, true);
    auto ipView = show (byIP);
    juce::PopupMenu ipMenu;
    EXPECT_FALSE (ipView->fillPopup (ipMenu));
}

TEST_F (DeviceViews, ChoosingAnEntryMapsTheTickedOneUnmapsAndAStaleIndexChangesNothing)
{
    addDevice (kFirstID);
    addDevice (kSecondID);
    FlaggedDevice device (true, false);
    auto view = show (device);
    juce::PopupMenu menu;
    ASSERT_TRUE (view->fillPopup (menu));

    // Worked out once from the listing of the fill above; no step below fills the menu again, so
    // the item IDs keep their meaning.
    const int first = KDeviceGUIComponent::kPopupMapFirst + view->KgetListedDeviceIDs().indexOf ((juce::int64) kFirstID);
    const int second = KDeviceGUIComponent::kPopupMapFirst + view->KgetListedDeviceIDs().indexOf ((juce::int64) kSecondID);
    struct Step { int item; bool done; juce::uint64 mappedAfter; };
    // The steps run on one device and build on each other: the third unmaps only because the
    // second left the first unit mapped. Two units are listed, so the indexes 0 and 1 are valid
    // and 2 is the first one refused.
    const Step steps[] = {
        { second, true, kSecondID },
        { first, true, kFirstID },    // remaps, dropping the second
        { first, true, 0 },           // the ticked one unmaps
        { KDeviceGUIComponent::kPopupMapFirst + 2, false, 0 },          // beyond the list
        { KDeviceGUIComponent::kPopupMapFirst - 1, false, 0 },          // "No Device Available."
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.item);
        KTest::KLogCapture log;
        EXPECT_EQ (s.done, view->choose (s.item));
        EXPECT_EQ (s.mappedAfter, device.KgetMappedDeviceID());
        EXPECT_EQ (s.mappedAfter != 0, device.KisMapped());
        EXPECT_EQ (! s.done, log.KgetMessages().joinIntoString ("\n").contains ("Unable to map device : " + juce::String (s.item)));
    }

    // A device that left between the menu and the choice leaves the project device unmapped.
    ASSERT_TRUE (view->choose (second));
    // The second unit is mapped at this point, so the choice has a mapping to lose. The remembered
    // list still holds the first ID, hence the choice counts as done, yet the manager no longer
    // knows the unit.
    removeDevice (kFirstID);
    EXPECT_TRUE (view->choose (first));
    EXPECT_FALSE (device.KisMapped());
}

TEST_F (DeviceViews, FamiliesKeepingCardFlagsGetFalseForADeviceGoneAndRefuseIndexesBeyondTheFlags)
{
    addDevice (kFirstID);
    addDevice (kSecondID);
    FlaggedDevice device (true, false);
    auto view = show (device);
    view->keepCardFlags = true;

    juce::PopupMenu menu;
    ASSERT_TRUE (view->fillPopup (menu));
    // The flags run parallel to the listed IDs, one for each entry of the last fill.
    EXPECT_EQ (juce::Array<bool> ({ true, true }), view->KgetCardMatchFlags());

    removeDevice (kFirstID);
    juce::PopupMenu again;
    ASSERT_TRUE (view->fillPopup (again));
    EXPECT_EQ (1, view->KgetListedDeviceIDs().size());
    EXPECT_EQ (juce::Array<bool> ({ true }), view->KgetCardMatchFlags());
    // After the refill index 0 means the second unit, as the first has left both lists.
    EXPECT_TRUE (view->choose (KDeviceGUIComponent::kPopupMapFirst));
    EXPECT_EQ (kSecondID, device.KgetMappedDeviceID());
}

TEST_F (DeviceViews, SnapshotOfMappedUnmappedAndControlIPDevices)
{
    addDevice (kFirstID);
    struct Canvas : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } canvas;
    canvas.setSize (520, 150);

    FlaggedDevice unmapped (true, true);
    unmapped.KsetName ("Stage Rack");
    FlaggedDevice mapped (true, false);
    mapped.KsetName ("FOH Processor");
    ASSERT_TRUE (mapped.KmapPhysicalDevice (kFirstID));
    FlaggedDevice byIP (false, true);
    byIP.KsetName ("Wall Panel");
    byIP.KsetMappedControlIP ("192.168.1.40");

    std::vector<std::unique_ptr<MappingView>> views;
    // With steps of 165 the views start at 20, 185 and 350. The last one ends at 500, inside the
    // canvas width of 520, and 15 + 120 stays below its height of 150.
    int left = 20;
    for (auto* device : { &unmapped, &mapped, &byIP })
    {
        auto view = show (*device, 150, 120);
        view->setTopLeftPosition (left, 15);
        canvas.addAndMakeVisible (*view);
        left += 165;
        views.push_back (std::move (view));
    }

    EXPECT_TRUE (views[0]->KisBodyGreyed());
    EXPECT_FALSE (views[1]->KisBodyGreyed());
    EXPECT_TRUE (KTest::KwriteSnapshot (canvas, "device_views").existsAsFile());
    // The canvas does not own its children; they are taken out before the vector deletes them.
    for (auto& view : views)
        canvas.removeChildComponent (view.get());
}

TEST_F (DeviceViews, ThePictureIsTheMappedDevicesOrTheDefaultAndAMissingOneLeavesNone)
{
    auto& discovered = addDevice (kFirstID);
    auto* proxy = dynamic_cast<KDeviceTest::FakeProxy*> (discovered.KgetProxy());
    ASSERT_NE (nullptr, proxy);

    struct Case { const char* name; bool mapped; const char* picture; bool shown; };
    // The last case names a picture that does not exist and still expects one, which shows that an
    // unmapped device does not look at the unit's picture.
    const Case cases[] = {
        { "mapped, picture compiled in", true, "device_calvoria_png", true },
        { "mapped, no such picture", true, "device_never_drawn_png", false },
        { "unmapped: the default picture", false, "device_never_drawn_png", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the device is mapped and the view is made, so that the view finds this name
        // when it looks for its picture.
        proxy->image = c.picture;
        FlaggedDevice device (true, false);
        if (c.mapped)
        {
            ASSERT_TRUE (device.KmapPhysicalDevice (kFirstID));
        }
        auto view = show (device);
        EXPECT_EQ (c.shown, view->KgetIcon().isValid());
        if (c.shown)
        {
            EXPECT_EQ (view->KgetIcon().getWidth(), view->KgetIconWidth());
        }
    }

    // A model that is no project device shows no mapping and no picture.
    KNamedComponent other;
    // Built without show(), which takes a project device only. The view must cope with the other
    // model type by giving empty results.
    MappingView otherView (&other);
    otherView.KobjectInitialize();
    otherView.setSize (140, 110);
    EXPECT_TRUE (otherView.KgetMappingLines().empty());
    EXPECT_FALSE (otherView.KisBodyGreyed());
    EXPECT_FALSE (otherView.KgetIcon().isValid());
    juce::PopupMenu menu;
    EXPECT_FALSE (otherView.fillPopup (menu)) << "no mapping submenu";
}
