#pragma once

#include "model/KBaseObject.h"

/** Where and how large its owner's editor window was: position, size and zoom scale, saved
    with the owner as an EDIT_ATTR child element. Containers and DSP modules own one; the
    shell fills it when it first shows the editor and moves it with the window. Object ID
    231000. Message thread. */
class KComponentEditingAttributes : public KBaseObject
{
public:
    /** 0, 0, 0 by 0, scale 1.0. */
    KComponentEditingAttributes();
    ~KComponentEditingAttributes() override;

    /** X, Y, WIDTH, HEIGHT (default 0, also beyond ±KUtility::kMaxPlacement) and SCALE
        (default 1.0); nothing of the root object. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole element: "\n<EDIT_ATTR", the attributes, ">", "\n</EDIT_ATTR>". */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** DEF_ID, then X, Y, WIDTH, HEIGHT when above 0 and SCALE when below 1.0. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Stores the position; true when either coordinate changed. */
    bool KsetPosition (int newX, int newY);

    void KsetSize (int newWidth, int newHeight) noexcept { width = newWidth; height = newHeight; }
    void KsetScale (double newScale) noexcept { scale = newScale; }

    int KgetX() const noexcept { return x; }
    int KgetY() const noexcept { return y; }
    int KgetWidth() const noexcept { return width; }
    int KgetHeight() const noexcept { return height; }
    double KgetScale() const noexcept { return scale; }

private:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KComponentEditingAttributes)
};
