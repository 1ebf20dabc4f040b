# cmake -DDIST=folder -DOUT=file.nsh -P list_files.cmake
# Writes the NSIS macros that install and remove the shipped files of DIST: the
# top-level programs, libraries and Language.ini, and the skin folder. The
# uninstaller removes exactly what the installer put there and what the program
# and the installer write beside it, reporting progress after each shipped
# file; a file still in use is removed at the next restart. NX_LONGEST_FILE is
# the length of the longest of these paths below the install folder, for the
# installer's check that every one of them fits in MAX_PATH.
set(skip skinview.exe NimbexSetup.exe)   # a developer tool, the installer itself
# Written beside the program: the host list, the crash report and dump, a skin
# update not yet applied and one that was set aside, the uninstaller.
set(written host.ini ERRORLOG.TXT CRASH.DMP skin/skin_new.zip skin/skin_new.zip.bad uninst.exe)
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

set(longest 0)
foreach(f IN LISTS files written)
  string(LENGTH "${f}" length)
  if(length GREATER longest)
    set(longest ${length})
  endif()
endforeach()

set(remove "!macro NX_REMOVE_FILES\n")
set(n 0)
foreach(f IN LISTS files)
  math(EXPR n "${n} + 1")
  math(EXPR percent "${n} * 90 / ${count}")   # the last tenth is the registry
  string(REPLACE "/" "\\" winf "${f}")
  string(APPEND remove "  Delete /REBOOTOK \"$INSTDIR\\${winf}\"\n  Push ${percent}\n  Call un.ReportProgress\n")
endforeach()
foreach(f IN LISTS written)
  string(REPLACE "/" "\\" winf "${f}")
  string(APPEND remove "  Delete /REBOOTOK \"$INSTDIR\\${winf}\"\n")
endforeach()
string(APPEND remove "!macroend\n")

file(WRITE "${OUT}" "; Generated from ${DIST} by list_files.cmake.\n!define NX_LONGEST_FILE ${longest}\n${install}\n${remove}")
