# Content bundles: every folder of content/bundles/ becomes "<folder>.bundle", a zip archive of
# its files, in `out_dir`. Sets `outputs_var` to the bundle files, for a target to depend on.
# With STORED after the three arguments the entries are stored instead of compressed
# (cmake/pack-bundle.py): the browser build's bundles, read without an inflater.
function(truss_content_bundles content_dir out_dir outputs_var)
  cmake_parse_arguments(PARSE_ARGV 3 bundle "STORED" "" "")
  set(packer "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pack-bundle.py")
  file(GLOB bundle_folders LIST_DIRECTORIES true "${content_dir}/bundles/*")
  set(outputs)
  foreach(folder ${bundle_folders})
    if(IS_DIRECTORY "${folder}")
      get_filename_component(bundle_name "${folder}" NAME)
      file(GLOB_RECURSE bundle_files RELATIVE "${folder}" CONFIGURE_DEPENDS "${folder}/*")
      list(SORT bundle_files)
      list(TRANSFORM bundle_files PREPEND "${folder}/" OUTPUT_VARIABLE bundle_inputs)
      set(bundle_output "${out_dir}/${bundle_name}.bundle")
      if(bundle_STORED)
        set(pack_command python3 "${packer}" "${bundle_output}" "${folder}" ${bundle_files})
        set(pack_depends "${packer}")
      else()
        set(pack_command ${CMAKE_COMMAND} -E tar cf "${bundle_output}" --format=zip -- ${bundle_files})
        set(pack_depends)
      endif()
      add_custom_command(OUTPUT "${bundle_output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
        COMMAND ${pack_command}
        WORKING_DIRECTORY "${folder}"
        DEPENDS ${bundle_inputs} ${pack_depends}
        COMMENT "Packing content bundle ${bundle_name}.bundle"
        VERBATIM)
      list(APPEND outputs "${bundle_output}")
    endif()
  endforeach()
  set(${outputs_var} ${outputs} PARENT_SCOPE)
endfunction()
