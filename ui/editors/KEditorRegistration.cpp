/*
 * Enters editor constructors in the object factory under string names, so that an editor can be
 * made without its class being known to the caller. All but one share a template that turns the
 * factory's untyped extra argument into the container to edit. The names work only after
 * KregisterConstructors has run.
 */
#include "ui/editors/KEditorRegistration.h"

#include "model/KObjectFactory.h"
#include "project/KBaseContainer.h"
#include "ui/editors/BrastelControlPanelEditor.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KControlPanelEditor.h"
#include "ui/editors/KControlSchematicEditor.h"
#include "ui/editors/KLuaDriverEditor.h"
#include "ui/editors/KLuaDriverScriptEditor.h"
#include "ui/editors/KMiniControlPanelEditor.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/editors/KSM3rdPartyControlEditor.h"
#include "ui/editors/KSchedulerEditor.h"
#include "ui/editors/KSchematicEditor.h"
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"

namespace
{
    template <typename Editor>
    KObjectConstructor editorConstructor()
    {
        return [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            // The untyped pointer must have been made from a KBaseObject pointer, since the
            // static_cast can only undo that conversion; a pointer to a derived class could give a
            // wrong address. The dynamic_cast then tests the kind: a null argument, or an object
            // that is no container, makes an editor with a null container.
            auto* container = dynamic_cast<KBaseContainer*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<Editor> (container);
        };
    }
}

namespace KEditors
{
    void KregisterConstructors()
    {
        // The string is the lookup key, and nothing ties it to the template argument beside it:
        // after a class is renamed, the key still has to match what callers ask for.
        KObjectFactory::KregisterConstructor ("KProjectEditor", editorConstructor<KProjectEditor>());
        KObjectFactory::KregisterConstructor ("KSchematicEditor", editorConstructor<KSchematicEditor>());
        KObjectFactory::KregisterConstructor ("KMiniControlPanelEditor", editorConstructor<KMiniControlPanelEditor>());
        KObjectFactory::KregisterConstructor ("KControlSchematicEditor", editorConstructor<KControlSchematicEditor>());
        KObjectFactory::KregisterConstructor ("BrastelControlPanelEditor", editorConstructor<BrastelControlPanelEditor>());
        KObjectFactory::KregisterConstructor ("KControlPanelEditor", editorConstructor<KControlPanelEditor>());
        KObjectFactory::KregisterConstructor ("KControlDisplay", editorConstructor<KControlDisplay>());
        KObjectFactory::KregisterConstructor ("KLuaDriverScriptEditor", editorConstructor<KLuaDriverScriptEditor>());
        KObjectFactory::KregisterConstructor ("KLuaDriverEditor", editorConstructor<KLuaDriverEditor>());
        KObjectFactory::KregisterConstructor ("KSM3rdPartyControlEditor", editorConstructor<KSM3rdPartyControlEditor>());
        KObjectFactory::KregisterConstructor ("KSchedulerEditor", editorConstructor<KSchedulerEditor>());
        // The factory's extra argument plays no part, and its two integers are zeros: the
        // editor it makes shows device 0.
        KObjectFactory::KregisterConstructor ("KProcessorControlPanelEditorT4", [] (void*) -> std::unique_ptr<KBaseObject> {
            return std::make_unique<KProcessorControlPanelEditorT4> (nullptr, 0, 0);
        });
    }
}
