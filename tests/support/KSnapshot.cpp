#include "tests/support/KSnapshot.h"

namespace KTest
{
    juce::File KgetSnapshotFolder()
    {
        return juce::File (CONSOLE_SNAPSHOT_DIR);
    }

    juce::File KwriteSnapshot (juce::Component& component, const juce::String& name)
    {
        const auto folder = KgetSnapshotFolder();
        const auto file = folder.getChildFile (name + ".png");
        if (! folder.createDirectory() || component.getWidth() <= 0 || component.getHeight() <= 0)
            return {};

        const auto image = component.createComponentSnapshot (component.getLocalBounds());
        juce::MemoryOutputStream png;
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return {};

        return file.replaceWithData (png.getData(), png.getDataSize()) ? file : juce::File();
    }
}
