# tolvane_layer(<target> [AREAS <folders...>] [DEPS <targets...>] [PCH <headers...>])
# Builds one layer library from its area folders, each holding its classes'
# headers and sources side by side; a layer without AREAS is one flat folder.
# Every area folder is on the layer's public include path, so a class is
# included by its file name alone. Sources are globbed so that adding a class
# needs no edit here. A layer without sources yet is an INTERFACE library.
# PCH names headers to precompile for the layer's own sources.
function(tolvane_layer target)
  cmake_parse_arguments(L "" "" "AREAS;DEPS;PCH" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  set(area_dirs)
  if(L_AREAS)
    foreach(area IN LISTS L_AREAS)
      list(APPEND area_dirs "${dir}/${area}")
    endforeach()
  else()
    set(area_dirs "${dir}")
  endif()

  set(srcs)
  set(hdrs)
  foreach(area_dir IN LISTS area_dirs)
    file(GLOB area_srcs CONFIGURE_DEPENDS "${area_dir}/*.cpp" "${area_dir}/*.c")
    # Headers are listed too so that moc finds the Q_OBJECT classes of the
    # Qt layers.
    file(GLOB area_hdrs CONFIGURE_DEPENDS "${area_dir}/*.h")
    list(APPEND srcs ${area_srcs})
    list(APPEND hdrs ${area_hdrs})
  endforeach()

  if(srcs)
    add_library(${target} STATIC ${srcs} ${hdrs})
    target_include_directories(${target} PUBLIC ${area_dirs})
    target_link_libraries(${target} PUBLIC ${L_DEPS})
    if(L_PCH)
      target_precompile_headers(${target} PRIVATE ${L_PCH})
    endif()
  else()
    add_library(${target} INTERFACE)
    if(hdrs)
      target_include_directories(${target} INTERFACE ${area_dirs})
    endif()
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  endif()
endfunction()
