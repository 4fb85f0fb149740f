/*
 * Gives a control page its rectangle, ellipse and line, each of which loads, saves, edits, clones
 * and exports itself to DXF and to a web panel. The rectangle and the ellipse hand their thickness
 * and fill flag to a shared KDrawingOutline, while the line keeps its own thickness and type.
 * Loading, saving and property access go through the base class first and reach the shape's own
 * values afterwards. In the exports, positions come from the drawing's origin, and one handle
 * counter runs through the DXF entities.
 */
#include "pages/KDrawingShapeComponents.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "model/KPlacementLimits.h"

namespace
{
    // These names are the stored file format, shared by loading and saving. With a changed name,
    // existing files would fall back to the defaults for that value.
    constexpr const char* shapeLineThicknessAttribute = "LINE_THICKNESS";
    constexpr const char* shapeFillAreaAttribute = "FILL_AREA";
    constexpr const char* shapeLineTypeAttribute = "LINE_TYPE";

    // Reading and setting must use the same numbers, because the property list identifies a value
    // by its number alone.
    constexpr int shapePropertyLineThickness = 71;
    constexpr int shapePropertyFillArea = 72;
    constexpr int shapePropertyLineType = 89;

    // Length of an arrow head along the line, in the units of the component's width: the end head
    // starts this far left of the right edge.
    constexpr int shapeArrowLength = 15;

    /** A line's thickness, by its leading number as stored files give it; a thickness beyond
        the largest size read is no thickness (1), and named in the open's notice. */
    int shapeReadLineThickness (const juce::XmlElement& element)
    {
        return (int) KUtility::KreadLeadingIntAttribute (element, shapeLineThicknessAttribute, 1, -KUtility::kMaxPlacement,
                                                         KUtility::kMaxPlacement);
    }

    // Appends one attribute to a tag that is still open, hence the leading space. The value is
    // written as it stands, without escaping, so it suits only numbers and fixed words such as the
    // callers here pass.
    bool shapeWriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + value + "\"");
    }

    /** The clone target as the class, or null with the log line of the class. */
    template <typename Item>
    Item* shapeCloneTarget (KBaseObject* clone, const char* className)
    {
        // The cast also yields null for a null clone, so both a missing and a wrong target end in
        // the log line, and the caller copies nothing.
        auto* target = dynamic_cast<Item*> (clone);
        if (target == nullptr)
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (className) + "::KobjectClone: Invalid object type!");
        return target;
    }
}

//==============================================================================
void KDrawingOutline::KloadXMLAttributes (const juce::XmlElement& element)
{
    lineThickness = shapeReadLineThickness (element);
    // The comparison is exact, so an absent attribute or any other spelling clears the flag, even
    // if it was set before the load.
    fillArea = element.getStringAttribute (shapeFillAreaAttribute) == KObjectXml::TRUE_TEXT;
}

bool KDrawingOutline::KsaveXMLAttributes (juce::OutputStream& stream) const
{
    // A cleared fill writes nothing and still counts as success. Loading reads the missing
    // attribute as false, so the value survives the round trip.
    return shapeWriteAttribute (stream, shapeLineThicknessAttribute, juce::String (lineThickness))
        && (! fillArea || shapeWriteAttribute (stream, shapeFillAreaAttribute, KObjectXml::TRUE_TEXT));
}

void KDrawingOutline::KgetPropertyData (KObjectPropertyList& list, bool readOnly) const
{
    list.KsetProperty (shapePropertyLineThickness, readOnly, lineThickness);
    list.KsetProperty (shapePropertyFillArea, readOnly, fillArea);
}

bool KDrawingOutline::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The result is passed on unchanged, so the owning shape reports a change only when
    // KtakePlacementValue returns true.
    if (propertyNumber == shapePropertyLineThickness)
        return KUtility::KtakePlacementValue (value, lineThickness);

    if (propertyNumber != shapePropertyFillArea)
        return false;

    fillArea = (bool) value;
    return true;
}

//==============================================================================
KDrawingRectangleComponent::KDrawingRectangleComponent() = default;
KDrawingRectangleComponent::~KDrawingRectangleComponent() = default;

void KDrawingRectangleComponent::KobjectInitialize()
{
    // Assigning an empty outline restores the defaults of the struct, thickness 1 and no fill, so
    // they are stated in one place only.
    outline = {};
    kinitialiseDrawing (kShapeOptionFlags, 60, 60);
}

void KDrawingRectangleComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    // The base part is cloned before the type is checked, so a target of another class has already
    // been through the base clone when the mismatch is logged.
    KExpandableComponent::KobjectClone (clone, flag);
    if (auto* target = shapeCloneTarget<KDrawingRectangleComponent> (clone, "KDrawingRectangleComponent"))
        target->outline = outline;
}

bool KDrawingRectangleComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    // When the base load fails, the outline keeps its earlier values.
    if (! KExpandableComponent::KloadXMLAttribute (element))
        return false;

    outline.KloadXMLAttributes (element);
    return true;
}

bool KDrawingRectangleComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // The base attributes come first, and a failed write there stops the outline from being
    // written at all.
    return KExpandableComponent::KsaveXMLAttribute (stream, b, c) && outline.KsaveXMLAttributes (stream);
}

bool KDrawingRectangleComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = kisPropertyReadOnly (editFlag, editableFlag);
    if (! KSizableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    outline.KgetPropertyData (list, readOnly);
    return true;
}

bool KDrawingRectangleComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The base class gets the first try at every number. Its false does not end the matter, as the
    // number may belong to the outline.
    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // The change is reported only after the outline has taken the value. An unknown number
    // therefore returns false without a report.
    return outline.KsetPropertyData (propertyNumber, value) && kreportPropertyChange();
}

bool KDrawingRectangleComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>&,
                                                     int& handleCounter, juce::uint32)
{
    // Left and top are both derived from the passed origin. The size and colour arguments are
    // unused here, since the shape takes its own size and its own two colours.
    const int px = kgetDrawingLeft (origin), py = kgetDrawingTop (origin);

    if (outline.fillArea)
        KUtility::KwriteDXFHatchRectangle (stream, handleCounter, px, py, KgetWidth(), KgetHeight(), 0, kgetDXFColour (KgetComponentColour()));

    // Written after the fill, so the outline follows it in the file. The 0 before the colour is
    // the corner radius, which makes the rounded rectangle a plain one. The line thickness does
    // not enter the DXF output.
    KUtility::KwriteDXFRoundedRectangle (stream, handleCounter, px, py, KgetWidth(), KgetHeight(), 0, kgetDXFColour (KgetBorderColour()));
    return true;
}

bool KDrawingRectangleComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                    int& pageIndex, int& objectCounter)
{
    // The fill flag selects the entry's type name, while the page element is the same for both
    // forms.
    return kwriteWebEntry (page, script, pageMap, pageIndex, objectCounter, outline.fillArea ? "SolidRectangle" : "Rectangle",
                           "lineThickness:" + juce::String (outline.lineThickness) + "\n",
                           kgetWebSingleElement ("Rectangle", "KRectangleObject"));
}

//==============================================================================
KDrawingEllipseComponent::KDrawingEllipseComponent() = default;
KDrawingEllipseComponent::~KDrawingEllipseComponent() = default;

void KDrawingEllipseComponent::KobjectInitialize()
{
    outline = {};
    kinitialiseDrawing (kShapeOptionFlags, 60, 40);
}

void KDrawingEllipseComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KExpandableComponent::KobjectClone (clone, flag);
    if (auto* target = shapeCloneTarget<KDrawingEllipseComponent> (clone, "KDrawingEllipseComponent"))
        target->outline = outline;
}

bool KDrawingEllipseComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    // A failed base load returns before the outline is touched, as in the rectangle.
    if (! KExpandableComponent::KloadXMLAttribute (element))
        return false;

    outline.KloadXMLAttributes (element);
    return true;
}

bool KDrawingEllipseComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KExpandableComponent::KsaveXMLAttribute (stream, b, c) && outline.KsaveXMLAttributes (stream);
}

bool KDrawingEllipseComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = kisPropertyReadOnly (editFlag, editableFlag);
    if (! KSizableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    outline.KgetPropertyData (list, readOnly);
    return true;
}

bool KDrawingEllipseComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    return outline.KsetPropertyData (propertyNumber, value) && kreportPropertyChange();
}

bool KDrawingEllipseComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>&,
                                                   int& handleCounter, juce::uint32)
{
    const int px = kgetDrawingLeft (origin), py = kgetDrawingTop (origin);

    // The ELLIPSE is written last but its handle is taken first, so that the fill can name
    // it as its boundary.
    int ellipseHandle = handleCounter++;
    // With handleCounter at 40, the ellipse gets 40 and the counter moves to 41, from which the
    // fill takes its handles. The fill names 40 as its boundary before that entity has been
    // written.
    const int boundary = ellipseHandle;

    if (outline.fillArea)
        KUtility::KwriteDXFHatchEllipse (stream, handleCounter, boundary, KgetWidth(), KgetHeight(),
                                         kgetDXFColour (KgetComponentColour()), px, py);

    // Passes the reserved handle instead of handleCounter. Using the counter here would give the
    // ellipse another handle than the one the fill refers to.
    KUtility::KwriteDXFEllipse (stream, ellipseHandle, KgetWidth(), KgetHeight(), kgetDXFColour (KgetBorderColour()), px, py);
    return true;
}

bool KDrawingEllipseComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                  int& pageIndex, int& objectCounter)
{
    // The half sizes use integer division, so a width of 61 gives a halfWidth of 30.
    return kwriteWebEntry (page, script, pageMap, pageIndex, objectCounter, outline.fillArea ? "SolidEllipse" : "Ellipse",
                           "lineThickness:" + juce::String (outline.lineThickness) + ", halfWidth:" + juce::String (KgetWidth() / 2)
                               + ", halfHeight:" + juce::String (KgetHeight() / 2) + "\n",
                           kgetWebSingleElement ("Ellipse", "KEllipseObject"));
}

//==============================================================================
KDrawingLineComponent::KDrawingLineComponent() = default;
KDrawingLineComponent::~KDrawingLineComponent() = default;

void KDrawingLineComponent::KobjectInitialize()
{
    lineType = 1;
    lineThickness = 1;
    kinitialiseDrawing (kShapeOptionFlags, 60, 20);
}

void KDrawingLineComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KExpandableComponent::KobjectClone (clone, flag);
    if (auto* target = shapeCloneTarget<KDrawingLineComponent> (clone, "KDrawingLineComponent"))
    {
        // Line type and thickness are copied one by one, as the line has no KDrawingOutline. A new
        // field of the line must be added here as well.
        target->lineType = lineType;
        target->lineThickness = lineThickness;
    }
}

bool KDrawingLineComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KExpandableComponent::KloadXMLAttribute (element))
        return false;

    lineThickness = shapeReadLineThickness (element);
    // The type is not compared with the range 1 to 16 here. The DXF export tests the range itself
    // before it chooses coordinates.
    lineType = kreadIntegerAttribute (element, shapeLineTypeAttribute, 1);
    return true;
}

bool KDrawingLineComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // Both values are written even when they equal their defaults, unlike the fill flag of the
    // other shapes.
    return KExpandableComponent::KsaveXMLAttribute (stream, b, c)
        && shapeWriteAttribute (stream, shapeLineThicknessAttribute, juce::String (lineThickness))
        && shapeWriteAttribute (stream, shapeLineTypeAttribute, juce::String (lineType));
}

bool KDrawingLineComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = kisPropertyReadOnly (editFlag, editableFlag);
    if (! KSizableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (shapePropertyLineThickness, readOnly, lineThickness);
    list.KsetProperty (shapePropertyLineType, readOnly, lineType);
    return true;
}

bool KDrawingLineComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // Only the thickness can be refused. The type is stored as converted, without comparison, so
    // setting the same type again still reports a change.
    if (propertyNumber == shapePropertyLineThickness)
    {
        if (! KUtility::KtakePlacementValue (value, lineThickness))
            return false;
    }
    else if (propertyNumber == shapePropertyLineType)
        lineType = (int) value;
    else
        return false;

    return kreportPropertyChange();
}

bool KDrawingLineComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                                int& handleCounter, juce::uint32)
{
    // Unlike the rectangle and the ellipse, the line runs the sizable export first, with no
    // colour, and writes nothing of its own if that fails.
    if (! KSizableComponent::KexportDXFColoured (stream, origin, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    const auto colour = kgetDXFColour (KgetBorderColour());
    const int px = kgetDrawingLeft (origin), py = kgetDrawingTop (origin);
    const int width = KgetWidth(), height = KgetHeight();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    if (lineType >= 1 && lineType <= 4)
    {
        // Y grows upwards, so half the height is subtracted from the top. With px 100, py 200, a
        // 60 by 20 box and thickness 1, y0 is 190, headWidth 11 and headTop 190 + 5 = 195, which
        // centres the head on the line to within the integer division.
        const int y0 = py - height / 2;
        const int headWidth = lineThickness + 10;
        const int headTop = y0 + headWidth / 2;

        // Type 2 has the start head, type 3 the end head and type 4 both, so type 4 appears in
        // both tests. The flag true or false tells the two directions apart.
        if (lineType == 2 || lineType == 4)
            KUtility::KwriteDXFHatchPolygon (stream, handleCounter, shapeArrowLength, headWidth, true, colour, px, headTop);

        if (lineType == 3 || lineType == 4)
            KUtility::KwriteDXFHatchPolygon (stream, handleCounter, shapeArrowLength, headWidth, false, colour,
                                             px + width - shapeArrowLength, headTop);

        // The line spans the full width and runs under the heads. In the example above it goes
        // from (100, 190) to (160, 190), and the end head starts at 100 + 60 - 15 = 145.
        x1 = px, y1 = y0, x2 = px + width, y2 = y0;
    }
    else if (lineType >= 5 && lineType <= 8)
    {
        // The vertical line stands at the middle of the width and runs from the top down to py -
        // height. An odd width rounds down: 61 puts it 30 to the right of px.
        const int xm = px + width / 2;
        x1 = xm, y1 = py, x2 = xm, y2 = py - height;
    }
    else if (lineType >= 9 && lineType <= 12)
    {
        // Rising: from the bottom left corner to the top right one, since the smaller y is the
        // lower.
        x1 = px, y1 = py - height, x2 = px + width, y2 = py;
    }
    else if (lineType >= 13 && lineType <= kLastLineType)
    {
        // Falling: from the top left corner to the bottom right one.
        x1 = px, y1 = py, x2 = px + width, y2 = py - height;
    }

    // Each group of types only sets the end points, so this single call writes the line for all of
    // them.
    KUtility::KwriteDXFLine (stream, handleCounter, x1, y1, x2, y2, colour);
    return true;
}

bool KDrawingLineComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                               int& pageIndex, int& objectCounter)
{
    return kwriteWebEntry (page, script, pageMap, pageIndex, objectCounter, "Line",
                           "lineThickness:" + juce::String (lineThickness) + "\n", kgetWebSingleElement ("Line", "KLineObject"));
}
