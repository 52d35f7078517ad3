# Endgame bitbases: a host program solves them at build time and writes a C++
# source with the tables, which every engine variant compiles in.
add_executable(vmx_bitbase_gen ${CMAKE_SOURCE_DIR}/tools/bitbase_gen.cpp)
target_compile_options(vmx_bitbase_gen PRIVATE -O2)
set(VMX_BITBASE_SOURCE ${CMAKE_BINARY_DIR}/generated/bitbases.cpp)
add_custom_command(
  OUTPUT ${VMX_BITBASE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND vmx_bitbase_gen ${VMX_BITBASE_SOURCE}
  DEPENDS vmx_bitbase_gen
  COMMENT "Solving the endgame bitbases")
list(APPEND VMX_GENERATED_SOURCES ${VMX_BITBASE_SOURCE})
