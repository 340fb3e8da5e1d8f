# bg_add_layer(<target> [DEPS <targets...>]): one static library per folder,
# built from every .cpp below the folder that calls it.
function(bg_add_layer target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} ${scope} ${ARG_DEPS} Threads::Threads)
  target_compile_definitions(${target} ${scope} BG_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# The library target of a layer folder: platform/engine -> bg_engine.
function(bg_layer_target layer out)
  get_filename_component(name ${layer} NAME)
  set(${out} bg_${name} PARENT_SCOPE)
endfunction()
