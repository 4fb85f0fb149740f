#include "bench/KBench.h"
#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "ui/setup/KDanteDeviceSetupChannelScreen.h"
#include "ui/widgets/KScrollWindow.h"

#include <array>
#include <vector>

// Benchmark "dante-channel-screen": the Dante channel screen bound to a device model with 128
// receive and 128 transmit channels, until painted in the dialog's scroll window: the first
// binding (all 256 rows become children; target under 200 ms) and a rebinding with the same
// counts (texts only). The whole screen painted at once is a figure of its own.
namespace
{
    constexpr int kDanteBenchChannels = 128;
    constexpr int kDanteBenchRebinds = 20;

    /** A discovered device reporting full channel tables. */
    class KDanteBenchDevice : public KPhysicalDevice
    {
    public:
        explicit KDanteBenchDevice (const juce::String& prefix) : KPhysicalDevice (nullptr)
        {
            for (int i = 0; i < kDanteBenchChannels; ++i)
            {
                receiveNames[(size_t) i] = prefix + " in " + juce::String (i + 1);
                transmitNames[(size_t) i] = prefix + " out " + juce::String (i + 1);
                transmitLabels[(size_t) i] = "Label " + juce::String (i + 1);
                mutes[(size_t) i] = (juce::uint8) (i % 3 == 0 ? 1 : 0);
            }
        }

        juce::int32 KgetDanteInputCount() override { return kDanteBenchChannels; }
        juce::int32 KgetDanteOutputCount() override { return kDanteBenchChannels; }
        const juce::String* KgetDanteReceiveChannelNames() override { return receiveNames.data(); }
        const juce::String* KgetDanteTransmitChannelNames() override { return transmitNames.data(); }
        const juce::String* KgetDanteTransmitChannelLabels() override { return transmitLabels.data(); }
        const juce::uint8* KgetDanteTransmitChannelMuteStates() override { return mutes.data(); }

    private:
        std::array<juce::String, kDanteBenchChannels> receiveNames, transmitNames, transmitLabels;
        std::array<juce::uint8, kDanteBenchChannels> mutes {};
    };

    /** Paints the component whole, as a window showing it would (a scroll window paints only
        the part of the screen it shows). */
    void paintDanteScreen (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
    }

    int runDanteChannelScreen (const juce::StringArray&)
    {
        const juce::String name ("dante-channel-screen");
        KDanteBenchDevice first ("A"), second ("B");
        KDanteConnectionDetailDevice firstModel (&first), secondModel (&second);

        KDanteDeviceSetupChannelScreen screen;
        screen.setSize (576, 100);
        // The scroll window of the setup dialogs at their made size (600 by 460).
        KScrollWindow window;
        window.setViewedComponent (&screen, false);
        window.setSize (596, 381);
        const double firstBindMs = KBench::KtimeMilliseconds ([&] { screen.KsetDanteDevice (&firstModel, true); });
        const double firstPaintMs = KBench::KtimeMilliseconds ([&] { paintDanteScreen (window); });
        const double wholePaintMs = KBench::KtimeMilliseconds ([&] { paintDanteScreen (screen); });

        std::vector<double> rebinds, binds;
        for (int i = 0; i < kDanteBenchRebinds; ++i)
        {
            const double bindMs = KBench::KtimeMilliseconds ([&] { screen.KsetDanteDevice (i % 2 == 0 ? &secondModel : &firstModel, true); });
            binds.push_back (bindMs);
            rebinds.push_back (bindMs + KBench::KtimeMilliseconds ([&] { paintDanteScreen (window); }));
        }
        screen.KreleaseDanteDevice();

        KBench::KprintFigure (name, "first-bind", firstBindMs + firstPaintMs, "ms");
        KBench::KprintFigure (name, "first-bind-without-paint", firstBindMs, "ms");
        KBench::KprintFigure (name, "paint-all-256-rows", wholePaintMs, "ms");
        KBench::KprintFigure (name, "rebind-p50", KBench::Kmedian (rebinds), "ms");
        KBench::KprintFigure (name, "rebind-p99", KBench::Kpercentile (rebinds, 99.0), "ms");
        KBench::KprintFigure (name, "rebind-without-paint-p50", KBench::Kmedian (binds), "ms");
        return 0;
    }

    const KBench::KRegistration danteChannelScreenRegistration ("dante-channel-screen",
                                                                 "bind the Dante channel screen to 128 + 128 channels and paint it, then rebind",
                                                                 runDanteChannelScreen);
}
