#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "pages/KControlGraphComponent.h"
#include "pages/tests/KGraphTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/controlviews/KGUIControlGraphComponent.h"
#include "ui/controlviews/KGraphViewMath.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

#include <set>

namespace
{
    // Gain in tenths of dB within +-15 dB, frequency in Hz, bandwidth in hundredths of an
    // octave within 0.05 to 4, angle in degrees.
    const char* const graphViewModule = R"XML(<DEFINITION ID="9141" NAME="GRAPHVW0" DESC="Graph view" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="1" NAME="Gain" VT="0" DEFAULT="0" D_MIN="-150" D_MAX="150" D_STEP="1" PRECISION="1" UNIT="dB"/>
      <DSP_PARAMETER ID="2" NAME="Frequency" VT="0" DEFAULT="1000" D_MIN="20" D_MAX="20000" D_STEP="1" UNIT="Hz"/>
      <DSP_PARAMETER ID="3" NAME="Bandwidth" VT="0" DEFAULT="100" D_MIN="5" D_MAX="400" D_STEP="1" PRECISION="2"/>
      <DSP_PARAMETER ID="4" NAME="Slope" VT="0" DEFAULT="0" D_MIN="0" D_MAX="8" D_STEP="1"/>
      <DSP_PARAMETER ID="5" NAME="Angle" VT="0" DEFAULT="0" D_MIN="0" D_MAX="180" D_STEP="1"/>
      <DSP_PARAMETER ID="6" NAME="Bypass" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="1"/>
      <DSP_PARAMETER ID="7" NAME="Type" VT="0" DEFAULT="0" D_MIN="0" D_MAX="3" D_STEP="1"/>
    </DEFINITION>)XML";

    constexpr int graphViewObjectID = 112010;
    constexpr juce::uint64 graphViewDevice = 0x0A0B0C0D0E08ull;

    double graphViewStoredMaximum (KCompilableComponent& module)
    {
        auto* attributes = dynamic_cast<KDSPComponentEditingAttributes*> (module.KgetEditingAttributesObject());
        double maximum = 0, minimum = 0;
        int magnitude = 0, phase = 0;
        if (attributes != nullptr)
            attributes->KgetGraphAttributes (maximum, minimum, magnitude, phase);
        return maximum;
    }

    /** Online graphs on a page, their band values played through the recording proxies. */
    class GraphView : public KControlViewsTest::KControlViewWorld
    {
    protected:
        /** A graph of the elements, each with the band count held within its range, sized
            750 x 450 (plot 600 x 400). */
        std::unique_ptr<KControlGraphComponent> makeGraph (const std::vector<int>& elements, int count)
        {
            auto graph = std::make_unique<KControlGraphComponent>();
            graph->KsetObjectID (graphViewObjectID);
            graph->KobjectInitialize();
            auto own = std::make_unique<KDSPKelvanParameterID>();
            own->KsetModuleDefinitionName ("GRAPHVW0");
            own->KsetModuleID (1);
            own->KsetModuleType (3);
            own->KsetParameterNumber (1);
            own->KsetDevicePhysicalID (graphViewDevice);
            own->KsetDevicePermID (8);
            own->KsetDSPType (KDSPKelvanParameterID::kDSPTypeNumeric);
            own->KupdateParameterKey();
            graph->KappendDSPParameterID (std::move (own));
            for (int element : elements)
                graph->KsetGraphElement (element, KPagesTest::KmakeGraphRecord (element, count, "GRAPHVW0", 5));
            graph->KsetBandCount ((juce::uint8) count);
            graph->KsetComponentSizeAndPosition (0, 0, 750, 450);
            return graph;
        }

        /** Every band proxy online with a value heard from the device. */
        static void bringOnline (KControlGraphComponent& graph)
        {
            ASSERT_TRUE (graph.kremapAllDSPProxy());
            std::set<KDSPProxy*> all;
            for (int element = 0; element < KControlGraphComponent::kNumGraphElements; ++element)
                for (int kind = 0; kind < KControlGraphComponent::kNumGraphParameterKinds; ++kind)
                    for (const auto& held : graph.KgetBandParameters (element, kind)->proxies)
                        all.insert (held.Kget());
            for (auto* proxy : all)
            {
                auto* recorded = dynamic_cast<KTest::KDSPRecordingProxy*> (proxy);
                ASSERT_NE (nullptr, recorded);
                recorded->KsetOnlineFlag (true);
                recorded->kmarkValueReceived();
            }
            // the graph hears one of them and finds every band online
            graph.changeListenerCallback (*all.begin());
            ASSERT_TRUE (graph.KisEnabled());
        }

        /** The device reports a band's value. */
        static void deviceSays (KControlGraphComponent& graph, int element, int kind, int band, int value)
        {
            auto* proxy = graph.KgetBandParameters (element, kind)->proxies[(size_t) band].Kget();
            ASSERT_NE (nullptr, proxy);
            proxy->KsetValueFromNetwork (value);
            graph.changeListenerCallback (proxy);
        }

        static juce::int32 bandValue (KControlGraphComponent& graph, int element, int kind, int band)
        {
            return graph.KgetBandParameters (element, kind)->values[(size_t) band].value;
        }

        /** The view on a live page (no editing, so no cover over the plot). */
        std::unique_ptr<KGUIControlGraphComponent> showGraph (KControlGraphComponent& graph)
        {
            page.setSize (800, 500);
            auto view = std::make_unique<KGUIControlGraphComponent> (&graph);
            view->KobjectInitialize();
            page.addAndMakeVisible (view.get());
            view->KsetDisplayMode (1, false);
            view->KrefreshFromModel();
            return view;
        }

        KTest::KScopedDefinition graphDefinition { K_LIBRARY_CONTROL, graphViewObjectID, "Graph", "Response graph" };
        KTest::KScopedDefinition graphModule { K_LIBRARY_DSP, KTest::KdspModuleDefinition (graphViewModule) };
    };
}

// A peaking band dragged up and right changes its frequency and gain only, and the gain
// stops at the parameter's maximum; a graphic-equaliser band moves only its gain.
TEST_F (GraphView, DraggedBandThumbsChangeTheirBandOnlyWithinItsLimits)
{
    auto graph = makeGraph ({ 0 }, 4);
    bringOnline (*graph);
    const int frequencies[] = { 60, 250, 1000, 4000 };
    for (int band = 0; band < 4; ++band)
    {
        deviceSays (*graph, 0, 0, band, 100);
        deviceSays (*graph, 0, 1, band, frequencies[band]);
    }
    auto view = showGraph (*graph);
    KTest::KOnDesktop shown (page);
    ASSERT_EQ (600, view->KgetPlotWidth());
    ASSERT_EQ (400, view->KgetPlotHeight());

    auto* thumb = view->KgetThumb (0, 1);
    ASSERT_NE (nullptr, thumb);
    EXPECT_EQ (juce::String ("2"), thumb->KgetLabel());
    EXPECT_EQ (KGraphViewMath::KfrequencyToX (250.0, 600), thumb->KgetCentre().x);
    EXPECT_EQ (170, thumb->KgetCentre().y);
    EXPECT_EQ (nullptr, view->KgetThumb (0, 4));

    // The mouse is placed in the view's coordinates: the thumb moves under it. 100 pixels
    // right is half a decade (250 Hz becomes about 791 Hz); 100 up is 20 dB more on a -40..40
    // plot, held at the parameter's +15 dB.
    const auto start = thumb->KgetCentre();
    KTest::KmouseDown (*view, start);
    EXPECT_TRUE (thumb->KisSelected());
    EXPECT_EQ (1, thumb->KgetDivisor());
    KTest::KmouseDrag (*view, start.translated (100, -100));
    EXPECT_EQ (juce::roundToInt (KGraphViewMath::KxToFrequency (start.x + 100 - 30, 600)), bandValue (*graph, 0, 1, 1));
    EXPECT_NEAR (791, bandValue (*graph, 0, 1, 1), 5);
    EXPECT_EQ (150, bandValue (*graph, 0, 0, 1));

    // Later movements are posted to the filter, which keeps only the newest for 40 ms; a
    // release before then drops it. (Nothing is pumped between the events: the display
    // server's own pointer, never pressed, would release the synthesized press.)
    KTest::KmouseDrag (*view, start.translated (100, -40));
    KTest::KmouseDrag (*view, start.translated (100, -20));
    const auto pending = KMouseMoveEventFilter::KgetInstance()->KgetPendingEvent();
    EXPECT_TRUE (pending.pending);
    EXPECT_EQ (3, pending.kind);
    EXPECT_EQ (100, pending.values[0]);
    EXPECT_EQ (-20, pending.values[1]);
    EXPECT_EQ (150, bandValue (*graph, 0, 0, 1));
    KTest::KmouseUp (*view, start.translated (100, -20));
    EXPECT_FALSE (KMouseMoveEventFilter::KgetInstance()->KgetPendingEvent().pending);
    EXPECT_FALSE (thumb->KisPressed());

    for (int band : { 0, 2, 3 })
    {
        SCOPED_TRACE (band);
        EXPECT_EQ (100, bandValue (*graph, 0, 0, band));
        EXPECT_EQ (frequencies[band], bandValue (*graph, 0, 1, band));
    }
    // the thumb settles where the accepted values put it
    EXPECT_EQ (KGraphViewMath::KfrequencyToX (bandValue (*graph, 0, 1, 1), 600), thumb->KgetCentre().x);
    EXPECT_EQ ((int) KGraphViewMath::KgainToY (bandValue (*graph, 0, 0, 1) / 10.0, 40.0, -40.0, 400), thumb->KgetCentre().y);
}

// A graphic-equaliser band moves only its gain, down to the parameter's minimum.
TEST_F (GraphView, GraphicEqualiserThumbsMoveOnlyTheirGain)
{
    auto graph = makeGraph ({ 7 }, 10);
    bringOnline (*graph);
    auto view = showGraph (*graph);
    KTest::KOnDesktop shown (page);
    ASSERT_NE (nullptr, view->KgetThumb (7, 9));
    EXPECT_EQ (nullptr, view->KgetThumb (7, 10));

    auto* thumb = view->KgetThumb (7, 3);
    ASSERT_NE (nullptr, thumb);
    EXPECT_EQ (0, thumb->KgetKind());
    const auto start = thumb->KgetCentre();
    KTest::KmouseDown (*view, start);
    KTest::KmouseDrag (*view, start.translated (80, 300));
    KTest::KmouseUp (*view, start.translated (80, 300));
    EXPECT_EQ (-150, bandValue (*graph, 7, 0, 3));
    EXPECT_EQ (0, bandValue (*graph, 7, 0, 2));
    EXPECT_EQ (start.x, thumb->KgetCentre().x);
    EXPECT_EQ ((int) KGraphViewMath::KgainToY (-15.0, 40.0, -40.0, 400), thumb->KgetCentre().y);

    // a click on the background deselects it
    EXPECT_TRUE (thumb->KisSelected());
    KTest::Kclick (*view, { 500, 60 });
    EXPECT_FALSE (thumb->KisSelected());
}

// A thumb of a locked view neither selects nor moves its band.
TEST_F (GraphView, LockedThumbsIgnoreTheMouse)
{
    auto graph = makeGraph ({ 0 }, 1);
    bringOnline (*graph);
    deviceSays (*graph, 0, 1, 0, 1000);
    graph->KsetNonControllable (true);
    auto view = showGraph (*graph);
    KTest::KOnDesktop shown (page);
    ASSERT_TRUE (view->KisLocked());

    auto* thumb = view->KgetThumb (0, 0);
    ASSERT_NE (nullptr, thumb);
    const auto start = thumb->KgetCentre();
    KTest::KmouseDown (*view, start);
    KTest::KmouseDrag (*view, start.translated (60, -60));
    KTest::KmouseUp (*view, start.translated (60, -60));
    EXPECT_FALSE (thumb->KisSelected());
    EXPECT_EQ (1000, bandValue (*graph, 0, 1, 0));
    EXPECT_EQ (0, bandValue (*graph, 0, 0, 0));
    EXPECT_EQ (start, thumb->KgetCentre());
}

// The right knob of a selected peaking band dragged right widens the band.
TEST_F (GraphView, HandleDragsChangeTheBandwidth)
{
    auto graph = makeGraph ({ 0 }, 2);
    bringOnline (*graph);
    deviceSays (*graph, 0, 1, 0, 1000);
    deviceSays (*graph, 0, 2, 0, 100);   // 1 octave
    auto view = showGraph (*graph);
    KTest::KOnDesktop shown (page);

    auto* thumb = view->KgetThumb (0, 0);
    ASSERT_NE (nullptr, thumb);
    view->KselectThumb (0, 0);
    ASSERT_EQ (KControlGraphThumb::kSelectedHandleWidth, thumb->getWidth());
    const int offset = thumb->KgetHandleOffset();
    EXPECT_EQ (KGraphViewMath::KgetHandleOffset ((1.0 - 0.009999999776482582) / 3.990000009536743), offset);

    const auto knob = thumb->KgetCentre().translated (offset, 0);
    KTest::KmouseDown (*view, knob);
    EXPECT_TRUE (thumb->KisHandleDrag());
    KTest::KmouseDrag (*view, knob.translated (22, 0));
    KTest::KmouseUp (*view, knob.translated (22, 0));
    // the knob moves 22 of its 55 pixels of travel further out
    const double widened = KGraphViewMath::KgetHandleParameter (3, KGraphViewMath::KgetDraggedHandleValue (22, true, offset));
    EXPECT_EQ (juce::roundToInt (widened * 100.0), bandValue (*graph, 0, 2, 0));
    EXPECT_GT (widened, 1.8);
    EXPECT_EQ (1000, bandValue (*graph, 0, 1, 0));
    EXPECT_EQ (0, bandValue (*graph, 0, 2, 1));
    EXPECT_GT (thumb->KgetHandleOffset(), offset);
}

// A band the device changes recomputes its own element only and moves its thumb.
TEST_F (GraphView, DeviceChangesRedrawOnlyTheirElement)
{
    auto graph = makeGraph ({ 0, 7 }, 4);
    bringOnline (*graph);
    auto view = showGraph (*graph);
    const int equaliser = view->KgetComputeCount (0);
    const int graphic = view->KgetComputeCount (7);

    ASSERT_NE (nullptr, view->KgetThumb (0, 2));
    deviceSays (*graph, 0, 1, 2, 5000);
    EXPECT_EQ (equaliser + 1, view->KgetComputeCount (0));
    EXPECT_EQ (graphic, view->KgetComputeCount (7));
    EXPECT_EQ (KGraphViewMath::KfrequencyToX (5000.0, 600), view->KgetThumb (0, 2)->KgetCentre().x);

    // the same value again tells nobody
    ASSERT_NE (nullptr, view->KgetThumb (0, 2));
    deviceSays (*graph, 0, 1, 2, 5000);
    EXPECT_EQ (equaliser + 1, view->KgetComputeCount (0));

    // a refresh of every band recomputes every element
    graph->KrefreshFromDSPProxy();
    EXPECT_EQ (equaliser + 2, view->KgetComputeCount (0));
    EXPECT_EQ (graphic + 1, view->KgetComputeCount (7));
}

// A stored range that is no item is shown at the nearest item and stays stored until the
// user chooses one; the choice is written to the module.
TEST_F (GraphView, GainCombosShowTheNearestItemAndWriteOnlyAChoice)
{
    const struct
    {
        double maximum, minimum;
        const char* maximumText;
        const char* minimumText;
    } cases[] = {
        { 45.0, -40.0, "+50dB", "-40dB" },
        { 90.0, -85.0, "+80dB", "-80dB" },
        { 20.0, -5.0, "+20dB", "-10dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maximum);
        KPagesTest::KGraphSettingsModule module;
        const auto element = KTest::KparseXML (R"(<COMPONENT><PRESET ID="1000"/></COMPONENT>)");
        ASSERT_NE (nullptr, element);
        module.KloadXML (*element);
        auto* attributes = dynamic_cast<KDSPComponentEditingAttributes*> (module.KgetEditingAttributes());
        ASSERT_NE (nullptr, attributes);
        attributes->KsetGraphAttributes (0, 0, c.maximum, c.minimum);

        auto graph = makeGraph ({ 0 }, 1);
        graph->KattachToModule (&module);
        module.KsetModified (false);
        auto view = showGraph (*graph);
        EXPECT_EQ (juce::String (c.maximumText), view->KgetMaximumGainCombo().getText());
        EXPECT_EQ (juce::String (c.minimumText), view->KgetMinimumGainCombo().getText());
        EXPECT_EQ (c.maximum, view->KgetMaximumGain());

        KTest::KpumpMessagesUntil ([] { return false; }, 100);
        EXPECT_EQ (c.maximum, graphViewStoredMaximum (module));
        EXPECT_FALSE (module.KisModified());

        view->KgetMaximumGainCombo().setSelectedId (5, juce::sendNotificationSync);
        EXPECT_EQ (40.0, view->KgetMaximumGain());
        EXPECT_EQ (40.0, graphViewStoredMaximum (module));
        EXPECT_TRUE (module.KisModified());
        view.reset();
        graph->KattachToModule (nullptr);
    }
}

// Automatic show settings follow the bound elements: an all-pass alone shows phase only.
TEST_F (GraphView, AutomaticCurvesFollowTheBoundElements)
{
    const struct
    {
        int element;
        bool magnitude, phase;
    } cases[] = { { 3, false, true }, { 5, true, true }, { 0, true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        auto graph = makeGraph ({ c.element }, 1);
        auto view = showGraph (*graph);
        EXPECT_EQ (c.magnitude, view->KisMagnitudeShown());
        EXPECT_EQ (c.phase, view->KisPhaseShown());
        const int expectedKind = KGraphViewMath::KgetThumbKind (c.element);
        ASSERT_NE (nullptr, view->KgetThumb (c.element, 0));
        EXPECT_EQ (expectedKind, view->KgetThumb (c.element, 0)->KgetKind());
    }

    // no bound element: a flat summed curve at 0 dB, no thumbs
    auto bare = makeGraph ({}, 1);
    auto view = showGraph (*bare);
    ASSERT_EQ (600u, view->KgetSummedCurve().magnitude.size());
    EXPECT_EQ (0.0, view->KgetSummedCurve().magnitude[300]);
    EXPECT_EQ (nullptr, view->KgetThumb (0, 0));
}

// A sample equaliser for review: four peaking bands, both shelves, a high-pass.
TEST_F (GraphView, SampleGraphSnapshot)
{
    auto graph = makeGraph ({ 0, 1, 2, 5 }, 4);
    bringOnline (*graph);
    // Bands of different elements share their device addresses here, so the values are set
    // on the graph itself.
    const int gains[] = { 60, -90, 40, -30 };
    const int frequencies[] = { 120, 450, 2500, 8000 };
    for (int band = 0; band < 4; ++band)
    {
        graph->KsetBandValue (0, 0, band, gains[band]);
        graph->KsetBandValue (0, 1, band, frequencies[band]);
        graph->KsetBandValue (0, 2, band, 100);
    }
    const int shelves[][3] = { { 1, -40, 10000 }, { 2, 50, 80 } };
    for (const auto& shelf : shelves)
    {
        graph->KsetBandValue (shelf[0], 0, 0, shelf[1]);
        graph->KsetBandValue (shelf[0], 1, 0, shelf[2]);
        graph->KsetBandValue (shelf[0], 2, 0, 100);
    }
    graph->KsetBandValue (5, 1, 0, 40);
    graph->KsetBandValue (5, 3, 0, 2);
    auto view = showGraph (*graph);
    KTest::KOnDesktop shown (page);
    view->KselectThumb (0, 2);
    EXPECT_TRUE (KTest::KwriteSnapshot (*view, "graph_view_sample").existsAsFile());
}
