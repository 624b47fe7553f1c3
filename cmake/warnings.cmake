# Every target of the project builds with these warnings, and clean.
add_compile_options(-Wall -Wextra -Wpedantic)
# GCC 12 at -O3 reports string concatenations such as "L" + std::to_string(i)
# as overlapping memcpy calls (GCC bug 105329, a false alarm).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND
   CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
