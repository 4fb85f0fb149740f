/*
 * Holds the rectangle, colours and font size of a component and carries them through cloning, XML,
 * the property display, web script and DXF drawing. The clone, XML attribute and property methods
 * let KComponent go first and then deal with the values kept here. Whether the object is also a
 * container is found by a dynamic_cast on itself; if so, the page size and the children are handed
 * to that interface after the object's own part. Values typed in the property display are checked
 * against the owner's page, while the two direct position setters store what they are given.
 */
#include "model/KSizableComponent.h"

#include "export/KDXFEntityWriters.h"
#include "foundation/KColourNames.h"
#include "foundation/KGridSnapping.h"
#include "foundation/KLogger.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KContainerAccess.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "model/KPlacementLimits.h"

namespace
{
    // KgetPropertyData and KsetPropertyData must use the same numbers. The setter first turns away
    // what lies outside 3 to 22, so a new property beyond that range needs the test widened as
    // well as a case in the switch.
    constexpr int kPropertyX = 3;
    constexpr int kPropertyY = 4;
    constexpr int kPropertyWidth = 5;
    constexpr int kPropertyHeight = 6;
    constexpr int kPropertyObjectColour = 7;
    constexpr int kPropertyBorderColour = 8;
    constexpr int kPropertyTextColour = 9;
    constexpr int kPropertyFontSize = 22;

    constexpr int kDefaultSize = 10;
    constexpr int kDefaultFontSize = 15;
    constexpr const char* kDefaultComponentColour = "black";
    constexpr const char* kDefaultBorderColour = "darkslategrey";
    constexpr const char* kDefaultTextColour = "white";
    // A request and not a colour name: KsetPropertyData replaces it by the default of the colour
    // concerned, so the word itself is not stored by that route.
    constexpr const char* kDefaultColourRequest = "DEFAULT";

    // The web page draws below a 30-unit title bar.
    constexpr int kWebPageTopOffset = 30;

    constexpr juce::uint16 kDXFBoxCornerRadius = 5;
    constexpr juce::uint32 kDXFContainerFill = 0x00c0c0c0;
    constexpr juce::uint32 kDXFComponentFill = 0x00808080;

    // Answers true when there is nothing to write, so the calls can be chained with && and false
    // means a failed write. The usual value must equal what KloadXMLAttribute assumes for a
    // missing attribute: a font size of 15 is left out and reads back as 15, and with another
    // default there it would come back changed.
    bool writeIntegerIfNot (juce::OutputStream& stream, const char* name, int value, int usual)
    {
        return value == usual || KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + juce::String (value) + "\"");
    }

    // A colour is written even when empty: an empty name draws nothing, and a colour left out
    // reads as the default colour, so the next save would write another value.
    bool writeColour (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + KUtility::KescapeXMLText (value) + "\"");
    }

    juce::String quotedScriptText (const juce::String& text)
    {
        return "\"" + KUtility::KescapeJavaScriptText (text) + "\"";
    }

    /** Keeps undo recording of an undoable container off while it reads itself. */
    class ScopedUndoSuspension
    {
    public:
        // Null is accepted and makes both ends do nothing, so the caller can pass the result of a
        // dynamic_cast untested.
        explicit ScopedUndoSuspension (KUndoRecorder* c) : container (c)
        {
            if (container != nullptr)
            {
                // The earlier state is kept because loads can nest: if an outer caller had already
                // suspended recording, resuming at the end of this scope would switch it on again
                // in the middle of the outer work.
                wasSuspended = container->KisUndoRecordingSuspended();
                container->KsuspendUndoRecording();
            }
        }

        ~ScopedUndoSuspension()
        {
            if (container != nullptr && ! wasSuspended)
                container->KresumeUndoRecording();
        }

    private:
        KUndoRecorder* container;
        bool wasSuspended = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedUndoSuspension)
    };
}

KSizableComponent::KSizableComponent() = default;
KSizableComponent::~KSizableComponent() = default;

// A new component is 10 by 10, whereas a missing WIDTH or HEIGHT reads as 0. That is why the save
// leaves out a size of 0 and writes a size of 10.
void KSizableComponent::KobjectInitialize()
{
    x = 0;
    y = 0;
    width = kDefaultSize;
    height = kDefaultSize;
    fontSize = kDefaultFontSize;
    componentColour = kDefaultComponentColour;
    borderColour = kDefaultBorderColour;
    textColour = kDefaultTextColour;
    KComponent::KobjectInitialize();
}

void KSizableComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KComponent::KobjectClone (clone, flag);
    if (clone == nullptr)
        return;

    // The base has done its part by now, so a clone of another type keeps what KComponent gave it
    // and misses just the values below.
    auto* sizable = dynamic_cast<KSizableComponent*> (clone);
    if (sizable == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSizableComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Copied straight into the members, without the page checks of KsetPropertyData. The option
    // flags are not copied here; the clone keeps its own.
    sizable->x = x;
    sizable->y = y;
    sizable->width = width;
    sizable->height = height;
    sizable->componentColour = componentColour;
    sizable->borderColour = borderColour;
    sizable->textColour = textColour;
    sizable->fontSize = fontSize;
}

bool KSizableComponent::KloadXML (const juce::XmlElement& element)
{
    // Lives until the method returns, so it covers the children read below as well as the
    // attributes, and also ends the suspension on the early return.
    ScopedUndoSuspension suspension (dynamic_cast<KUndoRecorder*> (this));

    // Attributes come before children, so a container has read its page size by the time its
    // children are loaded.
    if (! KloadXMLAttribute (element))
        return false;

    if (auto* container = dynamic_cast<KContainerContent*> (this))
        return container->KloadContainerXML (element);

    return true;
}

bool KSizableComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KComponent::KloadXMLAttribute (element))
        return false;

    // A bad number does not fail the load: X="2000000" gives 0 and the reading goes on. Negative
    // numbers within the range are kept, and the owner's page is not consulted here.
    x = KUtility::KreadPlacementAttribute (element, KObjectXml::X);
    y = KUtility::KreadPlacementAttribute (element, KObjectXml::Y);
    width = KUtility::KreadPlacementAttribute (element, KObjectXml::WIDTH);
    height = KUtility::KreadPlacementAttribute (element, KObjectXml::HEIGHT);
    // Colour text is taken unchecked. The default stands in just for a missing attribute; one that
    // is present but empty stays empty, which matches how writeColour saves it.
    componentColour = element.getStringAttribute (KObjectXml::COMP_COLOR, kDefaultComponentColour);
    borderColour = element.getStringAttribute (KObjectXml::BORDER_COLOR, kDefaultBorderColour);
    textColour = element.getStringAttribute (KObjectXml::TEXT_COLOR, kDefaultTextColour);
    fontSize = KUtility::KreadPlacementAttribute (element, KObjectXml::F_SIZE, kDefaultFontSize);

    if (auto* container = dynamic_cast<KContainerContent*> (this))
        container->KloadContainerSizeAttributes (element);

    return true;
}

bool KSizableComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The ">" closes the start tag, so it must follow the last attribute, including a container's
    // page size, which KsaveXMLAttribute adds. The argument a plays no part in the attributes and
    // is passed on for the children.
    if (! (KsaveXMLAttribute (stream, b, c) && KUtility::KwriteStringToStream (stream, ">")))
        return false;

    if (auto* container = dynamic_cast<KContainerContent*> (this))
        return container->KsaveContainerXML (stream, a, b, c);

    return true;
}

bool KSizableComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // Colour names are escaped like every other free text: the property display accepts any
    // text for a colour, and a quote or an angle bracket must not break the element.
    if (! (writeIntegerIfNot (stream, KObjectXml::X, x, 0)
           && writeIntegerIfNot (stream, KObjectXml::Y, y, 0)
           && writeIntegerIfNot (stream, KObjectXml::WIDTH, width, 0)
           && writeIntegerIfNot (stream, KObjectXml::HEIGHT, height, 0)
           && writeColour (stream, KObjectXml::COMP_COLOR, componentColour)
           && writeColour (stream, KObjectXml::BORDER_COLOR, borderColour)
           && writeColour (stream, KObjectXml::TEXT_COLOR, textColour)
           && writeIntegerIfNot (stream, KObjectXml::F_SIZE, fontSize, kDefaultFontSize)))
        return false;

    if (auto* container = dynamic_cast<KContainerContent*> (this))
        return container->KsaveContainerSizeAttributes (stream);

    return true;
}

bool KSizableComponent::KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2)
{
    if (! KComponent::KgetPropertyData (list, allowed1, allowed2))
        return false;

    const bool readOnly = ! (allowed1 && allowed2 && KisEditable());
    list.KsetProperty (kPropertyX, readOnly, x);
    list.KsetProperty (kPropertyY, readOnly, y);
    list.KsetProperty (kPropertyWidth, readOnly, width);
    list.KsetProperty (kPropertyHeight, readOnly, height);
    list.KsetProperty (kPropertyTextColour, readOnly, textColour);
    list.KsetProperty (kPropertyBorderColour, readOnly, borderColour);
    list.KsetProperty (kPropertyObjectColour, readOnly, componentColour);
    list.KsetProperty (kPropertyFontSize, readOnly, fontSize);
    return true;
}

// False means that the value was not taken, and the members of this class are then unchanged. A
// number the base accepts ends here, without the notification at the bottom of this method.
bool KSizableComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber < kPropertyX || propertyNumber > kPropertyFontSize)
        return false;

    switch (propertyNumber)
    {
        case kPropertyX:
        case kPropertyY:
        case kPropertyWidth:
        case kPropertyHeight:
        {
            // Snapping comes before the tests, so the sign and the page limit are judged on the
            // value that would be stored and not on the one typed.
            int snapped = (int) value;
            KUtility::KsnapValueToGrid (snapped);

            // Without an owner that offers a page size there is nothing to fit the rectangle into,
            // so geometry is refused.
            auto* container = dynamic_cast<KChildLookup*> (KgetOwnerComponent());
            if (container == nullptr || snapped < 0)
                return false;

            // X and width are measured against the page's width, Y and height against its height.
            const bool horizontal = propertyNumber == kPropertyX || propertyNumber == kPropertyWidth;
            const int pageSize = horizontal ? container->KgetContainerWidth() : container->KgetContainerHeight();
            if (snapped > pageSize)
                return false;

            // A position that would push the far edge off the page is moved back, while a size is
            // cut. On a page 800 wide, a component 100 wide sent to 750 would end at 850, so x
            // becomes 700. With x at 700, a width of 300 would end at 1000 and is cut to 100. The
            // limits of 10 and 3000 are applied to the size last, so a width of 0 becomes 10.
            switch (propertyNumber)
            {
                case kPropertyX:      x = snapped + width > pageSize ? pageSize - width : snapped; break;
                case kPropertyY:      y = snapped + height > pageSize ? pageSize - height : snapped; break;
                case kPropertyWidth:  width = juce::jlimit (kMinimumSize, kMaximumSize, x + snapped > pageSize ? pageSize - x : snapped); break;
                case kPropertyHeight: height = juce::jlimit (kMinimumSize, kMaximumSize, y + snapped > pageSize ? pageSize - y : snapped); break;
                default: break;
            }
            break;
        }

        case kPropertyObjectColour:
        case kPropertyBorderColour:
        case kPropertyTextColour:
        {
            // The comparison is case-sensitive, so "default" is stored as typed, like other text,
            // whether or not it names a colour. The conditional expression below picks the member
            // itself and not a copy, so the assignment changes that member.
            auto text = value.toString();
            if (text == kDefaultColourRequest)
                text = propertyNumber == kPropertyObjectColour ? kDefaultComponentColour
                     : propertyNumber == kPropertyBorderColour ? kDefaultBorderColour
                                                               : kDefaultTextColour;

            (propertyNumber == kPropertyObjectColour ? componentColour
             : propertyNumber == kPropertyBorderColour ? borderColour
                                                       : textColour) = text;
            break;
        }

        case kPropertyFontSize:
            // Writes fontSize itself when it succeeds: 1000000 is taken, 1000001 is refused and
            // the old size stays. Neither the grid nor the page matters here.
            if (! KUtility::KtakePlacementValue (value, fontSize))
                return false;
            break;

        default:
            return false;
    }

    // Reached once a value has been stored, even if it equals the old one, so setting the same
    // value again still marks the component modified.
    KsetModifiedAndNotifyParent (true);
    return true;
}

void KSizableComponent::KrefreshLabel()
{
    KsendChangeNotification();
}

KComponent* KSizableComponent::KgetOwnerComponent()
{
    return dynamic_cast<KComponent*> (KgetParent());
}

// Both streams are required though just the script is written here. The top edge moves down by the
// title bar: a component at y 10 is written as y:40.
bool KSizableComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap&,
                                           int&, int&)
{
    if (page == nullptr || script == nullptr || KgetDefinition() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSizableComponent::KgenerateWebFiles: null file stream! Abort!");
        return false;
    }

    // Colour names go into string literals escaped, so that no stored text can end the
    // literal early (valid colour names are unchanged by it).
    const juce::String geometry = "x:" + juce::String (x) + ", y:" + juce::String (y + kWebPageTopOffset)
                                + ", width:" + juce::String (width) + ", height:" + juce::String (height) + ",\n";
    // Both lines end in a comma and neither opens nor closes the object entry, so the caller has
    // to write the start and further members after them.
    const juce::String colours = "fontSize:" + juce::String (fontSize)
                               + ", objColor:" + quotedScriptText (componentColour)
                               + ", borderColor:" + quotedScriptText (borderColour)
                               + ", textColor:" + quotedScriptText (textColour) + ",\n";

    return KUtility::KwriteStringToStream (*script, geometry) && KUtility::KwriteStringToStream (*script, colours);
}

bool KSizableComponent::KgenerateWebParameterRecords (juce::OutputStream*, KWebParameterPageMap&)
{
    return true;
}

// The caller must keep the values within ±kMaxPlacement. An x of 2000000 would be saved as it is,
// but the next load would replace it by 0.
void KSizableComponent::KsetComponentSizeAndPosition (int newX, int newY, int newWidth, int newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

void KSizableComponent::KsetComponentPosition (int newX, int newY)
{
    x = newX;
    y = newY;
}

void KSizableComponent::KgetColours (juce::String& component, juce::String& border, juce::String& text) const
{
    component = componentColour;
    border = borderColour;
    text = textColour;
}

//==============================================================================
bool KSizableComponent::KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size, int& handleCounter)
{
    // Goes through the virtual method, so a subclass that draws itself differently is used here
    // too.
    if (! KexportDXFColoured (stream, origin, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    auto* container = dynamic_cast<KContainerContent*> (this);
    // A container that is no drawing page ends here as a single box, and its children are not
    // drawn.
    if (container == nullptr || ! container->KisDrawingPage())
        return true;

    return container->KexportChildrenDXF (stream, origin, size, handleCounter);
}

bool KSizableComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>&,
                                            int& handleCounter, juce::uint32)
{
    // For a drawing page the || stops at once and answers true: nothing was written, which counts
    // as success. Other containers answer with the result of the box.
    if (auto* container = dynamic_cast<KContainerContent*> (this))
        return container->KisDrawingPage() || kwriteDXFPlainBox (stream, origin, handleCounter, kDXFContainerFill);

    return kexportDXFBox (stream, origin, handleCounter);
}

bool KSizableComponent::kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter)
{
    return kwriteDXFPlainBox (stream, origin, handleCounter, kDXFComponentFill);
}

bool KSizableComponent::kwriteDXFPlainBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter, juce::uint32 fill)
{
    // The drawing's y axis points up while the page's points down, so x is added to the origin and
    // y is subtracted. With the origin at 100, 500, a component at 20, 30 has its top-left corner
    // at 120, 470.
    const int left = kgetDXFLeft (origin);
    const int top = kgetDXFTop (origin);
    // The fill and the outline share one rectangle and radius so that their edges coincide. If the
    // fill cannot be written, the outline is not attempted. Both take the same handle counter by
    // reference, so it must be passed on and not copied.
    return KUtility::KwriteDXFHatchRectangle (stream, handleCounter, left, top, width, height, kDXFBoxCornerRadius, fill)
        && KUtility::KwriteDXFRoundedRectangle (stream, handleCounter, left, top, width, height, kDXFBoxCornerRadius,
                                                kgetDXFColour (borderColour));
}

juce::uint32 KSizableComponent::kgetDXFColour (const juce::String& colourName)
{
    // The mask clears the top byte and leaves red, green and blue: 0xff2f4f4f becomes 0x002f4f4f,
    // the same form as the two fill constants.
    return static_cast<juce::uint32> (KUtility::KgetColourFromName (colourName)) & 0x00ffffffu;
}
