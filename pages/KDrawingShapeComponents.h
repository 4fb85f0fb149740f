#pragma once

#include "pages/KDrawingComponent.h"

class KObjectPropertyList;

/** The outline of a rectangle or an ellipse: its line thickness (LINE_THICKNESS, property 71)
    and whether its area is filled (FILL_AREA, property 72). */
struct KDrawingOutline
{
    juce::int32 lineThickness = 1;
    bool fillArea = false;

    /** LINE_THICKNESS (1 when absent or beyond ±KUtility::kMaxPlacement) and FILL_AREA
        ("TRUE" exactly). */
    void KloadXMLAttributes (const juce::XmlElement& element);

    /** LINE_THICKNESS always, FILL_AREA="TRUE" only when filled. False at the first failed write. */
    bool KsaveXMLAttributes (juce::OutputStream& stream) const;

    /** 71, then 72. */
    void KgetPropertyData (KObjectPropertyList& list, bool readOnly) const;

    /** Stores 71 or 72 (no comparison, no range check); false for any other number. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value);
};

/** A rectangle of a control page, outlined in its border colour and, when its area is filled,
    filled in its object colour. Default size 60 by 60. Message thread. */
class KDrawingRectangleComponent : public KDrawingComponent
{
public:
    KDrawingRectangleComponent();
    ~KDrawingRectangleComponent() override;

    void KobjectInitialize() override;
    void KobjectClone (KBaseObject* clone, bool flag) override;
    bool KloadXMLAttribute (const juce::XmlElement& element) override;
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The fill (when filled) and the square-cornered outline; the writers' results are not
        looked at. True. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Entry "Rectangle" or "SolidRectangle" with its line thickness; element KRectangleObject. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    KDrawingOutline& KgetOutline() noexcept { return outline; }
    const KDrawingOutline& KgetOutline() const noexcept { return outline; }

private:
    KDrawingOutline outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingRectangleComponent)
};

/** An ellipse inscribed in its box, outlined and optionally filled like the rectangle.
    Default size 60 by 40. Message thread. */
class KDrawingEllipseComponent : public KDrawingComponent
{
public:
    KDrawingEllipseComponent();
    ~KDrawingEllipseComponent() override;

    void KobjectInitialize() override;
    void KobjectClone (KBaseObject* clone, bool flag) override;
    bool KloadXMLAttribute (const juce::XmlElement& element) override;
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Reserves a handle for the ELLIPSE, writes the fill (when filled) naming it, then the
        ELLIPSE under the reserved handle. True. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Entry "Ellipse" or "SolidEllipse" with line thickness and half sizes; element
        KEllipseObject. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    KDrawingOutline& KgetOutline() noexcept { return outline; }
    const KDrawingOutline& KgetOutline() const noexcept { return outline; }

private:
    KDrawingOutline outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingEllipseComponent)
};

/** A straight line inside its box: horizontal (types 1 to 4), vertical (5 to 8), rising
    (9 to 12) or falling (13 to 16), each with no arrow, a head at its start, at its end or at
    both. Default size 60 by 20. Message thread. */
class KDrawingLineComponent : public KDrawingComponent
{
public:
    KDrawingLineComponent();
    ~KDrawingLineComponent() override;

    void KobjectInitialize() override;
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** LINE_THICKNESS and LINE_TYPE, each 1 when absent (the thickness also beyond
        ±KUtility::kMaxPlacement). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** LINE_THICKNESS, then LINE_TYPE, both always. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** 71, then 89. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The horizontal types' arrow heads (length 15, width thickness + 10), then the line, in
        the border colour. A type outside 1 to 16 writes a zero-length line at (0, 0). False
        only when the sizable export fails. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Entry "Line" with its line thickness; element KLineObject. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    juce::int32 KgetLineType() const noexcept { return lineType; }
    void KsetLineType (juce::int32 type) noexcept { lineType = type; }
    juce::int32 KgetLineThickness() const noexcept { return lineThickness; }
    void KsetLineThickness (juce::int32 thickness) noexcept { lineThickness = thickness; }

    static constexpr juce::int32 kFirstLineType = 1;
    static constexpr juce::int32 kLastLineType = 16;

private:
    juce::int32 lineType = 1;
    juce::int32 lineThickness = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingLineComponent)
};
