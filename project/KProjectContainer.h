#pragma once

#include "project/KDocumentContainer.h"

/** The project: the root container of a project file. So far it holds only what the
    containers below it read from it, the texts of the drawings' title blocks; its file,
    devices, walks and listeners are added with the project document.

    Not registered with the object factory yet. Message thread. */
class KProjectContainer : public KDocumentContainer,
                          public KProjectRoot
{
public:
    /** Container kind 1, a document and a drawing page of its own. */
    KProjectContainer();
    ~KProjectContainer() override;

    const juce::String& KgetCompanyName() const noexcept { return companyName; }
    const juce::String& KgetCompanyAddress() const noexcept { return companyAddress; }
    const juce::String& KgetAuthor() const noexcept { return author; }

    void KsetCompanyName (const juce::String& text) { companyName = text; }
    void KsetCompanyAddress (const juce::String& text) { companyAddress = text; }
    void KsetAuthor (const juce::String& text) { author = text; }

private:
    juce::String companyName;
    juce::String companyAddress;
    juce::String author;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProjectContainer)
};
