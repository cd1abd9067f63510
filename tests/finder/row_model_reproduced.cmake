# Runs the row model's training script on the photograph folders and compares what it writes
# with the committed table, byte for byte. Skipped (SKIP_REGULAR_EXPRESSION) when a folder is
# absent. Variables: PYTHON, SCRIPT, TOOL, FOLDERS (separated by "|"), COMMITTED, OUTPUT.
string(REPLACE "|" ";" FOLDERS "${FOLDERS}")
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY "${folder}")
    message("SKIPPED: no photograph folder at ${folder}")
    return()
  endif()
endforeach()
execute_process(
  COMMAND "${PYTHON}" "${SCRIPT}" "--features-tool=${TOOL}" "--output=${OUTPUT}" ${FOLDERS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the training script failed (${status})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${COMMITTED}"
                RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${OUTPUT} differs from ${COMMITTED}: the finder's rows or the folders "
                      "changed since the table was made; run the script (see the table's first line)")
endif()
