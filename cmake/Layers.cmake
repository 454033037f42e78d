# One static library per folder of the tree, made of every source in it.
# New files are picked up at the next build without editing a list.
# DEPS are what the layer's headers need (they reach every user of the
# layer); PRIVATE_DEPS only its sources need (linked, but not offered on).
function(tessaro_layer target dir)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
  list(APPEND _src ${L_EXTRA_SOURCES})
  if(NOT _src)
    # An empty layer still exists as a target, so that the layers above can name it.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${L_DEPS} ${L_PRIVATE_DEPS})
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    return()
  endif()
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS ${dir})
  target_link_libraries(${target} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
endfunction()

# One test program per test file, so that suites build and fail on their own.
# PREFIX names the programs (default: the folder's name); SUPPORT is the folder
# of shared fixtures (default: the folder's own support/).
function(tessaro_tests dir)
  cmake_parse_arguments(T "" "PREFIX;SUPPORT" "DEPS" ${ARGN})
  if(NOT T_PREFIX)
    get_filename_component(T_PREFIX ${dir} NAME)
  endif()
  if(NOT T_SUPPORT)
    set(T_SUPPORT ${dir}/support)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${T_SUPPORT}/*.cpp ${T_SUPPORT}/*.h)
  file(GLOB _res CONFIGURE_DEPENDS ${dir}/*.qrc)
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    set(_exe ${T_PREFIX}_${_name})
    add_executable(${_exe} ${_t} ${_support} ${_res} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
    target_link_libraries(${_exe} PRIVATE ${T_DEPS} testsupport GTest::gtest GTest::gmock Qt6::Test)
    add_dependencies(${_exe} tessaro_modules)
    target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${dir} ${T_SUPPORT}/..)
    # Test programs stay out of the program's folder, which holds only what is delivered.
    set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${_exe}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE PRE_TEST)
  endforeach()
endfunction()
