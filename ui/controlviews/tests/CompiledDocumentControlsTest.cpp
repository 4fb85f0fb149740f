#include "foundation/KResourceTable.h"
#include "model/KObjectFactory.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlMeterComponent.h"
#include "tests/support/KSampleSite.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Every button, dial and meter of every document compiled into the program (module and block
// panels, device pages, the processor's panel, pages of other makers' devices), loaded as a page
// loads it and laid out at the size its document gives: a control without a style draws nothing
// and takes no click, a toggle that looks the same on and off cannot tell the user its state, a
// slider whose cap has no height or no way to go cannot be dragged, and a meter without a type
// stays a plain bar whatever level its unit reports.
namespace
{
    // Controls and drawing items of pages are numbered in this span (the object ID table).
    constexpr int compiledControlsFirstID = 112000;
    constexpr int compiledControlsLastID = 116006;
    // A slider's cap travels at least this share of its box along its rail.
    constexpr double compiledControlsLeastTravel = 0.4;
    // The fewest segments a meter shows between silence and its top, and the least size of one.
    constexpr int compiledControlsLeastSegments = 6;
    constexpr int compiledControlsLeastSegmentSize = 2;
    // The meter view's margin on either side of its value text.
    constexpr int compiledControlsMeterMargin = 5;

    /** The XML documents compiled into the program, parsed. */
    std::vector<std::unique_ptr<juce::XmlElement>> compiledControlsDocuments()
    {
        std::vector<std::unique_ptr<juce::XmlElement>> documents;
        for (int i = 0; i < kNumResources; ++i)
        {
            const auto& entry = kResourceTable[i];
            const auto* bytes = reinterpret_cast<const char*> (entry.data);
            // Pictures and other binary resources are no text.
            if (entry.size <= 0 || bytes[0] != '<' || ! juce::CharPointer_UTF8::isValidString (bytes, entry.size))
                continue;
            const auto text = juce::String::fromUTF8 (bytes, entry.size);
            if (auto root = juce::parseXML (text))
                documents.push_back (std::move (root));
        }
        return documents;
    }

    /** Every element of a control or drawing item below the element. */
    void compiledControlsItems (const juce::XmlElement& element, std::vector<const juce::XmlElement*>& items)
    {
        for (auto* child : element.getChildIterator())
        {
            const int id = child->getIntAttribute ("DEF_ID");
            if (child->hasTagName ("COMPONENT") && id >= compiledControlsFirstID && id <= compiledControlsLastID)
                items.push_back (child);
            compiledControlsItems (*child, items);
        }
    }

    bool compiledControlsSameColour (const juce::String& a, const juce::String& b)
    {
        return a.trim().equalsIgnoreCase (b.trim()) || b.trim().isEmpty();
    }

    /** Whether a toggle or momentary button looks different on and off: its labels differ, its
        on and off pictures differ, its off colour is not its on colour, or (the plain toggle) it
        dims while on. Action buttons have one state. */
    bool compiledControlsShowsItsState (const KControlButtonComponent& button)
    {
        switch (button.KgetButtonType())
        {
            case 1: case 2: case 3: case 7: case 9: case 4:
                return true;
            case 8: case 12:
                return button.KgetOnImage().name != button.KgetOffImage().name;
            default:
                return button.KgetOnLabel() != button.KgetOffLabel()
                       || ! compiledControlsSameColour (button.KgetComponentColour(), button.KgetOffColour());
        }
    }

    /** "NAME (page)" of an item, for the messages. */
    juce::String compiledControlsWhere (const juce::XmlElement& item, const juce::XmlElement& document)
    {
        juce::String page = document.getTagName();
        for (auto* child : document.getChildIterator())
            if (child->hasAttribute ("NAME"))
            {
                page = child->getStringAttribute ("NAME");
                break;
            }
        return item.getStringAttribute ("NAME") + " (" + page + ")";
    }

    /** Every control of the class in the compiled-in documents, made and loaded as a page makes
        and loads it, handed to visit with where it stands; false when one does not load. */
    template <typename Control>
    bool compiledControlsVisit (const std::function<void (Control&, const juce::String&)>& visit)
    {
        for (const auto& document : compiledControlsDocuments())
        {
            std::vector<const juce::XmlElement*> items;
            compiledControlsItems (*document, items);
            for (const auto* item : items)
            {
                auto control = KObjectFactory::KcreateObjectAs<Control> (item->getIntAttribute ("DEF_ID"), nullptr, nullptr);
                if (control == nullptr)
                    continue;
                const auto where = compiledControlsWhere (*item, *document);
                if (! control->KloadXML (*item))
                {
                    ADD_FAILURE() << where << " does not load";
                    return false;
                }
                visit (*control, where);
            }
        }
        return true;
    }

    /** Puts the view on the page and lets it take its control's values, as a page shows it. */
    void compiledControlsShow (juce::Component& page, KGUIControlComponent& view)
    {
        view.KobjectInitialize();
        page.addAndMakeVisible (view);
        view.KsetDisplayMode (1, false);
        view.KrefreshFromModel();
    }

    class CompiledDocumentControls : public ::testing::Test
    {
    protected:
        KTest::KSampleSite site;   // the core's classes and the definition libraries
        juce::Component page;
    };
}

TEST_F (CompiledDocumentControls, EveryButtonHasAStyleAndShowsItsState)
{
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    int buttons = 0;
    juce::StringArray withoutStyle, withoutState;
    ASSERT_TRUE (compiledControlsVisit<KControlButtonComponent> ([&] (KControlButtonComponent& button, const juce::String& where) {
        ++buttons;
        if (button.KgetButtonType() < 1 || button.KgetButtonType() > 13)
            withoutStyle.add (where + " type " + juce::String (button.KgetButtonType()));
        else if (! compiledControlsShowsItsState (button))
            withoutState.add (where);
    }));
    EXPECT_GT (buttons, 1000);
    EXPECT_EQ (juce::StringArray(), withoutStyle);
    EXPECT_EQ (juce::StringArray(), withoutState);
}

TEST_F (CompiledDocumentControls, EveryDialHasAStyleAndEverySliderACapWithAWayToGo)
{
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    page.setSize (2000, 2000);
    int sliders = 0;
    juce::StringArray withoutStyle;
    ASSERT_TRUE (compiledControlsVisit<KControlDialComponent> ([&] (KControlDialComponent& dial, const juce::String& where) {
        const int style = dial.KgetDialType();
        if (style < 1 || style > KGUIControlDialComponent::kRadioStyle)
            withoutStyle.add (where + " type " + juce::String (style));
        const bool horizontal = style == 3 || style == 10;
        if (! horizontal && style != 2 && style != 9)
            return;

        SCOPED_TRACE (where.toStdString() + " style " + std::to_string (style) + " in " + std::to_string (dial.KgetWidth()) + " x "
                      + std::to_string (dial.KgetHeight()));
        ++sliders;
        KGUIControlDialComponent view (&dial);
        compiledControlsShow (page, view);
        EXPECT_EQ (dial.KgetWidth(), view.getWidth());

        auto* cap = view.KgetMainThumb();
        ASSERT_NE (nullptr, cap);
        const auto bounds = cap->getBounds();
        EXPECT_GT (bounds.getHeight(), 0);
        EXPECT_GT (bounds.getWidth(), 0);
        EXPECT_TRUE (view.getLocalBounds().contains (bounds)) << bounds.toString();

        const auto area = view.KgetArea();
        const int travel = horizontal ? area.getWidth() - bounds.getWidth() : area.getHeight() - bounds.getHeight();
        const int extent = horizontal ? view.getWidth() : view.getHeight();
        EXPECT_GE (travel, (int) (compiledControlsLeastTravel * extent));
        const auto way = horizontal ? juce::Rectangle<int> (area.getX(), bounds.getY(), area.getWidth(), bounds.getHeight())
                                    : juce::Rectangle<int> (bounds.getX(), area.getY(), bounds.getWidth(), area.getHeight());
        ASSERT_NE (nullptr, view.KgetValueLabel());
        EXPECT_FALSE (view.KgetValueLabel()->getBounds().intersects (way)) << "the value lies on the cap's way";
        page.removeChildComponent (&view);
    }));
    EXPECT_GT (sliders, 1000);
    EXPECT_EQ (juce::StringArray(), withoutStyle);
}

TEST_F (CompiledDocumentControls, EveryMeterHasATypeAndLaysItsSegmentsAlongItsLength)
{
    ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
    page.setSize (2000, 2000);
    int meters = 0;
    juce::StringArray withoutType, narrowText;
    ASSERT_TRUE (compiledControlsVisit<KControlMeterComponent> ([&] (KControlMeterComponent& meter, const juce::String& where) {
        ++meters;
        const int type = meter.KgetMeterType();
        if (type < 1 || type > 4)
        {
            withoutType.add (where + " type " + juce::String (type));
            return;
        }

        SCOPED_TRACE (where.toStdString() + " type " + std::to_string (type) + " in " + std::to_string (meter.KgetWidth()) + " x "
                      + std::to_string (meter.KgetHeight()));
        const bool vertical = type == 1 || type == 3;
        EXPECT_EQ (vertical, meter.KgetHeight() > meter.KgetWidth()) << "the segments lie across the meter's box";

        KGUIControlMeterComponent view (&meter);
        compiledControlsShow (page, view);
        EXPECT_EQ (type, view.KgetMeterType());
        EXPECT_GE (view.KgetSegmentCount(), compiledControlsLeastSegments);
        EXPECT_GE (view.KgetSegmentWidth(), compiledControlsLeastSegmentSize);
        EXPECT_GE (view.KgetSegmentHeight(), compiledControlsLeastSegmentSize);
        const auto area = view.getLocalBounds();
        EXPECT_TRUE (area.contains (view.KgetSegmentBounds (1))) << view.KgetSegmentBounds (1).toString();
        EXPECT_TRUE (area.contains (view.KgetSegmentBounds (view.KgetSegmentCount()))) << view.KgetSegmentBounds (view.KgetSegmentCount()).toString();

        // The value under the segments reads whole at the loud end of the range: a meter too
        // narrow for it showed +20 dB as "2".
        const auto loudest = meter.KgetDSPValueText (meter.KgetEffectiveMaximum());
        if (juce::Font ((float) meter.KgetFontSize()).getStringWidthFloat (loudest) > (float) (view.getWidth() - 2 * compiledControlsMeterMargin))
            narrowText.add (where + " \"" + loudest + "\" in " + juce::String (view.getWidth()));
        page.removeChildComponent (&view);
    }));
    EXPECT_GT (meters, 200);
    EXPECT_EQ (juce::StringArray(), withoutType);
    EXPECT_EQ (juce::StringArray(), narrowText);
}
