# Installs the interface's npm packages once per lock file. Several build
# folders share ui/node_modules, so the caller holds an exclusive lock on the
# ui folder; a tree installed from the same lock file is kept as it is.
#   cmake -DUI_DIR=<ui folder> -DNPM=<npm> -DSTAMP=<this build's stamp> -P npm-install.cmake
file(SHA256 ${UI_DIR}/package-lock.json want)
set(mark ${UI_DIR}/node_modules/.vantrel-installed)
set(have "")
if(EXISTS ${mark})
  file(READ ${mark} have)
  string(STRIP "${have}" have)
endif()
if(NOT have STREQUAL want OR NOT EXISTS ${UI_DIR}/node_modules/.bin/vite)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY ${UI_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${rc})")
  endif()
  file(WRITE ${mark}.tmp "${want}\n")
  file(RENAME ${mark}.tmp ${mark})
endif()
file(TOUCH ${STAMP})
