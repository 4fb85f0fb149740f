#pragma once

#include "dsp/KControlDSPData.h"
#include "dsp/KDSPParameterID.h"
#include "dsp/KParameterBase.h"
#include "model/KSizableComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "tests/support/KModelTestSupport.h"
#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Test support for the pages of the T4 processor's editor: a small parameter model with chosen
// blocks or entries missing, a dump of what a page's builder made, and recording stand-ins
// for the factory's controls (header only, so that every page's tests can include it).
namespace KTest
{
    //==========================================================================
    /** A small parameter model of a processor, written as the control document the real one
        is read from: by default a gain, mute, delay (codes 0 and 61) and meter block on each
        side, one entry per channel. Blocks can be added, dropped, or cut short (their entries
        end before a channel), so that a page meets a model that lacks what it asks for. */
    class KT4DataFixture
    {
    public:
        /** One block of a side: its entries are one per channel and code, channels in order. */
        struct KBlock
        {
            int side = 0;
            int blockType = 0;
            int index = 0;
            std::vector<int> codes { 0 };
            int moduleType = 0;
            int channels = -1; ///< entries for channels 0 to channels - 1; -1 for every channel
        };

        KT4DataFixture (int inputs = 4, int outputs = 8) : inputCount (inputs), outputCount (outputs)
        {
            for (int side = 0; side < 2; ++side)
            {
                Kwith ({ side, K_BLOCK_GAIN, 0, { 0 } });
                Kwith ({ side, K_BLOCK_MUTE, 0, { 0 } });
                Kwith ({ side, K_BLOCK_DELAY, 0, { 0, 61 } });
                // Meters are module type 1: only those subscribe.
                Kwith ({ side, K_BLOCK_METER, 0, { 5 }, 1 });
            }
        }

        KT4DataFixture& Kwith (const KBlock& block)
        {
            blocks.push_back (block);
            return *this;
        }

        /** Drops the block (of that side, type and index). */
        KT4DataFixture& Kwithout (int side, int blockType, int index)
        {
            blocks.erase (std::remove_if (blocks.begin(), blocks.end(),
                                          [&] (const KBlock& b) { return b.side == side && b.blockType == blockType && b.index == index; }),
                          blocks.end());
            return *this;
        }

        /** The block's entries stop before that channel. */
        KT4DataFixture& KendingBefore (int side, int blockType, int index, int channel)
        {
            for (auto& b : blocks)
                if (b.side == side && b.blockType == blockType && b.index == index)
                    b.channels = channel;
            return *this;
        }

        /** The module ID the fixture gives the block's entries (the address of its parameters). */
        static int KmoduleID (int side, int blockType, int index) { return 100 + side * 500 + blockType * 20 + index; }

        juce::String KgetDocument() const
        {
            juce::String text;
            text << "<PEMBRA_CONTROL IN_NUM=\"" << inputCount << "\" OUT_NUM=\"" << outputCount << "\" PHYSICAL_IN=\""
                 << inputCount << "\" PHYSICAL_OUT=\"" << outputCount << "\">";
            for (int side = 0; side < 2; ++side)
            {
                text << (side == 0 ? "<INPUTS>" : "<OUTPUTS>");
                for (const auto& b : blocks)
                    if (b.side == side)
                        text << blockElement (b);
                text << (side == 0 ? "</INPUTS>" : "</OUTPUTS>");
            }
            return text + "</PEMBRA_CONTROL>";
        }

        std::unique_ptr<KControlDSPData> Kbuild() const
        {
            return std::make_unique<KControlDSPData> (KgetDocument(), "T4 fixture");
        }

    private:
        juce::String blockElement (const KBlock& b) const
        {
            const juce::String keyword (KgetProcessorBlockKeyword (b.blockType));
            const int all = b.side == 0 ? inputCount : outputCount;
            const int channels = b.channels < 0 ? all : juce::jmin (all, b.channels);
            const auto moduleID = KmoduleID (b.side, b.blockType, b.index);
            juce::String text;
            text << "<" << keyword << " INDEX=\"" << b.index << "\">";
            for (int code : b.codes)
                for (int channel = 0; channel < channels; ++channel)
                    text << "<DSP_CONTROL CH=\"" << channel << "\" PEM_PROC_T=\"0\" DSP_TYPE=\"1\" MN=\"" << keyword << "_"
                         << moduleID << "\" MID=\"" << moduleID << "\" DEVICE_PERM_ID=\"1\" MT=\"" << b.moduleType
                         << "\" C=\"" << channel << "\" A=\"0\" P=\"" << code << "\"/>";
            return text + "</" + keyword + ">";
        }

        int inputCount, outputCount;
        std::vector<KBlock> blocks;
    };

    //==========================================================================
    /** What the recording controls saw, in call order: "<name> property 7=Grey",
        "<name> subscribe on", "<name> reference ...", "<name> deleted". A control's name is
        its position among the recorded controls ("c0", "c1" ...). */
    struct KT4ControlJournal
    {
        std::vector<juce::String> events;
        /** Called when a recording control is being deleted, before it goes. */
        std::function<void()> onDelete;
        int made = 0;

        /** The events of one control, without its name. */
        juce::StringArray KeventsOf (const juce::String& name) const
        {
            juce::StringArray found;
            for (const auto& e : events)
                if (e.startsWith (name + " "))
                    found.add (e.fromFirstOccurrenceOf (" ", false, false));
            return found;
        }
    };

    /** A factory control that records its property writes (after its own initialisation), its
        subscription switches, its processor reference and its deletion. */
    template <typename Control>
    class KRecordingControl : public Control
    {
    public:
        explicit KRecordingControl (KT4ControlJournal& j) : journal (j), name ("c" + juce::String (j.made++)) {}

        ~KRecordingControl() override
        {
            if (journal.onDelete)
                journal.onDelete();
            journal.events.push_back (name + " deleted");
        }

        void KobjectInitialize() override
        {
            Control::KobjectInitialize();
            recording = true;
        }

        bool KsetPropertyData (int number, const juce::var& value) override
        {
            if (recording)
                journal.events.push_back (name + " property " + juce::String (number) + "=" + value.toString());
            return Control::KsetPropertyData (number, value);
        }

        void KsetDSPSubscription (bool on) override
        {
            journal.events.push_back (name + " subscribe " + (on ? "on" : "off"));
            Control::KsetDSPSubscription (on);
        }

        void KsetChannelLinkContext (juce::uint64 deviceID, juce::int32 reserved, juce::int32 side, juce::int32 blockType,
                                     juce::uint8 blockIndex, juce::uint8 code, juce::uint8 channel, juce::uint8 second) override
        {
            journal.events.push_back (name + " reference " + juce::String::toHexString ((juce::int64) deviceID) + " "
                                      + juce::String (reserved) + " " + juce::String (side) + " " + juce::String (blockType)
                                      + " " + juce::String (blockIndex) + " " + juce::String (code) + " "
                                      + juce::String (channel) + " " + juce::String (second));
            Control::KsetChannelLinkContext (deviceID, reserved, side, blockType, blockIndex, code, channel, second);
        }

        const juce::String& KgetRecordingName() const noexcept { return name; }

    private:
        KT4ControlJournal& journal;
        juce::String name;
        bool recording = false;
    };

    /** While it lives, the factory makes recording dials, buttons, meters and LEDs. Declare it
        after the scope that registers the core's classes. */
    class KRecordingControls
    {
    public:
        KRecordingControls()
            : dials ("KControlDialComponent", maker<KControlDialComponent>()),
              buttons ("KControlButtonComponent", maker<KControlButtonComponent>()),
              meters ("KControlMeterComponent", maker<KControlMeterComponent>()),
              leds ("KControlLedComponent", maker<KControlLedComponent>())
        {
        }

        KT4ControlJournal journal;

    private:
        template <typename Control>
        KObjectConstructor maker()
        {
            return [this] (void*) { return std::make_unique<KRecordingControl<Control>> (journal); };
        }

        KScopedConstructor dials, buttons, meters, leds;
        JUCE_DECLARE_NON_COPYABLE (KRecordingControls)
    };

    //==========================================================================
    /** One line per item the builder made, in making order: its class, object ID, bounds,
        style, colours and class properties, what its first identifier is bound to (device,
        block, index, code, channel, band as the control data finds it) and its processor
        reference; then one line per view and per button of the lists and slots. */
    inline juce::StringArray KdumpT4Page (const KProcessorControlPanelT4& panel)
    {
        juce::StringArray lines;
        const auto boundsOf = [] (const KSizableComponent& s) {
            return juce::String (s.KgetX()) + "," + juce::String (s.KgetY()) + "," + juce::String (s.KgetWidth()) + ","
                   + juce::String (s.KgetHeight());
        };

        for (auto* item : panel.KgetItems())
        {
            juce::String line;
            const auto* sizable = dynamic_cast<const KSizableComponent*> (item);
            if (dynamic_cast<const KDrawingLabelComponent*> (item) != nullptr)
                line << "label";
            else if (dynamic_cast<const KControlDialComponent*> (item) != nullptr)
                line << "dial";
            else if (dynamic_cast<const KControlButtonComponent*> (item) != nullptr)
                line << "button";
            else if (dynamic_cast<const KControlMeterComponent*> (item) != nullptr)
                line << "meter";
            else if (dynamic_cast<const KControlLedComponent*> (item) != nullptr)
                line << "led";
            else
                line << "object";
            line << " " << item->KgetObjectID();
            if (sizable != nullptr)
                line << " @" << boundsOf (*sizable) << " colours " << sizable->KgetComponentColour() << "/"
                     << sizable->KgetBorderColour() << "/" << sizable->KgetTextColour();

            if (const auto* label = dynamic_cast<const KDrawingLabelComponent*> (item))
                line << " text \"" << label->KgetLabelText() << "\"";
            if (const auto* dial = dynamic_cast<const KControlDialComponent*> (item))
                line << " style " << dial->KgetDialType();
            if (const auto* button = dynamic_cast<const KControlButtonComponent*> (item))
                line << " style " << button->KgetButtonType() << " off " << button->KgetOffColour() << " texts \""
                     << button->KgetOffLabel() << "\"/\"" << button->KgetOnLabel() << "\"";

            if (const auto* control = dynamic_cast<const KControlBaseComponent*> (item))
            {
                line << " ids " << control->KgetNumParameterIDs();
                if (auto* identifier = control->KgetFirstDSPParameterID())
                {
                    int side = -1, blockType = -1;
                    juce::uint8 index = 0, channel = 0;
                    const bool found = panel.KgetControlData() != nullptr
                                       && panel.KgetControlData()->KfindParameter (identifier, &side, &blockType, &index, &channel);
                    line << " bound " << juce::String::toHexString ((juce::int64) identifier->KgetDevicePhysicalID());
                    if (found)
                        line << " side " << side << " block " << blockType << " index " << (int) index;
                    line << " code " << (int) identifier->KgetParameterNumber() << " channel "
                         << (int) identifier->KgetChannel() << " band " << (int) identifier->KgetAux();
                }
                const auto& reference = control->KgetChannelLinkContext();
                line << " reference " << juce::String::toHexString ((juce::int64) reference.deviceID) << " "
                     << reference.side << " " << reference.blockType << " " << (int) reference.blockIndex << " "
                     << (int) reference.parameterNumber << " " << (int) reference.channel << " " << (int) reference.aux;
            }
            lines.add (line);
        }

        for (auto* view : panel.KgetViews())
            lines.add ("view " + view->getBounds().toString() + (view->isVisible() ? " visible" : " hidden")
                       + (view->getParentComponent() == panel.KgetContentComponent() ? " in content" : " elsewhere"));

        for (int list = 0; list < KProcessorControlPanelT4::kNumButtonLists; ++list)
            for (auto* button : panel.KgetButtonList ((KProcessorControlPanelT4::KButtonList) list))
                lines.add ("list " + juce::String (list) + " \"" + button->getButtonText() + "\" " + button->getBounds().toString());
        for (int slot = 0; slot < KProcessorControlPanelT4::kNumSingleButtons; ++slot)
            if (auto* button = panel.KgetSingleButton (slot))
                lines.add ("slot " + juce::String (slot) + " \"" + button->getButtonText() + "\" " + button->getBounds().toString());
        return lines;
    }
    //==========================================================================
    /** The fixture with blocks whose entries carry a band too (the equalisers): each banded
        code has one entry per band and channel, the band as the entry's aux byte, each plain
        code one entry per channel. Everything else is the fixture's own. */
    class KT4BandedDataFixture : public KT4DataFixture
    {
    public:
        struct KBandedBlock
        {
            int side = 0;
            int blockType = 0;
            int index = 0;
            std::vector<int> bandCodes;
            std::vector<int> plainCodes;
            int bands = 8;
            /** Codes whose entries stop before a channel: code, first channel without one. */
            std::map<int, int> endingBefore;
        };

        explicit KT4BandedDataFixture (int inputs = 4, int outputs = 8)
            : KT4DataFixture (inputs, outputs), channelCounts { inputs, outputs }
        {
        }

        KT4BandedDataFixture& KwithBands (const KBandedBlock& block)
        {
            bandedBlocks.push_back (block);
            return *this;
        }

        juce::String KgetDocument() const
        {
            auto text = KT4DataFixture::KgetDocument();
            for (int side = 0; side < 2; ++side)
            {
                juce::String added;
                for (const auto& b : bandedBlocks)
                    if (b.side == side)
                        added << bandedElement (b);
                const juce::String end (side == 0 ? "</INPUTS>" : "</OUTPUTS>");
                text = text.replace (end, added + end);
            }
            return text;
        }

        std::unique_ptr<KControlDSPData> Kbuild() const
        {
            return std::make_unique<KControlDSPData> (KgetDocument(), "T4 banded fixture");
        }

    private:
        juce::String bandedElement (const KBandedBlock& b) const
        {
            const juce::String keyword (KgetProcessorBlockKeyword (b.blockType));
            const auto moduleID = KmoduleID (b.side, b.blockType, b.index);
            const auto entry = [&] (int channel, int band, int code) {
                juce::String e;
                e << "<DSP_CONTROL CH=\"" << channel << "\" PEM_PROC_T=\"0\" DSP_TYPE=\"1\" MN=\"" << keyword << "_" << moduleID
                  << "\" MID=\"" << moduleID << "\" DEVICE_PERM_ID=\"1\" MT=\"0\" C=\"" << channel << "\" A=\"" << band << "\" P=\""
                  << code << "\"/>";
                return e;
            };
            juce::String text;
            text << "<" << keyword << " INDEX=\"" << b.index << "\">";
            const auto has = [&b] (int code, int channel) {
                const auto end = b.endingBefore.find (code);
                return end == b.endingBefore.end() || channel < end->second;
            };
            for (int channel = 0; channel < channelCounts[b.side == 0 ? 0 : 1]; ++channel)
            {
                for (int code : b.bandCodes)
                    for (int band = 0; band < b.bands && has (code, channel); ++band)
                        text << entry (channel, band, code);
                for (int code : b.plainCodes)
                    if (has (code, channel))
                        text << entry (channel, 0, code);
            }
            return text + "</" + keyword + ">";
        }

        int channelCounts[2];
        std::vector<KBandedBlock> bandedBlocks;
    };
}

// Mixer blocks for the routing pages.
namespace KTest
{
    /** One cross-point entry of a MIXER block: its input (address channel), output (aux) and
        parameter number (5 switches the cell; 4 is the block's other list). */
    struct KT4MixerCell
    {
        int input = 0;
        int output = 0;
        int code = 5;
    };

    /** The fixture's document with a MIXER block of those cross-points added to a side. */
    inline juce::String KwithMixerBlock (const juce::String& document, int side, int index, const std::vector<KT4MixerCell>& cells)
    {
        const juce::String keyword (KgetProcessorBlockKeyword (K_BLOCK_MIXER));
        const auto moduleID = KT4DataFixture::KmoduleID (side, K_BLOCK_MIXER, index);
        juce::String block;
        block << "<" << keyword << " INDEX=\"" << index << "\">";
        for (const auto& cell : cells)
            block << "<DSP_CONTROL CH=\"" << cell.input << "\" PEM_PROC_T=\"0\" DSP_TYPE=\"1\" MN=\"" << keyword << "_"
                  << moduleID << "\" MID=\"" << moduleID << "\" DEVICE_PERM_ID=\"1\" MT=\"0\" C=\"" << cell.input
                  << "\" A=\"" << cell.output << "\" P=\"" << cell.code << "\"/>";
        block << "</" << keyword << ">";
        const juce::String end (side == 0 ? "</INPUTS>" : "</OUTPUTS>");
        return document.replace (end, block + end);
    }

    /** Every cell of a grid of inputs by outputs, parameter 5. */
    inline std::vector<KT4MixerCell> KfullMixerGrid (int inputs, int outputs)
    {
        std::vector<KT4MixerCell> cells;
        for (int input = 0; input < inputs; ++input)
            for (int output = 0; output < outputs; ++output)
                cells.push_back ({ input, output, 5 });
        return cells;
    }
}
