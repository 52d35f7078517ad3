# The parameter tuner (tools/tuning/tune.cpp), linked with the engine's library so
# that it evaluates exactly as the engine does. Release builds only.
if(NOT VMX_SANITIZE)
  add_executable(tune ${CMAKE_SOURCE_DIR}/tools/tuning/tune.cpp)
  target_link_libraries(tune PRIVATE vmx_x64_popcnt)
endif()
