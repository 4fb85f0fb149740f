/*
 * Draws a name bar and an optional icon over the background and border of the sizable base. Both
 * are stacked downwards through paintPosition, which the base paint sets back to 0 for a sizable
 * model. The name is read from the model at each paint, so a renamed model shows its new name on
 * the next repaint.
 */
#include "ui/canvas/KGUINamedComponent.h"

#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"

KGUINamedComponent::KGUINamedComponent (KComponent* model) : KGUISizableComponent (model) {}

KGUINamedComponent::~KGUINamedComponent() = default;

juce::String KGUINamedComponent::KgetComponentName()
{
    if (auto* model = dynamic_cast<KNamedComponent*> (dataModel))
        return model->KgetName();
    KUtility::KwriteLog (K_LOG_ERROR, "KGUINamedComponent::KgetComponentName : Null data model");
    return {};
}

void KGUINamedComponent::kdrawIcon (juce::Graphics& g, int iconY)
{
    // An icon that does not fit with a pixel free at either side is scaled to width - 2, keeping
    // its proportions. Width 40 with a 60 by 30 icon draws 38 by 30 * 38 / 60 = 19.
    if (width <= iconWidth + 2)
    {
        const int drawnWidth = width - 2;
        const int drawnHeight = iconWidth > 0 ? (iconHeight * drawnWidth) / iconWidth : 0;
        g.drawImage (icon, 1, iconY, drawnWidth, drawnHeight, 0, 0, iconWidth, iconHeight);
    }
    else
    {
        g.drawImageAt (icon, (width - iconWidth) / 2, iconY);
    }
}

void KGUINamedComponent::paint (juce::Graphics& g)
{
    // Must come first: it refreshes width and height and restarts paintPosition, both used below.
    KGUISizableComponent::paint (g);

    auto* model = dynamic_cast<KNamedComponent*> (dataModel);
    if (model == nullptr)
        return;

    const bool hasIcon = icon.isValid();
    g.setOpacity (1.0f);
    // A 12 pixel icon covers y 3 to 15 and moves the bar to 15; with style 1 the position ends at
    // 30.
    if (! dragging && hasIcon && iconHeight <= kSmallIconHeight)
    {
        kdrawIcon (g, 3);
        paintPosition += iconHeight + 3;
    }
    else
    {
        paintPosition += 2;
    }

    juce::Rectangle<int> bar;
    switch (nameStyle)
    {
        case 1: bar = { 3, paintPosition, width - 6, 15 }; break;
        case 2: bar = { 3, 3, 15, height - 6 }; break;
        case 3: bar = { width - 18, 3, 15, height - 6 }; break;
        default: break;
    }

    if (nameStyle >= 1 && nameStyle <= 3)
    {
        g.setColour (componentColour);
        g.fillRoundedRectangle (bar.toFloat(), 5.0f);
        g.setColour (textColour);
        g.setFont ((float) model->KgetFontSize());
        g.drawText (model->KgetName(), bar, juce::Justification::centred, true);
        if (nameStyle == 1)
            paintPosition += 15;
    }

    // A tall icon starts at the fixed y 18, one pixel below a top bar that spans 2 to 17.
    if (! dragging && hasIcon && iconHeight > kSmallIconHeight)
    {
        kdrawIcon (g, 18);
        paintPosition += iconHeight + 3;
    }
}
