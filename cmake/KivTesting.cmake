# GoogleTest: the packaged library natively (libgtest-dev); for a cross build nothing is packaged
# for the target, so the packaged sources (googletest) are built with the cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(KIV_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
      "GoogleTest sources, built for the target of a cross build")
  if(NOT EXISTS "${KIV_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "no GoogleTest sources in ${KIV_GOOGLETEST_SOURCE_DIR} "
                        "(install the googletest package or set KIV_GOOGLETEST_SOURCE_DIR)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory("${KIV_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

include(GoogleTest)

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(KIV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  # A prefix holds programs of one width: 64-bit ones need a win64 prefix and the 64-bit loader.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KIV_WINEARCH win64)
  else()
    set(KIV_WINEARCH win32)
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/scripts/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run"
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
endif()

# kiv_add_test(NAME SOURCES... LIBS ... [LABELS ...] [RESOURCE_LOCK lock])
# Natively every test case is its own CTest test; under Wine one process per executable keeps the
# run short, since each Wine start costs about a second.
function(kiv_add_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main kiv_warnings)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
                             KIV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set(labels ${ARG_LABELS})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    list(APPEND labels windows)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
    if(ARG_RESOURCE_LOCK)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
  elseif(ARG_RESOURCE_LOCK)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}"
                         RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}")
  endif()
endfunction()
