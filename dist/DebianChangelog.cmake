# Writes the Debian changelog of the package from CHANGELOG.md, compressed as
# Debian wants it. Run at build time, so an unreleased version is dated by the
# build (or by SOURCE_DATE_EPOCH, which string(TIMESTAMP) honours, for a
# reproducible package):
#   cmake -DAWK=... -DGZIP=... -DINPUT=CHANGELOG.md -DSCRIPT=changelog-to-debian.awk
#         -DOUTPUT=changelog.gz -DPACKAGE=... -DVERSION=... -DMAINTAINER=... -P DebianChangelog.cmake
foreach(var AWK GZIP INPUT SCRIPT OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DebianChangelog.cmake: -D${var}=... is missing")
  endif()
endforeach()

string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(plain "${OUTPUT}.txt")
execute_process(
  COMMAND "${AWK}" -v "package=${PACKAGE}" -v "version=${VERSION}" -v "maintainer=${MAINTAINER}"
          -v "now=${now}" -f "${SCRIPT}" "${INPUT}"
  OUTPUT_FILE "${plain}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${plain}")
  message(FATAL_ERROR "CHANGELOG.md cannot be made into the package's changelog (see above)")
endif()
# -n: no file name or time stamp in the archive, so the package is reproducible.
execute_process(COMMAND "${GZIP}" -9n -c "${plain}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${plain}")
endif()
