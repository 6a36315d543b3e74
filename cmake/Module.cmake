# The plug-in module: Zarn.vst3/Contents/x86_64-linux/Zarn.so, the Linux bundle layout.
# Only the host entry points are exported; everything else stays hidden.
set(zarn_bundle_dir ${CMAKE_BINARY_DIR}/Zarn.vst3)
file(MAKE_DIRECTORY ${zarn_bundle_dir}/Contents/Resources)

# The module's code (module/) names the product and registers its plug-in with the
# framework, so the layers link in their natural order without help.
add_library(Zarn MODULE $<TARGET_OBJECTS:zarn_module>)
target_link_libraries(Zarn PRIVATE zarn_vst2 zarn_synth zarn_framework zarn_vst3 zarn_platform)

set_target_properties(Zarn PROPERTIES
  PREFIX ""
  OUTPUT_NAME Zarn
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${zarn_bundle_dir}/Contents/x86_64-linux
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_options(Zarn PRIVATE -static-libstdc++ -static-libgcc -Wl,--no-undefined -Wl,--exclude-libs,ALL)
