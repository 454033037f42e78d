# Fails when a file includes a header of a layer above its own.
#
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckLayers.cmake
#
# A layer may include its own headers and those of the layers it links
# (CMakeLists.txt of each folder); the order, lowest first:
#   platform: vcl <- win, jet, image; jet <- data; data, win, image <- widgets; data, image <- qr
#   common2:  core <- db <- adodb; db <- qr; core <- diagram
#   comXML, then common <- common/ww, then welding.
# The program's modules (modules/, shared objects loaded on first use) use
# the platform's headers and offer their tables to every layer above the
# image layer, which scans through one.
# The XML settings file (comXML/utlOpenXML) is built into common2/core, which
# the settings store needs, and counts as part of it. Tests, tools and
# benchmarks stand above everything and no layer includes them; a test
# folder includes only the layer it tests and those below it. Only project
# headers named by their path from the tree ("common/utlNEdit.h") count.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The layers, longest folder first so that "common/ww" wins over "common".
set(_layers
  tests/platform tests/support tests/common2_core tests/common2_db tests/common2_adodb tests/common2_qr tests/comXML tests/common
  tests/welding tests/fuzz
  comXML/utlOpenXML
  platform/vcl platform/win platform/jet platform/data platform/image platform/widgets platform/qr
  modules
  common2/core common2/db common2/adodb common2/qr common2/diagram
  comXML common/ww common welding)

set(_platform platform/vcl platform/win platform/jet platform/data platform/image platform/widgets platform/qr modules)
set(_common2 common2/core common2/db common2/adodb common2/qr common2/diagram comXML/utlOpenXML)

# What each layer may include besides itself.
set(_below_platform/vcl)
set(_below_platform/win platform/vcl)
set(_below_platform/jet platform/vcl)
set(_below_platform/image platform/vcl modules)
set(_below_modules platform/vcl platform/image)
set(_below_platform/data platform/vcl platform/jet)
set(_below_platform/widgets platform/vcl platform/jet platform/data platform/win platform/image modules)
set(_below_platform/qr platform/vcl platform/jet platform/data platform/image modules)
set(_below_common2/core ${_platform} comXML/utlOpenXML)
set(_below_comXML/utlOpenXML ${_platform} common2/core)
set(_below_common2/db ${_platform} common2/core comXML/utlOpenXML)
set(_below_common2/adodb ${_platform} common2/core comXML/utlOpenXML common2/db)
set(_below_common2/qr ${_platform} common2/core comXML/utlOpenXML common2/db)
set(_below_common2/diagram ${_platform} common2/core comXML/utlOpenXML)
set(_below_comXML ${_platform} ${_common2})
set(_below_common ${_platform} ${_common2} comXML)
set(_below_common/ww ${_platform} ${_common2} comXML common)
set(_below_welding ${_platform} ${_common2} comXML common common/ww)
set(_below_tests/platform ${_platform})
set(_below_tests/support ${_platform})
set(_below_tests/common2_core ${_below_common2/core} common2/core)
set(_below_tests/common2_db ${_below_common2/db} common2/db)
set(_below_tests/common2_adodb ${_below_common2/adodb} common2/adodb)
set(_below_tests/common2_qr ${_below_common2/qr} common2/qr)
set(_below_tests/comXML ${_below_comXML} comXML)
set(_below_tests/common ${_below_common/ww} common/ww)
set(_below_tests/welding ${_below_welding} welding)
# The fuzz targets read outside files through the readers up to the documents' viewer.
set(_below_tests/fuzz ${_below_common} common)

# The layer of a path from the tree ("" when it is in none).
function(layer_of path out)
  foreach(_l ${_layers})
    string(LENGTH "${_l}" _n)
    string(SUBSTRING "${path}" 0 ${_n} _head)
    if(_head STREQUAL _l)
      string(LENGTH "${path}" _pn)
      if(_pn EQUAL _n)
        set(${out} ${_l} PARENT_SCOPE)
        return()
      endif()
      string(SUBSTRING "${path}" ${_n} 1 _next)
      if(_next STREQUAL "/" OR (_l STREQUAL "comXML/utlOpenXML" AND _next STREQUAL "."))
        set(${out} ${_l} PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
     ${SOURCE_DIR}/modules/*.h ${SOURCE_DIR}/modules/*.cpp
     ${SOURCE_DIR}/common2/*.h ${SOURCE_DIR}/common2/*.cpp
     ${SOURCE_DIR}/comXML/*.h ${SOURCE_DIR}/comXML/*.cpp
     ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/common/*.cpp
     ${SOURCE_DIR}/welding/*.h ${SOURCE_DIR}/welding/*.cpp
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp)

set(_faults 0)
set(_checked 0)
foreach(_f ${_files})
  layer_of("${_f}" _own)
  if(NOT _own)
    continue()
  endif()
  math(EXPR _checked "${_checked} + 1")
  file(STRINGS ${SOURCE_DIR}/${_f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" _header "${_line}")
    if(_header MATCHES "^(tests|tools|bench)/" AND NOT _own MATCHES "^tests/")
      message(SEND_ERROR "${_f} (${_own}) includes ${_header}: no layer includes tests, tools or benchmarks")
      math(EXPR _faults "${_faults} + 1")
      continue()
    endif()
    layer_of("${_header}" _theirs)
    if(NOT _theirs OR _theirs STREQUAL _own)
      continue()
    endif()
    list(FIND _below_${_own} ${_theirs} _at)
    if(_at EQUAL -1)
      message(SEND_ERROR "${_f} (${_own}) includes ${_header} of ${_theirs}, which is not below it")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()

if(_checked EQUAL 0)
  message(FATAL_ERROR "no files found below ${SOURCE_DIR}")
endif()
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} include(s) reach a layer above their own")
endif()
message(STATUS "${_checked} files include only their own layer and those below it")
