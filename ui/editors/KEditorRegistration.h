#pragma once

/** The constructors of the document and page editors that the object factory makes for the
    containers they edit (the container comes as the factory's extra argument), and the T4
    processor's live editor. */
namespace KEditors
{
    /** Registers them with the object factory (replacing earlier registrations). Message thread. */
    void KregisterConstructors();
}
