# The position generator of the values.txt fit (tools/tuning/gen_positions.cpp),
# linked with the engine's library so that the engine plays in-process.
# Release builds only.
if(NOT VMX_SANITIZE)
  add_executable(gen_positions ${CMAKE_SOURCE_DIR}/tools/tuning/gen_positions.cpp)
  target_link_libraries(gen_positions PRIVATE vmx_x64_popcnt)
endif()
