/*
 * Keeps a picture by name and carries it through XML, the inspector, a drawing and the web page.
 * The KItemImage does the reading, writing and loading, while this class tracks in needsLoading
 * whether the bytes still match the name. An inspector edit to a new name raises the flag and a
 * successful KloadImage lowers it; KhasImage depends on both flag and bytes.
 */
#include "pages/KDrawingImageComponent.h"

#include "export/KDXFEntityWriters.h"
#include "export/KDXFImageReference.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "model/KObjectPropertyList.h"

namespace
{
    constexpr int imageItemPropertyName = 31;
}

KDrawingImageComponent::KDrawingImageComponent() = default;
KDrawingImageComponent::~KDrawingImageComponent() = default;

void KDrawingImageComponent::KobjectInitialize()
{
    image.name.clear();
    image.systemImage = true;
    kinitialiseDrawing (kItemOptionFlags, 60, 60);
}

void KDrawingImageComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KExpandableComponent::KobjectClone (clone, flag);

    // The base values are already copied when this check fails, so a clone of another class keeps
    // those and gets no picture.
    auto* target = dynamic_cast<KDrawingImageComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDrawingImageComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->image = image;
    // Goes with the picture: a clone made between a change of name and the load must know that its
    // bytes belong to the former name.
    target->needsLoading = needsLoading;
}

bool KDrawingImageComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KExpandableComponent::KloadXMLAttribute (element))
        return false;

    image.KloadXMLAttributes (element);
    return true;
}

bool KDrawingImageComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KExpandableComponent::KsaveXMLAttribute (stream, b, c) && image.KsaveXMLAttributes (stream);
}

bool KDrawingImageComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool readOnly = kisPropertyReadOnly (editFlag, editableFlag);
    if (! KSizableComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (imageItemPropertyName, readOnly, image.name);
    return true;
}

bool KDrawingImageComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KSizableComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber != imageItemPropertyName)
        return false;

    image.name = value.toString();
    // A new name leaves the old bytes in place, but the raised flag makes KhasImage false until
    // KloadImage succeeds.
    needsLoading = image.name.isNotEmpty();
    // Without a name the flag is down, so bytes left here would make KhasImage true for a picture
    // that is no longer chosen.
    if (image.name.isEmpty())
        image.data.reset();

    return kreportPropertyChange();
}

bool KDrawingImageComponent::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>&,
                                                 int& handleCounter, juce::uint32)
{
    // "logo.jpg" is registered as "logo.png": whatever the extension was, the drawing refers to a
    // PNG file.
    auto& entry = KUtility::KaddDXFImageReference (KDXFExportContext::KgetInstance(),
                                                   KUtility::KremoveFileExtension (image.name) + ".png", handleCounter);
    // The item holds its picture's bytes and keeps them until the drawing is written.
    if (! image.data.isEmpty())
        entry.data = &image.data;

    return KUtility::KwriteDXFImage (stream, handleCounter, KgetWidth(), 0, entry, kgetDrawingLeft (origin), kgetDrawingTop (origin));
}

bool KDrawingImageComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                int& pageIndex, int& objectCounter)
{
    // The web entry carries the name as stored, with its own extension, unlike the drawing export.
    return kwriteWebEntry (page, script, pageMap, pageIndex, objectCounter, "Image", "image:" + kgetWebText (image.name) + "\n",
                           kgetWebSingleElement ("Image", "KImageObject"));
}

bool KDrawingImageComponent::KloadImage (juce::String& errorText)
{
    // On failure the flag keeps its value, so a pending load stays pending and can be tried again.
    if (! image.KloadImage (errorText))
        return false;

    needsLoading = false;
    return true;
}

bool KDrawingImageComponent::KloadImageFile (const juce::String& path, juce::String& errorText)
{
    return image.KloadImageFile (path, errorText);
}

bool KDrawingImageComponent::KaddToPanelImageConfig (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText)
{
    return image.KaddToPanelImageConfig (config, warningFlag, warningText);
}
