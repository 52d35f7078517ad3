# tabledump_<program>: a test tool per program that builds the start-up
# tables exactly as that program does and prints a hash of each table (or
# the sigmoid tables in full). Added after the programs are declared.
function(vmx_add_tabledump)
  foreach(v x64_popcnt_mp x64_mp x64_popcnt x64 x86)
    if(TARGET vmx_${v})
      add_executable(tabledump_${v} ${CMAKE_SOURCE_DIR}/tools/tabledump.cpp)
      target_link_libraries(tabledump_${v} PRIVATE vmx_${v})
      set_target_properties(tabledump_${v} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vmx_add_tabledump)
