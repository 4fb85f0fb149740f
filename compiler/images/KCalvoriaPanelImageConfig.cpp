/*
 * Keeps an ordered list of image files and derives each device name from the list position.
 */
#include "compiler/images/KCalvoriaPanelImageConfig.h"

KCalvoriaPanelImageConfig::KCalvoriaPanelImageConfig() = default;
KCalvoriaPanelImageConfig::~KCalvoriaPanelImageConfig() = default;

juce::String KCalvoriaPanelImageConfig::KaddPanelImage (const juce::String& file)
{
    images.add (file);
    // Counting after the append makes the first name PanelImage_1; clearing the list restarts the
    // numbering.
    return "PanelImage_" + juce::String (images.size());
}

void KCalvoriaPanelImageConfig::KclearImageList()
{
    images.clear();
}
