/*
 * Builds the boxes, ports and cables of the system view on top of the general canvas views. Ports
 * share one colour rule for their state and differ in what they paint with it: a shape picked by
 * behaviour, or a box with a picture on it. A cable first reads its label text and colour from the
 * model, then rebuilds its route, and the label is placed from both, so the text must be read
 * before the path is updated. Selection, loop marking and model refresh all write to the same
 * wire, so the last of them decides how it looks.
 */
#include "ui/canvas/KGUISystemComponents.h"

#include "definitions/KSmallDefinitions.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"
#include "model/io/KIO.h"
#include "model/system/KSystemComponent.h"
#include "model/system/KSystemLink.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KLookAndFeel.h"

// --- system component ---

KGUISystemComponent::KGUISystemComponent (KComponent* model) : KGUIModuleConnectivityComponent (model)
{
    // The base minimum and the effective minimum are set together so that they start out equal; a
    // box may then be 80 to 300 wide and 60 to 500 high.
    baseMinimumWidth = minimumWidth = 80;
    baseMinimumHeight = minimumHeight = 60;
    maximumWidth = 300;
    maximumHeight = 500;
}

void KGUISystemComponent::KobjectInitialize()
{
    // The base goes first, so the icon, fill and border set below are applied on top of whatever
    // it sets up.
    KGUIModuleConnectivityComponent::KobjectInitialize();

    auto* model = dynamic_cast<KSystemComponent*> (dataModel);
    auto* definition = model != nullptr ? dynamic_cast<KSystemComponentDefinition*> (model->KgetDefinition()) : nullptr;
    // Any step that fails here (wrong model type, no definition, empty image name, unknown
    // resource, undecodable data) leaves the icon as the base set it up.
    if (KgetUseIcon() && definition != nullptr && definition->KgetImage().isNotEmpty())
    {
        int size = 0;
        // The size is tested before the cast below, because a negative int would turn into a huge
        // size_t.
        if (const char* data = KUtility::KgetNamedResource (definition->KgetImage().toRawUTF8(), size); data != nullptr && size > 0)
        {
            const auto image = KUtility::KdecodeOutsideImage (data, (size_t) size);
            if (image.isValid())
                KsetIcon (image);
        }
    }

    KsetBackgroundColour (gColourSystemComponentFill, false, gradientColour);
    borderColour = juce::Colour (0xff000000);
}

bool KGUISystemComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    // In display mode 1, or when not editable, the menu gets no entries from here, yet the result
    // is the same true.
    if (displayMode == 1 || ! editable)
        return true;

    menu.addSeparator();
    KaddSharedPopupItem (menu, kPopupCopy);
    KaddSharedPopupItem (menu, kPopupDelete);
    menu.addSeparator();
    KaddSharedPopupItem (menu, kPopupMoveToTop);
    KaddSharedPopupItem (menu, kPopupMoveToBack);
    return true;
}

void KGUISystemComponent::KperformPopupAction (int actionID)
{
    // The shared actions get the first try; an ID they do not handle goes on to the base.
    if (! KperformSharedPopupAction (actionID))
        KGUIModuleConnectivityComponent::KperformPopupAction (actionID);
}

// --- ports ---

KGUISystemIO::KGUISystemIO (KComponent* model) : KGUIIO (model) {}

juce::Colour KGUISystemIO::KgetStateColour (juce::Colour linked, juce::Colour unlinked) const
{
    // The order is the priority: a drop target shows as such even while selected, and selection
    // hides whether a cable is attached. A port without a model point counts as unlinked.
    if (KhasDropHighlight())
        return gColourIOHighlight;
    if (selected)
        return gColourIOSelected;
    const auto* point = KgetIOModel();
    return point != nullptr && point->KisConnected() ? linked : unlinked;
}

void KGUISystemIO::kpaintPlainPort (juce::Graphics& g)
{
    g.setColour (selected ? juce::Colour (0xffff0000) : juce::Colour (0xffffffff));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) pointWidth, (float) pointHeight, 2.0f);
}

void KGUISystemIO::paint (juce::Graphics& g)
{
    kpaintPlainPort (g);
}

KGUISystemShapeIO::KGUISystemShapeIO (KComponent* model, Shapes kindShapes, const juce::Colour* linked, const juce::Colour* unlinked)
    : KGUISystemIO (model), shapes (kindShapes), linkedColour (linked), unlinkedColour (unlinked)
{
    KsetPointSize (15, 10);
}

void KGUISystemShapeIO::paint (juce::Graphics& g)
{
    const auto* point = KgetIOModel();
    const int behaviour = point != nullptr ? point->KgetBehaviour() : -1;
    // The behaviour is the index into the shapes: 0 in, 1 out, 2 in and out. A port without a
    // model gets -1 and, like any value outside 0 to 2 or a path not yet created, falls back to
    // the plain box.
    const juce::Path* shape = behaviour >= 0 && behaviour <= 2 && shapes[(size_t) behaviour] != nullptr
                                  ? shapes[(size_t) behaviour]->get()
                                  : nullptr;
    if (shape == nullptr)
    {
        kpaintPlainPort (g);
        return;
    }
    // The colours are held as pointers and read at each paint, so a changed global colour shows at
    // the next repaint. Both pointers must be non-null and outlive the port.
    g.setColour (KgetStateColour (*linkedColour, *unlinkedColour));
    g.fillPath (*shape);
}

KGUISystemPictureIO::KGUISystemPictureIO (KComponent* model, const juce::Image* portPicture)
    : KGUISystemIO (model), picture (portPicture)
{
    KsetPointSize (15, 10);
}

void KGUISystemPictureIO::paint (juce::Graphics& g)
{
    // Without a model point the coloured box is left out, but the picture is still drawn.
    if (KgetIOModel() != nullptr)
    {
        g.setColour (KgetStateColour (gColourSystemPortLinked, gColourSystemPortUnlinked));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) pointWidth, (float) pointHeight, 2.0f);
    }
    if (picture != nullptr && picture->isValid())
    {
        const int w = picture->getWidth();
        const int h = picture->getHeight();
        // Images are drawn with the opacity of the current fill, so a translucent state colour set
        // above would otherwise fade the picture too.
        g.setOpacity (1.0f);
        // Drawn at its own size, 2 pixels in from the left, without scaling to the port.
        g.drawImage (*picture, 2, 0, w, h, 0, 0, w, h);
    }
}

namespace
{
    // These are the addresses of the owning pointers, not of the paths, so a path created after
    // the port is still found at paint time. The order must match the behaviour numbers 0, 1 and
    // 2.
    KGUISystemShapeIO::Shapes audioShapes() { return { &gPathAudioIn, &gPathAudioOut, &gPathAudioInOut }; }
    KGUISystemShapeIO::Shapes logicShapes() { return { &gPathLogicIn, &gPathLogicOut, &gPathLogicInOut }; }
    KGUISystemShapeIO::Shapes controlShapes() { return { &gPathControlIn, &gPathControlOut, &gPathControlInOut }; }
}

KGUISystemAudioIO::KGUISystemAudioIO (KComponent* m) : KGUISystemShapeIO (m, audioShapes(), &gColourSystemIOLinked, &gColourSystemIOUnlinked) {}
KGUISystemLogicIO::KGUISystemLogicIO (KComponent* m) : KGUISystemShapeIO (m, logicShapes(), &gColourSystemIOLinked, &gColourSystemIOUnlinked) {}
KGUISystemControlIO::KGUISystemControlIO (KComponent* m)
    : KGUISystemShapeIO (m, controlShapes(), &gColourSystemIOLinked, &gColourSystemIOUnlinked)
{
}
KGUISystemNetworkAudioIO::KGUISystemNetworkAudioIO (KComponent* m)
    : KGUISystemShapeIO (m, audioShapes(), &gColourSystemNetworkIOLinked, &gColourSystemNetworkIOUnlinked)
{
}
KGUISystemNetworkLogicIO::KGUISystemNetworkLogicIO (KComponent* m)
    : KGUISystemShapeIO (m, logicShapes(), &gColourSystemNetworkIOLinked, &gColourSystemNetworkIOUnlinked)
{
}
KGUISystemNetworkControlIO::KGUISystemNetworkControlIO (KComponent* m)
    : KGUISystemShapeIO (m, controlShapes(), &gColourSystemNetworkIOLinked, &gColourSystemNetworkIOUnlinked)
{
}
KGUISystemRS232IO::KGUISystemRS232IO (KComponent* m) : KGUISystemPictureIO (m, &gImageRS232) {}
KGUISystemRS485IO::KGUISystemRS485IO (KComponent* m) : KGUISystemPictureIO (m, &gImageRS485) {}
KGUISystemUSBIO::KGUISystemUSBIO (KComponent* m) : KGUISystemPictureIO (m, &gImageUsb) {}
KGUISystemPotIO::KGUISystemPotIO (KComponent* m) : KGUISystemPictureIO (m, &gImagePot) {}
KGUISystemEthernetIO::KGUISystemEthernetIO (KComponent* m) : KGUISystemPictureIO (m, &gImageNetworkInterface) {}

// --- cables ---

namespace
{
    constexpr float kCableSelectedThickness = 4.0f;
    constexpr float kCableNormalThickness = 1.0f;
    constexpr int kCableLabelHeight = 9;
}

KGUISystemLink::KGUISystemLink (KComponent* model) : KGUISystemLink (model, gColourSystemLink) {}

// Both colours start out equal. The model may later replace cableColour, while defaultColour is
// kept for cables without a colour name.
KGUISystemLink::KGUISystemLink (KComponent* model, juce::Colour defaultCableColour)
    : KGUILink (model), cableColour (defaultCableColour), defaultColour (defaultCableColour)
{
}

KGUISystemNetworkLink::KGUISystemNetworkLink (KComponent* model) : KGUISystemLink (model, gColourSystemNetworkLink)
{
    // Puts the colour of this kind on the wire at construction, before any model data is read.
    ksetWire (cableColour, wireThickness);
}

KGUISystemLink::~KGUISystemLink()
{
    kremoveLabel();
}

juce::String KGUISystemLink::KbuildLabelText (const juce::String& type, const juce::String& id)
{
    // With both parts empty the result is empty too, which makes kupdateCableLabel remove the
    // label.
    if (type.isEmpty())
        return id.isEmpty() ? juce::String() : "ID:" + id;
    return id.isEmpty() ? type : type + " ID:" + id;
}

void KGUISystemLink::KobtainDataFromModel()
{
    KGUILink::KobtainDataFromModel();
    auto* cable = dynamic_cast<KSystemLink*> (dataModel);
    if (cable == nullptr)
        return;

    // Only the text is stored here; a label already on the editor changes at the next
    // kupdateCableLabel.
    labelText = KbuildLabelText (cable->KgetCableType(), cable->KgetCableID());
    const auto& name = cable->KgetCableColor();
    // An empty name means the default colour, while a name the colour table lacks gives a fully
    // transparent wire.
    cableColour = name.isEmpty() ? defaultColour : KGUISizableComponent::KgetColourFromModelName (name, juce::Colour (0x00000000));
    // A selected cable keeps its selection look; the new colour is used by KsetSelected on
    // deselection.
    if (! selected)
        ksetWire (cableColour, wireThickness);
}

void KGUISystemLink::KsetSelected (bool selectedNow)
{
    const bool was = selected;
    KGUILink::KsetSelected (selectedNow);
    // The state is compared after the base call, so a call that changes nothing leaves the wire,
    // and any loop marking on it, alone.
    if (was == selected)
        return;

    // A cable that is selected but not as a whole keeps its own colour and normal thickness.
    const bool whole = KisWholeSelected();
    ksetWire (whole ? gColourLinkSelected : cableColour, whole ? kCableSelectedThickness : kCableNormalThickness);
    repaint();
}

void KGUISystemLink::KsetLoopHighlight (bool highlight)
{
    ksetWire (highlight ? juce::Colour (0xffff0000) : cableColour, highlight ? kCableSelectedThickness : kCableNormalThickness);
    repaint();
}

void KGUISystemLink::KupdatePathPosition()
{
    // The base must rebuild the route first, because the label is placed from the route's start
    // and first bend.
    KGUILink::KupdatePathPosition();
    kupdateCableLabel();
}

KBaseEditor* KGUISystemLink::kgetEditor()
{
    // The cached pointer turns null by itself when the editor is deleted, so a stale editor is not
    // returned. A failed search stores null and is repeated at the next call.
    if (auto* cached = dynamic_cast<KBaseEditor*> (editor.getComponent()))
        return cached;
    auto* found = dynamic_cast<KBaseEditor*> (KgetDisplayComponent());
    editor = found;
    return found;
}

void KGUISystemLink::kremoveLabel()
{
    if (label == nullptr)
        return;
    // The editor shows the label but this view owns it, so it is detached before being destroyed.
    if (auto* parent = label->getParentComponent())
        parent->removeChildComponent (label.get());
    label.reset();
}

void KGUISystemLink::kupdateCableLabel()
{
    auto* shownOn = kgetEditor();
    if (shownOn == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUISystemLink->kupdateCableLabel : Null container to show label");
        return;
    }

    if (labelText.isEmpty())
    {
        kremoveLabel();
        return;
    }

    if (label == nullptr)
    {
        label = std::make_unique<juce::Label>();
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffffff00));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff000000)); // readable on the yellow
        label->setJustificationType (juce::Justification::left);
        label->setBorderSize (juce::BorderSize<int> (0, 4, 0, 0));
        label->setFont (juce::Font (gFontHeight11));
    }

    // The width is worked out again only when the text changes. A new label has no text and so
    // always takes that branch; "ID:12" has 5 characters and gives 5 * 5 + 8 = 33 pixels.
    int width = label->getWidth();
    if (label->getText() != labelText)
    {
        label->setText (labelText, juce::dontSendNotification);
        width = 5 * labelText.length() + 8;
    }

    // Moves the label over if the cable is now shown on another editor; otherwise it is not added
    // again.
    if (label->getParentComponent() != shownOn)
    {
        if (auto* parent = label->getParentComponent())
            parent->removeChildComponent (label.get());
        shownOn->addAndMakeVisible (*label);
    }

    const auto& route = KgetRoute();
    // The label sits on the side the cable leaves towards. With the start at x 100 and a width of
    // 33 it begins at 103, or at 100 - 33 - 3 = 64 when the first bend is at or left of the start.
    // Near the left edge, start 20 would give -16, which is raised to 0.
    int left = route.start.x + 3;
    if (route.bendCount >= 1 && route.bends[0].x <= route.start.x)
        left = route.start.x - width - 3;
    label->setBounds (juce::jmax (left, 0), route.start.y, width, kCableLabelHeight);
}
