# Shared helpers for the project's targets.

if(MSVC)
  # Sources are UTF-8 (the Chinese texts), and the compiler follows the standard closely.
  add_compile_options(/utf-8 /permissive- /Zc:__cplusplus)
elseif(NOT WIN32 AND NOT TAMSORA_SANITIZE AND NOT TAMSORA_FUZZ)
  # Hardening of optimised builds: checked string and memory calls, stack canaries, a
  # read-only relocation table bound at start, and position-independent programs. The
  # sanitizer builds leave them out: fortified calls slip past the sanitizers' checks.
  set(tamsora_optimised "$<NOT:$<CONFIG:Debug>>")
  add_compile_options(
    "$<${tamsora_optimised}:-U_FORTIFY_SOURCE>"
    "$<${tamsora_optimised}:-D_FORTIFY_SOURCE=2>"
    "$<${tamsora_optimised}:-fstack-protector-strong>")
  add_link_options("$<${tamsora_optimised}:LINKER:-z,relro,-z,now>")
  include(CheckPIESupported)
  check_pie_supported()
endif()

# Warnings for our own code only; generated and third-party headers are included as SYSTEM.
function(tamsora_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(TAMSORA_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2 -Wundef)
    if(TAMSORA_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# One static library per folder of app/. Sources are the .cpp/.h files of the folder tree
# (CONFIGURE_DEPENDS, so a new file needs no edit here).
function(tamsora_library target folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  tamsora_warnings(${target})
endfunction()

# One test executable per *_test.cpp in tests/<label>/, each carrying the CTest label.
function(tamsora_tests label)
  cmake_parse_arguments(T "" "" "LIBS;ENV" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${label}/*_test.cpp)
  foreach(src ${test_sources})
    get_filename_component(name ${src} NAME_WE)
    set(exe ${label}_${name})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE tamsora_testmain ${T_LIBS})
    tamsora_warnings(${exe})
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  endforeach()
endfunction()
