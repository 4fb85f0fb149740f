/*
 * Moves a module's graph range and curve flags between XML and memory. Loading and saving both run
 * the base class first and stop if it fails, so the graph values take part only once the common
 * attributes have succeeded. The setter tells its caller whether anything changed, and the getter
 * hands the same four members back.
 */
#include "compiler/modules/KDSPComponentEditingAttributes.h"

#include "foundation/KCheckedAttributes.h"

#include "compiler/modules/KDSPModuleXmlNames.h"
#include "foundation/KTextConversions.h"

KDSPComponentEditingAttributes::KDSPComponentEditingAttributes() = default;
KDSPComponentEditingAttributes::~KDSPComponentEditingAttributes() = default;

bool KDSPComponentEditingAttributes::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KComponentEditingAttributes::KloadXMLAttribute (element))
        return false;

    // An absent attribute overwrites the member with its default, so loading into an object
    // already in use keeps none of its earlier graph settings.
    graphMaximum = element.getDoubleAttribute (KDSPModuleXml::GRAPH_MAX, kDefaultGraphMaximum);
    graphMinimum = element.getDoubleAttribute (KDSPModuleXml::GRAPH_MIN, kDefaultGraphMinimum);
    showMagnitude = KUtility::KreadIntAttribute<int> (element, KDSPModuleXml::GRAPH_SHOW_MAG, 0);
    showPhase = KUtility::KreadIntAttribute<int> (element, KDSPModuleXml::GRAPH_SHOW_PHASE, 0);
    return true;
}

bool KDSPComponentEditingAttributes::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KComponentEditingAttributes::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KDSPModuleXml::GRAPH_MAX, KUtility::KconvertVarToText (graphMaximum, K_VALUE_TYPE_DOUBLE))
        && kwriteAttribute (stream, KDSPModuleXml::GRAPH_MIN, KUtility::KconvertVarToText (graphMinimum, K_VALUE_TYPE_DOUBLE))
        && kwriteAttribute (stream, KDSPModuleXml::GRAPH_SHOW_MAG, juce::String (showMagnitude))
        && kwriteAttribute (stream, KDSPModuleXml::GRAPH_SHOW_PHASE, juce::String (showPhase));
}

bool KDSPComponentEditingAttributes::KsetGraphAttributes (int magnitude, int phase, double maximum, double minimum)
{
    // The doubles are compared exactly, so even a rounding difference counts as a change.
    if (magnitude == showMagnitude && phase == showPhase && maximum == graphMaximum && minimum == graphMinimum)
        return false;

    showMagnitude = magnitude;
    showPhase = phase;
    graphMaximum = maximum;
    graphMinimum = minimum;
    return true;
}

// The order differs from KsetGraphAttributes: here the range comes first, then the two curve
// flags.
void KDSPComponentEditingAttributes::KgetGraphAttributes (double& maximum, double& minimum, int& magnitude, int& phase) const noexcept
{
    maximum = graphMaximum;
    minimum = graphMinimum;
    magnitude = showMagnitude;
    phase = showPhase;
}
