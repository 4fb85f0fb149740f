/*
 * Keeps what the console shows in step with viewMode. A switch stores the mode, derives each
 * panel's visibility from it, then refreshes the button, the menu bar and the layout. The project
 * view button is made once and takes its colours from the same mode. Reports from the side panels
 * travel the other way: a panel's collapsed state or width is copied into the console's own
 * fields, and a new layout follows only when one of them changed.
 */
#include "app/KQoConsole.h"
#include "app/KQoConsoleParts.h"

// The view modes: network, Dante and project view, the button between them and the side panels' widths.

using namespace KQoConsoleParts;

void KQoConsole::kshowNetworkView()
{
    kshowView (kViewNetwork);
}

void KQoConsole::kshowDanteView()
{
    kshowView (kViewDante);
}

void KQoConsole::kshowProjectView()
{
    kshowView (kViewProject);
}

void KQoConsole::kshowView (int mode)
{
    // Stored first, because kupdateProjectViewButton() below reads the field and not the
    // parameter.
    viewMode = mode;
    // In Dante view none of the tests here holds, so the network panel, the editor and both side
    // panels are all hidden.
    if (networkViewPanel != nullptr)
        networkViewPanel->setVisible (mode == kViewNetwork);
    if (projectEditorPanel != nullptr)
        projectEditorPanel->setVisible (mode == kViewProject);
    for (KSidePanel* panel : { (KSidePanel*) componentSelectionPanel, (KSidePanel*) objectPropertyPanel })
        if (panel != nullptr)
            panel->setVisible (mode == kViewProject);
    kupdateProjectViewButton();
    // Opening and closing a project pass here; the device-management menu depends on it.
    krefreshMenuBar();
    resized();
}

void KQoConsole::kmakeProjectViewButton()
{
    // A repeated call keeps the first button, so the listener and the menu bar entry are not added
    // again.
    if (projectViewButton != nullptr)
        return;

    projectViewButton = std::make_unique<juce::TextButton> (KUtility::KgetLocalizedText (kTextProjectView));
    projectViewButton->setTooltip (KUtility::KgetLocalizedShortText (kStatusProjectViewTip));
    projectViewButton->setColour (juce::TextButton::buttonColourId, juce::Colour (kButtonOnColour));
    projectViewButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (kButtonOnColour));
    projectViewButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    projectViewButton->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    projectViewButton->addListener (this);
    // Added hidden: whether it shows is decided by kupdateProjectViewButton(), which needs an open
    // project.
    if (menuBarComponent != nullptr)
        menuBarComponent->addChildComponent (*projectViewButton);
    kupdateProjectViewButton();
}

void KQoConsole::kupdateProjectViewButton()
{
    if (projectViewButton == nullptr)
        return;

    const bool inProjectView = viewMode == kViewProject;
    projectViewButton->setColour (juce::TextButton::buttonColourId, juce::Colour (inProjectView ? kButtonOnColour : kButtonOffColour));
    projectViewButton->setColour (juce::TextButton::textColourOffId, inProjectView ? juce::Colours::black : juce::Colour (kButtonOffTextColour));
    projectViewButton->setVisible (project != nullptr);
}

void KQoConsole::buttonClicked (juce::Button* button)
{
    if (button != projectViewButton.get())
        return;

    kshowProjectView();
    juce::Component::unfocusAllComponents();
}

void KQoConsole::kshowChangedProjectData()
{
    // KfindInstance() returns null when there is no panel; KgetInstance() would create one just to
    // refresh it.
    if (auto* panel = KObjectPropertyPanel::KfindInstance())
        panel->KgetPropertyDisplay().KrefreshShownProperties();
    if (projectEditorPanel != nullptr)
        projectEditorPanel->repaint();
}

void KQoConsole::KtopLevelPanelResized (int which)
{
    KSidePanel* panel = which == KSidePanel::kLeftPanel ? (KSidePanel*) componentSelectionPanel
                      : which == KSidePanel::kRightPanel ? (KSidePanel*) objectPropertyPanel
                                                         : nullptr;
    if (panel == nullptr)
        return;
    bool& collapsed = which == KSidePanel::kLeftPanel ? leftPanelCollapsed : rightPanelCollapsed;
    int& width = which == KSidePanel::kLeftPanel ? leftPanelWidth : rightPanelWidth;
    // A collapse change leaves the stored width alone: a 250 pixel panel that collapses keeps 250
    // here for its next expansion. An unchanged width must return, because the panel reports again
    // from its own resized() and the layout would otherwise call itself.
    if (panel->KisCollapsed() != collapsed)
        collapsed = panel->KisCollapsed();
    else if (collapsed || panel->getWidth() == width)
        return;
    else
        width = panel->getWidth();
    resized();
}
