# Sanitizer and fuzzing builds.
#
# VELMORA_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer,
#                           stopping at the first report (scripts/sanitize).
# VELMORA_SANITIZE=thread   ThreadSanitizer; only the tests named in a folder's
#                           tests/FOLDER/threads file are built (scripts/sanitize).
# VELMORA_FUZZ=ON           clang's libFuzzer targets of fuzz/ (scripts/fuzz); the
#                           libraries get coverage instrumentation with ASan+UBSan.
set(VELMORA_SANITIZE "" CACHE STRING "Sanitizer build: address (ASan+UBSan) or thread (TSan)")
option(VELMORA_FUZZ "Build the libFuzzer targets of fuzz/ (needs clang)" OFF)

set(ve_undefined -fsanitize=undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all)
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (CXX=clang++ CC=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address ${ve_undefined} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address ${ve_undefined})
elseif(VELMORA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address ${ve_undefined} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address ${ve_undefined})
elseif(VELMORA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VELMORA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VELMORA_SANITIZE is address, thread or empty, not '${VELMORA_SANITIZE}'")
endif()
# GCC's may-be-uninitialized analysis misreads sanitizer-instrumented code (a
# std::variant built in an initializer list); the normal build keeps it.
if(NOT VELMORA_SANITIZE STREQUAL "" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()
