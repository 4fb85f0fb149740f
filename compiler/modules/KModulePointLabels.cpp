/*
 * Gives labels to the points of a module, checks a proposed label against the module's other input
 * points, and passes relabel requests on to the device. The functions keep no state: they work
 * only on the module they are given, and the loops and lookups skip or reject empty places in its
 * point arrays. KfindPointIndex turns a point into an index on its own side, which is the kind of
 * index KsetPointLabel takes together with its side flag.
 */
#include "compiler/modules/KModulePointLabels.h"

#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLocalizedText.h"
#include "model/modules/KCompilableComponent.h"

namespace
{
    constexpr int labelsEmptyDanteLabelMessage = 224;
    constexpr int labelsDuplicateDanteLabelMessage = 225;
    // Kept apart from 0 and 1, which are the answers of a module that has a definition.
    constexpr juce::uint32 labelsNoDefinition = 99;

    /** A connector of the device described by its type, behaviour and number, as the device's
        relabel operation reads it. */
    class LabelsConnectorDescription : public KIO
    {
    public:
        // Sets just the three values that identify a connector; the new label travels beside the
        // description as an argument of its own.
        LabelsConnectorDescription (int pointType, int behaviour, int number)
        {
            KsetPointType (pointType);
            KsetIOBehaviour (behaviour);
            KsetNumber (number);
        }
    };
}

namespace KModulePointLabels
{
    void KsetPointLabel (KConnectivityComponent& module, bool outputs, int k, const juce::String& label)
    {
        const int count = outputs ? module.KgetNumOutputPoints() : module.KgetNumInputPoints();
        // With 4 points, k = 4 and k = -1 both stop here, so neither a label nor a change message
        // results.
        if (k < 0 || k >= count)
            return;

        auto* point = outputs ? module.KgetOutputPoint (k) : module.KgetInputPoint (k);
        if (point == nullptr)
            return;

        // The label is stored before the notification goes out, so a listener that reads the point
        // on that message finds the new text.
        point->KsetPointLabel (label);
        module.KsendChangeNotification();
    }

    juce::uint32 KgetSignalSourceFlag (const KCompilableComponent& module)
    {
        const auto* definition = module.KgetDSPModuleDefinition();
        if (definition == nullptr)
            return labelsNoDefinition;

        return definition->KisSignalSource() ? 1 : 0;
    }

    bool KcheckDanteOutputLabel (const KConnectivityComponent& module, const KIO& point, const juce::String& label,
                                 int comparedPointType, juce::String& message)
    {
        // A blank label would clear the channel's name, which a Dante output must keep.
        if (label.trim().isEmpty())
        {
            message = KUtility::KgetLocalizedMessageText (labelsEmptyDanteLabelMessage);
            return false;
        }

        // The given point is skipped by address, so confirming a channel's unchanged label is not
        // taken for a duplicate of itself.
        for (int i = 0; i < module.KgetNumInputPoints(); ++i)
        {
            const auto* other = module.KgetInputPoint (i);
            if (other == nullptr || other == &point)
                continue;

            // Any negative type switches this filter off, and points of every type are then
            // compared.
            if (comparedPointType >= 0 && other->KgetPointInfo().pointType != comparedPointType)
                continue;

            // The comparison is exact, so "Mic 1" and "mic 1" count as different labels. Trimming
            // above serves the blank test only.
            if (other->KgetDisplayLabel() == label)
            {
                message = KUtility::KgetLocalizedMessageText (labelsDuplicateDanteLabelMessage) + label;
                return false;
            }
        }

        return true;
    }

    bool KrelabelDeviceConnector (KComponent& module, int pointType, int behaviour, int number, KComponent* source,
                                  const juce::String& label)
    {
        // Lives on the stack, so the description is valid only while the call below runs.
        LabelsConnectorDescription connector (pointType, behaviour, number);
        return module.KupdateDeviceIOPointLabel (&module, &connector, source, true, label);
    }

    int KfindPointIndex (const KConnectivityComponent& module, const KIO& point)
    {
        const bool output = point.KgetBehaviour() == K_IO_OUTPUT;
        const int count = output ? module.KgetNumOutputPoints() : module.KgetNumInputPoints();

        // Compares addresses, not contents: a point of another module with the same type and
        // number is not found.
        for (int i = 0; i < count; ++i)
            if ((output ? module.KgetOutputPoint (i) : module.KgetInputPoint (i)) == &point)
                return i;

        return -1;
    }
}
