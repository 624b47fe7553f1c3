if(QVN_TSAN)
  # Data races between threads stop the program with a report.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  return()
endif()
if(NOT QVN_SANITIZE AND NOT QVN_FUZZ)
  return()
endif()
# Memory faults and undefined behaviour stop the program with a report.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
