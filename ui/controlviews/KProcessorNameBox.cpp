/*
 * Builds a text box control for one processor name, binds it to a device and creates its view, in
 * that order, since the view is made by the control. Each creation step can end the constructor
 * early, so a caller must check KgetView for null. A control can exist without a view.
 */
#include "ui/controlviews/KProcessorNameBox.h"

#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectFactory.h"
#include "pages/KControlTextBoxComponent.h"
#include "ui/canvas/KGUIComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"

namespace
{
    constexpr int kCTLTextBoxObjectID = 116005;
    constexpr int kComponentColourProperty = 7;
    constexpr int kBorderColourProperty = 8;
    constexpr int kTextColourProperty = 9;
    constexpr int kNonControllableProperty = 161;
    // The name's bytes, shown as text whatever they hold.
    constexpr int kBytesValueType = 4;
    constexpr int kAutomaticHexConversion = 3;
}

KProcessorNameBox::KProcessorNameBox (KDSPData* entry, juce::uint64 deviceID, juce::Rectangle<int> bounds, const KColours& colours,
                                      bool nonControllable)
{
    if (entry == nullptr)
        return;

    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kCTLTextBoxObjectID, nullptr, nullptr));
    // If the cast fails, made still owns the object and deletes it on return. If it succeeds, made
    // must let go at once, or the object would be deleted twice.
    control.reset (dynamic_cast<KControlCTLTextBoxComponent*> (made.get()));
    if (control == nullptr)
        return;
    made.release();
    control->KsetParameterKind (KControlBaseComponent::kVendorParameter);
    control->KaddDSPParameterID (entry->KcreateParameterIDForDevice (deviceID));
    control->KupdateDSPParameterCache();
    control->KremapToNewDevice (deviceID, nullptr);
    control->KsetComponentSizeAndPosition (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    control->KsetPropertyData (kComponentColourProperty, colours.component);
    control->KsetPropertyData (kBorderColourProperty, colours.border);
    control->KsetPropertyData (kTextColourProperty, colours.text);
    if (nonControllable)
        control->KsetPropertyData (kNonControllableProperty, true);
    control->KsetValueType (kBytesValueType);
    control->KsetHexConversion (kAutomaticHexConversion);

    // Only the CTL text box view shows the bytes as this box must.
    std::unique_ptr<KGUIComponent> built (control->KcreateGUIComponent (nullptr));
    auto* box = dynamic_cast<KGUIControlCTLTextBoxComponent*> (built.get());
    if (box == nullptr)
        return;
    // Ownership moves from built to view in the same way; a view of another type is deleted by
    // built, and KgetView stays null.
    built.release();
    view.reset (box);
    box->KrefreshFromModel();
    box->KsetDisplayMode (1, false);
    box->KgetLabel().setJustificationType (juce::Justification::centred);
}

// Members are destroyed in reverse order, which already puts the view first; the explicit reset
// keeps that order if the members are rearranged.
KProcessorNameBox::~KProcessorNameBox()
{
    // The view reads its control until it goes.
    view.reset();
}
