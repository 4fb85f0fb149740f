/*
 * Keeps the table of benchmarks, runs the ones named on the command line and supplies their
 * timing, statistics and printing. Registrations fill the table before main; KrunBenchmarks then
 * reads the options, looks up each name and calls its function between resets of the process
 * state. The smoke flag is set before the first benchmark starts, and KsizeFor reads it from then
 * on.
 */
#include "bench/KBench.h"

#include "tests/support/KProcessState.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

namespace KBench
{
namespace
{
    struct KBenchEntry
    {
        juce::String description;
        KBenchFunction function;
    };

    // Stays false until KrunBenchmarks has read the arguments, so KsizeFor has to be called from
    // inside a benchmark, not from a static initialiser.
    bool smokeRun = false;

    // Filled during static initialisation, before main runs; a function-local static avoids
    // depending on the order in which the registering files are initialised.
    std::map<juce::String, KBenchEntry>& KbenchRegistry()
    {
        static std::map<juce::String, KBenchEntry> registry;
        return registry;
    }
}

KRegistration::KRegistration (const char* name, const char* description, KBenchFunction function)
{
    // A second registration under the same name replaces the first.
    KbenchRegistry()[name] = { description, std::move (function) };
}

int KsizeFor (int full, int smoke) noexcept
{
    return smokeRun ? smoke : full;
}

void KprintFigure (const juce::String& bench, const juce::String& figure, double value,
                   const juce::String& unit)
{
    std::printf ("%s %s %.6g %s\n", bench.toRawUTF8(), figure.toRawUTF8(), value, unit.toRawUTF8());
    // Output to a pipe or file is normally held in a buffer; flushing lets each figure appear as
    // soon as it is known.
    std::fflush (stdout);
}

void KprintRatio (const juce::String& bench, double ratio)
{
    std::printf ("%s ratio %.3g\n", bench.toRawUTF8(), ratio);
    std::fflush (stdout);
}

void KprintAgainstBaseline (const juce::String& bench, const std::vector<double>& samples,
                            const std::vector<double>& baseline, const juce::String& unit)
{
    const double median = Kmedian (samples);
    KprintFigure (bench, "p50", median, unit);
    KprintFigure (bench, "p99", Kpercentile (samples, 99), unit);
    KprintFigure (bench, "plain-p50", Kmedian (baseline), unit);
    KprintFigure (bench, "plain-p99", Kpercentile (baseline, 99), unit);
    // Above 1 the samples are slower than the baseline: medians of 6 and 4 print 1.5. The baseline
    // needs a median other than zero.
    KprintRatio (bench, median / Kmedian (baseline));
}

double Kmedian (std::vector<double> samples)
{
    return Kpercentile (std::move (samples), 50.0);
}

double Kpercentile (std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;

    // Sorts the function's own copy, so the caller's samples keep their order.
    std::sort (samples.begin(), samples.end());
    // The rank counts from 1: 20 samples at p = 90 give rank 18, index 17, and at p = 50 rank 10,
    // the lower of the two middle values. Clamping p keeps the rank within the samples, and p = 0
    // gives rank 0, which is read as the smallest.
    const auto rank = (size_t) std::ceil (juce::jlimit (0.0, 100.0, p) / 100.0 * (double) samples.size());
    return samples[rank == 0 ? 0 : rank - 1];
}

double KtimeMilliseconds (const std::function<void()>& function)
{
    const auto start = std::chrono::steady_clock::now();
    function();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli> (end - start).count();
}

int KrunBenchmarks (int argc, char** argv)
{
    auto& registry = KbenchRegistry();
    juce::StringArray names;
    for (int i = 1; i < argc; ++i)
        names.add (argv[i]);

    smokeRun = names.contains ("--smoke");
    // Removed so that it isn't looked up as a benchmark; given alone, it leaves the list empty and
    // the whole registry runs.
    names.removeString ("--smoke");

    if (names.contains ("--list"))
    {
        for (const auto& [name, entry] : registry)
            std::printf ("%s\t%s\n", name.toRawUTF8(), entry.description.toRawUTF8());
        return 0;
    }

    if (names.isEmpty())
        for (const auto& [name, entry] : registry)
            names.add (name);

    int result = 0;
    for (const auto& name : names)
    {
        const auto found = registry.find (name);
        if (found == registry.end())
        {
            std::fprintf (stderr, "unknown benchmark: %s (try --list)\n", name.toRawUTF8());
            // An unknown name doesn't stop the names after it. The last failure decides the exit
            // code, and a later success doesn't clear it.
            result = 2;
            continue;
        }

        // Every benchmark starts from a clean process state, whatever the one before it left.
        KTest::KresetProcessState();
        if (const int code = found->second.function ({}); code != 0)
            result = code;
    }
    KTest::KresetProcessState();
    return result;
}

KScopedBenchHome::KScopedBenchHome()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("console_bench_" + juce::Uuid().toString()))
{
    // Read before HOME is overwritten, and kept as a copy for the destructor.
    if (const char* home = std::getenv ("HOME"))
        previous = home;
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

KScopedBenchHome::~KScopedBenchHome()
{
    // HOME is put back first, so that it never points at a deleted folder.
    if (previous.isNotEmpty())
        ::setenv ("HOME", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");
    folder.deleteRecursively();
}
}
