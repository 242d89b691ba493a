# add_subdirectory() for every child folder of DIR that holds a CMakeLists.txt, in name order.
function(vantrel_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${dir}/${child})
        endif()
    endforeach()
endfunction()

# vantrel_module(NAME SOURCES ... [DEPS ...]): one library per module folder. Modules are shared
# libraries so that the registrations of component types in their .cpp files always run, even
# when nothing refers to those files by name (templates name components by string).
function(vantrel_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vantrel_warnings ${ARG_PRIVATE_DEPS})
    target_compile_definitions(${name} PUBLIC VANTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# vantrel_test(NAME SOURCES ... LIBS ...): a GoogleTest program whose tests CTest lists one by one.
function(vantrel_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantrel_testing GTest::gtest GTest::gmock
                                          vantrel_warnings)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# vantrel_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program, named bench_<NAME>.
function(vantrel_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main
                                                vantrel_warnings)
endfunction()
