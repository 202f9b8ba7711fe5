# Read by cpack when it makes the package (CPACK_PROJECT_CONFIG_FILE), so the version is that of
# the checkout at packaging time, not at configure time: the project's version, the number of
# commits and the commit, as in 1.0.0+130.g27b0e47a1c. A later commit gives a larger number, so a
# package made from it installs over an older one with a plain `apt install`. Uncommitted changes
# add the moment of packaging (1.0.0+130.g27b0e47a1c.dirty20261229201500), which sorts after the
# clean commit and after earlier packages of the same changes. Outside a git checkout: the
# project's version alone.
set(_version "${CPACK_SLOTS_BASE_VERSION}")
find_program(_git git)
if(_git)
  execute_process(COMMAND ${_git} -C "${CPACK_SLOTS_SOURCE_DIR}" rev-list --count HEAD
    OUTPUT_VARIABLE _count OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _r1 ERROR_QUIET)
  execute_process(COMMAND ${_git} -C "${CPACK_SLOTS_SOURCE_DIR}" rev-parse --short=10 HEAD
    OUTPUT_VARIABLE _commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _r2 ERROR_QUIET)
  execute_process(COMMAND ${_git} -C "${CPACK_SLOTS_SOURCE_DIR}" status --porcelain
    --untracked-files=no OUTPUT_VARIABLE _changes RESULT_VARIABLE _r3 ERROR_QUIET)
  if(_r1 EQUAL 0 AND _r2 EQUAL 0 AND _r3 EQUAL 0 AND _count MATCHES "^[0-9]+$")
    set(_version "${_version}+${_count}.g${_commit}")
    if(NOT _changes STREQUAL "")
      string(TIMESTAMP _now "%Y%m%d%H%M%S" UTC)
      set(_version "${_version}.dirty${_now}")
    endif()
  endif()
endif()
set(CPACK_PACKAGE_VERSION "${_version}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${_version}")
