#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KBaseContainer;
class KDXFExportContext;

/** The DXF drawing of project pages: the frame from the five section templates compiled
    into the program, the entities of every page, the image definitions and the pictures.
    KProjectContainer::KsaveDXF is the application's entry; these take the template lookup
    and the export context as seams. Message thread, one drawing at a time. */
namespace KUtility
{
    /** Finds a section template by name ("HEADER_dxf" ...); null when there is none. */
    using KDXFTemplateLookup = std::function<const char* (const char* name, int& size)>;

    /** "0", "SECTION", "2", "ENTITIES". */
    bool KwriteDXFEntitiesSectionStart (juce::OutputStream& stream);

    /** "0", "ENDSEC". */
    bool KwriteDXFSectionEnd (juce::OutputStream& stream);

    /** "0", "EOF", with no line end after it. */
    bool KwriteDXFEndOfFile (juce::OutputStream& stream);

    /** The whole drawing on the stream: the header, classes, tables and blocks templates,
        the entities of every document container of the list from handle 1000 (each page at
        the context's pageOffsetX and y 50, the offset then moved past its width and a gap of
        50), the objects template, the image definitions with the picture files, the end.
        Then the image list is emptied and pageOffsetX is back at 50. False when a template
        is missing (logged at level 1), a write fails or a picture file cannot be saved. */
    bool KwriteDXFDrawing (juce::OutputStream& stream, const juce::Array<KBaseContainer*>& containers,
                           KDXFExportContext& context, const KDXFTemplateLookup& templates);

    /** KProjectContainer::KsaveDXF with the templates given. */
    bool KsaveDXFDrawing (const juce::Array<KBaseContainer*>& containers, const juce::String& targetPath,
                          KDXFExportContext& context, const KDXFTemplateLookup& templates);
}
