# corvanta_add_test(<name> SOURCES ... LIBS ... [INCLUDES ...] [DEFINITIONS ...] [GUI]
#                   [PLATFORM <offscreen platform>] [DEPENDS <targets built first>]
#                   [TIMEOUT <seconds a test may take, 120 unless given>])
# Builds one GoogleTest executable and registers its tests with ctest. Each test
# runs with its own empty program folder, offscreen, and never needs a display,
# a network or a device. PLATFORM gives the offscreen platform with its options
# (offscreen:configfile=... for more than one screen); plain offscreen without. A test's whole set-up goes through this one call: with
# CORVANTA_BUILD_TESTS off the target does not exist, so settings made on it
# afterwards would break the configure.
function(corvanta_add_test name)
  if(NOT CORVANTA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "PLATFORM;TIMEOUT" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "corvanta_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(platform offscreen)
  if(ARG_PLATFORM)
    if(NOT ARG_PLATFORM MATCHES "^offscreen(:|$)")
      message(FATAL_ERROR "corvanta_add_test(${name}): PLATFORM must be an offscreen one")
    endif()
    set(platform ${ARG_PLATFORM})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE corvanta_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE corvanta_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  # One value per property: a list value (A=1;B=2) does not survive test
  # discovery and would swallow the properties after it. Further variables for
  # the test run are set by the test main.
  set(timeout 120)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  # The sanitizers' checks on an unoptimised build slow the compute-bound
  # tests (minutes of a plant's traffic on the fake clock) several times over,
  # and a busy machine slows them again.
  if(CORVANTA_SANITIZE)
    math(EXPR timeout "${timeout} * 4")
  endif()
  # Each test is named in ctest as GoogleTest names it (Suite.Test, and
  # Instance/Suite.Test/Row for a table of cases), without the printout of its
  # parameter: a row's name is unique already, and the printout, often longer
  # than the rest of the line, would widen every line of the suite's output.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=${platform} TIMEOUT ${timeout})
endfunction()
