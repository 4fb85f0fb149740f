#pragma once

#include "foundation/KListenerList.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/controlviews/KGUIDrawingPageButtonListener.h"

class KDrawingImageComponent;
class KDrawingPageButtonComponent;

/** The views of the drawing items of a control page. Each draws its model inside its bounds
    with the model's colours and, while selected, the selection outline; they are moved and
    sized like every sizable view. Message thread. */
class KGUIDrawingViewBase : public KGUISizableComponent
{
public:
    using KGUISizableComponent::KGUISizableComponent;

    void paint (juce::Graphics& g) override;

protected:
    /** Draws the item into the bounds (0, 0, width, height). */
    virtual void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) = 0;

    /** A picture's bytes as an image, else the compiled-in placeholder "BlankImage_png". */
    static juce::Image kpictureOrPlaceholder (const juce::MemoryBlock& bytes);
};

/** A rectangle: filled in the object colour when its area is filled, outlined in the border
    colour at its line thickness. */
class KGUIDrawingRectangleComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;
};

/** An ellipse inscribed in the box, filled and outlined like the rectangle. */
class KGUIDrawingEllipseComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;
};

/** A line through the box as its line type says, with its arrow heads, in the border colour. */
class KGUIDrawingLineComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

    /** The line's ends in the view for a type and box (types outside 1 to 16: none). */
    static juce::Line<float> KgetLineForType (int lineType, juce::Rectangle<float> box);

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;
};

/** A label: its text centred in a rounded box of the object colour, in the text colour. */
class KGUIDrawingLabelComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;
};

/** An image item's picture, scaled to the box. A picture that is not loaded yet is loaded
    first; when that fails the placeholder picture is shown. */
class KGUIDrawingImageComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

    /** Loads the model's picture when it has none, and answers what the view shows. */
    juce::Image KgetShownPicture();

    /** The message of the last load that failed; empty after a picture was shown. */
    const juce::String& KgetLoadError() const noexcept { return loadError; }

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;

private:
    juce::String loadError;
};

/** A page button (and each logout button): its label, or for an image button its picture,
    in a rounded button of the object colour. */
class KGUIDrawingPageButtonComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

    /** The displays told about presses (not owned; null and duplicates ignored). */
    void KaddPageButtonListener (KGUIDrawingPageButtonListener* listener) { pageButtonListeners.Kadd (listener); }
    void KremovePageButtonListener (KGUIDrawingPageButtonListener* listener) { pageButtonListeners.Kremove (listener); }
    bool KhasPageButtonListener (const KGUIDrawingPageButtonListener* listener) const { return pageButtonListeners.Kcontains (listener); }

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;

private:
    KListenerList<KGUIDrawingPageButtonListener> pageButtonListeners;
};

namespace KControlViews
{
    /** Registers the views of the drawing items with the object factory (replacing earlier
        registrations). Message thread. */
    void KregisterConstructors();
}
