# tolvane_area_files(<dir> AREAS <folders...> SOURCES <var> HEADERS <var> DIRS <var>)
# Collects the sources and headers of the area folders under <dir> that
# exist, and those folders; without AREAS, <dir> is one flat area.
function(tolvane_area_files dir)
  cmake_parse_arguments(A "" "SOURCES;HEADERS;DIRS" "AREAS" ${ARGN})
  set(area_dirs)
  if(A_AREAS)
    foreach(area IN LISTS A_AREAS)
      if(IS_DIRECTORY "${dir}/${area}")
        list(APPEND area_dirs "${dir}/${area}")
      endif()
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
  set(${A_SOURCES} ${srcs} PARENT_SCOPE)
  set(${A_HEADERS} ${hdrs} PARENT_SCOPE)
  set(${A_DIRS} ${area_dirs} PARENT_SCOPE)
endfunction()

# tolvane_unity(<target>)
# Compiles a library's sources a batch at a time, each batch one translation
# unit, so that headers are read and templates made once a batch rather than
# once a file: a source's file-local names so need to be its own within its
# library (a clash shows as a redefinition).
# GCC would warn of every class in an anonymous namespace that another
# class of the batch holds, as it does in a header, where it means a fault.
function(tolvane_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${TOLVANE_UNITY}
    UNITY_BUILD_BATCH_SIZE ${TOLVANE_UNITY_BATCH})
  if(TOLVANE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# tolvane_layer(<target> [AREAS <folders...>] [DEPS <targets...>] [PCH <headers...>])
# Builds one layer library from its area folders, each holding its classes'
# headers and sources side by side; a layer without AREAS is one flat folder.
# Areas named but not there yet are skipped. Every area folder is on the
# layer's public include path, so a class is included by its file name alone.
# Sources are globbed so that adding a class needs no edit here. A layer
# without sources yet is an INTERFACE library. PCH names headers to
# precompile for the layer's own sources.
function(tolvane_layer target)
  cmake_parse_arguments(L "" "" "AREAS;DEPS;PCH" ${ARGN})
  tolvane_area_files("${CMAKE_CURRENT_SOURCE_DIR}" AREAS ${L_AREAS}
    SOURCES srcs HEADERS hdrs DIRS area_dirs)
  if(srcs)
    add_library(${target} STATIC ${srcs} ${hdrs})
    target_include_directories(${target} PUBLIC ${area_dirs})
    target_link_libraries(${target} PUBLIC ${L_DEPS})
    if(L_PCH)
      target_precompile_headers(${target} PRIVATE ${L_PCH})
    endif()
    tolvane_unity(${target})
  else()
    add_library(${target} INTERFACE)
    if(hdrs)
      target_include_directories(${target} INTERFACE ${area_dirs})
    endif()
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  endif()
endfunction()
