#pragma once

#include "model/KComponentEditingAttributes.h"

/** The editing attributes of a DSP or AW module: besides the editor window's place, size and
    scale, the value range and the curves of the module's frequency-response graph. Saved as
    the module's EDIT_ATTR element; made on the module's first request for its editing
    attributes. Object ID 231002. Message thread. */
class KDSPComponentEditingAttributes : public KComponentEditingAttributes
{
public:
    static constexpr double kDefaultGraphMaximum = 40.0;
    static constexpr double kDefaultGraphMinimum = -40.0;

    /** The graph from -40 to 40, neither curve shown. */
    KDSPComponentEditingAttributes();
    ~KDSPComponentEditingAttributes() override;

    /** The common attributes, then GRAPH_MAX, GARPH_MIN, GRAPH_SHOW_MAG and GRAPH_SHOW_PHASE,
        each at its default when absent. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The common attributes, then the four graph attributes in that order (the doubles as
        "%g" writes them). False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Stores the four values; false, changing nothing, when all four equal the stored ones. */
    bool KsetGraphAttributes (int showMagnitude, int showPhase, double maximum, double minimum);

    void KgetGraphAttributes (double& maximum, double& minimum, int& showMagnitude, int& showPhase) const noexcept;

private:
    double graphMaximum = kDefaultGraphMaximum;
    double graphMinimum = kDefaultGraphMinimum;
    int showMagnitude = 0;
    int showPhase = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPComponentEditingAttributes)
};
