# tolvane_layer(<target> DIR <dir> [DEPS <targets...>])
# Builds one layer library from <dir>/include and <dir>/src (or <dir> itself when
# it has no such folders). Sources are globbed so that adding a class needs no
# edit here. A layer without sources yet is an INTERFACE library.
function(tolvane_layer target)
  cmake_parse_arguments(L "" "DIR" "DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/src/*.cpp" "${dir}/src/*.c")
  # Headers are listed too so that moc finds the Q_OBJECT classes declared
  # in include/ of the Qt layers.
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS "${dir}/include/*.h")
  if(srcs)
    add_library(${target} STATIC ${srcs} ${hdrs})
    target_include_directories(${target} PUBLIC "${dir}/include")
    target_link_libraries(${target} PUBLIC ${L_DEPS})
  else()
    add_library(${target} INTERFACE)
    if(EXISTS "${dir}/include")
      target_include_directories(${target} INTERFACE "${dir}/include")
    endif()
    target_link_libraries(${target} INTERFACE ${L_DEPS})
  endif()
endfunction()
