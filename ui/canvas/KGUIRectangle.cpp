/*
 * Keeps an integer rectangle beside the drawable's floating-point shape, plus a saved start for
 * drags. KsaveStart must come before KmoveFromStart, which adds its deltas to that start and not
 * to the current bounds.
 */
#include "ui/canvas/KGUIRectangle.h"

KGUIRectangle::KGUIRectangle()
{
    setFill (juce::FillType (juce::Colour (0x00000000)));
    setStrokeFill (juce::FillType (stroke));
    setStrokeThickness (2.0f);
}

KGUIRectangle::~KGUIRectangle() = default;

void KGUIRectangle::KsetRectangleBounds (int newX, int newY, int newWidth, int newHeight)
{
    const juce::Rectangle<int> moved (newX, newY, newWidth, newHeight);
    // Unchanged bounds skip the rebuild, unless the drawable's own rectangle is still empty.
    if (moved == current && ! getRectangle().isEmpty())
        return;
    current = moved;
    // Three corners define the shape: 10, 20, 30, 40 gives (10, 20), (40, 20) and (10, 60).
    setRectangle (juce::Parallelogram<float> (juce::Point<float> ((float) newX, (float) newY),
                                              juce::Point<float> ((float) (newX + newWidth), (float) newY),
                                              juce::Point<float> ((float) newX, (float) (newY + newHeight))));
}

void KGUIRectangle::KmoveFromStart (int dx, int dy, int dw, int dh)
{
    // Deltas do not add up: from a start width of 100, dw -30 and then -10 gives 70, then 90.
    KsetRectangleBounds (start.getX() + dx, start.getY() + dy, start.getWidth() + dw, start.getHeight() + dh);
}

void KGUIRectangle::KsaveStart()
{
    start = current;
}

void KGUIRectangle::KclearStart()
{
    start = {};
}

void KGUIRectangle::KsetStroke (juce::Colour colour, float thickness)
{
    if (colour != stroke)
    {
        stroke = colour;
        setStrokeFill (juce::FillType (stroke));
        repaint();
    }
    if (! juce::approximatelyEqual (getStrokeType().getStrokeThickness(), thickness))
        setStrokeThickness (thickness);
}
