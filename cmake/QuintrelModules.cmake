# quintrel_module(name [DEPS libs...]): a static library from src/<name>/*.cpp.
# A folder without sources becomes an interface library, so modules can grow one by one.
function(quintrel_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(srcs)
    add_library(quintrel_${name} STATIC ${srcs})
    target_include_directories(quintrel_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(quintrel_${name} PUBLIC ${M_DEPS})
  else()
    add_library(quintrel_${name} INTERFACE)
    target_include_directories(quintrel_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(quintrel_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# quintrel_tests(folder lib): one test program per tests/<folder>/test_*.cpp.
function(quintrel_tests folder lib)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/test_*.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    set(target ${folder}_${n})
    add_executable(${target} ${t})
    target_link_libraries(${target} PRIVATE ${lib} quintrel_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    # gtest_discover_tests passes only one environment entry through, so the
    # directories also reach the tests as compile definitions.
    target_compile_definitions(${target} PRIVATE
      QUINTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
      QUINTREL_BUILD_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QUINTREL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
  endforeach()
endfunction()
