# moc runs only for targets whose sources declare a Qt meta-object.
#
# With AUTOMOC on everywhere, every target paid a scan step and the compile
# of its mocs_compilation.cpp, which for the test suites was an empty file
# compiled with the suite's precompiled header: about 80 such steps, some
# five minutes of CPU in a cold build. The view, live and app libraries,
# which hold nearly every Q_OBJECT, set AUTOMOC themselves; any other
# target is given it here when one of its sources, or the header beside a
# source, names Q_OBJECT, Q_GADGET or Q_NAMESPACE. The scan runs when CMake
# configures: a class that gains Q_OBJECT in a file that had none needs
# cmake to run again (an undefined vtable at link time is the sign).

function(zelkor_target_declares_meta_objects target result)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(found FALSE)
  if(sources)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx|h|hpp)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE path)
      set(candidates "${path}")
      if(path MATCHES "\\.(cpp|cc|cxx)$")
        string(REGEX REPLACE "\\.(cpp|cc|cxx)$" ".h" header "${path}")
        list(APPEND candidates "${header}")
      endif()
      foreach(candidate IN LISTS candidates)
        if(EXISTS "${candidate}")
          file(STRINGS "${candidate}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(hits)
            set(found TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(found)
        break()
      endif()
    endforeach()
  endif()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Walks every folder under `dir` and turns AUTOMOC on for the targets that
# need it.
function(zelkor_automoc_where_needed dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      continue()
    endif()
    zelkor_target_declares_meta_objects(${target} needed)
    if(needed)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zelkor_automoc_where_needed("${subdir}")
  endforeach()
endfunction()
