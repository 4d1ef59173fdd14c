# Runs the preprocessor on a one-line file per header with the include roots
# a library's own files compile with (ROOTS, one a line): each header of MAY
# must be found, each of MUST_NOT must not. Lists are comma-separated.
#   cmake -DLIBRARY=... -DCOMPILER=... -DFLAGS=... -DROOTS=file -DWORK=dir
#         -DMAY=a.h,b.h -DMUST_NOT=c.h,d.h -P check_include_roots.cmake
file(STRINGS "${ROOTS}" roots)
if(NOT roots)
  message(FATAL_ERROR "${LIBRARY}: no include roots in ${ROOTS}")
endif()
set(include_flags "")
foreach(root IN LISTS roots)
  list(APPEND include_flags "-I${root}")
endforeach()
separate_arguments(extra_flags UNIX_COMMAND "${FLAGS}")
string(REPLACE "," ";" may "${MAY}")
string(REPLACE "," ";" must_not "${MUST_NOT}")
file(MAKE_DIRECTORY "${WORK}")

set(problems "")
function(preprocess header result error)
  file(WRITE "${WORK}/probe.cpp" "#include \"${header}\"\n")
  execute_process(
    COMMAND "${COMPILER}" -std=c++17 ${extra_flags} ${include_flags} -E "${WORK}/probe.cpp" -o "${WORK}/probe.i"
    RESULT_VARIABLE code ERROR_VARIABLE text OUTPUT_QUIET)
  set(${result} "${code}" PARENT_SCOPE)
  set(${error} "${text}" PARENT_SCOPE)
endfunction()

foreach(header IN LISTS may)
  preprocess("${header}" code text)
  if(NOT code EQUAL 0)
    string(APPEND problems "${LIBRARY} cannot include ${header}, which it uses:\n${text}\n")
  endif()
endforeach()
foreach(header IN LISTS must_not)
  preprocess("${header}" code text)
  string(REPLACE "." "\\." pattern "${header}")
  if(code EQUAL 0)
    string(APPEND problems "${LIBRARY} can include ${header}, a header of a library it must not use\n")
  elseif(NOT text MATCHES "${pattern}'?:? (No such file|file not found)")
    string(APPEND problems "${LIBRARY}: ${header} failed for another reason than not being found:\n${text}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "include roots of ${LIBRARY} (${roots}):\n${problems}")
endif()
list(LENGTH may found)
list(LENGTH must_not hidden)
message(STATUS "${LIBRARY}: ${found} headers found, ${hidden} hidden, as its place in the layout says")
