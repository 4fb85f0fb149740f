/*
 * Draws a lamp beside its threshold text, keeping the lit state and both colours as cached values.
 * A refresh from the model reloads colours and state, while a value change recomputes the state
 * and, if it flipped, asks for a repaint of the lamp rectangle. Painting uses the cached values
 * rather than comparing against the threshold again. When the control is not an LED, kgetLed gives
 * null and both lamp and text are skipped.
 */
#include "ui/controlviews/KGUIControlLedComponent.h"

#include "definitions/KParameterDefinition.h"
#include "pages/KControlLedComponent.h"

namespace
{
    // Right edge of the lamp, which KgetLampBounds places at x 5 with a width of 15. The two must
    // change together, since paint compares the clip with this to leave out the text when just the
    // lamp is redrawn.
    constexpr int lampRight = 20;
    constexpr float lampCorner = 5.0f;
}

KGUIControlLedComponent::KGUIControlLedComponent (KComponent* model) : KGUIControlComponent (model) {}

KGUIControlLedComponent::~KGUIControlLedComponent() = default;

KControlLedComponent* KGUIControlLedComponent::kgetLed() const
{
    return dynamic_cast<KControlLedComponent*> (KgetControl());
}

void KGUIControlLedComponent::kreadColours()
{
    if (auto* led = kgetLed())
    {
        onColour = KgetNamedColour (led->KgetLEDColour(), juce::Colour (kDefaultLampColour));
        // The transparent names paint nothing, lit or not.
        offColour = onColour.isTransparent() ? onColour : onColour.withAlpha (kOffAlpha);
    }
}

bool KGUIControlLedComponent::kcurrentState() const
{
    const auto* led = kgetLed();
    // The threshold itself counts as reached: with a threshold of 10, a value of 10 lights a
    // normal lamp and leaves a reversed one dark.
    return led != nullptr && KisLit (led->KgetRawValue(), led->KgetThreshold(), led->KisReverse());
}

void KGUIControlLedComponent::KobjectInitialize()
{
    kreadColours();
    KGUIControlComponent::KobjectInitialize();
    // Starts dark whatever the control holds; the value is read in KobtainDataFromModel or on a
    // value change.
    lit = false;
}

void KGUIControlLedComponent::KobtainDataFromModel()
{
    KGUIControlComponent::KobtainDataFromModel();
    if (kgetLed() != nullptr)
    {
        kreadColours();
        lit = kcurrentState();
    }
}

void KGUIControlLedComponent::KcontrolValueChanged (KControlBaseComponent*)
{
    if (kgetLed() == nullptr)
        return;
    const bool state = kcurrentState();
    if (state == lit)
        return;
    lit = state;
    ++repaintCount;
    lastRepaintArea = KgetLampBounds();
    repaint (lastRepaintArea);
}

juce::String KGUIControlLedComponent::KgetLabelText() const
{
    const auto* led = kgetLed();
    if (led == nullptr)
        return {};
    auto text = led->KgetControlValueText (led->KgetThreshold());
    // The control's value texts may already carry the unit; it is shown once.
    if (const auto* definition = led->KgetParameterDefinition(); definition != nullptr && ! text.endsWith (definition->KgetUnit()))
        text << definition->KgetUnit();
    return text;
}

void KGUIControlLedComponent::paint (juce::Graphics& g)
{
    // Set directly: the setter repaints, which would loop from inside paint.
    backgroundColour = componentColour;
    gradient = false;
    KGUIControlComponent::paint (g);

    auto* led = kgetLed();
    if (led == nullptr)
        return;

    g.setColour (lit ? onColour : offColour);
    g.fillRoundedRectangle (KgetLampBounds().toFloat(), lampCorner);

    if (g.getClipBounds().getRight() > lampRight)
    {
        g.setColour (KgetTextColour());
        g.setFont ((float) led->KgetFontSize());
        g.drawText (KgetLabelText(), 25, 5, getWidth() - 25, getHeight() - 10, juce::Justification::centredLeft, true);
    }
}

bool KGUIControlLedComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    return kgetPropertiesWithDetailConfig (list, editFlag, editableFlag);
}

bool KGUIControlLedComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The 3rd-party dialog's toggle flag: set for the dial, not for meters and LEDs.
    return ksetPropertyOrOpenDetailConfig (propertyNumber, value, true, false);
}
