add_library(kiv_warnings INTERFACE)
if(MSVC)
  target_compile_options(kiv_warnings INTERFACE /W4)
else()
  target_compile_options(kiv_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                -Wno-sign-conversion)
endif()
