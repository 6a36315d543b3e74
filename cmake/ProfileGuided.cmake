# Profile-guided optimisation of the engine's libraries (GCC, Release builds without
# sanitizers). A training build of this same tree, under <build>/training, compiles the
# libraries with profiling, renders the benchmark workloads (both benchmark sounds at one to
# twelve voices, together and apart, a comb as filter 2, parameter changes, host state) and
# leaves the profiles in <build>/profile; the build proper compiles the same sources with
# them. The profiles only steer inlining, block layout and unrolling: no floating-point step
# changes (-ffp-contract=off, no fast-math, in both builds), so the output is the same bit
# for bit, which the golden-render tests check against the profiled libraries.
#
# Profiles are named after each object's path below its build folder, so the two builds'
# names agree; they are made again whenever an engine source changes. The training build takes
# the build proper's ZARN_WERROR: a warning there fails the build as one here does.

set(zarn_pgo_targets zarn_platform zarn_vst3 zarn_framework zarn_dsp zarn_wavetables zarn_catalogue
                     zarn_synth)

# The training runs the benchmarks, so it needs Google Benchmark; instrumented sanitizer builds
# would not match the training build's profiles.
find_package(benchmark QUIET)
set(zarn_pgo_possible OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND benchmark_FOUND AND NOT ZARN_SANITIZE AND NOT ZARN_TSAN
   AND NOT ZARN_FUZZ)
  set(zarn_pgo_possible ON)
endif()
set(zarn_pgo_default OFF)
if(zarn_pgo_possible AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(zarn_pgo_default ON)
endif()
option(ZARN_PGO "Optimise the engine's libraries with profiles of a training build" ${zarn_pgo_default})
# Set by the build proper on its training build: where the profiles go.
set(ZARN_PROFILE_GENERATE "" CACHE PATH "Internal: this is a training build writing profiles here")
mark_as_advanced(ZARN_PROFILE_GENERATE)

function(zarn_profile_flags)
  foreach(target ${zarn_pgo_targets})
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${ARGN} -fprofile-prefix-path=${CMAKE_BINARY_DIR})
    endif()
  endforeach()
endfunction()

if(ZARN_PROFILE_GENERATE)
  # The training build: profiling libraries, and the run that fills the profiles.
  zarn_profile_flags(-fprofile-generate=${ZARN_PROFILE_GENERATE} -fprofile-update=single)
  foreach(bench bench_suite bench_synth)
    target_link_options(${bench} PRIVATE -fprofile-generate)
  endforeach()
  set(stamp ${ZARN_PROFILE_GENERATE}/profiles.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZARN_PROFILE_GENERATE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZARN_PROFILE_GENERATE}
    COMMAND bench_suite --benchmark_min_time=0.02
            "--benchmark_filter=Instance$|LightSound|HeavySound/|ApplyAll|EveryControl|GetState|SetState"
    COMMAND bench_synth --benchmark_min_time=0.02 "--benchmark_filter=VoiceCurve|HeavyWithComb|ApplyAllControls"
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS bench_suite bench_synth
    COMMENT "Rendering the training workloads for the engine's profiles"
    VERBATIM)
  add_custom_target(zarn_profiles DEPENDS ${stamp})
elseif(ZARN_PGO AND NOT zarn_pgo_possible)
  message(STATUS "ZARN_PGO: left out (needs GCC and Google Benchmark, no sanitizer or fuzz build)")
elseif(ZARN_PGO)
  include(ExternalProject)
  set(profiles ${CMAKE_BINARY_DIR}/profile)
  set(stamp ${profiles}/profiles.stamp)
  ExternalProject_Add(zarn_training
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/training
    PREFIX ${CMAKE_BINARY_DIR}/training-steps
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
               -DZARN_PGO=OFF -DZARN_BUILD_TESTS=OFF -DZARN_BUILD_BENCH=ON
               -DZARN_WERROR=${ZARN_WERROR}
               -DZARN_PROFILE_GENERATE=${profiles}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zarn_profiles
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${stamp}
    USES_TERMINAL_BUILD ON)
  zarn_profile_flags(-fprofile-use=${profiles} -fprofile-partial-training -Wno-missing-profile)
  foreach(target ${zarn_pgo_targets})
    if(TARGET ${target})
      add_dependencies(${target} zarn_training)
      get_target_property(sources ${target} SOURCES)
      set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${stamp})
    endif()
  endforeach()
endif()
