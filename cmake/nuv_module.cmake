# Every *_concurrency_test.cc builds into NAME_concurrency_tests instead.
if(NOT TARGET concurrency_tests)
  add_custom_target(concurrency_tests)
endif()

# nuv_module(NAME [DEPS ...] [TEST_DEPS ...] [TEST_FIXTURE NAME])
# The static library of one subsystem folder. Its sources are every *.cc of
# the folder and its subfolders except *_test.cc and those of a subfolder
# with a CMakeLists.txt of its own; the *_test.cc files make NAME_tests, whose
# cases are registered with CTest one by one, labelled NAME, and need the
# CTest fixture TEST_FIXTURE when one is given (e.g. testdb).
function(nuv_module name)
  cmake_parse_arguments(M "" "TEST_FIXTURE" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  # A subfolder with a CMakeLists.txt of its own is a module of its own.
  file(GLOB_RECURSE sub_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub_list IN LISTS sub_lists)
    cmake_path(GET sub_list PARENT_PATH sub_dir)
    foreach(source IN LISTS all_sources)
      cmake_path(IS_PREFIX sub_dir "${source}" in_sub)
      if(in_sub)
        list(REMOVE_ITEM all_sources "${source}")
      endif()
    endforeach()
  endforeach()
  set(lib_sources ${all_sources})
  set(test_sources ${all_sources})
  list(FILTER lib_sources EXCLUDE REGEX "_test\\.cc$")
  list(FILTER test_sources INCLUDE REGEX "_test\\.cc$")
  set(concurrency_sources ${test_sources})
  list(FILTER concurrency_sources INCLUDE REGEX "_concurrency_test\\.cc$")
  list(FILTER test_sources EXCLUDE REGEX "_concurrency_test\\.cc$")
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    set_property(GLOBAL APPEND PROPERTY NUV_LIBRARIES ${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  if(NUV_BUILD_TESTS AND test_sources)
    nuv_test_executable(${name}_tests SOURCES ${test_sources}
                        DEPS ${name} ${M_TEST_DEPS}
                        FIXTURE "${M_TEST_FIXTURE}" LABEL ${name})
  endif()
  # Tests of threads run again under ThreadSanitizer (label "concurrency").
  if(NUV_BUILD_TESTS AND concurrency_sources)
    nuv_test_executable(${name}_concurrency_tests SOURCES ${concurrency_sources}
                        DEPS ${name} ${M_TEST_DEPS}
                        FIXTURE "${M_TEST_FIXTURE}" LABEL concurrency)
    add_dependencies(concurrency_tests ${name}_concurrency_tests)
  endif()
endfunction()

# NUV_TEST_SHARDS: how many processes share the cases of one test
# executable. Each case starting its own sanitized process made the test
# run grow with the number of cases; a few shards per executable keep it
# growing with the work the cases do.
set(NUV_TEST_SHARDS 2 CACHE STRING "Processes per test executable")

# nuv_test_executable(NAME SOURCES ... DEPS ... [FIXTURE NAME] [LABEL NAME])
# Registers NAME with CTest as NUV_TEST_SHARDS entries "NAME/i" (GoogleTest
# sharding), each running its share of the cases in one process; a failing
# case is named in the entry's output. Cases therefore share a process:
# a test fixture restores what it changes of process-wide state.
function(nuv_test_executable name)
  cmake_parse_arguments(T "" "FIXTURE;LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} nuv_test_support GTest::gmock GTest::gtest_main)
  set(props "")
  if(T_LABEL)
    list(APPEND props LABELS ${T_LABEL})
  endif()
  if(T_FIXTURE)
    list(APPEND props FIXTURES_REQUIRED ${T_FIXTURE})
  endif()
  math(EXPR last "${NUV_TEST_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}/${i} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}/${i} PROPERTIES ${props}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${NUV_TEST_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
