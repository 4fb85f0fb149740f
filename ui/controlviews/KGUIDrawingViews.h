#pragma once

#include "ui/canvas/KGUISizableComponent.h"
#include "ui/controlviews/KGUIDrawingPageButtonListener.h"
#include "ui/widgets/KClickableLabel.h"

#include <array>
#include <memory>

class KDrawingImageComponent;
class KDrawingPageButtonComponent;

/** Where the unfilled shapes of a page take the mouse: on their outline only, so that a click
    inside them reaches what lies beneath. Coordinates are local to the item; a thickness t
    widens the band to t + 3 pixels. */
namespace KDrawingHitTest
{
    /** Within t + 3 pixels of any edge (the right and bottom bands counted from the size). */
    bool KhitsRectangle (int x, int y, int width, int height, int thickness) noexcept;

    /** Within the band just inside the outline of the ellipse inscribed in the item; the point
        is mapped onto the circle of the shorter side, the band is open at both ends. */
    bool KhitsEllipse (int x, int y, int width, int height, int thickness) noexcept;

    /** Near the line that the line type draws through the item; types outside 1 to 16 are hit
        everywhere, so that the item can still be picked. */
    bool KhitsLine (int lineType, int x, int y, int width, int height, int thickness) noexcept;
}

/** The views of the drawing items of a control page. Each draws its model inside its bounds
    with the model's colours and, while selected, the selection outline; they are moved and
    sized like every sizable view. Message thread. */
class KGUIDrawingViewBase : public KGUISizableComponent
{
public:
    /** Sizes from 10 x 10 to 2000 x 2000. */
    explicit KGUIDrawingViewBase (KComponent* model);

    /** The item, its selection or preset outline, and in live mode while selected an orange
        wash. */
    void paint (juce::Graphics& g) override;

    /** In edit mode, with editing allowed, for an item that may be edited: Copy, Delete, Move
        to Top and Move to Back; nothing otherwise. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    /** The edit items become requests to the displays; other IDs go to the canvas base. */
    void KperformPopupAction (int actionID) override;

protected:
    /** Draws the item into the bounds (0, 0, width, height). */
    virtual void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) = 0;

    /** A picture's bytes as an image, else the compiled-in placeholder "BlankImage_png". The
        last bytes asked for and their image are kept, so that painting decodes a picture
        (and logs a damaged one) once rather than at every paint. */
    juce::Image kpictureOrPlaceholder (const juce::MemoryBlock& bytes);

private:
    juce::MemoryBlock shownBytes;
    juce::Image shownPicture;
    bool hasShownPicture = false;
};

/** A rectangle: filled in the object colour when its area is filled, outlined in the border
    colour at its line thickness. */
class KGUIDrawingRectangleComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

    /** Never in live mode; everywhere while selected or filled; else on the outline. */
    bool hitTest (int x, int y) override;

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;
};

/** An ellipse inscribed in the box, filled and outlined like the rectangle. */
class KGUIDrawingEllipseComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

    /** Never in live mode; everywhere while selected or filled; else on the outline. */
    bool hitTest (int x, int y) override;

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

    /** Arrow heads are at least 10 wide and 20 long, and grow with thick lines. */
    static float KgetArrowHeadWidth (int thickness) noexcept { return (float) juce::jmax (10, 2 * thickness); }
    static float KgetArrowHeadLength (int thickness) noexcept { return (float) juce::jmax (20, 4 * thickness); }

    /** Never in live mode; everywhere while selected; else near the line. */
    bool hitTest (int x, int y) override;

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;
};

/** A label: a box of the object colour holding a label widget that shows the text centred
    in the text colour. In edit mode a double click opens the widget's editor; the edited text
    goes to the item when the editor closes with return (escape changes nothing). */
class KGUIDrawingLabelComponent : public KGUIDrawingViewBase,
                                  private juce::Label::Listener
{
public:
    explicit KGUIDrawingLabelComponent (KComponent* model);
    ~KGUIDrawingLabelComponent() override;

    /** The canvas step, then the widget's text, colours and font from the item. */
    void KobtainDataFromModel() override;

    /** Edit mode (with editing allowed): opens the editor; otherwise the canvas gesture. */
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    /** The widget fills the view, inset by 2 pixels while the border is drawn. */
    void resized() override;

    juce::Label& KgetLabelWidget() noexcept { return labelWidget; }

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;

private:
    void labelTextChanged (juce::Label* label) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    KClickableLabel labelWidget;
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
    in a rounded button of the object colour. In live mode a press marks it pressed and the
    release asks the page's listeners to open its page (a logout button: to log out), wherever
    the pointer is then; in edit mode it is edited like every drawing item. */
class KGUIDrawingPageButtonComponent : public KGUIDrawingViewBase
{
public:
    using KGUIDrawingViewBase::KGUIDrawingViewBase;

    /** Appends the listener unless it is null or registered already. */
    void KaddPageButtonListener (KGUIDrawingPageButtonListener* listener);
    void KremovePageButtonListener (KGUIDrawingPageButtonListener* listener);
    int KgetNumPageButtonListeners() const noexcept { return pageButtonListeners.size(); }
    bool KhasPageButtonListener (const KGUIDrawingPageButtonListener* listener) const
    {
        return pageButtonListeners.contains (const_cast<KGUIDrawingPageButtonListener*> (listener));
    }

    bool KisPressed() const noexcept { return pressed; }

    /** Live mode: marks the button pressed. */
    virtual void kcontrolMouseDown (const juce::MouseEvent& event);
    /** Live mode: clears the mark and sends the button's request. */
    virtual void kcontrolMouseUp (const juce::MouseEvent& event);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    /** The item, then while pressed a pink wash over the whole button. */
    void paint (juce::Graphics& g) override;

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;

    /** Calls every listener, the last registered first; a listener may remove itself (or
        others) while it is called without another being skipped or called twice. */
    template <typename Callback>
    void kcallPageButtonListeners (Callback&& callback)
    {
        for (int index = pageButtonListeners.size() - 1; index >= 0; --index)
        {
            index = juce::jmin (index, pageButtonListeners.size() - 1);
            if (index < 0)
                break;
            callback (*pageButtonListeners.getUnchecked (index));
        }
    }

    bool pressed = false;

private:
    /** Whether the press belongs to the live button rather than to the canvas gesture. */
    bool kisLivePress (const juce::MouseEvent& event) const;

    juce::Array<KGUIDrawingPageButtonListener*> pageButtonListeners; // not owned
    bool livePress = false;
};

/** A button that asks the page's listeners to log out of the page. */
class KGUIDrawingPageLogoutButtonComponent : public KGUIDrawingPageButtonComponent
{
public:
    using KGUIDrawingPageButtonComponent::KGUIDrawingPageButtonComponent;

    void kcontrolMouseUp (const juce::MouseEvent& event) override;
};

/** A button that asks the page's listeners to log out of the whole panel. */
class KGUIDrawingPanelLogoutButtonComponent : public KGUIDrawingPageButtonComponent
{
public:
    using KGUIDrawingPageButtonComponent::KGUIDrawingPageButtonComponent;

    void kcontrolMouseUp (const juce::MouseEvent& event) override;
};

/** The web browser item: a placeholder picture captioned "Embedded Web Browser" and, while
    its menu bar is on, the navigation buttons its model asks for along the bottom. No page is
    loaded in the console and the buttons do nothing here; the item's address is used by the
    web panel. */
class KGUIDrawingWebBrowserComponent : public KGUIDrawingViewBase,
                                       private juce::Button::Listener
{
public:
    enum KNavigationButton { kHome = 0, kBack, kForward, kReload, kNumNavigationButtons };

    using KGUIDrawingViewBase::KGUIDrawingViewBase;
    ~KGUIDrawingWebBrowserComponent() override;

    /** The canvas set-up, then the placeholder picture. */
    void KobjectInitialize() override;
    /** The canvas step, then the navigation buttons made or removed as the model's flags say. */
    void KobtainDataFromModel() override;

    /** A navigation button, or null while its flag is off. */
    juce::ImageButton* KgetNavigationButton (KNavigationButton which) const { return buttons[(size_t) which].get(); }

    /** The bounds of n buttons of 25 x 25 along the bottom of a w x h item: centred 20 pixels
        apart when that fits, else from the left edge squeezed (touching at the least). */
    static juce::Array<juce::Rectangle<int>> KgetNavigationButtonBounds (int w, int h, int n);

    void resized() override;

protected:
    void kpaintItem (juce::Graphics& g, juce::Rectangle<float> box) override;

private:
    void buttonClicked (juce::Button*) override {}

    std::array<bool, kNumNavigationButtons> flags {};
    std::array<std::unique_ptr<juce::ImageButton>, kNumNavigationButtons> buttons;
    juce::Image placeholder;
};

namespace KControlViews
{
    /** A picture's bytes as an image, else the compiled-in placeholder "BlankImage_png". */
    juce::Image KdecodePictureOrPlaceholder (const juce::MemoryBlock& bytes);

    /** Registers the views of the drawing items with the object factory (replacing earlier
        registrations). Message thread. */
    void KregisterConstructors();
}
