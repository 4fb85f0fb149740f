/*
 * Runs a control page live and passes the requests of its page buttons on to the hosts. Children
 * enter through KaddChild, which puts each view in live mode and registers the display with page
 * buttons; a press then comes back to one of the three request handlers, which calls the
 * listeners. The picture is decoded and scaled in KreloadPageImage, and paint maps the clip into
 * that scaled copy before the base class draws. The picture has to be loaded before
 * kupdateBackground runs, because a valid picture switches the page colour off.
 */
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KControlPageControls.h"

#include "pages/KControlBaseComponent.h"
#include "project/KControlPanelContainer.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KControlPageBackground.h"

KControlDisplay::KControlDisplay (KBaseContainer* container) : KSelectableDisplay (container)
{
    // With no container, or one of another class, the display starts without a picture or page
    // colour.
    if (auto* page = kgetPage())
    {
        KreloadPageImage();
        kupdateBackground (page->KgetBackgroundColour());
        repaint();
    }
    subscription = false;
    hostOption = true;
    // Never editable: views shown later (an undo on the page) must come up live too.
    KSelectableDisplay::KsetEditable (false);
    KSelectableDisplay::KsetDisplayMode (1);
}

KControlDisplay::~KControlDisplay()
{
    pageChangeListeners.Kclear();
    pageImage = {};
}

KControlPanelContainer* KControlDisplay::kgetPage() const
{
    return dynamic_cast<KControlPanelContainer*> (KgetBoundContainer());
}

//==============================================================================
void KControlDisplay::KreloadPageImage()
{
    auto* page = kgetPage();
    juce::Image decoded;
    // The file is decoded into a local image, so a failed load leaves the scaled picture and its
    // stored size as they were.
    if (page == nullptr || ! KControlPageBackground::KreloadPicture (*page, decoded))
        return;

    // Scaled once here to the page's design size, so that a paint only copies the clip.
    const int width = KgetContainerWidth(), height = KgetContainerHeight();
    if (decoded.isValid() && width > 0 && height > 0)
        pageImage = decoded.rescaled (width, height, juce::Graphics::highResamplingQuality);
    else
        pageImage = {};
    // Both sizes fall to 0 together with the picture; KgetImageSourceFor scales by them, so they
    // must match pageImage.
    pageImageWidth = pageImage.isValid() ? pageImage.getWidth() : 0;
    pageImageHeight = pageImage.isValid() ? pageImage.getHeight() : 0;
    if (pageImage.isValid())
        setBufferedToImage (true);
}

void KControlDisplay::kupdateBackground (const juce::String& colourName)
{
    // A picture takes precedence over the page colour. An unknown colour name gets this far and
    // ends as alpha 0, the fallback of findColourForName.
    if (colourName.isEmpty() || colourName == "transparentBlack" || pageImage.isValid())
    {
        KsetCustomBackground (false, KgetBackgroundColour());
        return;
    }

    const bool transparent = colourName.equalsIgnoreCase ("transparentBlack") || colourName.equalsIgnoreCase ("transparentWhite")
                          || colourName.equalsIgnoreCase ("transparent");
    KsetCustomBackground (true, transparent ? juce::Colour (0x00000000)
                                            : juce::Colours::findColourForName (colourName.trim(), juce::Colour (0x00000000)));
}

void KControlDisplay::KbackgroundChanged (const juce::String& colour, const juce::String&)
{
    // The image name passed in is not used: the reload asks the page for it, so the page must hold
    // the new name before this call.
    KreloadPageImage();
    kupdateBackground (colour);
    repaint();
}

//==============================================================================
juce::Rectangle<int> KControlDisplay::KgetImageSourceFor (juce::Rectangle<int> clip) const
{
    const int width = getWidth(), height = getHeight();
    // An unzoomed page needs no mapping, and a display without size must leave here before the
    // divisions below.
    if ((width == pageImageWidth && height == pageImageHeight) || width <= 0 || height <= 0)
        return clip;

    // Picture pixels per display pixel. A 1000 x 500 picture shown at 2000 x 1000 gives 0.5 for
    // both, so the clip (200, 100, 400, 300) reads (100, 50, 200, 150).
    const double sx = (double) pageImageWidth / width, sy = (double) pageImageHeight / height;
    return { (int) (clip.getX() * sx), (int) (clip.getY() * sy), (int) (clip.getWidth() * sx), (int) (clip.getHeight() * sy) };
}

void KControlDisplay::paint (juce::Graphics& g)
{
    if (pageImage.isValid())
    {
        const auto clip = g.getClipBounds();
        const auto source = KgetImageSourceFor (clip);
        g.drawImage (pageImage, clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
    }
    // The base class paints after the picture, so that what it draws lies on top.
    KSelectableDisplay::paint (g);
}

//==============================================================================
void KControlDisplay::KaddChild (KBaseObject* child)
{
    KSelectableDisplay::KaddChild (child);
    auto* view = child != nullptr ? child->KasGUIComponent() : nullptr;
    if (view == nullptr)
        return;
    // The false keeps the view from being editable, whatever mode it had before it was added.
    view->KsetDisplayMode (1, false);
    if (auto* button = dynamic_cast<KGUIDrawingPageButtonComponent*> (view))
        button->KaddPageButtonListener (this);
}

void KControlDisplay::KremoveChild (KBaseObject* child)
{
    auto* view = child != nullptr ? child->KasGUIComponent() : nullptr;
    // Done before the base class takes the child out, while its view can still be reached. A child
    // without a view gives a null cast and goes straight on to the base class.
    if (auto* button = dynamic_cast<KGUIDrawingPageButtonComponent*> (view))
        button->KremovePageButtonListener (this);
    KSelectableDisplay::KremoveChild (child);
}

//==============================================================================
void KControlDisplay::KsetControlSubscription (bool a, bool b)
{
    const bool wanted = a && b;
    // An unchanged result stops here, so repeated calls do not subscribe the controls again.
    if (wanted == subscription)
        return;
    subscription = wanted;
    KControlPageControls::KapplySubscription (*this, subscription);
}

void KControlDisplay::KremapControlsToDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data)
{
    KControlPageControls::KremapControls (*this, deviceID, data);
}

//==============================================================================
void KControlDisplay::KpageChangeRequestHandler (const juce::String& pageName)
{
    pageChangeListeners.Kcall ([&pageName] (KControlPanelPageChangeListener& l) { l.KpageChangeRequestHandler (pageName); });
}

void KControlDisplay::KpageLogoutRequestHandler()
{
    pageChangeListeners.Kcall ([] (KControlPanelPageChangeListener& l) { l.KpageLogoutRequestHandler(); });
}

void KControlDisplay::KpanelLogoutRequestHandler()
{
    pageChangeListeners.Kcall ([] (KControlPanelPageChangeListener& l) { l.KpanelLogoutRequestHandler(); });
}
