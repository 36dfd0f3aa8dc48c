# Makes the private LibreOffice profile of this test run: removed, then
# created by one start of soffice, so that the suites' conversions do not
# each pay for a first start.
file(REMOVE_RECURSE ${PROFILE})
file(MAKE_DIRECTORY ${PROFILE})
find_program(SOFFICE soffice)
if(NOT SOFFICE)
  message(FATAL_ERROR "soffice is not installed (tools/deps.sh installs it)")
endif()
execute_process(COMMAND ${SOFFICE} -env:UserInstallation=file://${PROFILE} --headless --norestore
                        --terminate_after_init
                TIMEOUT 240 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soffice could not start (${rc}): ${out}")
endif()
