# One GoogleTest binary per folder of the tree. CTest runs each binary in a few shards (GoogleTest's
# own sharding), so the binaries start a handful of times rather than once per test.
find_package(GTest REQUIRED)

# pagora_test_binary(<name> [KIND core|gui|widgets] [SHARDS n] LIBS <libs...>)
# Creates the test executable <name>; folders below add their sources with target_sources().
function(pagora_test_binary name)
  cmake_parse_arguments(ARG "" "KIND;SHARDS" "LIBS" ${ARGN})
  if(NOT ARG_KIND)
    set(ARG_KIND core)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 2)
  endif()
  add_executable(${name})
  target_link_libraries(${name} PRIVATE pagora_test_main_${ARG_KIND} test_fakes ${ARG_LIBS}
                        GTest::gmock GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE 0 ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}/${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
      TIMEOUT 900)
  endforeach()
endfunction()
