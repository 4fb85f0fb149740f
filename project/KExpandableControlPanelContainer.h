#pragma once

#include "project/KControlPanelContainer.h"

class KCompilableComponent;
class KExpandableComponent;

/** The control page of one DSP module in the processor editor, made from the module's
    compiled-in template ("Kelvan_" + the module's definition name + "_xml"): element
    EXPANABLE_PANEL (spelled so), no container mask, 800 by 600 with the three standard sizes.

    The template is drawn for one channel; its elements carry the expansion attributes of
    KExpandableComponent. KexpandMultiChannelControlElements turns it into the page of the
    module (or of several modules of one kind): one copy of each repeating element per input,
    output or band in a grid, every control bound to its module with its channel and aux, and
    dials that pick an input or output limited to the module's counts and named by its point
    labels. Called again with other counts or labels it first removes the copies it made.

    The modules are not owned; a module deleted meanwhile drops out of the list. Message
    thread. */
class KExpandableControlPanelContainer : public KControlPanelContainer
{
public:
    /** The margin the page keeps right of and below its content after an expansion. */
    static constexpr int kContentMargin = 10;

    KExpandableControlPanelContainer();
    ~KExpandableControlPanelContainer() override;

    /** Loads the page from the compiled-in template of that name (KloadTemplateText). */
    bool KloadContainerXMLFromResource (const juce::String& resourceName) override;

    /** Expands the template for the module's counts: numInputs, numOutputs and numBands, the
        first channel number, the labels of the module's input and output points (either
        may be null), its active input and output counts (-1 when the module has none) and
        the modules the page controls.

        Nothing changes when the counts and labels are those of the last expansion.
        Otherwise the copies of the last expansion are removed (through the undoable
        removal), every element of the template is bound, limited, placed and numbered, its
        copies are made through the object factory and added through the undoable addition,
        the counts and labels are stored and the page is sized to its content plus the
        margin. A copy that cannot be made is logged and skipped; a control with more than
        one parameter is logged once per grid position and stays a single element. Always
        true. */
    bool KexpandMultiChannelControlElements (int numInputs, int numOutputs, int numBands, int firstChannel,
                                             const juce::StringArray* inputLabels, const juce::StringArray* outputLabels,
                                             int activeInputs, int activeOutputs,
                                             const juce::Array<KCompilableComponent*>& modules);

    /** Replace the stored labels by a copy of the list (no list: none). */
    void KsetStoredInputLabels (const juce::StringArray* labels);
    void KsetStoredOutputLabels (const juce::StringArray* labels);

    /** Whether the list is the stored one: no list or an empty one matches an empty stored
        list; otherwise the same number of equal texts. */
    bool KhasSameInputLabels (const juce::StringArray* labels) const;
    bool KhasSameOutputLabels (const juce::StringArray* labels) const;

    /** The first module of the list whose definition name is exactly the name, with its
        device permanent ID and component ID; null and both 0 when there is none. */
    KCompilableComponent* KfindModuleByDefinitionName (const juce::String& name, juce::uint16& devicePermID,
                                                       juce::uint16& componentID) const;

    /** Marks every module of the list modified, each passing the mark on to its parent. */
    void KsetExpandedElementsModified();

    /** The modules of the list that still exist, in order. */
    juce::Array<KCompilableComponent*> KgetModuleList() const;

    /** The counts of the last expansion; -1 before the first. */
    int KgetStoredInputCount() const noexcept { return storedInputCount; }
    int KgetStoredOutputCount() const noexcept { return storedOutputCount; }
    int KgetStoredBandCount() const noexcept { return storedBandCount; }

private:
    struct Expansion;

    void kremoveExpansionCopies();
    void kexpandElement (KExpandableComponent& element, const Expansion& expansion);

    int storedInputCount = -1;
    int storedOutputCount = -1;
    int storedBandCount = -1;
    juce::StringArray storedInputLabels;
    juce::StringArray storedOutputLabels;
    juce::Array<juce::WeakReference<KComponent>> moduleList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KExpandableControlPanelContainer)
};
