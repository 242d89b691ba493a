# Records a headless session of the game, replays it from its file, and checks that an edited,
# malformed or missing file is refused with a clear message and no crash.
#   cmake -DAPP=<game> -DWORK=<scratch folder> -P ReplayCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(env XDG_DATA_HOME=${WORK}/data HOME=${WORK}/home --unset=VANTREL_CONFIG
        --unset=VANTREL_SETTINGS)
set(session ${WORK}/session.json)

function(run_game)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${APP} ${ARGN}
                    RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 120)
    set(result "${result}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_text haystack needle what)
    string(FIND "${haystack}" "${needle}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${what}: expected '${needle}' in:\n${haystack}")
    endif()
endfunction()

# Level 5 for four seconds: the guards walk their random patrols.
run_game(--headless --frames 240 --level 5 --seed 3 --record ${session})
if(NOT result EQUAL 0 OR NOT EXISTS ${session})
    message(FATAL_ERROR "the recording failed (${result}):\n${err}")
endif()
expect_text("${err}" "session of 240 frames recorded to" "recording")

run_game(--replay ${session})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the replay did not end as recorded (${result}):\n${out}\n${err}")
endif()
expect_text("${out}" "240 frames, the same saved data and last frame" "replay")

# Edited by hand: another seed.
file(READ ${session} text)
string(REPLACE "\"seed\": 3" "\"seed\": 4" edited "${text}")
file(WRITE ${WORK}/edited.json "${edited}")
file(WRITE ${WORK}/malformed.json "{ \"format\": \"vantrel-session\", ")
foreach(case edited malformed missing)
    run_game(--replay ${WORK}/${case}.json)
    if(NOT result EQUAL 2)
        message(FATAL_ERROR "${case}: expected exit status 2, got ${result}:\n${out}\n${err}")
    endif()
    expect_text("${err}" "vantrel: cannot replay: ${WORK}/${case}.json: " ${case})
endforeach()
run_game(--replay ${WORK}/edited.json)
expect_text("${err}" "changed after it was recorded" edited)
run_game(--replay ${WORK}/malformed.json)
expect_text("${err}" "not a session recording" malformed)
run_game(--replay ${WORK}/missing.json)
expect_text("${err}" "cannot be read" missing)
