# Project-wide build helpers: warnings, sanitizers and test registration.

if(QZ_SANITIZE)
  string(REPLACE "," ";" _qz_sanitizers "${QZ_SANITIZE}")
  foreach(_s IN LISTS _qz_sanitizers)
    if(NOT _s MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "QZ_SANITIZE: unknown sanitizer '${_s}'")
    endif()
  endforeach()
  add_compile_options(-fsanitize=${QZ_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${QZ_SANITIZE})
endif()

# Warnings for the project's own targets (not for generated or third-party code).
function(qz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align -Wunused)
  if(QZ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

set(QZ_IN_NETNS ${PROJECT_SOURCE_DIR}/scripts/in-netns CACHE INTERNAL "loopback-only namespace wrapper")

# qz_add_test(NAME <name> COMMAND <cmd...> [NETNS] [LABELS <labels...>] [TIMEOUT <s>])
# Every test runs in its own loopback-only network namespace: DDS traffic never
# leaves the machine, and tests running in parallel cannot collide on ports or
# DDS domains. NETNS is kept to mark the tests that depend on it (DDS).
function(qz_add_test)
  cmake_parse_arguments(T "NETNS" "NAME;TIMEOUT" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${QZ_IN_NETNS} ${T_COMMAND})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# qz_gtest(<target> SOURCES <files...> LIBS <libs...> [NETNS] [LABELS ...]):
# one GoogleTest binary registered as one ctest test.
function(qz_gtest target)
  cmake_parse_arguments(G "NETNS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${G_SOURCES})
  target_link_libraries(${target} PRIVATE ${G_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  qz_warnings(${target})
  set(_netns)
  if(G_NETNS)
    set(_netns NETNS)
  endif()
  set(_timeout)
  if(G_TIMEOUT)
    set(_timeout TIMEOUT ${G_TIMEOUT})
  endif()
  qz_add_test(NAME ${target} COMMAND $<TARGET_FILE:${target}> ${_netns} LABELS ${G_LABELS} ${_timeout})
endfunction()
