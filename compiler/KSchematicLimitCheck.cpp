/*
 * Decides whether a design may go on to its images, from the highest MIPS figure and the figure of
 * each memory area, both in percent. MIPS comes first and memory is looked at only if that passed,
 * so one refusal is shown at most. Any refusal, the user's own included, ends in the same result
 * and report.
 */
#include "compiler/KSchematicLimitCheck.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"

#include <algorithm>
#include <iterator>

namespace
{
    constexpr double limitCheckRecommendedMIPS = 100.0;
    constexpr double limitCheckMemoryLimit = 100.0;

    constexpr int limitCheckMIPSOverRow = 264;
    constexpr int limitCheckMIPSQuestionRow = 265;
    constexpr int limitCheckMemoryOverRow = 266;
    constexpr int limitCheckFailureRow = 267;
    constexpr int limitCheckCannotLoadRow = 268;

    const char* const limitCheckAreaNames[] = { "Data Mem A ", "Data Mem B ", "Program Mem A ", "Program Mem B ",
                                                "Instruction Mem A ", "Instruction Mem B ", "External Mem " };

    juce::String limitCheckFigure (double figure)
    {
        return KUtility::KconvertVarToText (figure, K_VALUE_TYPE_DOUBLE);
    }

    // Lists every area with its figure, not just those over the limit. The names are matched by
    // index, so their order must follow that of the figures.
    juce::String limitCheckMemoryText (const KSchematicLimitCheck::MemoryMaxima& maxima)
    {
        juce::StringArray areas;
        for (size_t area = 0; area < maxima.size(); ++area)
            areas.add (limitCheckAreaNames[area] + limitCheckFigure (maxima[area]) + "%");

        return KUtility::KgetLocalizedMessageText (limitCheckMemoryOverRow) + areas.joinIntoString (" : ") + "\n\n"
             + KUtility::KgetLocalizedMessageText (limitCheckCannotLoadRow);
    }
}

double KSchematicLimitCheck::KgetHardMIPSLimit (int family, bool superUser) noexcept
{
    switch (family)
    {
        case 0:  return 120.0;
        case 1:  return superUser ? 300.0 : 130.0;
        default: return 100.0;
    }
}

bool KSchematicLimitCheck::KcheckLimits (int family, double mipsMaximum, const MemoryMaxima& memoryMaxima, int& result, juce::String& report)
{
    // A memory area added without a name would make the text above read past the end of the name
    // array; this stops the build instead.
    static_assert (std::size (limitCheckAreaNames) == std::tuple_size<MemoryMaxima>::value, "one name per memory area");

    bool fits = true;

    // Strictly above: a family 1 design at exactly 130 percent passes here and gets the question
    // below, while 130.5 is refused. For an unknown family the hard limit equals the recommended
    // 100, so the question is never reached.
    if (mipsMaximum > KgetHardMIPSLimit (family, KUtility::KgetSystemSettings().superUser))
    {
        // The warning only informs: the design cannot run whatever the answer.
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (limitCheckMIPSOverRow) + limitCheckFigure (mipsMaximum) + "%\n\n"
                                           + KUtility::KgetLocalizedMessageText (limitCheckCannotLoadRow));
        fits = false;
    }
    else if (mipsMaximum > limitCheckRecommendedMIPS)
    {
        fits = KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (limitCheckMIPSQuestionRow));
    }

    // An area filled to exactly 100 percent still fits.
    if (fits && std::any_of (memoryMaxima.begin(), memoryMaxima.end(), [] (double figure) { return figure > limitCheckMemoryLimit; }))
    {
        KUtility::KshowWarningOkCancelBox (limitCheckMemoryText (memoryMaxima));
        fits = false;
    }

    if (! fits)
    {
        result = 2;
        report = KUtility::KgetLocalizedMessageText (limitCheckFailureRow);
    }

    return fits;
}
