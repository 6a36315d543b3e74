# The plug-in module: Zarn.vst3/Contents/x86_64-linux/Zarn.so, the Linux bundle layout.
# Only the host entry points are exported; everything else stays hidden.
set(zarn_bundle_dir ${CMAKE_BINARY_DIR}/Zarn.vst3)
file(MAKE_DIRECTORY ${zarn_bundle_dir}/Contents/Resources)

# The module's code (module/) names the product and registers its plug-in with the
# framework, so the layers link in their natural order without help.
add_library(Zarn MODULE $<TARGET_OBJECTS:zarn_module>)
target_link_libraries(Zarn PRIVATE zarn_vst2 zarn_editor zarn_synthui zarn_synth zarn_framework zarn_vst3 zarn_platform)

set_target_properties(Zarn PROPERTIES
  PREFIX ""
  OUTPUT_NAME Zarn
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${zarn_bundle_dir}/Contents/x86_64-linux
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_options(Zarn PRIVATE -static-libstdc++ -static-libgcc -Wl,--no-undefined -Wl,--exclude-libs,ALL)

# The editor's resources: the GUI description and the images that artgen draws for it.
set(zarn_resources_dir ${zarn_bundle_dir}/Contents/Resources)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/artwork.stamp
  COMMAND artgen ${zarn_resources_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/artwork.stamp
  DEPENDS artgen
  COMMENT "Drawing the editor's images")
add_custom_command(
  OUTPUT ${zarn_resources_dir}/zimb.uidesc
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/zimb.uidesc ${zarn_resources_dir}/zimb.uidesc
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/zimb.uidesc)
add_custom_target(zarn_resources ALL DEPENDS ${CMAKE_BINARY_DIR}/artwork.stamp ${zarn_resources_dir}/zimb.uidesc)
add_dependencies(Zarn zarn_resources)
