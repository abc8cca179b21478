file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed: ${rc}")
endif()

# Configures and builds a project against the installed kit alone.
function(build_against_install what source binary)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${binary} -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "configuring ${what} failed: ${rc}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${binary} RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "building ${what} failed: ${rc}")
  endif()
endfunction()

build_against_install("the host project" ${HOST_DIR} ${WORK_DIR}/host)
execute_process(COMMAND ${WORK_DIR}/host/InstalledHost RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(rc OR NOT out MATCHES "QuillmarkSDK/")
  message(FATAL_ERROR "the host program failed: ${rc} ${out}")
endif()
message(STATUS "${out}")

# The sample host uses the public headers alone, as any host would.
build_against_install("the sample host" ${SAMPLE_DIR} ${WORK_DIR}/sample)
