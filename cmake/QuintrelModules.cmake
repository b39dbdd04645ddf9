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
    target_link_libraries(${target} PRIVATE ${lib} quintrel_test_main quintrel_testsupport GTest::gtest GTest::gmock)
    # gtest_discover_tests passes only one environment entry through, so the
    # directories also reach the tests as compile definitions.
    quintrel_test_path(data ${CMAKE_CURRENT_SOURCE_DIR}/data)
    quintrel_test_path(build ${CMAKE_BINARY_DIR})
    target_compile_definitions(${target} PRIVATE
      QUINTREL_TEST_DATA_DIR="${data}"
      QUINTREL_BUILD_DIR="${build}")
    quintrel_add_gtest(${target} ENVIRONMENT "QUINTREL_TEST_DATA=${data}")
  endforeach()
endfunction()

# quintrel_test_path(var path): a path of the build machine as a test program
# sees it. A Windows program under wine reaches the Linux file system as drive Z:.
function(quintrel_test_path var path)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(${var} "Z:${path}" PARENT_SCOPE)
  else()
    set(${var} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# quintrel_add_gtest(target [ENVIRONMENT entries]): registers a GoogleTest
# program. Natively every test is a ctest test of its own; under an emulator the
# program is one ctest test, since each start of a program under wine costs a
# noticeable moment.
function(quintrel_add_gtest target)
  cmake_parse_arguments(G "" "" "ENVIRONMENT" ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${G_ENVIRONMENT}")
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${G_ENVIRONMENT}")
  endif()
endfunction()
