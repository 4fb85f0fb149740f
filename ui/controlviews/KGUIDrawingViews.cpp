/*
 * Draws the shape, line, label, picture, page button and web browser items of a page, decides
 * which clicks belong to them, and registers their constructors with the object factory. The
 * shared base settles the size, lets each item paint itself through kpaintItem, and then lays the
 * selection or preset mark over it. Views read their model afresh through a checked cast and do
 * little or nothing when it has another type. Display mode 1 makes shapes and lines ignore the
 * mouse and turns page buttons live, so that a release sends a request to their listeners.
 * Pictures go through one cached decode that falls back to a placeholder.
 */
#include "ui/controlviews/KGUIDrawingViews.h"

#include "foundation/KOutsideImage.h"
#include "model/KObjectFactory.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KDrawingComponent.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "pages/KDrawingWebBrowserComponent.h"
#include "ui/controlviews/KGUIControlButtonComponent.h"
#include "ui/controlviews/KGUIControlCTLTextEditorComponent.h"
#include "ui/controlviews/KGUICustomButtonComponent.h"
#include "ui/controlviews/KGUIControlCANMiniViews.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlGraphComponent.h"
#include "ui/controlviews/KGUIControlLedComponent.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"
#include "ui/controlviews/KGUIControlPresetButtonViews.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"

#include <cmath>

namespace
{
    // Selection outline; paint prefers it to the preset outline when a view has both marks.
    const juce::Colour drawingSelectedOutline (0xFFFFA500);
    const juce::Colour drawingPresetOutline (0xFFFF0000);
    
    // Gives null both for a missing model and for one of another class, so callers must test the
    // result before use.
    template <typename Model>
    Model* drawingModel (const KGUIComponent& view)
    {
        return dynamic_cast<Model*> (view.KgetDataModel());
    }

    /** The view takes the model it shows as the factory's extra argument. */
    template <typename View>
    KObjectConstructor drawingViewConstructor()
    {
        return [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            // The void pointer has to have been made from a KBaseObject pointer, because only a
            // cast back to that same type is valid. A null pointer or an object that is no
            // KComponent reaches the view as a null model.
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<View> (model);
        };
    }
}

//==============================================================================
namespace KDrawingHitTest
{
    // Tells whether a point lies on the border of an unfilled rectangle, with 3 extra pixels to
    // make thin lines easier to hit. With width 100 and thickness 2 the band is 5, so x from 0 to
    // 5 and from 95 upwards hit, while x = 50 hits only if y is near the top or bottom.
    bool KhitsRectangle (int x, int y, int width, int height, int thickness) noexcept
    {
        const int band = thickness + 3;
        return (x >= 0 && x <= band) || x >= width - band || (y >= 0 && y <= band) || y >= height - band;
    }

    // Shrinks the longer axis to the shorter one, so the ellipse becomes a circle and a plain
    // distance test will do. For 200 by 100 and thickness 2 the radius is 50 and the band 5; the
    // point (100, 2) becomes (50, 2), at distance 48 from the centre, and hits because 48 lies
    // between 45 and 50.
    bool KhitsEllipse (int x, int y, int width, int height, int thickness) noexcept
    {
        // Keeps the scaling below from dividing by zero.
        if (width <= 0 || height <= 0)
            return false;

        const int band = thickness + 3;
        const int radius = juce::jmin (width, height) / 2;
        // 64-bit products: the sizes and coordinates come from stored pages.
        const auto px = width > height ? (juce::int64) height * x / width : (juce::int64) x;
        const auto py = width > height ? (juce::int64) y : (juce::int64) width * y / height;
        const double distance = std::hypot ((double) (px - radius), (double) (py - radius));
        // The band reaches inwards only. When the radius is smaller than the band the lower limit
        // is negative, and the whole inside of the circle hits.
        return (double) (radius - band) < distance && distance < (double) radius;
    }

    // Compares the point with the line's height, or its x position for vertical lines, at that
    // place. For a rising diagonal of 100 by 50 at x = 20 the line is at y = 50 - 10 = 40;
    // thickness 1 gives a band of 4, so y from 37 to 43 hits.
    bool KhitsLine (int lineType, int x, int y, int width, int height, int thickness) noexcept
    {
        const int band = thickness + 3;
        // Both limits are excluded, so a band of 4 accepts 3 pixels on either side of the centre.
        auto near = [band] (juce::int64 value, juce::int64 centre) { return centre - band < value && value < centre + band; };

        if (lineType >= 1 && lineType <= 4)
            return near (y, height / 2);
        if (lineType >= 5 && lineType <= 8)
            return near (x, width / 2);
        // The diagonal cases divide by the width. Horizontal and vertical lines have been answered
        // by now and need no such guard.
        if (width <= 0)
            return false;
        if (lineType >= 9 && lineType <= 12)
            return near (y, height - (juce::int64) height * x / width);
        if (lineType >= 13 && lineType <= 16)
            return near (y, (juce::int64) height * x / width);
        // An unknown type paints nothing, yet takes clicks over its whole area, so such an item
        // can still be picked.
        return true;
    }
}

//==============================================================================
KGUIDrawingViewBase::KGUIDrawingViewBase (KComponent* model) : KGUISizableComponent (model)
{
    KsetMinimumSize (10, 10);
    KsetMaximumSize (2000, 2000);
}

// Returns true whether or not it adds anything. The edit items appear only when the view and its
// model are both editable and the display mode is not 1; otherwise the menu is left as it came.
bool KGUIDrawingViewBase::KfillPopupMenu (juce::PopupMenu& menu)
{
    auto* model = dynamic_cast<KDrawingComponent*> (KgetDataModel());
    if (model == nullptr || displayMode == 1 || ! editable || ! model->KisEditable())
        return true;

    KaddSharedEditItems (menu);
    return true;
}

void KGUIDrawingViewBase::KperformPopupAction (int actionID)
{
    // The shared actions get the first try; the base class sees only the numbers they did not
    // handle.
    if (! KperformSharedPopupAction (actionID))
        KGUISizableComponent::KperformPopupAction (actionID);
}

//==============================================================================
void KGUIDrawingViewBase::paint (juce::Graphics& g)
{
    auto* model = kgetSizableModel();
    if (model == nullptr)
        return;

    // The model's size is raised to the view's minimum here, so a stored width of 4 is painted as
    // 10 under the limits set in the constructor. Without sizeFromModel the current width and
    // height stand.
    if (sizeFromModel)
    {
        width = juce::jmax (model->KgetWidth(), minimumWidth);
        height = juce::jmax (model->KgetHeight(), minimumHeight);
    }

    const juce::Rectangle<float> box (0.0f, 0.0f, (float) width, (float) height);
    kpaintItem (g, box);

    // Drawn after the item, so that its fill cannot cover the mark.
    if (KisSelected() || KhasPresetMark())
    {
        g.setColour (KisSelected() ? drawingSelectedOutline : drawingPresetOutline);
        g.drawRect (box, 2.0f);
    }

    // In display mode 1 a selected view also gets a half-transparent wash over the whole item, not
    // just the outline.
    if (displayMode == 1 && KisSelected())
        g.fillAll (drawingSelectedOutline.withAlpha (0.5f));
}

// Decodes only when the bytes differ from those last shown, because this runs from paint. The flag
// is needed for the first call: empty bytes would otherwise match the still empty shownBytes and
// return an image that was never decoded.
juce::Image KGUIDrawingViewBase::kpictureOrPlaceholder (const juce::MemoryBlock& bytes)
{
    if (! hasShownPicture || bytes != shownBytes)
    {
        shownBytes = bytes;
        shownPicture = KControlViews::KdecodePictureOrPlaceholder (bytes);
        hasShownPicture = true;
    }
    return shownPicture;
}

// Empty bytes and bytes that do not decode both end at the placeholder, so callers need not tell
// the two apart.
juce::Image KControlViews::KdecodePictureOrPlaceholder (const juce::MemoryBlock& bytes)
{
    if (! bytes.isEmpty())
    {
        auto picture = KUtility::KdecodeOutsideImage (bytes);
        if (picture.isValid())
            return picture;
    }

    return KUtility::KdecodeResourceImage ("BlankImage_png");
}

//==============================================================================
void KGUIDrawingRectangleComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingRectangleComponent> (*this);
    if (model == nullptr)
        return;

    // A stored thickness of zero or less is still drawn as one pixel.
    const auto thickness = (float) juce::jmax (1, model->KgetOutline().lineThickness);
    if (model->KgetOutline().fillArea)
    {
        g.setColour (componentColour);
        g.fillRect (box);
    }

    // The border follows the fill, which covers the same box and would hide it.
    g.setColour (borderColour);
    g.drawRect (box, thickness);
}

// In display mode 1 the shape lets clicks through to what lies beneath. Elsewhere a filled or
// selected one takes its whole box, while an unfilled one takes only its border, so that items
// inside it can be reached.
bool KGUIDrawingRectangleComponent::hitTest (int px, int py)
{
    auto* model = drawingModel<KDrawingRectangleComponent> (*this);
    if (displayMode == 1)
        return false;
    if (KisSelected() || model == nullptr || model->KgetOutline().fillArea)
        return true;
    return KDrawingHitTest::KhitsRectangle (px, py, getWidth(), getHeight(), model->KgetOutline().lineThickness);
}

// Follows the same rules as the rectangle; a filled or selected ellipse therefore takes its whole
// bounding box, corners included.
bool KGUIDrawingEllipseComponent::hitTest (int px, int py)
{
    auto* model = drawingModel<KDrawingEllipseComponent> (*this);
    if (displayMode == 1)
        return false;
    if (KisSelected() || model == nullptr || model->KgetOutline().fillArea)
        return true;
    return KDrawingHitTest::KhitsEllipse (px, py, getWidth(), getHeight(), model->KgetOutline().lineThickness);
}

void KGUIDrawingEllipseComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingEllipseComponent> (*this);
    if (model == nullptr)
        return;

    const auto thickness = (float) juce::jmax (1, model->KgetOutline().lineThickness);
    // The stroke is centred on its path, so half of it would fall outside the box. A thickness of
    // 4 moves the path in by 2.
    const auto inner = box.reduced (thickness / 2.0f);
    if (model->KgetOutline().fillArea)
    {
        g.setColour (componentColour);
        g.fillEllipse (inner);
    }

    g.setColour (borderColour);
    g.drawEllipse (inner, thickness);
}

// Four successive types share one direction and differ only in their arrow heads, which do not
// matter here. As y grows downwards, types 9 to 12 rise from bottom left to top right. An unknown
// type gives a line of zero length at the origin.
juce::Line<float> KGUIDrawingLineComponent::KgetLineForType (int lineType, juce::Rectangle<float> box)
{
    if (lineType >= 1 && lineType <= 4)
        return { box.getX(), box.getCentreY(), box.getRight(), box.getCentreY() };
    if (lineType >= 5 && lineType <= 8)
        return { box.getCentreX(), box.getY(), box.getCentreX(), box.getBottom() };
    if (lineType >= 9 && lineType <= 12)
        return { box.getX(), box.getBottom(), box.getRight(), box.getY() };
    if (lineType >= 13 && lineType <= 16)
        return { box.getX(), box.getY(), box.getRight(), box.getBottom() };
    return {};
}

bool KGUIDrawingLineComponent::hitTest (int px, int py)
{
    auto* model = drawingModel<KDrawingLineComponent> (*this);
    if (displayMode == 1)
        return false;
    if (KisSelected() || model == nullptr)
        return true;
    return KDrawingHitTest::KhitsLine (model->KgetLineType(), px, py, getWidth(), getHeight(), model->KgetLineThickness());
}

void KGUIDrawingLineComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingLineComponent> (*this);
    if (model == nullptr)
        return;

    const int type = model->KgetLineType();
    if (type < 1 || type > 16)
        return;

    const int t = juce::jmax (1, model->KgetLineThickness());
    const auto thickness = (float) t;
    const auto headWidth = KgetArrowHeadWidth (t);
    const auto headLength = KgetArrowHeadLength (t);
    const int w = (int) box.getWidth();
    const int h = (int) box.getHeight();
    const auto wf = (float) w, hf = (float) h;
    // Whole-number halves, to agree with the centre that KhitsLine uses: a height of 25 puts the
    // line at 12 in both places.
    const auto yH = (float) (h / 2), xV = (float) (w / 2);
    const auto midX = wf * 0.5f, midY = hf * 0.5f;

    g.setColour (borderColour);
    auto line = [&] (float x1, float y1, float x2, float y2) { g.drawLine (x1, y1, x2, y2, thickness); };
    auto arrow = [&] (float x1, float y1, float x2, float y2) { g.drawArrow ({ x1, y1, x2, y2 }, thickness, headWidth, headLength); };

    // Each group of four runs in the same order: plain line, arrow one way, arrow the other way,
    // arrows both ways. An arrow has its head at its second point, so the last of each group is
    // drawn as two arrows from the middle outwards.
    switch (type)
    {
        case 1:  line (0, yH, wf, yH); break;
        case 2:  arrow (0, yH, wf, yH); break;
        case 3:  arrow (wf, yH, 0, yH); break;
        case 4:  arrow (midX, yH, wf, yH); arrow (midX, yH, 0, yH); break;
        case 5:  line (xV, 0, xV, hf); break;
        case 6:  arrow (xV, hf, xV, 0); break;
        case 7:  arrow (xV, 0, xV, hf); break;
        case 8:  arrow (xV, midY, xV, 0); arrow (xV, midY, xV, hf); break;
        case 9:  line (0, hf, wf, 0); break;
        case 10: arrow (0, hf, wf, 0); break;
        case 11: arrow (wf, 0, 0, hf); break;
        case 12: arrow (midX, midY, wf, 0); arrow (midX, midY, 0, hf); break;
        case 13: line (0, 0, wf, hf); break;
        case 14: arrow (0, 0, wf, hf); break;
        case 15: arrow (wf, hf, 0, 0); break;
        case 16: arrow (midX, midY, wf, hf); arrow (midX, midY, 0, 0); break;
        default: break;
    }
}

KGUIDrawingLabelComponent::KGUIDrawingLabelComponent (KComponent* model) : KGUIDrawingViewBase (model)
{
    // The widget only shows and edits the text: clicks belong to the view (select, drag).
    labelWidget.setInterceptsMouseClicks (false, false);
    // While editing, the text is black on white whatever colours the model has, so it stays
    // readable.
    labelWidget.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    labelWidget.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    labelWidget.addListener (this);
    addAndMakeVisible (labelWidget);
}

KGUIDrawingLabelComponent::~KGUIDrawingLabelComponent()
{
    labelWidget.removeListener (this);
}

void KGUIDrawingLabelComponent::KobtainDataFromModel()
{
    KGUIDrawingViewBase::KobtainDataFromModel();
    auto* model = drawingModel<KDrawingLabelComponent> (*this);
    if (model == nullptr)
        return;

    // Sent without notification, since labelTextChanged would otherwise write the model's own text
    // back as an edit.
    labelWidget.setText (model->KgetLabelText(), juce::dontSendNotification);
    labelWidget.setColour (juce::Label::backgroundColourId, componentColour);
    labelWidget.setColour (juce::Label::textColourId, textColour);
    labelWidget.setFont (juce::Font ((float) juce::jmax (1, model->KgetFontSize()), juce::Font::plain));
    if (labelWidget.getJustificationType() != juce::Justification::centred)
        labelWidget.setJustificationType (juce::Justification::centred);
    // The label's inset depends on the border colour, which may have just changed although the
    // size did not.
    resized();
}

void KGUIDrawingLabelComponent::resized()
{
    const auto bounds = getLocalBounds();
    // The inset of 2 leaves room for the 2-pixel border that kpaintItem draws on the view beneath;
    // a transparent border needs none.
    labelWidget.setBounds (borderColour.isTransparent() ? bounds : bounds.reduced (2));
}

// Opens the text editor only in display mode 0 on an editable view with a label model; other
// double clicks go to the base class.
void KGUIDrawingLabelComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (displayMode != 0 || ! editable || drawingModel<KDrawingLabelComponent> (*this) == nullptr)
    {
        KGUIDrawingViewBase::mouseDoubleClick (event);
        return;
    }

    labelWidget.showEditor();
    labelWidget.toFront (true);
    // The label passes no clicks on to its children, so the editor cannot gain the keyboard focus
    // from a click and is given it here.
    if (auto* editor = labelWidget.getCurrentTextEditor())
        editor->grabKeyboardFocus();
}

// Hands the finished edit on as property 33.
void KGUIDrawingLabelComponent::labelTextChanged (juce::Label*)
{
    if (drawingModel<KDrawingLabelComponent> (*this) != nullptr)
        KsetPropertyData (33, labelWidget.getText());
}

void KGUIDrawingLabelComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Undoes the toFront call made when the editor was opened.
    labelWidget.toBack();
}

void KGUIDrawingLabelComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    g.setColour (componentColour);
    g.fillRect (box);
    g.setColour (borderColour);
    g.drawRect (box, 2.0f);
}

// Loads the picture on first need and tries again on later calls for as long as the model holds
// none. A failed load keeps its message in loadError and shows the placeholder; a held image
// clears the message. Only a missing model gives an invalid image.
juce::Image KGUIDrawingImageComponent::KgetShownPicture()
{
    auto* model = drawingModel<KDrawingImageComponent> (*this);
    if (model == nullptr)
        return {};

    juce::String error;
    if (! model->KhasImage() && ! model->KloadImage (error))
    {
        loadError = error;
        return kpictureOrPlaceholder ({});
    }

    loadError.clear();
    return kpictureOrPlaceholder (model->KgetImage().data);
}

void KGUIDrawingImageComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto picture = KgetShownPicture();
    if (picture.isValid())
        g.drawImage (picture, box, juce::RectanglePlacement::stretchToFit);
}

void KGUIDrawingPageButtonComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingPageButtonComponent> (*this);
    if (model == nullptr)
        return;

    if (model->KgetButtonType() == KDrawingPageButtonComponent::kImageButton)
    {
        juce::String error;
        // A button without an image name has nothing to load. The error text is dropped, and a
        // failed load shows as the placeholder.
        if (! model->KhasImage() && model->KgetImage().name.isNotEmpty())
            model->KloadImage (error);

        g.drawImage (kpictureOrPlaceholder (model->KgetImage().data), box, juce::RectanglePlacement::stretchToFit);
        return;
    }

    // A text button fills its face; any other type shows only its border.
    const bool textButton = model->KgetButtonType() == KDrawingPageButtonComponent::kTextButton;
    if (textButton)
    {
        g.setColour (componentColour);
        g.fillRoundedRectangle (box, 10.0f);
    }
    g.setColour (borderColour);
    // Moving the path in by 1.5, half the stroke of 3, keeps the border inside the box.
    g.drawRoundedRectangle (box.reduced (1.5f), 10.0f, 3.0f);
    if (! textButton)
        return;

    // Without a caption the button shows the page it opens; long captions wrap and squeeze.
    const auto caption = model->KgetLabel().isNotEmpty() ? model->KgetLabel() : model->KgetPageName();
    g.setColour (textColour);
    g.setFont ((float) juce::jmax (1, model->KgetFontSize()));
    // The inset of 4 keeps the caption clear of the 3-pixel border; it may take up to five lines.
    g.drawFittedText (caption, box.reduced (4.0f).toNearestInt(), juce::Justification::centred, 5, 0.0f);
}

void KGUIDrawingPageButtonComponent::paint (juce::Graphics& g)
{
    KGUIDrawingViewBase::paint (g);
    // Painted after the base class, so the translucent pink lies over the face, the caption and
    // any selection mark.
    if (pressed)
    {
        g.setColour (juce::Colour (0x66FFC0CB));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }
}

void KGUIDrawingPageButtonComponent::KaddPageButtonListener (KGUIDrawingPageButtonListener* listener)
{
    // A listener is held once however often it is added, so a single removal is enough.
    if (listener != nullptr)
        pageButtonListeners.addIfNotAlreadyThere (listener);
}

void KGUIDrawingPageButtonComponent::KremovePageButtonListener (KGUIDrawingPageButtonListener* listener)
{
    pageButtonListeners.removeFirstMatchingValue (listener);
}

// Decides whether a press works the button or goes to the base class. It is live only in display
// mode 1 without Ctrl, and a right press on a selected view is left to the base class too.
bool KGUIDrawingPageButtonComponent::kisLivePress (const juce::MouseEvent& event) const
{
    return displayMode == 1 && ! event.mods.isCtrlDown() && ! (event.mods.isRightButtonDown() && KisSelected());
}

void KGUIDrawingPageButtonComponent::mouseDown (const juce::MouseEvent& event)
{
    // Remembered until the release, so that both halves of a click take the same path even if Ctrl
    // or the selection changes in between.
    livePress = kisLivePress (event);
    if (livePress)
        kcontrolMouseDown (event);
    else
        KGUIDrawingViewBase::mouseDown (event);
}

void KGUIDrawingPageButtonComponent::mouseUp (const juce::MouseEvent& event)
{
    if (livePress)
    {
        // Cleared before the handler runs, since that one calls out to the listeners.
        livePress = false;
        kcontrolMouseUp (event);
        return;
    }
    KGUIDrawingViewBase::mouseUp (event);
}

void KGUIDrawingPageButtonComponent::kcontrolMouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void KGUIDrawingPageButtonComponent::kcontrolMouseUp (const juce::MouseEvent&)
{
    pressed = false;
    if (auto* model = drawingModel<KDrawingPageButtonComponent> (*this))
    {
        // A copy, so the listeners all get the same name even if one of them changes the model.
        const auto pageName = model->KgetPageName();
        // The request goes out wherever the mouse is released, as the position is not tested. The
        // view must still exist when the listeners return, because repaint follows.
        kcallPageButtonListeners ([&pageName] (KGUIDrawingPageButtonListener& l) { l.KpageChangeRequestHandler (pageName); });
    }
    repaint();
}

// Takes the place of the page change on release: the same press and repaint, but listeners get a
// page logout request that carries no name.
void KGUIDrawingPageLogoutButtonComponent::kcontrolMouseUp (const juce::MouseEvent&)
{
    pressed = false;
    if (drawingModel<KDrawingPageLogoutButtonComponent> (*this) != nullptr)
        kcallPageButtonListeners ([] (KGUIDrawingPageButtonListener& l) { l.KpageLogoutRequestHandler(); });
    repaint();
}

void KGUIDrawingPanelLogoutButtonComponent::kcontrolMouseUp (const juce::MouseEvent&)
{
    pressed = false;
    // The model check keeps a view with a missing or different model from sending the request; the
    // pressed look is cleared in either case.
    if (drawingModel<KDrawingPanelLogoutButtonComponent> (*this) != nullptr)
        kcallPageButtonListeners ([] (KGUIDrawingPageButtonListener& l) { l.KpanelLogoutRequestHandler(); });
    repaint();
}

//==============================================================================
KGUIDrawingWebBrowserComponent::~KGUIDrawingWebBrowserComponent()
{
    // Slots of buttons that are not wanted are null.
    for (auto& button : buttons)
        if (button != nullptr)
            button->removeListener (this);
}

void KGUIDrawingWebBrowserComponent::KobjectInitialize()
{
    // All flags off stands for no buttons, so the next read of the model counts each wanted button
    // as a change and creates it.
    flags = {};
    KGUIDrawingViewBase::KobjectInitialize();
    placeholder = kpictureOrPlaceholder ({});
}

void KGUIDrawingWebBrowserComponent::KobtainDataFromModel()
{
    KGUIDrawingViewBase::KobtainDataFromModel();
    auto* model = drawingModel<KDrawingWebBrowserComponent> (*this);
    if (model == nullptr)
        return;

    // This list and the one below share the order of the buttons array; a change to one must be
    // made in both. The menu bar setting decides the home button.
    static const char* const pictures[] = { "WebHome_png", "WebBack_png", "WebForward_png", "WebRefresh_png" };
    const bool wanted[] = { model->KshowsMenuBar(), model->KhasBackButton(), model->KhasForwardButton(), model->KhasReloadButton() };
    for (size_t i = 0; i < (size_t) kNumNavigationButtons; ++i)
    {
        // Unchanged buttons are kept, so repeated reads of the model neither rebuild them nor add
        // the listener again.
        if (wanted[i] == flags[i])
            continue;

        flags[i] = wanted[i];
        auto& button = buttons[i];
        if (wanted[i] && button == nullptr)
        {
            button = std::make_unique<juce::ImageButton>();
            button->addListener (this);
            const auto picture = KUtility::KdecodeResourceImage (pictures[i]);
            // No separate pictures are given for hover and press, so the normal one is used at 0.8
            // opacity. The button keeps its size, and the picture is scaled to it in proportion.
            button->setImages (false, true, true, picture, 1.0f, {}, {}, 0.8f, {}, {}, 0.8f, {});
            addAndMakeVisible (button.get());
        }
        else if (! wanted[i] && button != nullptr)
        {
            // The button leaves its listener and its parent before it is destroyed.
            button->removeListener (this);
            removeChildComponent (button.get());
            button.reset();
        }
    }

    // The row is centred by its number of buttons, so adding or removing one moves the others.
    resized();
    repaint();
}

// Places n square buttons in one centred row whose lower edge is 4 pixels above the bottom. For w
// = 300 and n = 4 the spare width is 300 - 4 - 100 - 60 = 136, so the row starts at 68 and the
// left edges are 68, 113, 158 and 203.
juce::Array<juce::Rectangle<int>> KGUIDrawingWebBrowserComponent::KgetNavigationButtonBounds (int w, int h, int n)
{
    constexpr int side = 25, gap = 20;
    juce::Array<juce::Rectangle<int>> bounds;
    if (n <= 0)
        return bounds;

    const int spare = w - 4 - side * n - gap * (n - 1);
    int x = spare >= 0 ? spare / 2 : 0;
    // When the row does not fit, it starts at 0 and the gaps shrink: w = 130 with four buttons
    // gives (126 - 100) / 3 = 8. The gap never goes below zero, and a single button has none,
    // which also avoids dividing by zero.
    const int spacing = spare >= 0 ? gap : (n >= 2 ? juce::jmax (0, (w - 4 - side * n) / (n - 1)) : 0);
    for (int i = 0; i < n; ++i, x += side + spacing)
        bounds.add ({ x, h - 29, side, side });
    return bounds;
}

void KGUIDrawingWebBrowserComponent::resized()
{
    // Without the menu bar the buttons stay where they are (unplaced, so unseen).
    if (! flags[kHome])
        return;

    juce::Array<juce::ImageButton*> placed;
    // Only the buttons in use are collected, so a missing one leaves no hole in the row.
    for (size_t i = 0; i < (size_t) kNumNavigationButtons; ++i)
        if (flags[i] && buttons[i] != nullptr)
            placed.add (buttons[i].get());

    const auto bounds = KgetNavigationButtonBounds (getWidth(), getHeight(), placed.size());
    for (int i = 0; i < placed.size(); ++i)
        placed[i]->setBounds (bounds[i]);
}

void KGUIDrawingWebBrowserComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    g.setColour (componentColour);
    g.fillRect (box);
    if (! placeholder.isValid())
        return;

    const int w = (int) box.getWidth(), h = (int) box.getHeight();
    // With the button row shown, the picture gives up 30 more pixels. At h = 200 it ends at 168
    // and the buttons begin at 171.
    g.drawImage (placeholder, juce::Rectangle<int> (2, 2, w - 4, flags[kHome] ? h - 34 : h - 4).toFloat(),
                 juce::RectanglePlacement::stretchToFit);
    g.setColour (textColour);
    g.drawText ("Embedded Web Browser", 0, 0, w, h, juce::Justification::centred, true);
}

//==============================================================================
namespace KControlViews
{
    // Links each view's class name to a function that builds it from a model. The names are plain
    // text, so renaming a class does not change its key. This has to run before the factory is
    // asked for one of these views.
    void KregisterConstructors()
    {
        KObjectFactory::KregisterConstructor ("KGUIDrawingRectangleComponent", drawingViewConstructor<KGUIDrawingRectangleComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingEllipseComponent", drawingViewConstructor<KGUIDrawingEllipseComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingLineComponent", drawingViewConstructor<KGUIDrawingLineComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingLabelComponent", drawingViewConstructor<KGUIDrawingLabelComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingImageComponent", drawingViewConstructor<KGUIDrawingImageComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingPageButtonComponent", drawingViewConstructor<KGUIDrawingPageButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingPageLogoutButtonComponent", drawingViewConstructor<KGUIDrawingPageLogoutButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingPanelLogoutButtonComponent", drawingViewConstructor<KGUIDrawingPanelLogoutButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingWebBrowserComponent", drawingViewConstructor<KGUIDrawingWebBrowserComponent>());
        KregisterPanelControlConstructors();
        KObjectFactory::KregisterConstructor (KObjectFactory::kControlButtonViewClass, drawingViewConstructor<KGUIControlButtonComponent>());
        KObjectFactory::KregisterConstructor (KObjectFactory::kCustomButtonViewClass, drawingViewConstructor<KGUICustomButtonComponent>());
        // Tells the factory which control buttons are custom ones: those whose off label starts
        // with "&*". A null pointer or a model of another class answers false.
        KObjectFactory::KsetCustomButtonTest ([] (void* extra) {
            auto* button = dynamic_cast<KControlButtonComponent*> (static_cast<KBaseObject*> (extra));
            return button != nullptr && button->KgetOffLabel().startsWith ("&*");
        });
        KObjectFactory::KregisterConstructor ("KGUIControlTextBoxComponent", drawingViewConstructor<KGUIControlTextBoxComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlCTLTextBoxComponent", drawingViewConstructor<KGUIControlCTLTextBoxComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlCTLTextEditorComponent", drawingViewConstructor<KGUIControlCTLTextEditorComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlPresetButtonComponent", drawingViewConstructor<KGUIControlPresetButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlPresetUpdateComponent", drawingViewConstructor<KGUIControlPresetUpdateComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlDialComponent", drawingViewConstructor<KGUIControlDialComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlMeterComponent", drawingViewConstructor<KGUIControlMeterComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlLedComponent", drawingViewConstructor<KGUIControlLedComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlGraphComponent", drawingViewConstructor<KGUIControlGraphComponent>());
    }
}
