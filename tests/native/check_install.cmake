# Installs the library into a scratch prefix and builds the example C program
# against the installed tree, once through pkg-config and once through the
# CMake package, then runs both and checks what they print. The public
# header is also compiled as C++.
#
# Usage: cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#              -DWORK_DIR=<scratch dir> -DCC=<C compiler> -DCXX=<C++ compiler>
#              -DPKG_CONFIG=<pkg-config> -DGENERATOR=<CMake generator>
#              -P check_install.cmake
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR CC CXX PKG_CONFIG GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# Runs a command; stops with its output when it fails. Leaves its standard
# output in run_output.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${shown}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(example ${SOURCE_DIR}/examples/total_error.c)
file(READ ${SOURCE_DIR}/tests/native/total_error.expected expected)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# What the install must hold, wherever GNUInstallDirs put the library.
file(GLOB_RECURSE pc_files ${prefix}/*/seamLoss.pc)
file(GLOB_RECURSE config_files ${prefix}/*/seamLossConfig.cmake)
file(GLOB_RECURSE libraries ${prefix}/*/seamLoss.so)
foreach(found pc_files config_files libraries)
  list(LENGTH ${found} n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one installed file for ${found}, found: '${${found}}'")
  endif()
endforeach()
if(NOT EXISTS ${prefix}/include/seamloss.h)
  message(FATAL_ERROR "header not installed as ${prefix}/include/seamloss.h")
endif()
file(READ ${prefix}/include/seamloss.h installed_header)
file(READ ${SOURCE_DIR}/scoring/seamloss.h source_header)
if(NOT installed_header STREQUAL source_header)
  message(FATAL_ERROR "the installed header differs from scoring/seamloss.h")
endif()

function(check_output program)
  run(${program})
  if(NOT run_output STREQUAL expected)
    message(FATAL_ERROR "${program} printed:\n${run_output}\nexpected:\n${expected}")
  endif()
endfunction()

# pkg-config, as a C programmer would use it.
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(${PKG_CONFIG} --variable=includedir seamLoss)
string(STRIP "${run_output}" includedir)
get_filename_component(includedir ${includedir} REALPATH)
get_filename_component(real_prefix ${prefix} REALPATH)
if(NOT includedir STREQUAL "${real_prefix}/include")
  message(FATAL_ERROR "pkg-config's includedir ${includedir} lies outside ${real_prefix}")
endif()
run(${PKG_CONFIG} --cflags --libs seamLoss)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
run(${CC} -std=c99 -pedantic -Wall -Wextra -Werror ${example} ${pc_flags}
    -o ${WORK_DIR}/total_error_pkgconfig)
check_output(${WORK_DIR}/total_error_pkgconfig)

# The header as it is, from C++ as well: compiled, linked and run.
file(WRITE ${WORK_DIR}/from_cxx.cpp [=[
#include <seamloss.h>
#include <cstdint>
int main() {
  int32_t breaks[] = {2, 1};
  int32_t guess[] = {4, 3};
  // The double just below the one nearest to 7/3 (the grouping of the total).
  return seamLoss(breaks, 2, guess, 2, 6) == 2.3333333333333330 && breaks[0] == 1 ? 0 : 1;
}
]=])
foreach(std c++11 c++17)
  run(${CXX} -std=${std} -pedantic -Wall -Wextra -Werror ${WORK_DIR}/from_cxx.cpp
      ${pc_flags} -o ${WORK_DIR}/from_cxx_${std})
  run(${WORK_DIR}/from_cxx_${std})
endforeach()

# find_package(seamLoss) and the target seamLoss::seamLoss.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/native/install_consumer
    -B ${WORK_DIR}/consumer -G ${GENERATOR} -DCMAKE_C_COMPILER=${CC}
    -DCMAKE_PREFIX_PATH=${prefix} -DSEAMLOSS_EXAMPLE=${example})
file(STRINGS ${WORK_DIR}/consumer/CMakeCache.txt package_dir REGEX "^seamLoss_DIR:")
get_filename_component(config_dir ${config_files} DIRECTORY)
if(NOT package_dir STREQUAL "seamLoss_DIR:PATH=${config_dir}")
  message(FATAL_ERROR "find_package found '${package_dir}', not ${config_dir}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
check_output(${WORK_DIR}/consumer/total_error)

message(STATUS "installed tree at ${prefix} builds and runs the example")
