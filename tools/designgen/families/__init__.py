"""The tables of the generated documents, one module per kind: processor designs and page
templates. A family module offers documents(library): a list of (folder, file name, text)."""

from . import pages, processors

FAMILIES = (processors, pages)
