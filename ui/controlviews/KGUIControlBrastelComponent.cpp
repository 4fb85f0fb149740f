/*
 * Sketches a wall-controller item and changes its model through properties, the popup menu and
 * drops. The view adds no fields of its own: label, picture name, bitmap and action type live in
 * the model, and paint reads them from there. Label edits check their input first and then store
 * the bitmap together with its text or file name. A drop onto an unbound item first derives the
 * action type from the dragged control and then goes on to the base class, while a project preset
 * is bound here without it.
 */
#include "ui/controlviews/KGUIControlBrastelComponent.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KOutsideImage.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlBrastelControlComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "project/KProjectPreset.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KControlBindingDrops.h"
#include "ui/controlviews/KWallLabelBitmap.h"

namespace
{
    constexpr int wallPropertyLabel = 33;
    // The action types as stored in the item, where 0 means no action. The range test in paint
    // needs toggle to stay the lowest and momentary the highest.
    constexpr int wallTypeToggle = 1;
    constexpr int wallTypeAction = 2;
    constexpr int wallTypeSlider = 3;
    constexpr int wallTypeList = 4;
    constexpr int wallTypeMomentary = 5;
    constexpr int genericParameterKind = 3;
    constexpr int listDialType = 7;

    constexpr int messageFileNotFound = 80;
    constexpr int messageFileTooLarge = 81;
    constexpr int messageLabelTooLong = 473;
    constexpr int messageLabelEmpty = 474;
    constexpr int messagePictureTooLarge = 476;

    juce::String defaultLabel (const KControlBrastelControlComponent& item)
    {
        // The controller ID counts from 0, so ID 0 is labelled "Item 1".
        return "Item " + juce::String ((int) item.KgetControllerID() + 1);
    }
}

KGUIControlBrastelComponent::KGUIControlBrastelComponent (KComponent* model) : KGUIControlComponent (model) {}

KControlBrastelControlComponent* KGUIControlBrastelComponent::kgetWallControl() const
{
    // Null when there is no control or it is of another type, so callers test the result before
    // use.
    return dynamic_cast<KControlBrastelControlComponent*> (KgetControl());
}

//==============================================================================
bool KGUIControlBrastelComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    // A refusal by the model ends the listing; without a model the listing simply goes on.
    if (dataModel != nullptr && ! dataModel->KgetPropertyData (list, editFlag, editableFlag))
        return false;

    if (auto* item = kgetWallControl())
    {
        // Both flags must be set for the label properties to be editable.
        const bool readOnly = ! (editFlag && editableFlag);
        list.KsetProperty (kPropertyLabelImage, readOnly, item->KisLabelImage());
        if (item->KisLabelImage())
        {
            list.KsetProperty (kPropertyLabelText, readOnly, item->KgetBrastelLabel());
            list.KsetProperty (kPropertyLabelFile, readOnly, *item->KgetImageNameAddress());
        }
        else
        {
            // Property 33 has no case in the switch of KsetPropertyData, so a change to it can
            // only be taken by the model.
            list.KsetProperty (wallPropertyLabel, readOnly, item->KgetBrastelLabel());
        }
    }
    return true;
}

bool KGUIControlBrastelComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // A property the model takes never reaches the switch below.
    if (dataModel != nullptr && dataModel->KsetPropertyData (propertyNumber, value))
        return true;

    auto* item = kgetWallControl();
    if (item == nullptr)
        return false;

    switch (propertyNumber)
    {
        case kPropertyLabelImage:
        {
            const bool flag = (bool) value;
            // An unchanged flag answers false and does not mark the item as modified.
            if (flag == item->KisLabelImage())
                return false;
            item->KsetLabelImage (flag);
            item->KsetModified (true);
            return true;
        }

        case kPropertyLabelText: return ksetLabelText (*item, value.toString());
        case kPropertyLabelFile: return ksetLabelFile (*item, value.toString());
        default: return false;
    }
}

bool KGUIControlBrastelComponent::ksetLabelText (KControlBrastelControlComponent& item, const juce::String& text)
{
    // Ten characters pass and eleven are refused. Both checks come before the first write, so a
    // refused text leaves the old label and bitmap in place.
    if (text.length() > kMaxLabelLength)
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageLabelTooLong) + juce::String (kMaxLabelLength));
        return false;
    }
    if (text.isEmpty())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageLabelEmpty));
        return false;
    }

    *item.KgetImageDataAddress() = KWallLabelBitmap::KfromText (text);
    item.KsetBrastelLabel (text);
    repaint();
    return true;
}

bool KGUIControlBrastelComponent::ksetLabelFile (KControlBrastelControlComponent& item, const juce::String& name)
{
    auto* storedName = item.KgetImageNameAddress();
    // An empty name removes the picture only while a name is stored. When the stored name is empty
    // too, the call falls through and ends in the file-not-found message.
    if (name.isEmpty() && name != *storedName)
    {
        item.KgetImageDataAddress()->reset();
        item.KsetImageName (name);
        repaint();
        return true;
    }

    // Only a full path names a file: a bare name would resolve against whatever folder the
    // program happens to run in.
    const auto file = juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File();
    // The conversion fills a local block, so a file that fails leaves the stored bitmap and name
    // as they were.
    juce::MemoryBlock bits;
    juce::String error;
    if (! KconvertPictureFile (file, bits, error))
    {
        if (error.isEmpty())
            error = KUtility::KgetLocalizedMessageText (messageFileNotFound) + name;
        KUtility::KshowWarningOkCancelBox (error);
        return false;
    }

    *item.KgetImageDataAddress() = std::move (bits);
    item.KsetImageName (name);
    repaint();
    return true;
}

bool KGUIControlBrastelComponent::KconvertPictureFile (const juce::File& file, juce::MemoryBlock& bits, juce::String& error)
{
    if (file == juce::File() || ! file.existsAsFile())
    {
        error = KUtility::KgetLocalizedMessageText (messageFileNotFound) + file.getFullPathName();
        return false;
    }

    const auto size = file.getSize();
    // Tested before decoding, so an oversized file is never decoded. A file of exactly
    // kMaxPictureFileSize bytes still passes.
    if (size > kMaxPictureFileSize)
    {
        error = KUtility::KgetLocalizedMessageText (messageFileTooLarge) + juce::String (size);
        return false;
    }

    const auto picture = KUtility::KdecodeOutsideImageFile (file);
    // Smaller pictures are accepted: 128 x 24 just fits, while 129 x 10 is refused for its width.
    if (picture.getWidth() > KWallLabelBitmap::kWidth || picture.getHeight() > KWallLabelBitmap::kHeight)
    {
        error = KUtility::KgetLocalizedMessageText (messagePictureTooLarge) + juce::String (KWallLabelBitmap::kWidth) + " X "
                + juce::String (KWallLabelBitmap::kHeight);
        return false;
    }

    bits = KWallLabelBitmap::KfromPicture (picture);
    return true;
}

//==============================================================================
bool KGUIControlBrastelComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    // Runs ahead of the base class, so the clear entry comes before the ones added there.
    if (auto* control = KgetControl())
        KControlBindingDrops::KaddClearControlItem (menu, *control, displayMode);
    KGUIControlComponent::KfillPopupMenu (menu);
    return true;
}

void KGUIControlBrastelComponent::KperformPopupAction (int actionID)
{
    // The clear action is used up here, even when KclearControl answers false; other IDs go to the
    // base class.
    if (actionID == KControlBindingDrops::kPopupClearControl)
    {
        KclearControl();
        return;
    }
    KGUIControlComponent::KperformPopupAction (actionID);
}

bool KGUIControlBrastelComponent::KclearControl()
{
    auto* item = kgetWallControl();
    // The parameters go first. If their removal answers false, the label, action type and display
    // names stay unchanged.
    if (item == nullptr || ! item->KremoveAllDSPParameterIDs())
        return false;

    // With the action type back at 0, the next paint shows this default label in the plain grey
    // box.
    item->KsetBrastelLabel (defaultLabel (*item));
    *item->KgetActionTypeAddress() = 0;
    item->KsetAdvance (false);
    item->KclearDynamicDisplayNames();
    repaint();
    return true;
}

//==============================================================================
bool KGUIControlBrastelComponent::KcanAcceptDrop (const KDragAndDropData* data)
{
    auto* item = KgetControl();
    if (item == nullptr || data == nullptr)
        return false;

    // A preset needs an item without a parameter; a bound item must be cleared first.
    if (data->dragKind == KControlBindingDrops::kDragKindProjectPreset)
        return KControlBindingDrops::KgetDroppedPreset (data) != nullptr && ! item->KhasDSPParameterID();

    juce::Array<KGUIControlComponent*> views;
    if (! KControlBindingDrops::KgetDraggedViews (data, views))
        return false;

    // The predicate accepts every kind of control, so the remaining conditions are those of
    // KallFit itself.
    return KControlBindingDrops::KallFit (*item, views, [] (const KControlBaseComponent&) { return true; });
}

bool KGUIControlBrastelComponent::KdropControls (const KDragAndDropData* data)
{
    auto* item = kgetWallControl();
    if (item == nullptr || data == nullptr)
        return false;

    if (data->dragKind == KControlBindingDrops::kDragKindProjectPreset)
    {
        auto* preset = KControlBindingDrops::KgetDroppedPreset (data);
        // The action type is written only after the binding has succeeded, so a failed drop leaves
        // it alone.
        if (preset == nullptr || ! KControlBindingDrops::KbindPresetCommand (*item, *preset))
            return false;
        *item->KgetActionTypeAddress() = wallTypeAction;
        return true;
    }

    auto* source = KControlBindingDrops::KgetFirstDraggedControl (data);
    // Only an item without a parameter takes its type, value and names from the source. A further
    // drop onto a bound item skips this block and goes straight to the base class.
    if (! item->KhasDSPParameterID() && source != nullptr)
    {
        // Clears texts left from an earlier list; only a generic list dial fills them again below.
        item->KsetOptionTexts ({});
        if (source->KgetParameterKind() == genericParameterKind)
        {
            item->KsetMaximum (source->KgetMaximumValue());
            item->KsetMinimum (source->KgetMinimumValue());
            item->KsetStep (source->KgetEffectiveStep());
        }

        // Slider is the fallback for a source that is neither a button nor a list dial, such as a
        // dial of another type.
        int actionType = wallTypeSlider;
        juce::int32 value = KControlBaseComponent::kUnsetValue;
        if (dynamic_cast<KControlButtonComponent*> (source) != nullptr)
        {
            // Toggle and momentary buttons both become a toggle with the action value unset. Other
            // buttons become an action that carries the source's own value.
            const bool toggle = KControlBindingDrops::KisToggleOrMomentaryButton (*source);
            actionType = toggle ? wallTypeToggle : wallTypeAction;
            value = toggle ? KControlBaseComponent::kUnsetValue : source->KgetActionValue();
        }
        else if (auto* dial = dynamic_cast<KControlDialComponent*> (source); dial != nullptr && dial->KgetDialType() == listDialType)
        {
            actionType = wallTypeList;
            if (dial->KgetParameterKind() == genericParameterKind)
                item->KsetOptionTexts (dial->KgetOptionLabel());
        }

        *item->KgetActionTypeAddress() = actionType;
        item->KsetActionValue (value);
        source->KcloneDynamicDisplayNames (item);
    }

    return KGUIControlComponent::KdropControls (data);
}

//==============================================================================
void KGUIControlBrastelComponent::kpaintLabel (juce::Graphics& g, const KControlBrastelControlComponent& item, int w, int hh)
{
    const auto* bits = item.KgetImageData();
    const auto size = item.KgetImageDataSize();
    // With the picture flag set but no data stored, the label falls through to the text below.
    if (item.KisLabelImage() && size > 0)
    {
        // A stored bitmap of another length (an edited project file) is drawn blank; the next
        // change of the label rebuilds it.
        if (! KWallLabelBitmap::KisUsable (bits, size))
            return;

        // Each set bit becomes one pixel from the view's top left corner, unscaled, in the colour
        // the caller has set.
        for (int row = 0; row < KWallLabelBitmap::kHeight; ++row)
            for (int column = 0; column < KWallLabelBitmap::kWidth; ++column)
                if (KWallLabelBitmap::KisBitSet (bits, size, column, row))
                    g.fillRect (column, row, 1, 1);
        return;
    }

    g.drawText (item.KgetBrastelLabel(), 5, 0, w - 10, hh, juce::Justification::centredLeft, true);
}

void KGUIControlBrastelComponent::paint (juce::Graphics& g)
{
    // The base class paints first, since the fills below would otherwise be covered by it.
    KGUIControlComponent::paint (g);
    auto* item = kgetWallControl();
    if (item == nullptr)
        return;

    const int w = getWidth(), h = getHeight(), hh = h / 2;
    const juce::Colour lightGrey (0xFFD3D3D3), grey (0xFF808080);
    g.setFont (18.0f);

    const int type = item->KgetActionType();
    // Without a known action the label is drawn as text over the full height, even when the item
    // has a picture label.
    if (type < wallTypeToggle || type > wallTypeMomentary)
    {
        g.setColour (lightGrey);
        g.fillRect (g.getClipBounds());
        g.setColour (grey);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 2.0f, 3.0f);
        g.drawText (item->KgetBrastelLabel(), 0, 0, w, h, juce::Justification::centred, true);
        return;
    }

    g.fillAll (juce::Colour (0xFF98FB98));
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 2.0f, 2.0f);
    // Must come before the face and text helpers, which change the colour; the label relies on the
    // black set above.
    kpaintLabel (g, *item, w, hh);

    auto face = [&g] (juce::Colour colour, int x, int y, int fw, int fh, float corner)
    {
        g.setColour (colour);
        g.fillRoundedRectangle ((float) x, (float) y, (float) fw, (float) fh, corner);
    };
    auto text = [&g, grey] (const juce::String& caption, int x, int y, int tw, int th)
    {
        g.setColour (grey);
        g.drawText (caption, x, y, tw, th, juce::Justification::centred, true);
    };

    // Horizontal places are fixed and only the vertical ones follow the height. At a height of 48,
    // hh is 24: the "Action" face runs from 24 to 44 and its caption from 26 to 42, two pixels
    // inside at either end.
    switch (type)
    {
        case wallTypeToggle:
            face (lightGrey, 65, hh, 60, hh - 2, 10.0f);
            // The white knob lies two pixels inside the grey face on the "On" side, so the sketch
            // shows the switch as on whatever the real state.
            face (juce::Colours::white, 67, hh + 2, 25, hh - 6, 10.0f);
            text ("On", 67, hh + 2, 25, hh - 6);
            text ("Off", 95, hh + 2, 30, hh - 6);
            break;
        case wallTypeAction:
        case wallTypeList:
            face (lightGrey, 65, hh, 60, hh - 4, 10.0f);
            text (type == wallTypeAction ? "Action" : "List", 67, hh + 2, 56, hh - 8);
            break;
        case wallTypeMomentary:
            face (lightGrey, 55, hh, 80, hh - 4, 10.0f);
            text ("Momentary", 57, hh + 2, 76, hh - 8);
            break;
        case wallTypeSlider:
            face (juce::Colour (0xFF555555), 10, hh, 174, hh - 4, 1.0f);
            face (juce::Colours::white, 12, hh + 2, 120, hh - 8, 1.0f);
            text ("Slider", 12, hh + 2, 120, hh - 8);
            break;
        default:
            break;
    }
}
