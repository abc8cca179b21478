# Build helpers shared by every subsystem, test, fuzzer and benchmark.

set(QM_SUBSYSTEM_TARGETS "")
set(QM_EXTRA_INSTALL_TARGETS "")

function(qm_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # In a unity file a source's anonymous-namespace types look like a header's to GCC.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(QM_WERROR)
      # GCC 12 at -O3 reports a false overlap in a copy inside Boost's decimal
      # text reader (cpp_dec_float::rd_string); it stays a warning.
      target_compile_options(${target} PRIVATE -Werror $<$<CXX_COMPILER_ID:GNU>:-Wno-error=restrict>)
    endif()
  endif()
  if(QM_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The standard, Qt and third-party headers nearly every source includes, parsed once into
# a precompiled header that every library, test and benchmark reuses: without it most of a
# build went to parsing them again for each unity file and test. GCC only (clang's
# precompiled headers refuse a macro defined differently, and the fuzz build uses clang).
# A target given it must compile with the same flags as QMPrecompiled; GCC checks, and the
# build fails on a header it cannot use (-Winvalid-pch under -Werror).
set(QM_PRECOMPILED_HEADERS
  <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <utility> <variant> <vector>
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QList>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QRegularExpression> <QtCore/QString> <QtCore/QStringList>
  <QtCore/QTimer> <QtCore/QUrl> <QtCore/QUuid> <QtNetwork/QNetworkAccessManager>
  <QtNetwork/QNetworkReply> <QtNetwork/QNetworkRequest> <QtGui/QPainter>
  <qcoro/qcorotask.h> <boost/multiprecision/cpp_dec_float.hpp>)

function(qm_add_precompiled_headers)
  if(NOT QM_PRECOMPILE)
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/precompiled/QMPrecompiled.cpp CONTENT "// Only its header counts.\n")
  add_library(QMPrecompiled OBJECT ${CMAKE_BINARY_DIR}/precompiled/QMPrecompiled.cpp)
  set_target_properties(QMPrecompiled PROPERTIES AUTOMOC OFF AUTORCC OFF)
  # GCC refuses the header where a macro it was made with is not defined: so it is made with
  # the lowest layer's definitions. It holds only what that layer links (no widgets: under
  # UBSan their type information would be wanted by programs that do not link them).
  target_link_libraries(QMPrecompiled PRIVATE Qt6::Core Qt6::Network Qt6::Gui QCoro6::Core)
  target_include_directories(QMPrecompiled SYSTEM PRIVATE $<TARGET_PROPERTY:Boost::boost,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(QMPrecompiled PRIVATE ${QM_PRECOMPILED_HEADERS})
  qm_warnings(QMPrecompiled)
endfunction()

function(qm_use_precompiled_headers target)
  if(QM_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM QMPrecompiled)
  endif()
endfunction()

function(qm_find_system_libraries)
  find_package(PkgConfig REQUIRED)
  find_library(QM_CMARK_LIB cmark-gfm REQUIRED)
  find_library(QM_CMARK_EXT_LIB cmark-gfm-extensions REQUIRED)
  find_path(QM_CMARK_INCLUDE cmark-gfm.h REQUIRED)
  add_library(QM_cmark INTERFACE)
  target_link_libraries(QM_cmark INTERFACE ${QM_CMARK_EXT_LIB} ${QM_CMARK_LIB})
  target_include_directories(QM_cmark INTERFACE ${QM_CMARK_INCLUDE})
  add_library(QM::cmark ALIAS QM_cmark)

  find_library(QM_PHONENUMBER_LIB phonenumber REQUIRED)
  add_library(QM_phonenumber INTERFACE)
  target_link_libraries(QM_phonenumber INTERFACE ${QM_PHONENUMBER_LIB})
  add_library(QM::phonenumber ALIAS QM_phonenumber)

  pkg_check_modules(QM_TESSERACT REQUIRED IMPORTED_TARGET tesseract)
  add_library(QM_tesseract INTERFACE)
  target_link_libraries(QM_tesseract INTERFACE PkgConfig::QM_TESSERACT)
  add_library(QM::tesseract ALIAS QM_tesseract)
  install(TARGETS QM_cmark QM_phonenumber QM_tesseract EXPORT QuillmarkTargets)
endfunction()

# qm_add_subsystem(<target> <dir> [USES subsystems...] [LINKS libraries...])
# Globs the folder's sources into one library, static unless QM_SHARED_LAYERS. A subfolder with its own
# CMakeLists.txt (a plugin, a shared library) is left out of the glob and added.
# The library sees the headers of its own folder and of the subsystems it USES (and
# of theirs, down the layers) through a folder of links made for it in the build
# tree, so an include against the layers does not compile.
function(qm_add_subsystem target dir)
  cmake_parse_arguments(ARG "" "" "USES;LINKS" ${ARGN})
  set(abs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${abs}/*.cpp ${abs}/*.h ${abs}/*.qrc)
  file(GLOB_RECURSE own_lists ${abs}/*/CMakeLists.txt)
  foreach(list_file IN LISTS own_lists)
    get_filename_component(sub ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    if(QM_SHARED_LAYERS)
      add_library(${target} SHARED ${sources})
      # A host's own search path reaches only the layers it links itself; each installed layer
      # finds the ones below it beside it.
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    else()
      add_library(${target} STATIC ${sources})
    endif()
    set(scope PUBLIC)
    qm_warnings(${target})
    qm_use_precompiled_headers(${target})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(Quillmark::${target} ALIAS ${target})

  file(RELATIVE_PATH folder ${CMAKE_CURRENT_SOURCE_DIR}/Sources ${abs})
  set(visible ${folder})
  foreach(used IN LISTS ARG_USES)
    get_property(below GLOBAL PROPERTY QM_VISIBLE_${used})
    if(NOT below)
      message(FATAL_ERROR "${target} uses ${used}, which is not a subsystem added before it")
    endif()
    list(APPEND visible ${below})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY QM_VISIBLE_${target} ${visible})
  # For the layers test: the folders this one may include.
  set_property(GLOBAL APPEND_STRING PROPERTY QM_LAYERS
    "list(APPEND QM_FOLDERS ${folder})\nset(QM_ALLOWED_${folder} \"${visible}\")\n")
  set(view ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(f IN LISTS visible)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/Sources/${f} ${view}/${f} SYMBOLIC)
  endforeach()

  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${view}>
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} ${scope} ${ARG_USES} ${ARG_LINKS})
  if(scope STREQUAL PUBLIC)
    target_compile_definitions(${target} PRIVATE
      QM_VERSION_STRING="${PROJECT_VERSION}" QM_BUILD_STRING="${QM_BUILD_NUMBER}")
  endif()
  set(QM_SUBSYSTEM_TARGETS ${QM_SUBSYSTEM_TARGETS} ${target} PARENT_SCOPE)
  foreach(list_file IN LISTS own_lists)
    get_filename_component(sub ${list_file} DIRECTORY)
    add_subdirectory(${sub})
  endforeach()
endfunction()

# Writes the layers file the layers test reads (see cmake/CheckLayers.cmake).
function(qm_write_layers file)
  get_property(layers GLOBAL PROPERTY QM_LAYERS)
  file(GENERATE OUTPUT ${file} CONTENT "${layers}")
endfunction()

function(qm_install)
  install(TARGETS ${QM_SUBSYSTEM_TARGETS} Quillmark EXPORT QuillmarkTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/Quillmark DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT QuillmarkTargets NAMESPACE Quillmark:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmark)
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/QuillmarkConfig.cmake.in
    ${CMAKE_BINARY_DIR}/QuillmarkConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmark
    PATH_VARS CMAKE_INSTALL_LIBDIR)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuillmarkConfigVersion.cmake COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/QuillmarkConfig.cmake ${CMAKE_BINARY_DIR}/QuillmarkConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmark)
endfunction()

# qm_test_home(<var> <test>): the environment that gives one registered test a home and
# standard folders of its own, so tests that CTest runs side by side never share a file,
# and none touches the files of the user who runs them.
function(qm_test_home var test)
  set(home ${CMAKE_BINARY_DIR}/test-home/${test})
  # Temporary files and Qt's runtime folder too: else they land in the machine's /tmp.
  # Qt takes a runtime folder only when its owner alone may use it.
  file(MAKE_DIRECTORY ${home}/tmp ${home}/.runtime)
  file(CHMOD ${home}/.runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${var} HOME=${home} XDG_CACHE_HOME=${home}/.cache XDG_CONFIG_HOME=${home}/.config
      XDG_DATA_HOME=${home}/.local/share XDG_STATE_HOME=${home}/.local/state TMPDIR=${home}/tmp
      XDG_RUNTIME_DIR=${home}/.runtime PARENT_SCOPE)
endfunction()

# qm_sanitizer_options(<test>): what a test of the sanitizer build runs with beside the options
# its caller gives (scripts/test.sh). The address sanitizer of GCC 12 takes a run-time loaded
# library's thread-local block that malloc put 16 bytes into a page for a header the C library
# wrote before 2.25, and reads a start and a length out of the allocation's own header; when that
# block is the main thread's (Qt's media plugin's, in the tests that play a video), the leak
# check's tracer scans that range as the program ends and dies of it. Today's C library writes no
# such header, so the sanitizer's watch of the thread-local lookup finds nothing else.
function(qm_sanitizer_options test)
  if(QM_SANITIZE)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "LSAN_OPTIONS=string_append::intercept_tls_get_addr=0")
  endif()
endfunction()

# qm_add_test(<name> SOURCES ... LIBS ... [WEB] [X11] [TIMEOUT seconds])
# With QM_UNIT_TESTS off only the web tests are built and registered (the others are run
# in the sanitizer build instead); the rest stay targets, built on request. X11 runs the test
# under an X server of its own.
# TIMEOUT (300 by default) is how long the program may take on a loaded machine, set from its
# work. Qt's watchdog is given the same bound for a test function: it times a function from one
# data row's start, and on a busy machine it can miss the switch to the next row, so the rows of
# a function, up to the whole program, may add up under one period. A row's own waits are what
# bound a row (a host that hangs is killed and fails it); this ends a program stuck for good.
function(qm_add_test name)
  cmake_parse_arguments(ARG "WEB;X11" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_WEB AND QM_SANITIZE)
    return()
  endif()
  if(NOT ARG_WEB AND NOT QM_UNIT_TESTS)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} QMTestSupport Qt6::Test)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} QMTestSupport Qt6::Test)
  qm_warnings(${name})
  qm_use_precompiled_headers(${name})
  # A test's classes are moc'ed into its own source: loading the header for the nearly
  # empty file of moc output would cost more than it saves.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_dependencies(qm_tests ${name})
  set(platform offscreen)
  if(ARG_X11)
    # A real X server of its own, on the first free display: the offscreen platform ends some
    # things at once (a drag) that a desktop runs.
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1024x768x24" $<TARGET_FILE:${name}>)
    set(platform xcb)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  qm_test_home(home ${name})
  set(env "QT_QPA_PLATFORM=${platform};QM_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-output;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;${home}")
  set(env "${env};QTEST_FUNCTION_TIMEOUT=${ARG_TIMEOUT}000")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
  qm_sanitizer_options(${name})
  if(ARG_WEB)
    set_tests_properties(${name} PROPERTIES LABELS web)
  endif()
endfunction()

# qm_add_fuzzer(<name> SOURCES ... LIBS ...)
function(qm_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
endfunction()

# qm_add_bench(<name> SOURCES ... LIBS ...)
function(qm_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  qm_warnings(${name})
  qm_use_precompiled_headers(${name})
endfunction()
