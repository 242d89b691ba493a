# add_subdirectory() for each named child folder of DIR: vantrel_add_folders(game core level).
function(vantrel_add_folders dir)
    foreach(child IN LISTS ARGN)
        add_subdirectory(${dir}/${child})
    endforeach()
endfunction()

# add_subdirectory() for each named child folder of DIR that has a CMakeLists.txt, the test
# folders of the modules: vantrel_add_test_folders(game ${VANTREL_GAME_FOLDERS}). A test folder
# of a module missing from the list stops the configuration, so that no tests go unbuilt.
function(vantrel_add_test_folders dir)
    foreach(child IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
            add_subdirectory(${dir}/${child})
        endif()
    endforeach()
    file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
    foreach(file IN LISTS present)
        get_filename_component(child ${file} DIRECTORY)
        if(NOT child IN_LIST ARGN)
            message(FATAL_ERROR "tests/${dir}/${child} has tests, but ${child} is not in the "
                                "root CMakeLists.txt's list of ${dir} folders")
        endif()
    endforeach()
endfunction()

# vantrel_module(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]): one static library per module
# folder. A module that has component types registers them in one function of its own
# (RegisterLevelTypes in game/level/LevelTypes.cpp), which game/modules calls for the programs.
function(vantrel_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vantrel_warnings ${ARG_PRIVATE_DEPS})
    target_compile_definitions(${name} PUBLIC VANTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# vantrel_test(NAME SOURCES ... LIBS ...): a GoogleTest program whose tests CTest lists one by one.
# A program whose tests load templates lists a Main.cpp among its SOURCES that registers the
# tested module's types before it runs the tests (see tests/support/TestMain.h); the others get
# the plain entry point of tests/support.
function(vantrel_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantrel_testing GTest::gtest GTest::gmock
                                          vantrel_warnings)
    if(NOT "Main.cpp" IN_LIST ARG_SOURCES)
        target_link_libraries(${name} PRIVATE vantrel_test_main)
    endif()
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
