# TALLYFOX_FUZZ: the libFuzzer targets in fuzz/, built with clang under ASan and UBSan in a
# build folder of their own (`make fuzz`). Only the readers of outside input they drive are
# compiled; the program and the tests are not.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TALLYFOX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-16")
endif()

# clang 16 reports __cpp_concepts 201907L, below which libstdc++ 12 hides <expected>.
add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L -Wno-builtin-macro-redefined
                    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)

file(GLOB fuzz_core_sources CONFIGURE_DEPENDS src/csvparse/*.cpp src/model/*.cpp src/util/*.cpp)
list(FILTER fuzz_core_sources EXCLUDE REGEX "_test\\.cpp$")
list(APPEND fuzz_core_sources src/store/memo_key.cpp src/store/fuzzy.cpp)
add_library(tallyfox_fuzz_core STATIC ${fuzz_core_sources})
target_include_directories(tallyfox_fuzz_core PUBLIC src)
target_link_libraries(tallyfox_fuzz_core PUBLIC
  PkgConfig::RE2 PkgConfig::UTF8PROC nlohmann_json::nlohmann_json fmt::fmt OpenSSL::Crypto)

set(fuzz_targets csv_reader values statement memo_key json_request multipart)
foreach(target IN LISTS fuzz_targets)
  add_executable(fuzz_${target} fuzz/${target}_fuzz.cpp)
  target_link_libraries(fuzz_${target} PRIVATE tallyfox_fuzz_core)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()

# The packaged httplib is built without the fuzzer's instrumentation, which leaves the form
# parser a black box; given its source (fuzz/httplib-source), the multipart target builds it in.
set(TALLYFOX_FUZZ_HTTPLIB_CC "" CACHE FILEPATH "httplib.cc written by fuzz/httplib-source")
if(TALLYFOX_FUZZ_HTTPLIB_CC)
  pkg_check_modules(HTTPLIB_DEPS REQUIRED IMPORTED_TARGET openssl zlib libbrotlidec libbrotlienc)
  target_sources(fuzz_multipart PRIVATE ${TALLYFOX_FUZZ_HTTPLIB_CC})
  target_compile_options(fuzz_multipart PRIVATE ${HTTPLIB_CFLAGS_OTHER})
  target_link_libraries(fuzz_multipart PRIVATE PkgConfig::HTTPLIB_DEPS)
else()
  message(WARNING "fuzz_multipart links the uninstrumented httplib; see fuzz/httplib-source")
  target_link_libraries(fuzz_multipart PRIVATE PkgConfig::HTTPLIB)
endif()
