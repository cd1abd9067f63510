# Runs a training script that writes a committed table (the finder's row model, the boxes'
# confidence) on the photograph folders and compares what it writes with the committed table,
# byte for byte. Skipped (SKIP_REGULAR_EXPRESSION) when a folder is absent. Variables: PYTHON,
# SCRIPT, TOOL_OPTION (the script's option naming the tool, e.g. --features-tool), TOOL, FOLDERS
# (separated by "|"), COMMITTED, OUTPUT, and OPTIONS (more of the script's options, separated by
# "|"; may be empty).
string(REPLACE "|" ";" FOLDERS "${FOLDERS}")
string(REPLACE "|" ";" OPTIONS "${OPTIONS}")
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_DIRECTORY "${folder}")
    message("SKIPPED: no photograph folder at ${folder}")
    return()
  endif()
endforeach()
execute_process(
  COMMAND "${PYTHON}" "${SCRIPT}" "${TOOL_OPTION}=${TOOL}" "--output=${OUTPUT}" ${OPTIONS}
          ${FOLDERS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the training script failed (${status})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${COMMITTED}"
                RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${OUTPUT} differs from ${COMMITTED}: what the table is made from or the "
                      "folders changed since it was made; run the script (see the table's first line)")
endif()
