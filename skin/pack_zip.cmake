# cmake -DSTAGE=folder -DZIP=file -P pack_zip.cmake
# Packs the files of STAGE (flat, sorted by name, one fixed time) into ZIP.
file(GLOB entries RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT entries)
file(REMOVE "${ZIP}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "--mtime=2024-01-01 00:00:00 UTC" ${entries}
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "packing ${ZIP} failed")
endif()
