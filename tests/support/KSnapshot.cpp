/*
 * Turns components into PNG files through one shared writer. Every failure, from an empty
 * component to a refused write, ends in a default File, so callers need to test only the answer.
 */
#include "tests/support/KSnapshot.h"

namespace KTest
{
    juce::File KgetSnapshotFolder()
    {
        return juce::File (CONSOLE_SNAPSHOT_DIR);
    }

    namespace
    {
        juce::File writeSnapshotImage (const juce::Image& image, const juce::String& name)
        {
            const auto folder = KgetSnapshotFolder();
            const auto file = folder.getChildFile (name + ".png");
            if (! folder.createDirectory() || ! image.isValid())
                return {};

            // Encoded in memory first, so a failed encoding leaves a snapshot of that name from an
            // earlier run untouched.
            juce::MemoryOutputStream png;
            if (! juce::PNGImageFormat().writeImageToStream (image, png))
                return {};

            return file.replaceWithData (png.getData(), png.getDataSize()) ? file : juce::File();
        }
    }

    juce::File KwriteSnapshot (juce::Component& component, const juce::String& name)
    {
        if (component.getWidth() <= 0 || component.getHeight() <= 0)
            return {};
        return writeSnapshotImage (component.createComponentSnapshot (component.getLocalBounds()), name);
    }

    juce::File KwriteSnapshotWithMenus (juce::Component& window, const juce::Array<juce::Component*>& menus, const juce::String& name)
    {
        if (window.getWidth() <= 0 || window.getHeight() <= 0)
            return {};

        // The picture has the window's size, so whatever part of a menu hangs outside the window
        // is cut off.
        auto image = window.createComponentSnapshot (window.getLocalBounds());
        {
            // The inner scope ends the drawing before the image is encoded. A null source means
            // screen coordinates: for an unscaled window at (100, 50), a menu at (130, 90) is
            // drawn at (30, 40).
            juce::Graphics g (image);
            // A menu inside the window is in its picture already.
            for (auto* menu : menus)
                if (menu != nullptr && ! window.isParentOf (menu) && menu->getWidth() > 0 && menu->getHeight() > 0)
                    g.drawImageAt (menu->createComponentSnapshot (menu->getLocalBounds()),
                                   window.getLocalPoint (nullptr, menu->getScreenPosition()).x,
                                   window.getLocalPoint (nullptr, menu->getScreenPosition()).y);
        }
        return writeSnapshotImage (image, name);
    }
}
