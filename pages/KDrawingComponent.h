#pragma once

#include "model/KDragableComponent.h"

/** The base of the passive items of a control page (labels, shapes, images, page buttons):
    bound to no DSP parameter, they only draw. Each kind writes its own entities into a
    drawing; the box that the sizable component draws for other components is not drawn for
    them. Each is saved as a COMPONENT element of its page; the kinds' own attributes belong to
    the control-page subsystem and are not here yet. Never made alone, only as one of its
    kinds. Message thread. */
class KDrawingComponent : public KDragableComponent
{
public:
    KDrawingComponent();
    ~KDrawingComponent() override;

    /** "\n<COMPONENT", the attributes and ">" as the sizable component writes them,
        "\n</COMPONENT>": every item is one element without children. False at the first
        failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

protected:
    /** Nothing: a drawing item's own export draws it. True. */
    bool kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingComponent)
};
