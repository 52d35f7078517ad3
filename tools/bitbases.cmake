# Endgame bitbases: a host program solves them at build time and writes a C++
# source with the tables, which every engine variant compiles in.
#
# One custom target owns the command, and every variant's library depends on
# it: were the output only listed in each library's sources, a parallel build
# would run the generator once per library, all writing the same file. The
# generator writes a temporary file that is renamed into place, so a compiler
# never reads a half-written source and an interrupted run leaves no output.
add_executable(vmx_bitbase_gen ${CMAKE_SOURCE_DIR}/tools/bitbase_gen.cpp)
target_compile_options(vmx_bitbase_gen PRIVATE -O2)
set(VMX_BITBASE_SOURCE ${CMAKE_BINARY_DIR}/generated/bitbases.cpp)
add_custom_command(
  OUTPUT ${VMX_BITBASE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND vmx_bitbase_gen ${VMX_BITBASE_SOURCE}.tmp
  COMMAND ${CMAKE_COMMAND} -E rename ${VMX_BITBASE_SOURCE}.tmp ${VMX_BITBASE_SOURCE}
  DEPENDS vmx_bitbase_gen
  COMMENT "Solving the endgame bitbases")
add_custom_target(vmx_bitbases DEPENDS ${VMX_BITBASE_SOURCE})
list(APPEND VMX_GENERATED_SOURCES ${VMX_BITBASE_SOURCE})
list(APPEND VMX_GENERATED_TARGETS vmx_bitbases)
