# Benchmark programs (bench/): the evaluation speed with the population-count
# instruction and with the software count. Release builds only.
if(NOT VMX_SANITIZE)
  add_executable(eval_bench_popcnt ${CMAKE_SOURCE_DIR}/bench/eval_bench.cpp)
  target_link_libraries(eval_bench_popcnt PRIVATE vmx_x64_popcnt)
  add_executable(eval_bench_softcount ${CMAKE_SOURCE_DIR}/bench/eval_bench.cpp)
  target_link_libraries(eval_bench_softcount PRIVATE vmx_x64)
endif()
