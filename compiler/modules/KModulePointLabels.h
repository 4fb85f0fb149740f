#pragma once

#include "model/io/KConnectivityComponent.h"

class KCompilableComponent;

/** What the physical IO card modules and the IO modules of a processor schematic share about
    the points that stand for the processor's own connectors: labels given from the device's
    connectors, the rules for Dante output labels, relabel requests sent to the device, and
    which side of the device a module feeds. Message thread only. */
namespace KModulePointLabels
{
    /** Labels output point k (outputs) or input point k of the module and posts its change
        message; nothing when k is outside the points or the place is empty. A blank label
        clears the point's label. Nothing climbs the parent chain. */
    void KsetPointLabel (KConnectivityComponent& module, bool outputs, int k, const juce::String& label);

    /** 1 when the module's DSP module definition is a signal source, 0 when it is not, 99
        without such a definition. */
    juce::uint32 KgetSignalSourceFlag (const KCompilableComponent& module);

    /** The rules for the label of a Dante output channel, an input point of the module: a
        blank label is refused with message 224, a label that another input point shows
        (of the given point type; any type when it is -1) with message 225 and the label.
        True when neither applies, so that the general rule decides. */
    bool KcheckDanteOutputLabel (const KConnectivityComponent& module, const KIO& point, const juce::String& label,
                                 int comparedPointType, juce::String& message);

    /** Asks the device, up the module's parent chain, to give the label to its connector of
        that point type and behaviour, the number-th of that type and behaviour. */
    bool KrelabelDeviceConnector (KComponent& module, int pointType, int behaviour, int number, KComponent* source,
                                  const juce::String& label);

    /** The place of the point in the module's input or output array (by its behaviour, in-out
        points among the inputs); -1 when it is not one of the module's points. */
    int KfindPointIndex (const KConnectivityComponent& module, const KIO& point);
}
