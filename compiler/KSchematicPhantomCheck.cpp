/*
 * Counts the inputs switched to phantom power in the CPU component's current values, and compares
 * such a count with the channels the device can feed. Too many only raises a warning.
 */
#include "compiler/KSchematicPhantomCheck.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KTextConversions.h"
#include "model/modules/KCompilableComponent.h"
#include "model/modules/KModulePreset.h"

namespace
{
    constexpr double phantomMilliampsPerChannel = 12.5;
    constexpr int phantomExceedsRow = 495;
    constexpr int phantomConfirmRow = 496;
}

int KSchematicPhantomCheck::KgetPhantomPowerCount (KCompilableComponent* cpu)
{
    const auto* definition = cpu != nullptr ? cpu->KgetDSPModuleDefinition() : nullptr;
    const auto* values = cpu != nullptr ? cpu->KgetCurrentValueList() : nullptr;
    if (definition == nullptr || values == nullptr)
        return 0;

    int count = 0;
    const auto numbers = definition->KgetParameterNumberList();
    // The position in the list selects the value byte, not the parameter number. Parameters that
    // are not limit switches are skipped but still take up a position.
    for (int position = 0; position < numbers.size(); ++position)
        if (const auto* parameter = dynamic_cast<const KDSPParameterDefinition*> (definition->KgetParameterDefinition (numbers[position]));
            parameter != nullptr && parameter->KisLimitParameter())
            count += values->KcountValuesEqualToOne ((juce::uint8) position);

    return count;
}

double KSchematicPhantomCheck::KcheckPhantomPower (int count, juce::uint16 maxPhantomChannels, const juce::String& deviceName, int& result)
{
    // A figure of -1 keeps "no phantom supply" apart from 0, which means no input is switched on.
    if (maxPhantomChannels == 0)
        return -1.0;

    // With 6 inputs on and 4 channels the figure is 150 and the warning names 4 * 12.5 = 50 mA.
    // Exactly 4 inputs give 100 and no warning.
    const double figure = count * 100.0 / maxPhantomChannels;
    if (figure > 100.0)
    {
        const auto maximum = KUtility::KconvertVarToText (maxPhantomChannels * phantomMilliampsPerChannel, K_VALUE_TYPE_DOUBLE);
        result = 1;
        KUtility::KshowWarningOkCancelBox ("Device " + deviceName + "\n" + KUtility::KgetLocalizedMessageText (phantomExceedsRow) + maximum + "mA. "
                                           + KUtility::KgetLocalizedMessageText (phantomConfirmRow) + maximum + "mA.");
    }

    return figure;
}
