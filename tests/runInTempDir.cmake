# Runs one test program in a new empty folder, removed afterwards. The
# user's settings and cache folders are the test's own, and the web site
# address is a closed port on this machine, so no test touches the real
# home or the network.
string(RANDOM LENGTH 10 suffix)
get_filename_component(base ${TEST_EXE} NAME)
# RUN_TAG tells apart the runs of one program under several locales.
set(dir ${WORK_ROOT}/${base}${RUN_TAG}-${suffix})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir} ${dir}/.config)
set(ENV{XDG_CONFIG_HOME} ${dir}/.config)
set(ENV{XDG_CACHE_HOME} ${dir}/.cache)
set(ENV{VESK_SITE_URL} "http://127.0.0.1:9")
# TEST_ARGS: the suite's own arguments (the test functions to run), comma-separated.
string(REPLACE "," ";" args "${TEST_ARGS}")
execute_process(COMMAND ${TEST_EXE} ${args} WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${dir})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${base} failed: ${rc}")
endif()
