#pragma once

#include "model/KComponent.h"

class KWebParameterPageMap;

/** A component with a place on a page: a rectangle (x, y, width, height; y grows downwards,
    in the page units of its container), three colours kept as colour names and a font size.
    Adds their XML attributes, the geometry and colour properties of the property display and
    the common lines of a web-panel object entry.

    When the object is also a container (KBaseContainer), its XML also carries the page size and
    the children; when it is an undoable container, loading records no undo entries.

    Made only as a subclass by the object factory. Message thread. */
class KSizableComponent : public KComponent
{
public:
    KSizableComponent();
    ~KSizableComponent() override;

    /** 0, 0, 10 by 10, font 15, "black", "darkslategrey" border, "white" text; then the
        component's initialisation. */
    void KobjectInitialize() override;

    /** The component's clone, then the geometry, colours and font size (a clone that is no
        KSizableComponent: a log line). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** Attributes, then (for a container) its children; undo recording of an undoable
        container is suspended meanwhile. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The component's attributes, then X, Y, WIDTH, HEIGHT, the three colours and F_SIZE
        (the numbers within ±KUtility::kMaxPlacement, else their default), and for a container
        CONTAINER_WIDTH and CONTAINER_HEIGHT. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** Attributes, ">", then (for a container) its children. The owner of the element
        writes the opening of the start tag and the end tag. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The component's attributes, then X, Y, WIDTH, HEIGHT, COMP_COLOR, BORDER_COLOR,
        TEXT_COLOR and F_SIZE when they differ from their usual values (colours escaped), then
        the page size of a container. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The component's properties, then 3, 4, 5, 6, 9, 8, 7 and 22; editable only when both
        flags are true and the component is editable. */
    bool KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2) override;

    /** Geometry (snapped toward zero to the grid, kept inside the owner container's page,
        sizes 10 to 3000), colours ("DEFAULT" gives the initial name) and font size. True, with
        the component marked modified, when the value was taken. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** Draws the component through KexportDXFColoured (no colour of its own); a drawing page
        then sets the page origin to the origin and draws its children. True when every
        entity was written. */
    bool KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size, int& handleCounter) override;

    /** The component's box: nothing for a drawing page, a grey box for any other container,
        else what kexportDXFBox draws. The colour argument is not used: the kind and the
        border colour decide. True when every entity was written. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Posts this component's own change message; the refresh goes no further up. */
    void KrefreshLabel() override;

    /** The parent as a component, or null. */
    KComponent* KgetOwnerComponent() override;

    /** Writes the geometry line and the font and colour line of the object's entry in a web
        page's object list to the script stream. False, with a log line, when a stream or the
        definition is missing. The page map, page index and counter are for subclasses. */
    virtual bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                    int& pageIndex, int& objectCounter);

    /** The parameter records of the web server's configuration; nothing here (controls write
        theirs). True. */
    virtual bool KgenerateWebParameterRecords (juce::OutputStream* stream, KWebParameterPageMap& pageMap);

    /** Stores the values as given: no checks, not marked modified. */
    void KsetComponentSizeAndPosition (int newX, int newY, int newWidth, int newHeight);
    void KsetComponentPosition (int newX, int newY);

    void KgetColours (juce::String& componentColour, juce::String& borderColour, juce::String& textColour) const;

    /** The option-flag word: the classes built on this one OR their bits into it at
        initialisation; nothing here reads them. 0 after construction. */
    void KaddOptionFlags (juce::uint32 flags) noexcept { optionFlags |= flags; }
    juce::uint32 KgetOptionFlags() const noexcept { return optionFlags; }

    int KgetX() const noexcept { return x; }
    int KgetY() const noexcept { return y; }
    int KgetWidth() const noexcept { return width; }
    int KgetHeight() const noexcept { return height; }
    int KgetFontSize() const noexcept { return fontSize; }
    const juce::String& KgetComponentColour() const noexcept { return componentColour; }
    const juce::String& KgetBorderColour() const noexcept { return borderColour; }
    const juce::String& KgetTextColour() const noexcept { return textColour; }

    /** Largest width and height the property display accepts. */
    static constexpr int kMaximumSize = 3000;
    static constexpr int kMinimumSize = 10;

protected:
    /** The drawing of a component that is no container: a plain box in the fill of its kind.
        Kinds that fill or label their box otherwise replace it. The origin is the page's,
        y pointing upwards. */
    virtual bool kexportDXFBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter);

    /** A filled box with corner radius 5 at the component's place and size, outlined in its
        border colour. */
    bool kwriteDXFPlainBox (juce::OutputStream& stream, const juce::Point<int>& origin, int& handleCounter, juce::uint32 fill);

    /** The drawing colour (0xRRGGBB) of a colour name; an unknown name gives white. */
    static juce::uint32 kgetDXFColour (const juce::String& colourName);

    /** The component's top-left corner in a drawing whose page origin is the origin. */
    int kgetDXFLeft (const juce::Point<int>& origin) const noexcept { return origin.x + x; }
    int kgetDXFTop (const juce::Point<int>& origin) const noexcept { return origin.y - y; }

private:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    juce::String componentColour;
    juce::String textColour;
    juce::String borderColour;
    int fontSize = 0;
    juce::uint32 optionFlags = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSizableComponent)
};
