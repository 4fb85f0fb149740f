# Shared settings of the project's own targets.

# Unity batches: the files of one folder, in name order, this many to a batch; a batch never
# takes files of two folders, so a helper of one folder can never meet another folder's.
# 0 puts a whole folder into one batch (the sanitizer build does, so that a name clash inside
# a folder shows whatever the batch size of the normal build).
set(CONSOLE_UNITY_BATCH_FILES 8 CACHE STRING "Files per unity batch of a folder (0: one batch per folder)")
set(CMAKE_UNITY_BUILD_MODE GROUP)

option(CONSOLE_TEST_PCH "Compile the test files with one shared precompiled header" ON)
option(CONSOLE_TEST_UNITY "Compile the test files in unity batches, as the libraries" ON)

function(console_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()

# Instruments a library's own sources for the fuzzer's coverage feedback when the build makes
# the fuzz targets (CONSOLE_FUZZ_TARGETS); the fuzzer itself is linked into those targets only.
function(console_instrument_for_fuzzing target)
  if(CONSOLE_FUZZ_TARGETS)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Records a target that must stay headless: the layer check fails when it reaches a GUI
# module or console_ui.
function(console_mark_headless target)
  set_property(GLOBAL APPEND PROPERTY CONSOLE_HEADLESS_TARGETS ${target})
endfunction()

# console_add_sources(<target> <file>...)
# Adds sources of the calling folder to a library, batched for the unity build per folder.
function(console_add_sources target)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "${folder}" group)
  target_sources(${target} PRIVATE ${ARGN})
  console_batch_for_unity(${target} ${group} ${ARGN})
endfunction()

# console_batch_for_unity(<target> <group> <file>...)
# Puts the files into unity batches named <group>_<n>, in name order, CONSOLE_UNITY_BATCH_FILES
# to a batch (all in one when 0).
function(console_batch_for_unity target group)
  set(sources ${ARGN})
  list(SORT sources)
  set(index 0)
  foreach(source IN LISTS sources)
    set(batch 0)
    if(CONSOLE_UNITY_BATCH_FILES GREATER 0)
      math(EXPR batch "${index} / ${CONSOLE_UNITY_BATCH_FILES}")
    endif()
    # The property must be visible where the target was made (the top folder for the
    # libraries).
    set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP "${group}_${batch}")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# console_add_test_suite(<name> [GUI] SOURCES ... [LIBRARIES ...])
# One GoogleTest executable per top-level folder, discovered by CTest when the tests run
# (not at build time, so building needs no display). Headless suites run without a display
# and may link only the headless libraries.
function(console_add_test_suite name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES" ${ARGN})
  if(ARG_GUI)
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:console_gui_test_main>)
    list(APPEND ARG_LIBRARIES console_ui console_gui_test_links)
  else()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:console_test_main>)
    console_mark_headless(${name})
  endif()
  console_configure_target(${name})
  # Not position-independent: a test program is started once per test, and a large PIE
  # spends a good part of each start applying its millions of load-time relocations (the
  # sanitizers' and the fuzzing coverage's tables above all).
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # Test files are compiled in unity batches like the libraries, over one precompiled header
  # of the framework and GoogleTest: most of a test file's compile time is the framework's
  # inline code, done once per batch. Each file has its own small helpers, which would meet
  # in a batch, and one could silently overload another's: the test "test-names.check"
  # (scripts/check-test-names.py) keeps their names apart. CONSOLE_TEST_UNITY=OFF compiles
  # the test files one by one.
  if(CONSOLE_TEST_UNITY)
    console_batch_for_unity(${name} ${name} ${ARG_SOURCES})
    # A test class whose fixture lives in an anonymous namespace is fine in its own file, but
    # gcc warns about it once the file is included into a batch.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  if(CONSOLE_TEST_PCH)
    if(ARG_GUI)
      target_precompile_headers(${name} REUSE_FROM console_gui_test_pch)
    else()
      target_precompile_headers(${name} REUSE_FROM console_test_pch)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} console_test_support GTest::gtest GTest::gmock)
  # Window tests share one display when CTest runs them side by side: a window that another
  # test shows takes the keyboard focus, and an editor that loses it commits what was typed.
  # They take turns on the display; headless tests run beside them. Their label "gui" lets
  # the test command leave them to the whole runs of their programs.
  set(properties TIMEOUT 300)
  if(ARG_GUI)
    list(APPEND properties RESOURCE_LOCK console_display LABELS gui)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
  set_property(GLOBAL APPEND PROPERTY CONSOLE_TEST_SUITES ${name})
  if(ARG_GUI)
    set_property(GLOBAL APPEND PROPERTY CONSOLE_TEST_SUITE_KINDS gui)
  else()
    set_property(GLOBAL APPEND PROPERTY CONSOLE_TEST_SUITE_KINDS headless)
  endif()
endfunction()

# console_add_folder(<library> [TESTS <suite>] [GUI] [TEST_LIBRARIES ...])
# Adds every .cpp of the calling folder to <library>, and every .cpp of its tests/ folder to
# one test suite. Globbing keeps the lists out of the way when several people add files.
function(console_add_folder library)
  cmake_parse_arguments(ARG "GUI" "TESTS" "TEST_LIBRARIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  console_add_sources(${library} ${sources})

  if(ARG_TESTS AND CONSOLE_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    set(gui)
    if(ARG_GUI)
      set(gui GUI)
    endif()
    console_add_test_suite(${ARG_TESTS} ${gui} SOURCES ${tests} LIBRARIES ${library} ${ARG_TEST_LIBRARIES})
  endif()
endfunction()

# Collects, for every headless target, the targets and JUCE modules it links (directly or
# through others) into layers/headless-links.txt in the build folder, one line each:
# "allowed-juce-module <module>" for the headless JUCE modules, then
# "<target> target <linked>" or "<target> juce-module <module>". The layer check reads it.
function(console_write_headless_links)
  get_property(targets GLOBAL PROPERTY CONSOLE_HEADLESS_TARGETS)
  get_property(allowed GLOBAL PROPERTY CONSOLE_HEADLESS_JUCE_MODULES)
  set(lines)
  foreach(module IN LISTS allowed)
    list(APPEND lines "allowed-juce-module ${module}")
  endforeach()
  foreach(target IN LISTS targets)
    set(pending ${target})
    set(seen)
    while(pending)
      list(POP_FRONT pending current)
      if(NOT TARGET ${current})
        continue()
      endif()
      get_target_property(aliased ${current} ALIASED_TARGET)
      if(aliased)
        set(current ${aliased})
      endif()
      if(current IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${current})
      if(NOT current STREQUAL target)
        get_target_property(module_path ${current} INTERFACE_JUCE_MODULE_PATH)
        if(module_path)
          list(APPEND lines "${target} juce-module ${current}")
        else()
          list(APPEND lines "${target} target ${current}")
        endif()
      endif()
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(linked ${current} ${property})
        if(linked)
          foreach(item IN LISTS linked)
            # Static libraries pass their private links on as $<LINK_ONLY:...>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
            list(APPEND pending ${item})
          endforeach()
        endif()
      endforeach()
    endwhile()
  endforeach()
  list(JOIN lines "\n" text)
  file(WRITE "${CMAKE_BINARY_DIR}/layers/headless-links.txt" "${text}\n")
endfunction()

# Writes test-programs.txt in the build folder: "<path> gui|headless" for every test program,
# one a line, for the runs of each program whole (shuffled, under the sanitizers); a gui
# program needs a display of its own.
# The target console_test_programs builds them all and nothing else.
function(console_write_test_programs)
  get_property(suites GLOBAL PROPERTY CONSOLE_TEST_SUITES)
  get_property(kinds GLOBAL PROPERTY CONSOLE_TEST_SUITE_KINDS)
  add_custom_target(console_test_programs)
  add_dependencies(console_test_programs ${suites})
  set(lines)
  foreach(suite kind IN ZIP_LISTS suites kinds)
    list(APPEND lines "$<TARGET_FILE:${suite}> ${kind}")
  endforeach()
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/test-programs.txt" CONTENT "${text}\n")
endfunction()
