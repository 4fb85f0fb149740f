/*
 * Keeps a property box's place and visibility in its own fields and passes them on to whatever
 * widget KgetComponent returns, while value changes go out to the registered listeners under the
 * box's property ID.
 */
#include "ui/widgets/KPropertyInputBox.h"

// Every box places and shows its widget the same way, so the storage and the widget call
// live here once; KgetComponent names the widget.

void KPropertyInputBox::KsetVisible (bool shouldBeVisible)
{
    visible = shouldBeVisible;
    if (auto* widget = KgetComponent())
        widget->setVisible (shouldBeVisible);
}

void KPropertyInputBox::KsetBounds (int newLeft, int newTop, int newWidth, int newHeight)
{
    left = newLeft;
    top = newTop;
    width = newWidth;
    height = newHeight;
    applyBoundsToWidget();
}

// Keeps the stored position: after KsetBounds (10, 20, 100, 24), KsetSize (80, 30) places the
// widget at 10, 20, 80, 30.
void KPropertyInputBox::KsetSize (int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    applyBoundsToWidget();
}

void KPropertyInputBox::KsetPosition (int newLeft, int newTop)
{
    left = newLeft;
    top = newTop;
    applyBoundsToWidget();
}

void KPropertyInputBox::KaddListener (KPropertyInputBoxListener* listener)
{
    listeners.Kadd (listener);
}

void KPropertyInputBox::KremoveListener (KPropertyInputBoxListener* listener)
{
    listeners.Kremove (listener);
}

// Only stores the flags; neither the widget nor the listeners are told.
void KPropertyInputBox::KsetSelectionState (bool isMultipleSelection, bool areAllValuesEqual) noexcept
{
    multipleSelection = isMultipleSelection;
    allValuesEqual = areAllValuesEqual;
}

void KPropertyInputBox::KreportValue (const juce::var& value)
{
    // Copied so that the lambda doesn't read the box's field: a listener that changes propertyID
    // can't alter the ID passed to the next one.
    const int id = propertyID;
    listeners.Kcall ([id, &value] (KPropertyInputBoxListener& l) { l.KpropertyValueChanged (id, value); });
}

void KPropertyInputBox::applyBoundsToWidget()
{
    // Without a widget the stored bounds still change.
    if (auto* widget = KgetComponent())
        widget->setBounds (left, top, width, height);
}
