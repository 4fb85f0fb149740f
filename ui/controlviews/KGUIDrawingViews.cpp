#include "ui/controlviews/KGUIDrawingViews.h"

#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlLedComponent.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"

namespace
{
    const juce::Colour drawingSelectedOutline (0xFFFFA500);
    const juce::Colour drawingPresetOutline (0xFFFF0000);
    constexpr float drawingArrowLength = 15.0f;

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
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<View> (model);
        };
    }
}

//==============================================================================
void KGUIDrawingViewBase::paint (juce::Graphics& g)
{
    auto* model = kgetSizableModel();
    if (model == nullptr)
        return;

    if (sizeFromModel)
    {
        width = juce::jmax (model->KgetWidth(), minimumWidth);
        height = juce::jmax (model->KgetHeight(), minimumHeight);
    }

    const juce::Rectangle<float> box (0.0f, 0.0f, (float) width, (float) height);
    kpaintItem (g, box);

    if (KisSelected() || KhasPresetMark())
    {
        g.setColour (KisSelected() ? drawingSelectedOutline : drawingPresetOutline);
        g.drawRect (box, 2.0f);
    }
}

juce::Image KGUIDrawingViewBase::kpictureOrPlaceholder (const juce::MemoryBlock& bytes)
{
    if (! bytes.isEmpty())
    {
        auto picture = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        if (picture.isValid())
            return picture;
    }

    int size = 0;
    const char* placeholder = KUtility::KgetNamedResource ("BlankImage_png", size);
    return placeholder != nullptr ? juce::ImageFileFormat::loadFrom (placeholder, (size_t) size) : juce::Image();
}

//==============================================================================
void KGUIDrawingRectangleComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingRectangleComponent> (*this);
    if (model == nullptr)
        return;

    const auto thickness = (float) juce::jmax (1, model->KgetOutline().lineThickness);
    if (model->KgetOutline().fillArea)
    {
        g.setColour (componentColour);
        g.fillRect (box);
    }

    g.setColour (borderColour);
    g.drawRect (box, thickness);
}

void KGUIDrawingEllipseComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingEllipseComponent> (*this);
    if (model == nullptr)
        return;

    const auto thickness = (float) juce::jmax (1, model->KgetOutline().lineThickness);
    const auto inner = box.reduced (thickness / 2.0f);
    if (model->KgetOutline().fillArea)
    {
        g.setColour (componentColour);
        g.fillEllipse (inner);
    }

    g.setColour (borderColour);
    g.drawEllipse (inner, thickness);
}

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

void KGUIDrawingLineComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingLineComponent> (*this);
    if (model == nullptr)
        return;

    const int type = model->KgetLineType();
    const auto line = KgetLineForType (type, box);
    if (line.getLength() <= 0.0f)
        return;

    // Within each group of four: plain, head at the start, head at the end, both.
    const int form = (type - 1) % 4;
    const bool startHead = form == 1 || form == 3;
    const bool endHead = form == 2 || form == 3;
    const auto thickness = (float) juce::jmax (1, model->KgetLineThickness());
    const auto headWidth = thickness + 10.0f;

    g.setColour (borderColour);
    g.drawLine (line, thickness);
    if (startHead)
        g.fillPath ([&] { juce::Path p; p.addArrow ({ line.getEnd(), line.getStart() }, 0.0f, headWidth, drawingArrowLength); return p; }());
    if (endHead)
        g.fillPath ([&] { juce::Path p; p.addArrow (line, 0.0f, headWidth, drawingArrowLength); return p; }());
}

void KGUIDrawingLabelComponent::kpaintItem (juce::Graphics& g, juce::Rectangle<float> box)
{
    auto* model = drawingModel<KDrawingLabelComponent> (*this);
    if (model == nullptr)
        return;

    g.setColour (componentColour);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (borderColour);
    g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);

    g.setColour (textColour);
    g.setFont ((float) juce::jmax (1, model->KgetFontSize()));
    g.drawFittedText (model->KgetLabelText(), box.reduced (2.0f).toNearestInt(), juce::Justification::centred, 4);
}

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
        if (! model->KhasImage() && model->KgetImage().name.isNotEmpty())
            model->KloadImage (error);

        g.drawImage (kpictureOrPlaceholder (model->KgetImage().data), box, juce::RectanglePlacement::stretchToFit);
        return;
    }

    g.setColour (componentColour);
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (borderColour);
    g.drawRoundedRectangle (box.reduced (1.5f), 10.0f, 3.0f);
    g.setColour (textColour);
    g.setFont ((float) juce::jmax (1, model->KgetFontSize()));
    g.drawFittedText (model->KgetLabel(), box.reduced (4.0f).toNearestInt(), juce::Justification::centred, 2);
}

//==============================================================================
namespace KControlViews
{
    void KregisterConstructors()
    {
        KObjectFactory::KregisterConstructor ("KGUIDrawingRectangleComponent", drawingViewConstructor<KGUIDrawingRectangleComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingEllipseComponent", drawingViewConstructor<KGUIDrawingEllipseComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingLineComponent", drawingViewConstructor<KGUIDrawingLineComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingLabelComponent", drawingViewConstructor<KGUIDrawingLabelComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingImageComponent", drawingViewConstructor<KGUIDrawingImageComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingPageButtonComponent", drawingViewConstructor<KGUIDrawingPageButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingPageLogoutButtonComponent", drawingViewConstructor<KGUIDrawingPageButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDrawingPanelLogoutButtonComponent", drawingViewConstructor<KGUIDrawingPageButtonComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlDialComponent", drawingViewConstructor<KGUIControlDialComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlMeterComponent", drawingViewConstructor<KGUIControlMeterComponent>());
        KObjectFactory::KregisterConstructor ("KGUIControlLedComponent", drawingViewConstructor<KGUIControlLedComponent>());
    }
}
