"""The tables of the generated documents, one module per kind: processor designs, page
templates and module pages. A family module offers documents(library): a list of (folder, file name, text)."""

from . import module_pages, pages, processors

FAMILIES = (processors, pages, module_pages)
