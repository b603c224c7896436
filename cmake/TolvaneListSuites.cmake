# Run by tolvane_test_suite after a suite is linked:
#   cmake -D EXE=<suite> -D OUT=<file> -D WORKDIR=<dir> -D LABEL=<label> -D TIMEOUT=<s>
#         [-D "SPLIT=<suite>;..."] [-D GROUP=<n>] -P TolvaneListSuites.cmake
# Asks the GoogleTest executable for its tests and writes one CTest test per
# test suite (Suite.*) into OUT, which CTest includes. One process runs a
# whole suite, so a run starts a few hundred processes rather than one per
# test case. The suites named in SPLIT, whose cases each run a whole program
# for many seconds, get one CTest test per case (Suite.Case) instead: each
# keeps the time-out to itself and they run side by side; they are the run's
# longest, so a CTest without times of an earlier run starts them first.
# With GROUP above 1, up to GROUP suites of the executable, in the order it
# lists them, share one CTest test (<label>/<n>, one process, the time-out
# twice over), the split suites' cases aside: a sanitized process takes a few
# tenths of a second to start and end, which CI's run saves that many times
# over. A failing group's output names the cases that failed.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${listing}\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(suite "")
set(split_suite FALSE)
if(NOT GROUP OR GROUP LESS 1)
  set(GROUP 1)
endif()
set(grouped "")
set(group_count 0)
macro(add_listed_test test filter cost)
  string(APPEND content
    "add_test([==[${test}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " LABELS [==[${LABEL}]==] TIMEOUT ${TIMEOUT} COST ${cost} ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
endmacro()
macro(flush_group)
  if(grouped)
    math(EXPR group_count "${group_count} + 1")
    list(JOIN grouped ":" group_filter)
    set(suite_timeout "${TIMEOUT}")
    math(EXPR TIMEOUT "${TIMEOUT} * 2")
    add_listed_test("${LABEL}/${group_count}" "${group_filter}" 0)
    set(TIMEOUT "${suite_timeout}")
    set(grouped "")
  endif()
endmacro()
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot; test case
  # lines are indented. A typed or parameterised suite carries a comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    list(FIND SPLIT "${suite}" split_index)
    if(split_index GREATER -1)
      set(split_suite TRUE)
    else()
      set(split_suite FALSE)
      if(GROUP EQUAL 1)
        add_listed_test("${suite}" "${suite}.*" 0)
      else()
        list(APPEND grouped "${suite}.*")
        list(LENGTH grouped grouped_size)
        if(grouped_size EQUAL GROUP)
          flush_group()
        endif()
      endif()
    endif()
  elseif(split_suite AND line MATCHES "^  ([^ #]+)")
    add_listed_test("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" 100)
  endif()
endforeach()
flush_group()
file(WRITE "${OUT}" "${content}")
