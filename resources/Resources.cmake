# Included from the top level: a generated source must be made in the directory of the target
# that compiles it.
# The localised text tables, turned into C++ at build time so that a translator edits only
# the TSV files.
set(_text_tables
  kInterfaceTextData 1001 ${CMAKE_SOURCE_DIR}/resources/text/interface.tsv
  kMessageTextData 510 ${CMAKE_SOURCE_DIR}/resources/text/messages.tsv
  kShortTextData 231 ${CMAKE_SOURCE_DIR}/resources/text/status.tsv)
set(_text_output ${CMAKE_BINARY_DIR}/resources/KLocalizedTextData.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources)

add_custom_command(
  OUTPUT ${_text_output}
  COMMAND console_textgen ${_text_output} ${_text_tables}
  DEPENDS console_textgen
          ${CMAKE_SOURCE_DIR}/resources/text/interface.tsv
          ${CMAKE_SOURCE_DIR}/resources/text/messages.tsv
          ${CMAKE_SOURCE_DIR}/resources/text/status.tsv
  COMMENT "Generating the localised text tables"
  VERBATIM)

target_sources(console_core PRIVATE ${_text_output})
set_source_files_properties(${_text_output} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
