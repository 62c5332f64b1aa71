# Shared compile settings: results that are fixed to the exact integer must stay exact on every
# machine, so no contraction of multiply-adds and no fast-math anywhere.
add_compile_options(-Wall -Wextra -ffp-contract=off)

set(KV_SANITIZE "" CACHE STRING "Sanitizers for this build tree, e.g. address,undefined or thread")
if(KV_SANITIZE)
  add_compile_options(-fsanitize=${KV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KV_SANITIZE})
endif()

# -O2 for optimised builds: the heavy kernels are vectorised by hand, and GCC 12's -O3 reports
# false overflows inside the standard library.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
