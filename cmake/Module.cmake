# The plug-in module: Zarn.vst3/Contents/x86_64-linux/Zarn.so, the Linux bundle layout.
# Only the host entry points are exported; everything else stays hidden.
set(zarn_bundle_dir ${CMAKE_BINARY_DIR}/Zarn.vst3)
file(MAKE_DIRECTORY ${zarn_bundle_dir}/Contents/Resources)

# The exported entry points are compiled into the module itself: nothing inside calls them,
# so as archive members they would never be linked in.
file(GLOB zarn_entry_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/framework/ModuleEntry.cpp
  ${PROJECT_SOURCE_DIR}/framework/Vst2*.cpp)
add_library(Zarn MODULE ${zarn_entry_sources})
target_include_directories(Zarn PRIVATE ${PROJECT_SOURCE_DIR})

set(zarn_module_layers zarn_synth zarn_catalogue zarn_wavetables zarn_dsp)
foreach(layer ${zarn_module_layers})
  if(TARGET ${layer})
    target_link_libraries(Zarn PRIVATE ${layer})
  endif()
endforeach()
target_link_libraries(Zarn PRIVATE zarn_framework zarn_vst3 zarn_platform)

set_target_properties(Zarn PROPERTIES
  PREFIX ""
  OUTPUT_NAME Zarn
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${zarn_bundle_dir}/Contents/x86_64-linux
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
# The framework calls createPlugInInstance but is linked after the layer that defines it:
# name the symbol up front so the linker takes it from that layer's archive.
target_link_options(Zarn PRIVATE -Wl,--undefined=_Z20createPlugInInstancev
  -static-libstdc++ -static-libgcc -Wl,--no-undefined -Wl,--exclude-libs,ALL)
