# Every target of the project builds with these warnings, and clean.
add_compile_options(-Wall -Wextra -Wpedantic)
