# Shared settings of the project's own targets.

function(console_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()

# console_add_test_suite(<name> [GUI] SOURCES ... [LIBRARIES ...])
# One GoogleTest executable per top-level folder, discovered by CTest when the tests run
# (not at build time, so building needs no display).
function(console_add_test_suite name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBRARIES" ${ARGN})
  if(ARG_GUI)
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:console_gui_test_main>)
    list(APPEND ARG_LIBRARIES console_ui)
  else()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:console_test_main>)
  endif()
  console_configure_target(${name})
  # Test files each have their own small helpers; compiled together, a helper of one file
  # could silently overload another's, so test files are compiled one by one.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} console_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()

# console_add_folder(<library> [TESTS <suite>] [GUI] [TEST_LIBRARIES ...])
# Adds every .cpp of the calling folder to <library>, and every .cpp of its tests/ folder to
# one test suite. Globbing keeps the lists out of the way when several people add files.
function(console_add_folder library)
  cmake_parse_arguments(ARG "GUI" "TESTS" "TEST_LIBRARIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  target_sources(${library} PRIVATE ${sources})

  if(ARG_TESTS AND CONSOLE_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    set(gui)
    if(ARG_GUI)
      set(gui GUI)
    endif()
    console_add_test_suite(${ARG_TESTS} ${gui} SOURCES ${tests} LIBRARIES ${library} ${ARG_TEST_LIBRARIES})
  endif()
endfunction()
