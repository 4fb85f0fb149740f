#include "ui/widgets/TapviewLookAndFeel.h"

#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    const char* const gTapviewPreferredFontNames[kNumLanguages * 3] = {
        "Avenir", "Arial Unicode MS", "Arial",
        "Arial Unicode MS", "Microsoft YaHei", "KaiTi",
        "Arial Unicode MS", "Microsoft YaHei", "KaiTi",
        "Arial", "Courier New", "Times New Roman",
        "Arial", "Times New Roman", "Courier",
        "Arial", "Times New Roman", "Courier",
        "Arial", "Times New Roman", "Courier",
    };

    const char* const kLinuxFallbacks[] = { "Liberation Sans", "Noto Sans CJK SC", "DejaVu Sans" };

    const juce::Colour kPanelGreen { 0xff39d353 };
    const juce::Colour kPanelBlack { 0xff000000 };
}

TapviewLookAndFeel::TapviewLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, kPanelBlack);
    setColour (juce::Label::textColourId, kPanelGreen);
    setColour (juce::Label::backgroundColourId, kPanelBlack);
    setColour (juce::TextButton::buttonColourId, kPanelBlack);
    setColour (juce::TextButton::textColourOffId, kPanelGreen);
    setColour (juce::TextButton::textColourOnId, kPanelBlack);
    setColour (juce::TextButton::buttonOnColourId, kPanelGreen);
    setColour (juce::ComboBox::backgroundColourId, kPanelBlack);
    setColour (juce::ComboBox::textColourId, kPanelGreen);
    setColour (juce::ComboBox::outlineColourId, kPanelGreen);
    setColour (juce::Slider::thumbColourId, kPanelGreen);
    setColour (juce::Slider::trackColourId, kPanelGreen.darker());

    const auto language = KUtility::KgetSystemSettings().KgetLanguageIndex();
    const auto installed = juce::Font::findAllTypefaceNames();

    juce::StringArray candidates;
    for (int i = 0; i < 3; ++i)
        candidates.add (gTapviewPreferredFontNames[language * 3 + i]);
    for (auto* n : kLinuxFallbacks)
        candidates.add (n);

    for (const auto& name : candidates)
    {
        if (installed.contains (name))
        {
            KUtility::KwriteLogText (K_LOG_INFO, "TapviewLookAndFeel::TapviewLookAndFeel: Pick preferred font for language :"
                                                     + juce::String (language) + " Font name :" + name);
            fontName = name;
            break;
        }
    }
}

juce::Font TapviewLookAndFeel::getLabelFont (juce::Label&)
{
    return fontName.isNotEmpty() ? juce::Font (fontName, KgetLabelFontHeight(), juce::Font::plain)
                                 : juce::Font (KgetLabelFontHeight());
}

namespace KUtility
{
    void KinstallLookAndFeelFactory()
    {
        KLookAndFeelFactory factory;
        factory.makeApplication = [] { return std::make_unique<KLookAndFeel>(); };
        factory.makeTapview = [] { return std::make_unique<TapviewLookAndFeel>(); };
        factory.makeTapviewSmallLabel = [] { return std::make_unique<TapviewSmallLabelLookAndFeel>(); };
        factory.makeTapviewMediumLabel = [] { return std::make_unique<TapviewMediumLabelLookAndFeel>(); };
        factory.makeTapviewLargeLabel = [] { return std::make_unique<TapviewLargeLabelLookAndFeel>(); };
        KUtility::KsetLookAndFeelFactory (std::move (factory));
    }
}
