#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The benchmark program's frame: each benchmark registers itself under the name that
    scripts/run-benchmarks.sh passes on the command line, and prints one line per figure,
    "<name> <figure> <value> <unit>", plus "<name> ratio <x>" where it measures a baseline. */
namespace KBench
{
    /** Runs one benchmark; answers the process exit code (0 on success). */
    using KBenchFunction = std::function<int (const juce::StringArray& arguments)>;

    /** Registers a benchmark at static initialisation; declare one per benchmark file:
        static const KBench::KRegistration registration ("start-up", "...", runStartUp); */
    struct KRegistration
    {
        KRegistration (const char* name, const char* description, KBenchFunction function);
    };

    /** The benchmark's full size (a count of devices, modules, runs...), or the small one when
        the program runs as the test command's smoke run ("--smoke" among the arguments): each
        benchmark then runs once at a small size, to show that it still runs and prints its
        figures, which measure nothing then. */
    int KsizeFor (int full, int smoke) noexcept;

    /** Prints "<bench> <figure> <value> <unit>". */
    void KprintFigure (const juce::String& bench, const juce::String& figure, double value,
                       const juce::String& unit);

    /** Prints "<bench> ratio <x>" for a measurement against a baseline taken in the same run. */
    void KprintRatio (const juce::String& bench, double ratio);

    /** Prints p50 and p99 of the samples, "plain-p50" and "plain-p99" of the baseline taken
        in the same run, and the ratio of the two medians. */
    void KprintAgainstBaseline (const juce::String& bench, const std::vector<double>& samples,
                                const std::vector<double>& baseline, const juce::String& unit);

    /** The median of the samples (0 for none). */
    double Kmedian (std::vector<double> samples);

    /** The p-th percentile (0..100) of the samples, nearest rank (0 for none). */
    double Kpercentile (std::vector<double> samples, double p);

    /** Milliseconds taken by one call of the function, measured on the high-resolution clock. */
    double KtimeMilliseconds (const std::function<void()>& function);

    /** HOME pointed at a fresh folder while a benchmark runs, so that it never reads or
        writes the user's own settings; both are put back when it goes. */
    class KScopedBenchHome
    {
    public:
        KScopedBenchHome();
        ~KScopedBenchHome();

    private:
        juce::File folder;
        juce::String previous;
        JUCE_DECLARE_NON_COPYABLE (KScopedBenchHome)
    };
}
