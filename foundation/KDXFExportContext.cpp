/*
 * Holds the state of a drawing export in one shared object and puts it back to its defaults on
 * request.
 */
#include "foundation/KDXFExportContext.h"

KDXFExportContext::KDXFExportContext() = default;

KDXFExportContext::~KDXFExportContext() = default;

void KDXFExportContext::Kreset()
{
    folderPath = {};
    drawingPath = {};
    pageOffsetX = kPageStart;
    pageWidth = 0;
    originX = 0;
    originY = 0;
    separateFiles = false;
    exportPath = {};
    // Deletes the entries too, so no pointer to one may be used afterwards.
    imageReferences.clear();
}

KDXFExportContext& KDXFExportContext::KgetInstance()
{
    static KDXFExportContext instance;
    return instance;
}
