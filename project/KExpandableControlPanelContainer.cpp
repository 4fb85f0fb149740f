/*
 * Turns a page template drawn for one channel into a page with one control per input, output or
 * band. An expansion first takes over the caller's modules, then compares the counts and labels
 * with those stored by the last run and stops if they match. Otherwise it removes the copies made
 * before, lists the elements that remain and hands each expandable one to kexpandElement, which
 * binds it to a module and lays its copies out in a grid. The mark set on a copy there is what the
 * next removal goes by. The module list holds weak references and serves both the binding and the
 * marking of modules as modified.
 */
#include "project/KExpandableControlPanelContainer.h"

#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "model/KPlacementLimits.h"
#include "model/modules/KCompilableComponent.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "project/KProjectXmlNames.h"

#include <memory>

namespace
{
    // A vendor parameter on this channel addresses the module as a whole, never one channel.
    constexpr juce::uint8 expandableModuleChannel = 255;

    /** Whether two label lists are the same: no list or an empty one matches an empty stored
        list; otherwise the same number of equal texts. */
    bool expandableSameLabels (const juce::StringArray& stored, const juce::StringArray* given)
    {
        if (given == nullptr || given->isEmpty())
            return stored.isEmpty();
        return stored == *given;
    }

    /** The module a control is bound to and what its parameters take from it. */
    struct ExpandableModuleBinding
    {
        // The defaults are what a control without a module gets: both IDs 0, an empty name and DSP
        // type 0. They are written to the control just like real values.
        KCompilableComponent* module = nullptr;
        juce::uint16 devicePermID = 0;
        juce::uint16 componentID = 0;
        juce::String name;
        int dspType = 0;
    };

    /** A copy's place: the item's, index steps further on, held within the places a file
        may give, so that the page reads back what it saves (a step may be near the largest). */
    int expandableCopyPlace (int origin, int index, int step)
    {
        // The sum is made in 64 bits, because index * step could overflow an int before the clamp
        // acts. Origin 100, index 3 and step 50 give 250.
        const auto place = (juce::int64) origin + (juce::int64) index * step;
        return (int) juce::jlimit<juce::int64> (-KUtility::kMaxPlacement, KUtility::kMaxPlacement, place);
    }

    /** The control's new MAX, held within what its parameter allows. */
    void expandableLimitMaximum (KControlBaseComponent& control, int maximum)
    {
        // The effective maximum is asked for only after the new value is set, so that the value
        // written back comes from the new maximum and not from the one before.
        control.KsetMaximum (maximum);
        control.KsetMaximum (control.KgetEffectiveMaximum());
    }
}

/** The arguments of one expansion. */
struct KExpandableControlPanelContainer::Expansion
{
    int numInputs;
    int numOutputs;
    int numBands;
    // Added to the grid number of each cell, so the first cell gets exactly this channel.
    int firstChannel;
    const juce::StringArray* inputLabels;
    const juce::StringArray* outputLabels;
    // A value of 0 or less switches off the test for inactive channels; the same holds for
    // activeOutputs.
    int activeInputs;
    int activeOutputs;
    // The size of the list as the caller gave it. Exactly 1 binds controls directly; any other
    // count goes through the search by definition name.
    int moduleCount;
};

KExpandableControlPanelContainer::KExpandableControlPanelContainer()
    : KControlPanelContainer (KProjectXml::EXPANABLE_PANEL, "KExpandableControlPanelContainer", 4, -1)
{
}

KExpandableControlPanelContainer::~KExpandableControlPanelContainer() = default;

bool KExpandableControlPanelContainer::KloadContainerXMLFromResource (const juce::String& resourceName)
{
    return kloadTemplateResource (resourceName);
}

bool KExpandableControlPanelContainer::KexpandMultiChannelControlElements (int numInputs, int numOutputs, int numBands,
                                                                          int firstChannel,
                                                                          const juce::StringArray* inputLabels,
                                                                          const juce::StringArray* outputLabels,
                                                                          int activeInputs, int activeOutputs,
                                                                          const juce::Array<KCompilableComponent*>& modules)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    moduleList.clearQuick();
    // The list is replaced before the comparison below, so KgetModuleList and
    // KsetExpandedElementsModified follow the new modules even when the call returns early.
    for (auto* module : modules)
        moduleList.add (module);

    // The stored counts start at -1, so a first call with 0 inputs, 0 outputs and 0 bands still
    // runs the expansion.
    if (numInputs == storedInputCount && numOutputs == storedOutputCount && numBands == storedBandCount
        && KhasSameInputLabels (inputLabels) && KhasSameOutputLabels (outputLabels))
        return true;

    // Has to come before the elements are listed: a copy from the last run would otherwise be
    // taken for a template element and be multiplied itself.
    kremoveExpansionCopies();

    const Expansion expansion { numInputs, numOutputs, numBands, firstChannel, inputLabels, outputLabels,
                                activeInputs, activeOutputs, modules.size() };

    // The template's elements as they stand now: the copies added on the way are not
    // expanded again.
    juce::Array<KBaseObject*> elements;
    for (int i = 0; i < KgetNumChildren(); ++i)
        elements.add (KgetChild (i));

    // Children that are not expandable keep their place and settings.
    for (auto* child : elements)
        if (auto* element = dynamic_cast<KExpandableComponent*> (child))
            kexpandElement (*element, expansion);

    storedInputCount = numInputs;
    storedOutputCount = numOutputs;
    storedBandCount = numBands;
    KsetStoredInputLabels (inputLabels);
    KsetStoredOutputLabels (outputLabels);

    int right = 0, bottom = 0;
    // Measured once the copies are in place, so that they count as content. Content that ends at
    // 500 by 300 gives a page of 510 by 310.
    KgetContentSize (right, bottom);
    KsetContainerSize (right + kContentMargin, bottom + kContentMargin);
    return true;
}

void KExpandableControlPanelContainer::kremoveExpansionCopies()
{
    // The copies are gathered first and removed afterwards, because a removal inside the indexed
    // loop would change the count and the positions the loop runs on.
    juce::Array<KBaseObject*> copies;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* element = dynamic_cast<KExpandableComponent*> (KgetChild (i)); element != nullptr && element->KisExpansionCopy())
            copies.add (KgetChild (i));

    for (auto* copy : copies)
        KremoveChild (copy);

    KcompactChildOrder();
}

void KExpandableControlPanelContainer::kexpandElement (KExpandableComponent& element, const Expansion& e)
{
    // Null for an element that is no control, such as a label. Such an element is still repeated
    // and placed, but has no binding and no parameters to number.
    auto* control = dynamic_cast<KControlBaseComponent*> (&element);

    // Module binding: a page of one module binds every control to it; a page of several
    // modules binds each control to the module its parameter names.
    ExpandableModuleBinding binding;
    if (control != nullptr)
    {
        if (e.moduleCount == 1)
        {
            // A module deleted meanwhile reads as null from the weak reference; the cast passes
            // that on and the control stays unbound.
            binding.module = dynamic_cast<KCompilableComponent*> (moduleList.getFirst().get());
        }
        else
        {
            // A control without a parameter searches with an empty name, so it is bound only if a
            // module has an empty definition name.
            const auto* primary = control->KgetFirstDSPParameterID();
            binding.module = KfindModuleByDefinitionName (primary != nullptr ? primary->KgetModuleDefinitionName() : juce::String(),
                                                          binding.devicePermID, binding.componentID);
        }

        // The direct path above has set only the pointer, so the IDs are filled in here for both
        // paths, together with the name and the DSP type.
        if (binding.module != nullptr)
        {
            binding.devicePermID = binding.module->KgetOwnerDeviceID();
            binding.componentID = binding.module->KgetComponentID();
            binding.name = binding.module->KgetName();
            binding.dspType = binding.module->KgetDSPType();
        }

        // Written without a module too; the type is then 0.
        control->KsetDSPType (binding.dspType);
    }

    // The original's own place is the origin of the grid. With a width of 40 and a column gap of
    // 10 the column step is 50, so the copy in column 3 starts 150 to the right.
    const int x0 = element.KgetX(), y0 = element.KgetY();
    const int columnStep = element.KgetWidth() + element.KgetColumnGap();
    const int rowStep = element.KgetHeight() + element.KgetRowGap();

    // An attribute whose count is 0 is treated as not set. A per-input element of a module without
    // inputs would otherwise get a grid of no rows, and the loop below would never reach even the
    // original to bind it.
    const bool perInput = element.KisPerInput() && e.numInputs >= 1;
    const bool perOutput = element.KisPerOutput() && (e.numInputs >= 1 || e.numOutputs >= 1);
    const bool perBand = element.KisPerFrequency() && e.numBands >= 1;
    const bool perCard = element.KisPerCard();
    const bool vertical = element.KisVertical();
    const bool useAux = control != nullptr && control->KisUseAux()
                        && (e.numInputs >= 1 || e.numOutputs >= 1 || e.numBands >= 1);
    // A per-card element counts as repeating although it adds no rows or columns of its own. Alone
    // it has a grid of one cell: no copy is made, but the original is numbered like the first cell
    // of a larger grid.
    const bool repeats = perInput || perOutput || perBand || perCard;

    // Dynamic ranges: a dial that picks an input (output, band) ends at the module's last one
    // and may be named by the module's point labels.
    if (element.KisMaximumFromInputs() && e.numInputs >= 1)
    {
        // Values count from 0: 8 inputs and an offset of 0 give a maximum of 7, an offset of 1
        // gives 8.
        if (control != nullptr)
            expandableLimitMaximum (*control, e.numInputs - 1 + element.KgetMaximumOffset());
        if (element.KisNamesFromInputLabels())
            element.KsetDynamicDisplayNames (e.inputLabels);
    }
    else if (element.KisMaximumFromOutputs() && e.numOutputs >= 1)
    {
        if (control != nullptr)
            expandableLimitMaximum (*control, e.numOutputs - 1 + element.KgetMaximumOffset());
        if (element.KisNamesFromOutputLabels())
            element.KsetDynamicDisplayNames (e.outputLabels);
    }
    else if (element.KisMaximumFromBands() && e.numBands >= 1 && control != nullptr)
    {
        // Bands have no label list, so only the maximum is set.
        expandableLimitMaximum (*control, e.numBands - 1 + element.KgetMaximumOffset());
    }

    // The grid: rows and columns, and whether columns run across (true) or down.
    int rows = 1, columns = 1;
    bool across = vertical;
    if (perInput)
    {
        // Here i counts the inputs, and j the outputs or bands. An element per input and output
        // with 4 inputs and 2 outputs has 4 rows of 2 columns.
        rows = e.numInputs;
        columns = perOutput ? e.numOutputs : (perBand ? e.numBands : 1);
    }
    else if (perOutput)
    {
        // A module without outputs takes its input count instead. The count runs in j while i
        // stays 0, so the direction flag is the reverse of the per-input case; a vertical element
        // still runs down the page in both.
        columns = e.numOutputs != 0 ? e.numOutputs : e.numInputs;
        across = ! vertical;
    }
    else if (perBand)
    {
        columns = e.numBands;
        across = ! vertical;
    }
    else if (perCard)
    {
        across = ! vertical;
    }

    // Stays false for the first cell, which the original fills itself, and becomes true once that
    // cell is numbered. A grid of 4 cells thus makes 3 copies.
    bool makeCopies = false;

    for (int i = 0; i < rows; ++i)
    {
        for (int j = 0; j < columns; ++j)
        {
            KExpandableComponent* item = &element;
            std::unique_ptr<KBaseObject> copy;

            if (makeCopies)
            {
                // The copy belongs to this pointer until KaddChild takes it, so leaving the pass
                // early deletes it.
                copy.reset (KBaseObject::KcreateObject (element.KgetObjectID(), element.KgetParent(), nullptr));
                item = dynamic_cast<KExpandableComponent*> (copy.get());
                if (item == nullptr)
                {
                    KUtility::KwriteLog (K_LOG_ERROR, "KExpandableControlPanelContainer->KexpandMultiChannelControlElements: Error creating object, skipping this object");
                    continue;
                }

                // The original has been through its own cell by now, so the copy starts from its
                // bound and numbered state. The order, the ID and the mark are set after the
                // cloning so that it cannot overwrite them.
                element.KobjectClone (item, true);
                item->KsetDisplayOrder (-1);
                item->KsetComponentID (0);
                // Without this mark kremoveExpansionCopies would leave the copy on the page at the
                // next expansion.
                item->KsetExpansionCopy();
            }

            auto* itemControl = dynamic_cast<KControlBaseComponent*> (item);

            // A label gets its cell and both label lists to form its text from; a graph gets the
            // band count.
            if (auto* label = dynamic_cast<KDrawingLabelComponent*> (item))
                label->KexpandDynamicLabelText (columns, i, j, e.inputLabels, e.outputLabels);
            else if (auto* graph = dynamic_cast<KControlGraphComponent*> (itemControl))
                graph->KsetBandCount ((juce::uint8) e.numBands);

            if (itemControl != nullptr)
            {
                itemControl->KsetDSPParameterModuleID (binding.componentID);
                itemControl->KsetDSPParameterDevicePermID (binding.devicePermID);

                // Goes through all parameters of the control, while the numbering further down is
                // for controls with one at most.
                for (int p = 0; p < itemControl->KgetNumParameterIDs(); ++p)
                    if (auto* gallenta = dynamic_cast<KDSPGallentaParameterID*> (itemControl->KgetDSPParameterID (p)))
                        gallenta->KsetModuleText (binding.name);
            }

            if (! repeats)
            {
                // A single element of a module with fewer active outputs than outputs is
                // disabled online when its channel is one of the inactive ones.
                const auto* vendor = itemControl != nullptr ? dynamic_cast<const KDSPKelvanParameterID*> (itemControl->KgetFirstDSPParameterID()) : nullptr;
                if (vendor != nullptr && itemControl->KgetParameterKind() == KControlBaseComponent::kVendorParameter
                    && vendor->KgetDSPType() == KDSPKelvanParameterID::kDSPTypeNumeric && e.activeOutputs > 0)
                {
                    // With 8 outputs of which 4 are active, channel 5 is disabled and channel 2 is
                    // not. The flag is written in both cases, so a control disabled by an earlier
                    // expansion can be enabled again.
                    const auto channel = vendor->KgetChannel();
                    itemControl->KsetOnlineDisable (e.numOutputs != e.activeOutputs && channel != expandableModuleChannel
                                                    && channel >= e.activeOutputs);
                }
            }
            else
            {
                // With 8 inputs of which 6 are active, rows 6 and 7 of a per-input element are
                // disabled.
                if (itemControl != nullptr && binding.dspType == 0)
                    itemControl->KsetOnlineDisable ((e.activeInputs > 0 && e.numInputs != e.activeInputs && i >= e.activeInputs)
                                                    || (e.activeOutputs > 0 && e.numOutputs != e.activeOutputs && j >= e.activeOutputs));

                // The continue comes before makeCopies is set, so the next cell works on the
                // original again and no copy is ever made.
                if (control != nullptr && control->KgetNumParameterIDs() > 1)
                {
                    KUtility::KwriteLog (K_LOG_ERROR, "KExpandableControlPanelContainer->KexpandMultiChannelControlElements: Cannot expand object with more than 1 DSP parameters");
                    continue;
                }

                if (copy != nullptr)
                {
                    // The original is never moved. When columns do not run across, i and j change
                    // places: with a column step of 50, row 2 lies 100 to the right of the
                    // original.
                    if (across)
                        item->KsetComponentPosition (expandableCopyPlace (x0, j, columnStep), expandableCopyPlace (y0, i, rowStep));
                    else
                        item->KsetComponentPosition (expandableCopyPlace (x0, i, columnStep), expandableCopyPlace (y0, j, rowStep));
                }

                if (itemControl != nullptr)
                {
                    // Cells are numbered row by row. With 2 columns and a first channel of 1, row
                    // 2 and column 1 give 2 * 2 + 1 + 1 = 6.
                    const int number = columns * i + e.firstChannel + j;

                    if (! useAux)
                    {
                        // The channel keeps the low 8 bits and the offset the whole number: 260
                        // gives channel 4 and offset 260.
                        itemControl->KsetDSPParameterChannelID ((juce::uint8) (number & 0xff));
                        itemControl->KsetGallentaParameterOffset (number);
                    }
                    else if (perBand && ! perInput && ! perOutput)
                    {
                        // The band goes into the aux number and the channel stays as the template
                        // gives it. None of the aux cases adds the first channel.
                        itemControl->KsetDSPParameterAuxID ((juce::uint8) j);
                        itemControl->KsetGallentaParameterOffset (j);
                    }
                    else if (perOutput && ! perInput && ! perBand)
                    {
                        itemControl->KsetDSPParameterAuxID ((juce::uint8) j);
                    }
                    else
                    {
                        // With two directions the row becomes the channel and the column the aux
                        // number, so row 2 and column 1 give channel 2, aux 1.
                        itemControl->KsetDSPParameterChannelID ((juce::uint8) i);
                        itemControl->KsetGallentaParameterOffset (i);
                        itemControl->KsetDSPParameterAuxID ((juce::uint8) j);
                    }

                    // Called after the numbers are set, so that the keys are built from the final
                    // parameter IDs.
                    itemControl->KrebuildParameterKeySet();
                }

                // The copy joins the page only when it is placed and numbered. The item pointers
                // still refer to it for the attachment below.
                if (copy != nullptr)
                    KaddChild (std::move (copy));

                makeCopies = true;
            }

            // Reached by single elements as well as by copies; the module is null if the binding
            // found none.
            if (itemControl != nullptr)
                itemControl->KattachToModule (binding.module);
        }
    }
}

void KExpandableControlPanelContainer::KsetStoredInputLabels (const juce::StringArray* labels)
{
    // Null is stored as an empty list, which expandableSameLabels then matches with either null or
    // an empty list.
    storedInputLabels = labels != nullptr ? *labels : juce::StringArray();
}

void KExpandableControlPanelContainer::KsetStoredOutputLabels (const juce::StringArray* labels)
{
    storedOutputLabels = labels != nullptr ? *labels : juce::StringArray();
}

bool KExpandableControlPanelContainer::KhasSameInputLabels (const juce::StringArray* labels) const
{
    return expandableSameLabels (storedInputLabels, labels);
}

bool KExpandableControlPanelContainer::KhasSameOutputLabels (const juce::StringArray* labels) const
{
    return expandableSameLabels (storedOutputLabels, labels);
}

KCompilableComponent* KExpandableControlPanelContainer::KfindModuleByDefinitionName (const juce::String& name,
                                                                                    juce::uint16& devicePermID,
                                                                                    juce::uint16& componentID) const
{
    devicePermID = 0;
    componentID = 0;

    // KgetModuleList leaves out deleted modules, so the pointers need no null test.
    for (auto* module : KgetModuleList())
    {
        if (module->KgetModuleDefinitionName() == name)
        {
            devicePermID = module->KgetOwnerDeviceID();
            componentID = module->KgetComponentID();
            return module;
        }
    }

    return nullptr;
}

void KExpandableControlPanelContainer::KsetExpandedElementsModified()
{
    // The loop runs over a new array, so a change to moduleList during a notification does not
    // disturb it.
    for (auto* module : KgetModuleList())
        module->KsetModifiedAndNotifyParent (true);
}

juce::Array<KCompilableComponent*> KExpandableControlPanelContainer::KgetModuleList() const
{
    juce::Array<KCompilableComponent*> modules;
    // The references are to the base type, hence the cast. A deleted module gives null and is left
    // out here, while its entry stays in moduleList until the next expansion replaces the list.
    for (const auto& module : moduleList)
        if (auto* compilable = dynamic_cast<KCompilableComponent*> (module.get()))
            modules.add (compilable);
    return modules;
}
