# cmake -DDIST=folder -DOUT=file.nsh -P list_files.cmake
# Writes the NSIS macros that install and remove the shipped files of DIST: the
# top-level programs, libraries and Language.ini, and the skin folder. The
# uninstaller removes exactly what the installer put there, reporting progress
# after each file.
set(skip skinview.exe NimbexSetup.exe)   # a developer tool, the installer itself
file(GLOB top RELATIVE "${DIST}" "${DIST}/*.exe" "${DIST}/*.dll" "${DIST}/*.ini")
file(GLOB skin RELATIVE "${DIST}" "${DIST}/skin/*")
list(REMOVE_ITEM top ${skip})
list(SORT top)
list(SORT skin)
set(files ${top} ${skin})
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no shipped files in ${DIST}")
endif()

set(install "!macro NX_INSTALL_FILES\n  SetOutPath \"$INSTDIR\"\n")
foreach(f IN LISTS top)
  string(APPEND install "  File \"${DIST}/${f}\"\n")
endforeach()
string(APPEND install "  SetOutPath \"$INSTDIR\\skin\"\n")
foreach(f IN LISTS skin)
  string(APPEND install "  File \"${DIST}/${f}\"\n")
endforeach()
string(APPEND install "  SetOutPath \"$INSTDIR\"\n!macroend\n")

set(remove "!macro NX_REMOVE_FILES\n")
set(n 0)
foreach(f IN LISTS files)
  math(EXPR n "${n} + 1")
  math(EXPR percent "${n} * 90 / ${count}")   # the last tenth is the registry
  string(REPLACE "/" "\\" winf "${f}")
  string(APPEND remove "  Delete \"$INSTDIR\\${winf}\"\n  Push ${percent}\n  Call un.ReportProgress\n")
endforeach()
string(APPEND remove "!macroend\n")

file(WRITE "${OUT}" "; Generated from ${DIST} by list_files.cmake.\n${install}\n${remove}")
