# Every layer sees only its own headers and those of the layers it links,
# so an include of a layer it does not link fails to compile: the links in
# src/CMakeLists.txt are the one description of the layers. Includes are
# spelled from src ("tui/widgets/view.h"), so src itself cannot be an
# include directory: it would let any target include any layer. Each target
# gets its own directory in the build tree instead, holding links to just
# the parts of src it owns, and passes it on to whatever links it.
#
#   qvn_include_root(<target> <path>...)
#
# Each <path> is relative to src: a directory ("tui/widgets") or a single
# header ("tui/terminal/terminal.h").
set(QVN_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

function(qvn_include_root target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "qvn_include_root: no target ${target}")
  endif()
  if(NOT ARGN)
    message(FATAL_ERROR "qvn_include_root(${target}): no paths given")
  endif()
  set(root ${QVN_INCLUDE_ROOTS}/${target})

  # A link left from an earlier configuration would still let its headers
  # through, so the root is made afresh on the first call for a target.
  get_property(made GLOBAL PROPERTY QVN_INCLUDE_ROOT_TARGETS)
  if(NOT target IN_LIST made)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    set_property(GLOBAL APPEND PROPERTY QVN_INCLUDE_ROOT_TARGETS ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} INTERFACE ${root})
    else()
      target_include_directories(${target} PUBLIC ${root})
    endif()
  endif()

  foreach(path IN LISTS ARGN)
    set(source ${PROJECT_SOURCE_DIR}/src/${path})
    if(IS_ABSOLUTE ${path} OR path MATCHES "(^|/)\\.\\.(/|$)"
       OR NOT EXISTS ${source})
      message(FATAL_ERROR
        "qvn_include_root(${target}): ${path} is not a part of src")
    endif()
    # A link made inside an earlier link would land in src itself.
    set(prefix ${root})
    string(REPLACE "/" ";" parts ${path})
    foreach(part IN LISTS parts)
      string(APPEND prefix /${part})
      if(IS_SYMLINK ${prefix})
        message(FATAL_ERROR
          "qvn_include_root(${target}): ${path} is already given by ${prefix}")
      endif()
    endforeach()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
    if(QVN_TESTS)
      qvn_check_headers(${target} ${source})
    endif()
  endforeach()
endfunction()

# With the tests, each header of a target is also compiled alone, seeing
# only what the target passes on to whoever links it (<target>_headers). A
# header that no source of its own layer includes would otherwise be
# compiled only where a layer above it sees more.
function(qvn_check_headers target source)
  if(IS_DIRECTORY ${source})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${source}/*.h)
  else()
    set(headers ${source})
  endif()
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/src ${header})
    set(check ${CMAKE_CURRENT_BINARY_DIR}/${target}_headers/${name}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"@name@\"\n" @ONLY)
    if(NOT TARGET ${target}_headers)
      add_library(${target}_headers OBJECT)
      target_link_libraries(${target}_headers PRIVATE ${target})
    endif()
    target_sources(${target}_headers PRIVATE ${check})
  endforeach()
endfunction()
